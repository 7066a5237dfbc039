// A page names the file it wants; only files inside the folder come back.
#include "base/served_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures.h"

namespace vyre {
namespace {

namespace fs = std::filesystem;

// Resolves request paths against a real folder tree and checks which file, if any, comes back. The
// fixture builds a served folder, `root`, then puts files and a folder beside it and links inside
// it that lead both ways, so a refusal can be told apart from a file that is simply missing. The
// fixture tests hand `root` and a request path to resolve_served_file and compare the result with
// the disk. The MIME and relative-path tables work on text alone and need no fixture.
class ServedFiles : public fixtures::TempDirTest {
protected:
    fs::path root;

    // The base SetUp runs first because the whole tree is built under `dir_`.
    void SetUp() override {
        TempDirTest::SetUp();
        root = dir_ / "site";
        fs::create_directories(root / "sub");
        fs::create_directories(root / "a b");
        std::ofstream(root / "index.html") << "<p>home</p>";
        std::ofstream(root / "sub" / "style.css") << "p{}";
        // The name on disk really holds the three characters %2e. A request has to write that
        // percent sign as %25, so "x%252e.txt" decodes once to "x%2e.txt"; a second pass would
        // look for "x..txt" and miss.
        std::ofstream(root / "a b" / "x%2e.txt") << "odd name";
        std::ofstream(dir_ / "secret.txt") << "secret";
        // Comparing path text without a separator would take dir_/site-other for something under
        // dir_/site.
        fs::create_directories(dir_ / "site-other");
        std::ofstream(dir_ / "site-other" / "s.txt") << "neighbour";
        fs::create_symlink(root / "sub" / "style.css", root / "inside-link.css");
        fs::create_symlink(dir_ / "secret.txt", root / "outside-link.txt");
        fs::create_symlink(dir_ / "site-other", root / "other");
    }
};

TEST_F(ServedFiles, FilesInsideTheFolderAreFound) {
    struct Case {
        const char* path;
        fs::path expected;
    } cases[] = {
        {"/index.html", "index.html"},
        {"index.html", "index.html"},
        {"\\index.html", "index.html"},
        {"//\\index.html", "index.html"},
        {"/sub/style.css", "sub/style.css"},
        {"/sub/./style.css", "sub/style.css"},
        {"/index.html?x=1#top", "index.html"},
        {"/a%20b/x%252e.txt", "a b/x%2e.txt"},  // decoded once only
        {"/inside-link.css", "sub/style.css"},  // a link that stays inside
    };
    for (const Case& c : cases) {
        auto found = resolve_served_file(root, c.path);
        // ASSERT leaves the test on failure, so the dereference below only happens with a value.
        ASSERT_TRUE(found) << c.path << ": " << found.error();
        // canonical follows links, so for "/inside-link.css" the expected path is that of
        // sub/style.css, the target, and not of the link.
        EXPECT_EQ(*found, fs::canonical(root / c.expected)) << c.path;
    }
}

// Folders are refused like missing files: "/sub", "/" and "" name no regular file. A leading slash
// matters because joining an absolute path with fs::path's operator/ drops the left side, which
// would turn root into /etc/passwd.
TEST_F(ServedFiles, EverythingElseIsRefused) {
    const char* cases[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/sub/%2e%2e/%2e%2e/secret.txt",
        "/sub/..%2fstyle.css",  // a decoded "/" still makes a ".." component
        "/%252e%252e/secret.txt",  // no such file: one decoding is all there is
        "//etc/passwd",
        "/%2fetc/passwd",
        "/outside-link.txt",
        "/other/s.txt",  // "site-other" shares the folder's name as a prefix
        "/index.html%00.png",
        "/sub",
        "/",
        "",
        "/missing.html",
        "/bad%zzescape",
        "/cut%2",
    };
    for (const char* path : cases) EXPECT_FALSE(resolve_served_file(root, path)) << path;
}

// Found files resolve to paths under dir_/site, which do not begin with dir_/site-link. The folder
// has to be resolved as well before the two are compared, or every file would count as outside.
TEST_F(ServedFiles, AFolderThatIsALinkStillServesItsOwnFiles) {
    fs::create_symlink(root, dir_ / "site-link");
    auto found = resolve_served_file(dir_ / "site-link", "/sub/style.css");
    ASSERT_TRUE(found) << found.error();
    EXPECT_FALSE(resolve_served_file(dir_ / "site-link", "/outside-link.txt"));
}

// Case is ignored and only the last extension counts, so "archive.tar.gz" is judged by "gz". A
// name that is just a dot and a word, such as ".html", has no extension.
TEST(MimeTypes, FollowTheFileName) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"index.html", "text/html"},   {"A.HTM", "text/html"},       {"app.js", "text/javascript"},
        {"m.mjs", "text/javascript"},  {"s.css", "text/css"},        {"d.json", "application/json"},
        {"i.svg", "image/svg+xml"},    {"p.PNG", "image/png"},       {"f.woff2", "font/woff2"},
        {"w.wasm", "application/wasm"}, {"noext", "application/octet-stream"},
        {"archive.tar.gz", "application/octet-stream"}, {".html", "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(mime_type_for(c.name), c.type) << c.name;
}

}  // namespace
}  // namespace vyre

namespace vyre {
namespace {

// An empty string is a success here, the folder itself, while nullopt is a refusal. A ".."
// component is refused even where the result would stay inside, as in "/a/../b".
TEST(ServedRelativePath, TheNameThatIsLookedUp) {
    struct Case {
        const char* path;
        std::optional<std::string> relative;
    } cases[] = {
        {"/a/./b//c.txt", "a/b/c.txt"}, {"\\/x%20y.txt?q#f", "x y.txt"}, {"/x%252e", "x%2e"},
        {"/", ""},                      {"/a/%2e%2e/b", std::nullopt},  {"/a%00b", std::nullopt},
        {"/a%2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(served_relative_path(c.path), c.relative) << c.path;
}

}  // namespace
}  // namespace vyre
