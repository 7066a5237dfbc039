// Passkeys made and used by the real program on a loopback site, with a
// real keyring on the test's bus and the dialogs answered as a user would,
// checked by a relying-party library that this project did not write.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <tuple>

#include "support/http_server.h"
#include "support/keyring.h"
#include "support/page.h"
#include "support/program.h"
#include "support/session.h"
#include "support/site_test.h"
#include "support/window_manager.h"
#include "support/x11.h"

namespace vyre::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Drives WebAuthn registrations and sign-ins through the whole program: a real click on the page,
// the program's dialog answered by key presses, and the result reported back to the test. Pages
// hand `onClicks` a list of steps and each click runs the next one, so a test's clicks have to
// follow the order of the list. `settle` turns success and rejection alike into a value that can
// be reported. Signatures are judged by a separate script through `verify_sign_in`, while the
// stored file and the open dialogs are checked directly.
constexpr int kForeignPort = 47802;
// Handed to the verifier as the expected origin, so it has to match the scheme, address and port
// the page was loaded from.
const std::string kOrigin = "http://127.0.0.1:47801";

// What the site's pages use: ceremonies as a site starts them, each on the
// next click, with what came back reported.
constexpr const char* kSiteScript = R"(<script>
  const b64 = (buf) => btoa(String.fromCharCode(...new Uint8Array(buf)))
      .replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  const bytes = (s) => new TextEncoder().encode(s);
  const create = (user, extra = {}) => navigator.credentials.create({publicKey: {
      challenge: bytes('register ' + user), rp: {name: 'Test site'},
      user: {id: bytes(user), name: user, displayName: user.toUpperCase()},
      pubKeyCredParams: [{type: 'public-key', alg: -7}], ...extra}});
  const signIn = (extra = {}) => navigator.credentials.get({publicKey: {challenge: bytes('sign in'), ...extra}});
  const idOf = (name) => Uint8Array.from(atob(results[name].value.id.replace(/-/g, '+').replace(/_/g, '/')),
                                         (c) => c.charCodeAt(0));
  const settle = (p) => p.then((c) => ({ok: true, value: c.toJSON(), instance: c instanceof PublicKeyCredential}),
                               (e) => ({ok: false, name: e.name, error: String(e)}));
  // One step per click: `steps` is a list of [report name, () => promise].
  const results = {};
  const onClicks = (steps) => {
    const [name, run] = steps.shift();
    onClick(async () => {
      if (steps.length) onClicks(steps);
      report(name, results[name] = await settle(run()));
    });
  };
</script>)";

// Encodes bytes as base64url without padding, the form in which WebAuthn JSON carries binary
// fields and which the page's `b64` also yields. It serves for user handles as well as challenges:
// `ann` becomes `YW5u`.
std::string challenge(const std::string& text) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        // New bits come in at the right and each full group of six is taken from the top. Bits
        // already written stay in `bits` until they are shifted out; the mask with 63 keeps them
        // from the output.
        bits = bits << 8 | c;
        count += 8;
        while (count >= 6) out += a[(bits >> (count -= 6)) & 63];
    }
    // Two or four bits may be left over; they are moved up to fill a group of six. `sign in` has 7
    // bytes, so 56 bits: nine characters use 54 and the last two bits make a tenth.
    if (count > 0) out += a[(bits << (6 - count)) & 63];
    return out;
}

// The independent relying party's verdict.
json verify(const json& input) {
    // A writable array, because `mkstemp` puts the chosen name in place of the X's.
    char path[] = "/tmp/vyre-webauthn-XXXXXX";
    int fd = mkstemp(path);
    std::string text = input.dump();
    (void)!write(fd, text.data(), text.size());
    close(fd);
    // The input goes in as a file on standard input, so the JSON with its quotes never passes
    // through the shell as an argument.
    std::string command = std::string("/usr/bin/python3 ") + VYRE_TEST_SOURCE_DIR + "/support/verify_webauthn.py < " + path;
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    unlink(path);
    // If the script could not be started or printed no JSON, this gives a discarded value and
    // throws nothing.
    return json::parse(out, nullptr, false);
}

// The verdict on `user`'s registration, as the site script makes it, and
// one sign-in with it.
json verify_sign_in(const std::string& user, const json& created, const json& signed_in) {
    // Both challenge texts repeat what `create` and `signIn` in the site script send, so the two
    // sides have to change together. Both credentials must come from steps that succeeded, as a
    // refused one has no `value`.
    return verify({{"rp_id", "127.0.0.1"},
                   {"origin", kOrigin},
                   {"registration", {{"challenge", challenge("register " + user)}, {"credential", created["value"]}}},
                   {"assertions", {{{"challenge", challenge("sign in")}, {"credential", signed_in["value"]}}}}});
}

class Passkeys : public SiteTest {
protected:
    WindowManager wm{session};  // focus: ceremonies run for the active window only
    Gates gates{site, {"abort", "busy", "close"}};

    void open_gate(const std::string& name) { gates.open(name); }

    // The shared script comes before the test's own, so its functions exist when the test's script
    // calls them.
    void serve(const std::string& body) { site.page("/", test_page(kSiteScript + body, "Site")); }

    json report(const std::string& name, Program& app, size_t nth = 1) {
        // A missing report is recorded as a failure and null returned, so the caller never reads
        // an empty optional.
        auto found = site.wait_for_report(name, 30s, nth);
        if (!found) ADD_FAILURE() << "no report " << name << "\n" << app.standard_error();
        return found.value_or(json());
    }

    unsigned long main_window(Program& app) {
        std::optional<XWindowInfo> w;
        wait_until([&] { return (w = x.only_app_window(app.pid())) && w->viewable; }, 20s);
        if (!w) ADD_FAILURE() << "no window";
        return w ? w->id : 0;
    }

    // Clicks the page, which starts the next step, and answers the dialog
    // that step shows with `keys`.
    void click_and_answer(Program& app, const std::string& keys) {
        x.click(main_window(app), 200, 200);
        auto dialog = x.wait_for_dialog(app.pid(), 20s);
        // A failed assert leaves only this helper, not the test: the caller goes on to its own
        // checks.
        ASSERT_TRUE(dialog) << "no dialog\n" << app.standard_error();
        x.type_keys(dialog->id, keys);
        // The old dialog has to be gone before the next step, or the next wait for a dialog could
        // find this one.
        ASSERT_TRUE(wait_until([&] { return x.dialogs(app.pid()).empty(); }, 10s)) << "the dialog stays";
    }

    json store() {
        // Read from disk at each call, so a test sees what the program has written so far. A
        // missing or broken file gives a discarded value.
        std::ifstream in(session.app_data_dir() / "passkeys.json");
        return json::parse(in, nullptr, false);
    }
};

class PasskeysWithKeyring : public Passkeys {
protected:
    // Built after the base class's members, so the session exists, and before a test body starts
    // the program.
    Keyring keyring{session};
};

TEST_F(PasskeysWithKeyring, RegisteredAndSignedInAsAnIndependentRelyingPartyChecks) {
    serve(R"(<script>
      onClicks([['created', () => create('ann')], ['signed', () => signIn()],
                ['allowed', () => signIn({allowCredentials: [{type: 'public-key', id: window.createdId}]})]]);
      addEventListener('load', async () => report('available', {
          uv: await PublicKeyCredential.isUserVerifyingPlatformAuthenticatorAvailable(),
          raw: JSON.parse(await window.__VYRE_IPC__.postMessage('vyrePasskey', '{"kind":"available"}'))}));
    </script>)");
    Program app(test_program("site"));
    // The keyring is there, but this build checks presence, not the user.
    json available = report("available", app);
    EXPECT_EQ(available["raw"], json({{"available", true}}));
    EXPECT_EQ(available["uv"], false);

    click_and_answer(app, "Return");
    json created = report("created", app);
    // Fatal, because `value` exists only on success and the checks below read it.
    ASSERT_TRUE(created["ok"]) << created.dump();
    EXPECT_TRUE(created["instance"]);
    click_and_answer(app, "Return");
    json signed_in = report("signed", app);
    ASSERT_TRUE(signed_in["ok"]) << signed_in.dump();

    json verdict = verify_sign_in("ann", created, signed_in);
    ASSERT_TRUE(verdict.value("ok", false)) << verdict.dump() << "\n" << app.standard_error();
    // 0x41 is 0x40 for attested credential data plus 0x01 for user present; with the bit for user
    // verified, 0x04, it would be 0x45. A sign-in carries no new key, so its flags are 0x01 alone.
    EXPECT_EQ(verdict["registration"]["flags"], 0x41) << "user present and attested data, never user verified";
    // WebAuthn takes a counter that stays at 0 to mean that the authenticator keeps none, so the
    // zero after the sign-in below is no sign of a copied key.
    EXPECT_EQ(verdict["registration"]["sign_count"], 0);
    EXPECT_EQ(verdict["registration"]["alg"], -7);
    EXPECT_EQ(verdict["registration"]["cose_alg"], -7);
    EXPECT_EQ(verdict["assertions"][0]["flags"], 0x01);
    EXPECT_EQ(verdict["assertions"][0]["sign_count"], 0);
    // This sign-in gave no allow list, so the answer itself has to name the account: the handle is
    // the user id from the registration, encoded.
    EXPECT_EQ(verdict["assertions"][0]["user_handle"], challenge("ann"));

    // The store: owner-only, naming the key only by its sealed reference.
    struct stat st {};
    ASSERT_EQ(stat((session.app_data_dir() / "passkeys.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    json stored = store();
    ASSERT_EQ(stored["passkeys"].size(), 1u) << stored.dump();
    EXPECT_EQ(stored["passkeys"][0]["rp_id"], "127.0.0.1");
    EXPECT_EQ(stored["passkeys"][0]["user_name"], "ann");
    EXPECT_EQ(stored["passkeys"][0]["id"], created["value"]["id"]);
}

// A keyboard user: Return takes the picked account, the arrows pick another.
TEST_F(PasskeysWithKeyring, TwoPasskeysForOneSiteAreOfferedInAPicker) {
    serve(R"(<script>
      onClicks([['ann', () => create('ann')], ['bob', () => create('bob')], ['newest', () => signIn()],
                ['down', () => signIn()], ['cancelled', () => signIn()]]);
    </script>)");
    Program app(test_program("site"));
    click_and_answer(app, "Return");
    json ann = report("ann", app);
    ASSERT_TRUE(ann["ok"]);
    sleep(1);  // bob's passkey is the newer by its time
    click_and_answer(app, "Return");
    json bob = report("bob", app);
    ASSERT_TRUE(bob["ok"]);

    // Newest first, and picked at first; one step down is ann's, and a step
    // past the end stays there.
    click_and_answer(app, "Return");
    json newest = report("newest", app);
    ASSERT_TRUE(newest["ok"]) << newest.dump();
    // With the list as bob, ann, the first Down goes to ann and the second has nowhere to go; a
    // list that wrapped round would sign in as bob.
    click_and_answer(app, "Down Down Return");
    json down = report("down", app);
    ASSERT_TRUE(down["ok"]) << down.dump();
    // Each sign-in is checked against the registration of the account that should have been
    // picked; a signature by the other key would not verify. The first entry spells out
    // `std::tuple` so that the type of the list can be deduced.
    for (auto [created, user, signed_in] : {std::tuple{bob, "bob", newest}, {ann, "ann", down}}) {
        json verdict = verify_sign_in(user, created, signed_in);
        EXPECT_TRUE(verdict.value("ok", false)) << user << ": " << verdict.dump();
        EXPECT_EQ(signed_in["value"]["response"]["userHandle"], challenge(user));
    }

    click_and_answer(app, "Escape");
    json cancelled = report("cancelled", app);
    EXPECT_EQ(cancelled["name"], "NotAllowedError") << cancelled.dump();
}

TEST_F(PasskeysWithKeyring, AnAbortWhileTheDialogShowsRejectsAndFreesTheWayForTheNext) {
    // Both gates are awaited from within the first step, before its own request starts, so the
    // test can act while that request's dialog is up: first a competing request, then the abort.
    serve(R"(<script>
      onClicks([['aborted', () => {
                   const controller = new AbortController();
                   gate('abort').then(() => controller.abort(new DOMException('gave up', 'AbortError')));
                   // A second request while the dialog shows is refused at once.
                   gate('busy').then(() => settle(create('bob'))).then((r) => report('busy', r));
                   return navigator.credentials.create({signal: controller.signal, publicKey: {
                       challenge: bytes('x'), user: {id: bytes('ann'), name: 'ann'}}});
                 }],
                ['next', () => create('bob')]]);
    </script>)");
    Program app(test_program("site"));
    // Not `click_and_answer`: this dialog has to stay up unanswered.
    x.click(main_window(app), 200, 200);
    ASSERT_TRUE(x.wait_for_dialog(app.pid(), 20s)) << app.standard_error();
    open_gate("busy");
    EXPECT_EQ(report("busy", app)["name"], "NotAllowedError");
    // The refused request neither opened a dialog of its own nor took away the first.
    EXPECT_EQ(x.dialogs(app.pid()).size(), 1u);
    open_gate("abort");
    ASSERT_TRUE(wait_until([&] { return x.dialogs(app.pid()).empty(); }, 10s)) << "the abort leaves the dialog up";
    json aborted = report("aborted", app);
    // The page aborts with a DOMException of this name, and the rejected promise has to carry it.
    EXPECT_EQ(aborted["name"], "AbortError") << aborted.dump();

    // If the aborted ceremony still counted as open, this one would be refused as the `busy` one
    // was.
    click_and_answer(app, "Return");
    json next = report("next", app);
    EXPECT_TRUE(next["ok"]) << next.dump() << "\n" << app.standard_error();
}

// What a site with nothing here, or with a passkey it excludes, is told.
TEST_F(PasskeysWithKeyring, NoticesOnceAndAPasskeyMadeAgainReplacesTheOld) {
    // `idOf` reads the id that an earlier step reported. That works because the steps are
    // functions, run only at their click, when `results` already holds the earlier ones.
    serve(R"(<script>
      const only = (name) => ({allowCredentials: [{type: 'public-key', id: idOf(name)}]});
      onClicks([['none', () => signIn()], ['noneAgain', () => signIn()], ['first', () => create('ann')],
                ['excluded', () => create('ann', {excludeCredentials: [{type: 'public-key', id: idOf('first')}]})],
                ['second', () => create('ann')], ['old', () => signIn(only('first'))],
                ['new', () => signIn(only('second'))]]);
    </script>)");
    Program app(test_program("site"));
    click_and_answer(app, "Return");  // no passkey for this site
    EXPECT_EQ(report("none", app)["name"], "NotAllowedError");
    // A plain click, since `click_and_answer` would fail here for want of a dialog.
    x.click(main_window(app), 200, 200);
    EXPECT_EQ(report("noneAgain", app)["name"], "NotAllowedError");
    EXPECT_TRUE(x.dialogs(app.pid()).empty()) << "the notice shows once a run";

    click_and_answer(app, "Return");
    ASSERT_TRUE(report("first", app)["ok"]);
    click_and_answer(app, "Return");  // this app already has a passkey for the site
    EXPECT_EQ(report("excluded", app)["name"], "InvalidStateError");
    click_and_answer(app, "Return");
    json second = report("second", app);
    ASSERT_TRUE(second["ok"]);
    // One entry although `create('ann')` succeeded twice: site and user id are the same, so the
    // second takes the place of the first.
    ASSERT_EQ(store()["passkeys"].size(), 1u) << "the same user's passkey is replaced";
    EXPECT_EQ(store()["passkeys"][0]["id"], second["value"]["id"]);

    // The replaced one is gone; a save let the notice show again.
    click_and_answer(app, "Return");
    // This request allows only the replaced id. The passkey made in its place is no match for it,
    // so the page gets the same error as with no passkey at all.
    EXPECT_EQ(report("old", app)["name"], "NotAllowedError");
    click_and_answer(app, "Return");
    EXPECT_TRUE(report("new", app)["ok"]);
}

// What a site's code catches names the cause, not only the kind.
TEST_F(PasskeysWithKeyring, EachErrorReachesThePageWithItsOwnMessage) {
    serve(R"(<script>
      onClicks([['first', () => create('ann')],
                ['excluded', () => create('ann', {excludeCredentials: [{type: 'public-key', id: idOf('first')}]})],
                ['foreignRp', () => create('ann', {rp: {id: 'example.com', name: 'Other'}})],
                ['rs256Only', () => create('ann', {pubKeyCredParams: [{type: 'public-key', alg: -257}]})],
                ['cancelled', () => signIn()]]);
    </script>)");
    Program app(test_program("site"));
    click_and_answer(app, "Return");
    ASSERT_TRUE(report("first", app)["ok"]);
    struct Case {
        const char* step;
        const char* keys;  // the dialog's answer; none shows when empty
        const char* error;
    };
    for (const Case& c : {
             Case{"excluded", "Return", "InvalidStateError: The authenticator already holds one of the excluded credentials."},
             Case{"foreignRp", "", "SecurityError: The page's origin may not use passkeys for this relying party ID."},
             Case{"rs256Only", "",
                  "NotSupportedError: None of the requested algorithms is supported; this authenticator makes ES256 keys."},
             Case{"cancelled", "Escape", "NotAllowedError: The operation either timed out or was not allowed."},
         }) {
        // An empty string marks a step that is refused before a dialog; waiting for one would
        // fail.
        if (*c.keys)
            click_and_answer(app, c.keys);
        else
            x.click(main_window(app), 200, 200);
        // `error` is the exception as a string, that is name, colon and message, so one comparison
        // covers both.
        EXPECT_EQ(report(c.step, app)["error"], std::string(c.error)) << c.step;
    }
}

// A keyring locked since the last use: its own prompt comes first, and the
// program asks only once it is open; a refused prompt asks nothing more.
TEST_F(PasskeysWithKeyring, ALockedKeyringIsOpenedBeforeTheUserIsAsked) {
    serve(R"(<script>
      onClicks([['first', () => create('ann')], ['refused', () => create('bob')], ['second', () => create('bob')]]);
    </script>)");
    Program app(test_program("site"));
    click_and_answer(app, "Return");
    ASSERT_TRUE(report("first", app)["ok"]);

    // The prompt belongs to the keyring's own process, so it is looked for among that process's
    // top windows. With no prompter running the list is empty.
    auto prompts = [&] {
        std::vector<XWindowInfo> shown;
        if (pid_t p = keyring.prompter(); p > 0)
            for (const auto& w : x.top_windows(p))
                if (w.viewable) shown.push_back(w);
        return shown;
    };
    // Clicks the page and returns the keyring's prompt, once it shows.
    auto click_to_prompt = [&]() -> std::optional<XWindowInfo> {
        x.click(main_window(app), 200, 200);
        std::optional<XWindowInfo> prompt;
        wait_until([&] { return (prompt = prompts().empty() ? std::nullopt : std::optional(prompts().front())); },
                   20s);
        // Checked while the keyring's prompt is awaited or up: the program's own dialog must not
        // be there yet.
        EXPECT_TRUE(x.dialogs(app.pid()).empty()) << "the program asked before the keyring was open";
        return prompt;
    };
    // Locked only after a first passkey was made, so the program has already used the keyring
    // while it was open.
    keyring.lock();
    auto prompt = click_to_prompt();
    ASSERT_TRUE(prompt) << "no keyring prompt\n" << app.standard_error();
    x.type_keys(prompt->id, "Escape");
    json refused = report("refused", app);
    EXPECT_EQ(refused["name"], "NotAllowedError") << refused.dump();
    EXPECT_TRUE(x.dialogs(app.pid()).empty());
    // The second click looks for a prompt again and would take this one for it if it were still
    // there.
    ASSERT_TRUE(wait_until([&] { return prompts().empty(); }, 10s)) << "the keyring prompt stays";

    prompt = click_to_prompt();
    ASSERT_TRUE(prompt) << "no keyring prompt\n" << app.standard_error();
    x.type_keys(prompt->id, "l o g i n space p a s s w o r d Return");
    // No further click: the request that met the locked keyring goes on by itself once it is open.
    auto dialog = x.wait_for_dialog(app.pid(), 20s);
    ASSERT_TRUE(dialog) << "no dialog once the keyring is open\n" << app.standard_error();
    x.type_keys(dialog->id, "Return");
    json second = report("second", app);
    EXPECT_TRUE(second["ok"]) << second.dump();
    // One is ann's from the start and one bob's from the last step; the refused attempt left
    // nothing behind.
    EXPECT_EQ(store()["passkeys"].size(), 2u);
}

// The dialog is modal, so the user cannot close its window; a page can.
TEST_F(PasskeysWithKeyring, AWindowClosedUnderItsDialogEndsItsCeremony) {
    // `settle` calls `toJSON` on what a step resolves to, so this object lets a step that is no
    // ceremony take the same path. The popup opens in that call, and `value` says whether it did.
    serve(R"(<script>
      onClicks([['opened', () => Promise.resolve({toJSON: () => !!window.open('/popup', '_blank', 'width=500,height=400')})],
                ['main', () => create('bob')]]);
    </script>)");
    site.page("/popup", test_page(std::string(kSiteScript) + "<script>onClicks([['popup', () => create('ann')]]);"
                                  "onClick(() => gate('close').then(() => window.close()));</script>",
                                  "Popup"));
    Program app(test_program("site"));
    // Kept because the loop below tells the popup from the main window by its id.
    const unsigned long main = main_window(app);
    x.click(main, 200, 200);
    ASSERT_TRUE(report("opened", app)["ok"]);
    std::optional<XWindowInfo> popup;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const auto& w : x.app_windows(app.pid()))
                if (w.id != main && w.viewable) popup = w;
            return popup.has_value();
        },
        20s));
    // One click sets off both handlers of the popup: the ceremony, and the wait at `close` that
    // ends in `window.close()`.
    x.click(popup->id, 100, 100);
    ASSERT_TRUE(x.wait_for_dialog(app.pid(), 20s)) << app.standard_error();
    open_gate("close");
    // Also waits until one window is left, because `click_and_answer` then looks for the program's
    // only window.
    ASSERT_TRUE(wait_until([&] { return x.dialogs(app.pid()).empty() && x.app_windows(app.pid()).size() == 1; }, 10s))
        << x.dialogs(app.pid()).size() << " dialogs, " << x.app_windows(app.pid()).size() << " windows\n"
        << app.standard_error();

    click_and_answer(app, "Return");
    json next = report("main", app);
    EXPECT_TRUE(next["ok"]) << next.dump() << "\n" << app.standard_error();
    EXPECT_TRUE(app.running());
}

TEST_F(PasskeysWithKeyring, AFrameOfAnotherSiteCannotStartACeremony) {
    // Another address and port than the main site's, so the frame is of a different origin.
    HttpServer foreign{kForeignPort, "127.0.0.2"};
    accept_reports(foreign);
    // The frame has no `PublicKeyCredential`, so it writes to the bridge itself. Its `create` and
    // `get` claim `userActive: true`, so the refusal can't be put down to a missing click.
    foreign.page("/frame", test_page(R"(<script>
      const post = (text) => window.__VYRE_IPC__.postMessage('vyrePasskey', text).then(JSON.parse);
      addEventListener('load', async () => report('frame', {
        hasApi: typeof PublicKeyCredential,
        create: await post(JSON.stringify({id: 1, kind: 'create', userActive: true, publicKey: {
            challenge: 'AAAA', user: {id: 'AAAA', name: 'x'}}})),
        get: await post(JSON.stringify({id: 2, kind: 'get', userActive: true, publicKey: {challenge: 'AAAA'}})),
        available: await post('{"kind":"available"}'),
      }));
    </script>)"));
    serve("<iframe src='" + foreign.url("/frame") + "'></iframe>");
    Program app(test_program("site"));
    main_window(app);
    auto frame = foreign.wait_for_report("frame", 30s);
    ASSERT_TRUE(frame) << app.standard_error();
    const json refused = {{"error", "NotAllowedError"}, {"message", "The operation either timed out or was not allowed."}};
    EXPECT_EQ((*frame)["create"], refused);
    EXPECT_EQ((*frame)["get"], refused);
    EXPECT_EQ((*frame)["available"], refused);
    EXPECT_EQ((*frame)["hasApi"], "undefined") << "the page script is the top page's alone";
    EXPECT_TRUE(x.dialogs(app.pid()).empty());
}

TEST_F(PasskeysWithKeyring, MalformedMessagesAreAnsweredWithoutADialog) {
    // The messages go straight to the bridge, not through `navigator.credentials`, one after
    // another with each answer awaited. Each `create` and `get` among them claims `userActive:
    // true` except `noActivation`, so that only this one is about the missing click.
    serve(R"(<script>
      const post = (text) => window.__VYRE_IPC__.postMessage('vyrePasskey', text).then(JSON.parse, String);
      onClick(async () => {
        const r = {};
        for (const [name, text] of [['notJson', '{'], ['unknownKind', '{"kind":"sign"}'],
                                    ['negativeId', '{"id":-1,"kind":"cancel"}'],
                                    ['badChallenge', JSON.stringify({id: 1, kind: 'create', userActive: true,
                                        publicKey: {challenge: '*', user: {id: 'AAAA'}}})],
                                    ['emptyUser', JSON.stringify({id: 2, kind: 'create', userActive: true,
                                        publicKey: {challenge: 'AAAA', user: {id: ''}}})],
                                    ['rs256Only', JSON.stringify({id: 3, kind: 'create', userActive: true,
                                        publicKey: {challenge: 'AAAA', user: {id: 'AAAA'},
                                                    pubKeyCredParams: [{type: 'public-key', alg: -257}]}})],
                                    ['foreignRp', JSON.stringify({id: 4, kind: 'get', userActive: true,
                                        publicKey: {challenge: 'AAAA', rpId: 'example.com'}})],
                                    ['noActivation', JSON.stringify({id: 5, kind: 'get', userActive: false,
                                        publicKey: {challenge: 'AAAA'}})],
                                    ['strayCancel', '{"id":99,"kind":"cancel"}']])
          r[name] = await post(text);
        r.unknownHandler = await window.__VYRE_IPC__.postMessage('nobody', '{}').then(String, (e) => 'rejected');
        report('answers', r);
      });
    </script>)");
    Program app(test_program("site"));
    x.click(main_window(app), 200, 200);
    json r = report("answers", app);
    for (auto [name, error] : {std::pair{"notJson", "TypeError"}, {"unknownKind", "TypeError"},
                               {"negativeId", "TypeError"}, {"badChallenge", "TypeError"}, {"emptyUser", "TypeError"},
                               {"rs256Only", "NotSupportedError"}, {"foreignRp", "SecurityError"},
                               {"noActivation", "NotAllowedError"}}) {
        EXPECT_EQ(r[name]["error"], error) << name;
        // Each refusal must also explain itself: an absent message counts as empty and fails.
        EXPECT_NE(r[name].value("message", ""), "") << name;
    }
    // Cancelling an id that has no ceremony is answered with an empty object, not an error.
    EXPECT_EQ(r["strayCancel"], json::object());
    EXPECT_EQ(r["unknownHandler"], "rejected");
    EXPECT_TRUE(x.dialogs(app.pid()).empty());
}

// This build cannot verify the user: a site that requires it is refused at
// once, and the passkey it already has stays the one that signs.
TEST_F(PasskeysWithKeyring, ARequiredUserVerificationIsRefusedBeforeAnythingIsAskedOrMade) {
    serve(R"(<script>
      onClicks([['first', () => create('alice', {authenticatorSelection: {userVerification: 'preferred'}})],
                ['create', () => create('alice', {authenticatorSelection: {userVerification: 'required'}})],
                ['get', () => signIn({userVerification: 'required'})],
                ['signed', () => signIn({userVerification: 'preferred'})]]);
    </script>)");
    Program app(test_program("site"));
    click_and_answer(app, "Return");
    json first = report("first", app);
    ASSERT_TRUE(first["ok"]) << first.dump();
    // The whole file is compared, not the number of entries, so a key replaced under the same user
    // would show.
    const json before = store();
    for (const char* step : {"create", "get"}) {
        x.click(main_window(app), 200, 200);
        json refused = report(step, app);
        EXPECT_EQ(refused["name"], "NotAllowedError") << step << ": " << refused.dump();
        EXPECT_TRUE(x.dialogs(app.pid()).empty()) << step << " asked the user";
    }
    EXPECT_EQ(store(), before) << "a refused registration made or replaced a passkey";

    click_and_answer(app, "Return");
    json signed_in = report("signed", app);
    ASSERT_TRUE(signed_in["ok"]) << signed_in.dump();
    // Checks the last sign-in against the first registration: it verifies only if the refused
    // `create` in between did not change alice's key.
    json verdict = verify_sign_in("alice", first, signed_in);
    EXPECT_TRUE(verdict.value("ok", false)) << verdict.dump() << "\n" << app.standard_error();
}

TEST_F(Passkeys, WithoutASecretServiceNothingIsOfferedAndNothingAsked) {
    BareBus bus;
    // Replaces the address already set. It has to come before the program starts, since a later
    // change does not reach a running process.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    serve(R"(<script>
      onClick(async () => report('created', await settle(create('ann'))));
      addEventListener('load', async () => report('available',
          JSON.parse(await window.__VYRE_IPC__.postMessage('vyrePasskey', '{"kind":"available"}'))));
    </script>)");
    Program app(test_program("site"));
    EXPECT_EQ(report("available", app), json({{"available", false}}));
    x.click(main_window(app), 200, 200);
    json created = report("created", app);
    EXPECT_EQ(created["name"], "NotAllowedError") << created.dump();
    EXPECT_TRUE(x.dialogs(app.pid()).empty());
    // The refusal leaves no trace: not even an empty store is created.
    EXPECT_FALSE(std::filesystem::exists(session.app_data_dir() / "passkeys.json"));
}

}  // namespace
}  // namespace vyre::test
