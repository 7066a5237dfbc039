// The app's own pages: which requests reach the folder, and what comes back.
#include "app/window/local_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures.h"
#include "shell/app_pages.h"

namespace vyre {
namespace {

namespace fs = std::filesystem;

// nullopt means the address is not the app's; an empty path means it is, but names no page. The
// host must match to its end and carry no port, so "localhost.evil" fails although it begins the
// same. The query and fragment are cut off, while "%20" stays encoded.
TEST(AppPages, OnlyTheAppOriginAsksTheSite) {
    struct Case {
        const char* address;
        std::optional<std::string_view> path;
    } cases[] = {
        {"vyre://localhost/index.html", "/index.html"},
        {"vyre://localhost/a%20b/c.css?v=1#top", "/a%20b/c.css"},
        {"vyre://localhost", ""},
        {"vyre://localhost?x", ""},
        {"vyre://localhost.evil/index.html", std::nullopt},
        {"vyre://localhost:8080/index.html", std::nullopt},
        {"vyre://other/index.html", std::nullopt},
        {"http://localhost/index.html", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::app_request_path(c.address), c.path) << c.address;
    // The path is joined on unchanged, with its space and "%3F" as they are, so it has to be
    // encoded beforehand, as local_page_path does.
    EXPECT_EQ(shell::app_page_address("docs/a b%3F.html"), "vyre://localhost/docs/a b%3F.html");
}

// Being in a window is needed in every served row. A view's own document then passes with nothing
// else given; any other request needs at least one address in its ask, and each one given must be
// local. That is why the web frame inside a local page is refused although the last address is the
// local page.
TEST(AppPages, OnlyTheProgramsWindowsAndTheirOwnDocumentsGetThePages) {
    // The web page sits on the loopback address on purpose: coming from the same machine does not
    // make it one of the app's pages.
    const std::string page = "vyre://localhost/index.html", web = "http://127.0.0.1:47801/";
    struct Case {
        const char* what;
        bool in_window, view_document;
        vyre::SchemeAsk ask;
        bool served;
    } cases[] = {
        {"the window's start page", true, true, {}, true},
        {"a local page's script element", true, false, {{}, {}, page}, true},
        {"a local page's fetch", true, false, {{}, page, page}, true},
        {"a local page's module script", true, false, {"vyre://localhost", {}, page}, true},
        {"a web page's script element", true, false, {{}, {}, web}, false},
        {"a web page's frame", true, false, {{}, web, web}, false},
        {"a web frame of a local page fetches", true, false, {"http://127.0.0.1:47801", web, page}, false},
        {"before any document", true, false, {}, false},
        {"an extension's view", false, true, {}, false},
        {"an extension's view, a local referrer", false, false, {{}, page, page}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::may_serve_app_page(c.in_window, c.view_document, c.ask), c.served) << c.what;
}

// "%" is escaped along with "?" and "#", or two files would share a path: "a#b.html" becomes
// "a%23b.html", so a file really named "a%23b.html" must become "a%2523b.html". Spaces stay as
// they are.
TEST(AppPages, LocalPagePathsKeepEveryNameOneFile) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"index.html", "index.html"},
        {"docs/a b?.html", "docs/a b%3F.html"},
        {"100%.html", "100%25.html"},
        {"a%23b.html", "a%2523b.html"},
        {"#1?.html", "%231%3F.html"},
    };
    for (const Case& c : cases) EXPECT_EQ(window::local_page_path(c.url), c.path) << c.url;
}

// A small site with one link that stays inside the folder and one that leaves it. The secret lies
// right beside the folder, so "/../secret.txt" names a file that exists and its refusal is not
// just a missing file.
class LocalSiteFiles : public fixtures::TempDirTest {
protected:
    fs::path root;
    void SetUp() override {
        // The base goes first, since everything below is built on its dir_.
        TempDirTest::SetUp();
        root = dir_ / "site";
        // Makes the site folder and "js" in one call; an ofstream creates no folders and would
        // fail silently without them.
        fs::create_directories(root / "js");
        std::ofstream(root / "index.html") << "<p>home</p>";
        std::ofstream(root / "js" / "app.js") << "let a = 1;";
        std::ofstream(dir_ / "secret.txt") << "secret";
        fs::create_symlink(root / "js" / "app.js", root / "alias.js");
        fs::create_symlink(dir_ / "secret.txt", root / "leak.txt");
    }
};

TEST_F(LocalSiteFiles, ServesItsFilesTypedByNameAndNothingElse) {
    window::LocalSite site(root);
    auto page = site.get("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bytes, "<p>home</p>");
    EXPECT_EQ(page->mime_type, "text/html");
    // The leading slash may be left out, and a link is followed as long as its target stays inside
    // the folder.
    auto script = site.get("alias.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->bytes, "let a = 1;");
    EXPECT_EQ(script->mime_type, "text/javascript");
    // In turn: a link leading outside, a climb out written plainly and percent-encoded, a folder,
    // the root, an empty path and a missing file. "/" does not fall back to index.html.
    for (const char* refused : {"/leak.txt", "/../secret.txt", "/%2e%2e/secret.txt", "/js", "/", "", "/nothing.html"})
        EXPECT_FALSE(site.get(refused)) << refused;

    ::chmod((root / "index.html").c_str(), 0);
    // Asks whether the mode really blocks this user, as the check inside holds only then.
    if (::access((root / "index.html").c_str(), R_OK) != 0) {  // root reads anyway
        EXPECT_FALSE(site.get("/index.html"));
    }
}

// The right side is canonical too, because the temporary folder may itself lie behind a link. A
// missing folder cannot be resolved, so its path is kept as given and the site simply finds no
// page.
TEST_F(LocalSiteFiles, ItsRootIsTheFolderWithLinksResolved) {
    fs::create_symlink(root, dir_ / "link");
    EXPECT_EQ(window::LocalSite::at(dir_ / "link").root(), fs::canonical(root));
    EXPECT_EQ(window::LocalSite::at(dir_ / "missing").root(), dir_ / "missing");
    EXPECT_FALSE(window::LocalSite::at(dir_ / "missing").get("/index.html"));
}

}  // namespace
}  // namespace vyre
