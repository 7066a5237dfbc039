/*
 * Checks that passkey ceremonies run one at a time, that stored accounts are ordered and labelled
 * so a user can tell them apart, and that prompt texts name the site in several languages. A
 * ceremony starts with begin, which yields a token, or nothing while another runs. set_prompt,
 * clear_prompt, is_current and finish take that token, whereas cancel takes the view name and
 * request id that began it. Prompts are plain closures here, so the tests count closings instead
 * of showing windows.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/passkey/ceremony.h"
#include "app/passkey/passkey_texts.h"

namespace vyre::passkey {
namespace {

TEST(Ceremonies, OneAtATimeAndCancelledOnlyByItsOwnPage) {
    Ceremonies c;
    auto first = c.begin("vyre", 1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(c.begin("vyre", 2)) << "a second create while the first runs";
    EXPECT_FALSE(c.begin("vyre-1", 1)) << "another window, too";

    int closed = 0;
    c.set_prompt(*first, [&] { ++closed; });
    EXPECT_FALSE(c.cancel("vyre", 2)) << "another request id";
    EXPECT_FALSE(c.cancel("vyre-1", 1)) << "another window's page";
    EXPECT_TRUE(c.is_current(*first));
    EXPECT_EQ(closed, 0);

    EXPECT_TRUE(c.cancel("vyre", 1));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(c.is_current(*first));
    auto second = c.begin("vyre", 2);
    ASSERT_TRUE(second);
    // Tokens must differ although the view is the same, since only the token tells the late finish
    // below apart from the running ceremony.
    EXPECT_NE(*second, *first);
    // The first ceremony's late answer frees nothing of the second's.
    c.finish(*first);
    EXPECT_TRUE(c.is_current(*second));
    c.finish(*second);
    EXPECT_FALSE(c.busy());
}

TEST(Ceremonies, ClosingThePromptFindsTheCeremonyOver) {
    Ceremonies c;
    auto token = *c.begin("vyre", 1);
    bool current_when_closed = true;
    // The closure asks about its own token while cancel is still running, so the ceremony has to
    // be retired before its prompt is closed. The flag starts true, which makes a closure that
    // never runs fail the test too.
    c.set_prompt(token, [&] { current_when_closed = c.is_current(token); });
    c.cancel("vyre", 1);
    EXPECT_FALSE(current_when_closed);
}

TEST(Ceremonies, APromptOnAWindowThatNoLongerShowsIsEnded) {
    struct Case {
        const char* name;
        bool has_prompt;
        std::set<std::string> showing;
        bool ended;
    };
    const Case cases[] = {
        {"prompt on a window that shows", true, {"vyre"}, false},
        {"prompt on a hidden or closed window", true, {"vyre-1"}, true},
        {"no prompt yet (key work running)", false, {}, false},
    };
    for (const auto& k : cases) {
        Ceremonies c;
        auto token = *c.begin("vyre", 1);
        int closed = 0;
        if (k.has_prompt) c.set_prompt(token, [&] { ++closed; });
        c.end_if_stale([&](std::string_view view) { return k.showing.count(std::string(view)) > 0; });
        EXPECT_EQ(!c.is_current(token), k.ended) << k.name;
        EXPECT_EQ(closed, k.ended ? 1 : 0) << k.name;
    }
    Ceremonies c;
    auto token = *c.begin("vyre", 1);
    c.set_prompt(token, [] {});
    // Clearing drops the prompt but not the ceremony: with no prompt left, even a predicate that
    // calls every window hidden ends nothing.
    c.clear_prompt(token);  // the prompt was answered
    c.end_if_stale([](std::string_view) { return false; });
    EXPECT_TRUE(c.is_current(token));
}

Passkey passkey(std::string user, std::string display, std::uint64_t created) {
    return {"id" + std::to_string(created), "example.com", "h", std::move(user), std::move(display), "k", created};
}

TEST(AccountPicker, NewestFirstAndLabelsThatTellAccountsApart) {
    // Bob at 300 leads and ann at 100 ends; Cy and dee share 200 and keep the order they came in,
    // which an unstable sort would not guarantee.
    auto ordered = order_candidates(
        {passkey("ann", "", 100), passkey("bob", "", 300), passkey("", "Cy", 200), passkey("dee", "", 200)});
    std::vector<std::string> users;
    for (auto& p : ordered) users.push_back(p.user_name.empty() ? p.display_name : p.user_name);
    EXPECT_EQ(users, (std::vector<std::string>{"bob", "Cy", "dee", "ann"})) << "equal times keep store order";

    auto when = [](std::uint64_t t) { return "t" + std::to_string(t); };
    EXPECT_EQ(account_labels({passkey("ann", "Ann", 2), passkey("", "Bob", 1), passkey("", "", 0)}, when),
              (std::vector<std::string>{"ann", "Bob", "example.com"}));
    // Both ann entries get their time because the user name repeats, even though one has a display
    // name; bob is unique and stays bare.
    EXPECT_EQ(account_labels({passkey("ann", "", 2), passkey("ann", "x", 1), passkey("bob", "", 0)}, when),
              (std::vector<std::string>{"ann · t2", "ann · t1", "bob"}));
    EXPECT_FALSE(local_date_time(1700000000).empty());
}

TEST(PasskeyTexts, EachLanguageFillsTheSite) {
    EXPECT_EQ(account_picker("example.com", UiLanguage::German).message, "Bei example.com anmelden");
    EXPECT_EQ(account_picker("example.com", UiLanguage::French).buttons,
              (std::vector<std::string>{"Continuer", "Annuler"}));
    EXPECT_EQ(exclusion_notice("a.test", UiLanguage::TraditionalChinese).message, "這個應用程式裡已經有 a.test 的通行密鑰");
    EXPECT_EQ(no_passkey_notice("a.test", UiLanguage::English).message, "No Passkey for a.test");
    EXPECT_EQ(no_passkey_notice("a.test", UiLanguage::English).buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(consent("Mail", "sign in to a.test", "ann", UiLanguage::English).message,
              "“Mail” is trying to sign in to a.test.");
    // A site's name with "{}" in it is text, never a pattern.
    EXPECT_EQ(account_picker("{}.test", UiLanguage::English).message, "Sign In to {}.test");
}

}  // namespace
}  // namespace vyre::passkey
