// Which window a request for an extension page opens or raises.
#include <gtest/gtest.h>

#include "app/extensions/extension_pages.h"

namespace vyre::extensions {
namespace {

// Checks how a request for an extension page turns into a window key, an address and a decision to
// build, raise or refuse. The key is made from the identifier and the requested page, and the
// address is resolved within the extension's own host. plan_page_window brings these together with
// the records, and page_window_failure turns a refused plan into the text to show.
TEST(ExtensionPages, KeysAndMenuPages) {
    EXPECT_EQ(page_key("reader", std::string("popup/index.html")), "reader/popup/index.html");
    EXPECT_EQ(page_key("reader", std::nullopt), "reader/");
    EXPECT_NE(page_key("reader", std::string("popup.html")), page_key("reader", std::nullopt));
    std::vector<ExtensionRecord> records{{"a", "A", std::nullopt}, {"b", "B", "popup.html"}};
    EXPECT_EQ(extension_options_page(records, "b"), "popup.html");
    EXPECT_EQ(extension_options_page(records, "a"), std::nullopt);
    EXPECT_EQ(extension_options_page(records, "c"), std::nullopt);
    EXPECT_EQ(extension_options_page(records, ""), std::nullopt);
}

TEST(ExtensionPages, AddressesStayInsideTheExtension) {
    struct Case {
        const char* id;
        const char* page;
        std::optional<std::string> expected;
    };
    // The page is resolved like a link inside the extension. "../" can't climb above the root, so
    // "../../etc/passwd" stays under the reader host, while a page that brings its own host, with
    // or without a scheme, gives no address.
    std::vector<Case> cases{
        {"reader", "popup/index.html", "webkit-extension://reader/popup/index.html"},
        {"reader", "p.html?x=1#top", "webkit-extension://reader/p.html?x=1#top"},
        {"reader", "../../etc/passwd", "webkit-extension://reader/etc/passwd"},
        {"My.Ext", "o.html", "webkit-extension://x4d792e457874/o.html"},
        {"reader", "//elsewhere.test/x.html", std::nullopt},
        {"reader", "https://elsewhere.test/", std::nullopt},
        {"reader", "webkit-extension://other/p.html", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(extension_page_address(c.id, c.page), c.expected) << c.page;
}

TEST(ExtensionPages, PlanRaisesBuildsOrSaysWhy) {
    using Step = PageWindowPlan::Step;
    std::vector<ExtensionRecord> records{{"reader", "Reader", "popup.html"}};
    struct Case {
        const char* what;
        const char* id;
        std::optional<std::string> page;
        bool open, loaded;
        std::optional<std::string> options;
        Step step;
        const char* title;
        const char* address;
    };
    // An options request carries no page and takes its address from the options argument. An
    // extension without a record still gets a window, with an empty title.
    std::vector<Case> cases{
        {"menu, first time", "reader", "popup.html", false, true, std::nullopt, Step::build, "Reader",
         "webkit-extension://reader/popup.html"},
        {"menu, open or minimised", "reader", "popup.html", true, true, std::nullopt, Step::raise, "", ""},
        {"options request", "reader", std::nullopt, false, true, "opts.html", Step::build, "Reader",
         "webkit-extension://reader/opts.html"},
        {"options request, none", "reader", std::nullopt, false, true, std::nullopt, Step::no_page, "", ""},
        {"load failed", "reader", "popup.html", false, false, std::nullopt, Step::not_loaded, "", ""},
        {"no record: untitled", "other", "p.html", false, true, std::nullopt, Step::build, "",
         "webkit-extension://other/p.html"},
        {"page outside", "reader", "//x.test/", false, true, std::nullopt, Step::no_page, "", ""},
    };
    for (const auto& c : cases) {
        PageWindowPlan plan = plan_page_window(c.id, c.page, c.open, c.loaded, records, c.options);
        EXPECT_EQ(plan.step, c.step) << c.what;
        // The key follows the request, not the page found for it: an options request keeps
        // "reader/" even when it opens opts.html, so a repeated request finds the same window.
        EXPECT_EQ(plan.key, page_key(c.id, c.page)) << c.what;
        // Title and address are compared for built windows alone; the empty texts in the other
        // rows are fillers.
        if (c.step == Step::build) {
            EXPECT_EQ(plan.title, c.title) << c.what;
            EXPECT_EQ(plan.address, c.address) << c.what;
        }
    }
    // This extension is neither loaded nor has a page; the load is reported first.
    PageWindowPlan unloaded = plan_page_window("reader", std::nullopt, false, false, records, std::nullopt);
    EXPECT_EQ(page_window_failure(unloaded, "reader"), "The extension reader is not loaded");
    PageWindowPlan nothing = plan_page_window("reader", std::nullopt, false, true, records, std::nullopt);
    EXPECT_EQ(page_window_failure(nothing, "reader"), "The extension reader has no page to show");
    // An open window is raised even though no page could be found for it now, so there is no
    // failure text.
    EXPECT_EQ(page_window_failure(plan_page_window("reader", std::nullopt, true, true, records, std::nullopt), "reader"), "");
}

}  // namespace
}  // namespace vyre::extensions
