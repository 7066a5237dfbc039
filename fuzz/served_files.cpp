// Request paths against a folder that has links leading in and out of it:
// a file found is a regular file that lies inside the folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/served_files.h"
#include "fuzz_check.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
    fs::path top, root;
};

// Builds the folder on the first call and keeps it for the later ones, so inputs share one tree
// and must only read it.
const Tree& tree() {
    static const Tree made = [] {
        std::string pattern = (fs::temp_directory_path() / "vyre-fuzz-served-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so the pattern is the real path
        // from here on.
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        Tree t{pattern, fs::path(pattern) / "site"};
        fs::create_directories(t.root / "sub" / "deeper");
        fs::create_directories(t.root / "site");  // a folder named like the root
        // Its name begins with the root's own name, so a comparison of bare prefixes would take it
        // for a part of the root.
        fs::create_directories(t.top / "site-other");
        for (const fs::path& file : {t.root / "index.html", t.root / "sub" / "a.js", t.root / "sub" / "deeper" / "b.css",
                                     t.top / "secret.txt", t.top / "site-other" / "c.txt"})
            std::ofstream(file) << "x";
        fs::create_symlink("../secret.txt", t.root / "out");
        fs::create_symlink("..", t.root / "up");
        fs::create_symlink("../site-other", t.root / "other");
        // This link stays inside: "in/a.js" leads to "sub/a.js".
        fs::create_symlink("sub", t.root / "in");
        fs::create_symlink(t.top / "secret.txt", t.root / "absolute");
        fs::create_symlink("missing", t.root / "dangling");
        std::atexit([] { std::error_code ec; fs::remove_all(tree().top, ec); });
        return t;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const Tree& t = tree();
    auto found = vyre::resolve_served_file(t.root, fuzz_text(data, size));
    if (!found) {
        FUZZ_CHECK(!found.error().empty());
        return 0;
    }
    // The closing slash makes the prefix end at a whole folder name: ".../site-other/c.txt" starts
    // with ".../site" but not with ".../site/".
    std::string real_root = fs::canonical(t.root).string() + "/";
    FUZZ_CHECK(found->string().starts_with(real_root));
    FUZZ_CHECK(fs::is_regular_file(*found));
    // A path equal to its canonical form has no link or ".." left in it, so the prefix check above
    // speaks of the file's real place.
    FUZZ_CHECK(fs::canonical(*found) == *found);
    (void)vyre::mime_type_for(*found);
    return 0;
}
