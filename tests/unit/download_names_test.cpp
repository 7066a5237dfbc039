// File names and the download directory: Content-Disposition, cleaning,
// extensions from the content type, free names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include "fixtures.h"
#include "util/download_names.h"

namespace vyre::download {
namespace {

namespace fs = std::filesystem;
using std::nullopt;
using std::optional;
using std::string;

// The content type is nullopt throughout, so no extension is added and the result shows the choice
// of name alone. A usable filename* beats filename wherever it stands in the header. Among
// several, the last usable filename* wins but the first usable filename. A candidate that cleans
// to nothing is passed over, and the suggestion is used when none is left.
TEST(DownloadDisposition, NameFromHeader) {
    struct Case {
        const char* name;
        const char* disposition;
        string expected;
    };
    // Unquoting and percent-decoding come before cleaning, so separators hidden by either still
    // cut the name: ..%2F..%2Fetc%2Fpasswd becomes a path and then passwd. An escaped quote does
    // not end the quoted text, so the semicolon after it does not split; the quote itself then
    // becomes an underscore, giving x_;y.txt.
    const std::vector<Case> cases{
        {"quoted ; does not split", "attachment; filename=\"a;b.txt\"", "a;b.txt"},
        {"filename* beats filename", "attachment; filename=fallback.pdf; filename*=UTF-8''%E6%8A%A5%E5%91%8A.pdf",
         "报告.pdf"},
        {"filename* before filename too", "attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A.pdf; filename=x.pdf",
         "报告.pdf"},
        {"Latin-1", "attachment; filename*=iso-8859-1''caf%E9.txt", "café.txt"},
        {"latin1 alias, lower-case hex, spaced charset", "attachment; filename*= LATIN1 ''caf%e9.txt", "café.txt"},
        {"unknown charset reads as UTF-8", "attachment; filename*=koi8-r''%E6%8A%A5.txt", "报.txt"},
        {"language part ignored", "attachment; filename*=UTF-8'en'report.txt", "report.txt"},
        {"quoted filename*", "attachment; filename*=\"UTF-8''quoted.txt\"", "quoted.txt"},
        {"filename* without two quotes is ignored", "attachment; filename*=UTF-8'x.pdf; filename=plain.pdf",
         "plain.pdf"},
        {"invalid byte becomes U+FFFD", "attachment; filename*=UTF-8''a%FFb.txt", "a\uFFFDb.txt"},
        {"a cut sequence is one U+FFFD", "attachment; filename*=UTF-8''%E6%8A.txt", "\uFFFD.txt"},
        {"last usable filename* wins", "attachment; filename*=UTF-8''one.txt; filename*=UTF-8''two.txt", "two.txt"},
        {"an unusable later filename* keeps the earlier", "attachment; filename*=UTF-8''good.txt; filename*=UTF-8''..",
         "good.txt"},
        {"first usable filename wins", "attachment; filename=\"first.txt\"; filename=\"second.txt\"", "first.txt"},
        {"unusable filename is passed over", "attachment; filename=\"..\"; filename=\"second.txt\"", "second.txt"},
        {"parameter names ignore case", "attachment; FileName = \"Report.PDF\"", "Report.PDF"},
        {"escaped quote stays inside", "attachment; filename=\"x\\\";y.txt\"", "x_;y.txt"},
        {"escaped backslash is a path separator", "attachment; filename=\"dir\\\\evil.txt\"", "evil.txt"},
        {"other escapes keep the backslash", "attachment; filename=\"dir\\xevil.txt\"", "xevil.txt"},
        {"traversal in filename*", "attachment; filename*=UTF-8''..%2F..%2Fetc%2Fpasswd", "passwd"},
        {"bidi override dropped", "attachment; filename*=UTF-8''evil%E2%80%AEtxt.exe", "eviltxt.exe"},
        {"hidden file loses its dot", "attachment; filename=\".profile\"", "profile"},
        {"no parameters: the suggestion", "attachment", "suggested.bin"},
        {"piece without = ignored", "attachment; filename; inline", "suggested.bin"},
        {"nothing usable: the suggestion", "attachment; filename=\"///\"", "suggested.bin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_download_filename("suggested.bin", string(c.disposition), nullopt), c.expected) << c.name;
    }
}

TEST(DownloadCleanName, Table) {
    struct Case {
        string input;
        optional<string> expected;
    };
    // A lone underscore counts as no name, so "?" gives nullopt while "<>" gives two underscores
    // and is kept. The name "download" is accepted like any other, although it is also the
    // fallback word elsewhere. The NUL row passes its length of 5 so that the NUL reaches the
    // function.
    const std::vector<Case> cases{
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\me\\file.txt", "file.txt"},
        {"dir/", "dir"},
        {"a/...", "a"},
        {"report. . ", "report"},
        {"a:b?.txt", "a_b_.txt"},
        {"<x>|\"*\".txt", "_x_____.txt"},
        {"a....txt", "a.txt"},
        {"a..b..c", "a.b.c"},
        {".bashrc", "bashrc"},
        {" . .hidden", "hidden"},
        {"  spaced name.txt", "spaced name.txt"},
        {"\u202Egnp.exe", "gnp.exe"},
        {"a\u200Eb\u200Fc\u2066d\u2069\uFEFF.txt", "abcd.txt"},
        {string("na\0me", 5) + ".txt", "name.txt"},
        {"tab\there\x7f\u0085.txt", "tabhere.txt"},
        {"\xFF.txt", "\uFFFD.txt"},
        {"download", "download"},
        {"DOWNLOAD", "DOWNLOAD"},
        {"<>", "__"},
        {"?", nullopt},
        {"_", nullopt},
        {"...", nullopt},
        {"///", nullopt},
        {"\\/\\", nullopt},
        {"  ", nullopt},
        {"\u202E", nullopt},
        {"", nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_download_filename(c.input), c.expected) << c.input;
}

// Unlike clean_download_filename this always gives a name, falling back to "download". It is also
// milder: "a:b" keeps its colon here, whereas cleaning replaces it. Separators, control and
// direction characters, leading dots and outer spaces are still removed.
TEST(DownloadSanitizeName, Table) {
    struct Case {
        string input, expected;
    };
    const std::vector<Case> cases{
        {"report.pdf", "report.pdf"},
        {"a/b/c.txt", "c.txt"},
        {"dir\\", "dir"},
        {" x y ", "x y"},
        {"a:b", "a:b"},
        {".hidden", "hidden"},
        {". .x", "x"},
        {"\u202Ecod.exe", "cod.exe"},
        {"a\nb\x1b.txt", "ab.txt"},
        {".", "download"},
        {"..", "download"},
        {"....", "download"},
        {"x/..", "download"},
        {"", "download"},
        {"  ", "download"},
        {"/", "download"},
        {"\uFEFF", "download"},
    };
    for (const Case& c : cases) EXPECT_EQ(sanitize_download_filename(c.input), c.expected) << c.input;
}

// Outer blanks are trimmed first, then one pair of double quotes is removed. A lone quote stays,
// because one character can't both open and close. Inside the pair, a backslash is dropped before
// a quote or another backslash and kept before other characters; one left at the very end, as in
// the "abc\" row, is dropped. A bare inner quote is kept, and single quotes have no meaning.
TEST(DownloadUnquote, Table) {
    struct Case {
        string input, expected;
    };
    const std::vector<Case> cases{
        {"  plain  ", "plain"},
        {"\"a b\"", "a b"},
        {" \"a\\\"b\" ", "a\"b"},
        {"\"a\\\\b\"", "a\\b"},
        {"\"a\\xb\"", "a\\xb"},
        {"\"abc\\\"", "abc"},
        {"\"a\"b\"", "a\"b"},
        {"\"\"", ""},
        {"\"", "\""},
        {"'single'", "'single'"},
    };
    for (const Case& c : cases) EXPECT_EQ(unquote_header_value(c.input), c.expected) << c.input;
}

// The type is cut at the semicolon, trimmed and compared without regard to case, but it must match
// as a whole: application/pdf2 gives nothing. The general application/octet-stream has no
// extension, so a name with that type stays as it is.
TEST(DownloadContentType, ExtensionTable) {
    struct Case {
        const char* type;
        optional<std::string_view> expected;
    };
    const std::vector<Case> cases{
        {"application/pdf", "pdf"},
        {"Application/PDF; charset=UTF-8", "pdf"},
        {"  image/JPG  ", "jpg"},
        {"text/plain;charset=utf-8", "txt"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
        {"audio/x-m4a", "m4a"},
        {"image/vnd.microsoft.icon", "ico"},
        {"application/octet-stream", nullopt},
        {"application/pdf2", nullopt},
        {"pdf", nullopt},
        {"", nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(extension_for_content_type(c.type), c.expected) << c.type;
}

// The type only adds an extension where the name has none; it does not correct one that disagrees,
// so archive.tar.gz stays although the type says PDF. The ending must look like an extension: "2"
// in v1.2 does, "old-copy" with its hyphen does not and gets .pdf appended.
TEST(DownloadContentType, ExtensionRule) {
    struct Case {
        const char* suggested;
        optional<string> type;
        string expected;
    };
    // The name is cleaned before the extension is judged: "notes." loses its dot and .env becomes
    // env, so both then lack an extension and get .txt. The fallback name "download" takes part in
    // the rule as well and becomes download.pdf.
    const std::vector<Case> cases{
        {"archive.tar.gz", "application/pdf", "archive.tar.gz"},
        {"report.old-copy", "application/pdf", "report.old-copy.pdf"},
        {"v1.2", "application/pdf", "v1.2"},
        {"README", "text/markdown", "README.md"},
        {"photo", "Image/JPEG; q=1", "photo.jpg"},
        {"notes.", "text/plain", "notes.txt"},
        {".env", "text/plain", "env.txt"},
        {"file", "application/octet-stream", "file"},
        {"file", nullopt, "file"},
        {"...", "application/pdf", "download.pdf"},
        {"///", "Application/PDF; charset=UTF-8", "download.pdf"},
        {"///", nullopt, "download"},
        {"", "image/unknown", "download"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_download_filename(c.suggested, nullopt, c.type), c.expected) << c.suggested;
    }
}

// The counter goes before the extension, and .tar.gz or .tar.xz counts as one extension in either
// case unless nothing stands before it. A name that already ends in a hyphen and a number has that
// number raised instead of getting a second counter.
TEST(DownloadFreeName, NextCandidate) {
    struct Case {
        const char* taken;
        optional<fs::path> expected;
    };
    // The part after the last hyphen must be a whole number that fits 32 unsigned bits. So +4 and
    // 007 are read as 4 and 7 and come back as 5 and 8, while "1a", an empty part and 4294967296
    // belong to the name and get -1 appended. At 4294967295 there is no next number, and the
    // result is nullopt.
    const std::vector<Case> cases{
        {"/d/report.pdf", "/d/report-1.pdf"},
        {"/d/report-1.pdf", "/d/report-2.pdf"},
        {"/d/report-7.pdf", "/d/report-8.pdf"},
        {"/d/archive.tar.gz", "/d/archive-1.tar.gz"},
        {"/d/archive-1.tar.gz", "/d/archive-2.tar.gz"},
        {"/d/ARCHIVE.TAR.XZ", "/d/ARCHIVE-1.TAR.XZ"},
        {"/d/.tar.gz", "/d/.tar-1.gz"},
        {"/d/README", "/d/README-1"},
        {"/d/.bashrc", "/d/.bashrc-1"},
        {"/d/a.", "/d/a-1."},
        {"/d/my-file.txt", "/d/my-file-1.txt"},
        {"/d/x-+4.txt", "/d/x-5.txt"},
        {"/d/x-007", "/d/x-8"},
        {"/d/x-", "/d/x--1"},
        {"/d/x--3", "/d/x--4"},
        {"/d/x-1a", "/d/x-1a-1"},
        {"/d/x-4294967294", "/d/x-4294967295"},
        {"/d/x-4294967296", "/d/x-4294967296-1"},
        {"/d/x-4294967295.bin", nullopt},
        {"/d/x-+4294967295", nullopt},
        {"relative.txt", "relative-1.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(next_candidate_name(c.taken), c.expected) << c.taken;
}

// n copies of `piece`.
string times(int n, const string& piece) {
    string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// The length is passed explicitly, so the check covers the whole string; g_utf8_validate then also
// rejects a NUL inside it.
bool valid_utf8(const string& s) { return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr); }

// The limit counts bytes, not characters, and the extension is kept while the part before it is
// shortened.
TEST(DownloadFitName, Table) {
    const string han = "\xe6\x8a\xa5";  // three bytes
    struct Case {
        string name;
        size_t max;
        string expected;
    };
    // 90 three-byte characters and .pdf make 274 bytes. Of 255, 251 remain for the stem, which
    // holds 83 whole characters (249), so the result has 253 bytes and no half character. For " .
    // . . .txt" the cut leaves 248 letters and " . ", whose blanks and dot are then removed. A
    // stem of dots alone vanishes that way and becomes "download".
    const std::vector<Case> cases{
        {"report.pdf", 255, "report.pdf"},
        {times(255, "a"), 255, times(255, "a")},
        {times(296, "a") + ".txt", 255, times(251, "a") + ".txt"},
        {times(300, "a"), 255, times(255, "a")},
        // Cut before a character the limit falls in.
        {times(90, han) + ".pdf", 255, times(83, han) + ".pdf"},
        {"a" + times(90, han), 20, "a" + times(6, han)},
        {times(300, "a") + ".tar.gz", 255, times(248, "a") + ".tar.gz"},
        {times(300, "a") + ".TAR.GZ", 255, times(248, "a") + ".TAR.GZ"},
        // Not an extension: too long, not letters and digits, or a leading dot.
        {times(250, "a") + "." + times(20, "b"), 255, times(250, "a") + "." + times(4, "b")},
        {times(300, "a") + ".old-copy", 255, times(255, "a")},
        {"." + times(300, "a"), 255, "." + times(254, "a")},
        // A cut that ends in dots or spaces loses them.
        {times(248, "a") + " . . . .txt", 255, times(248, "a") + ".txt"},
        {times(300, ".") + "x.txt", 255, "download.txt"},
    };
    for (const Case& c : cases) {
        string fitted = fit_file_name(c.name, c.max);
        EXPECT_EQ(fitted, c.expected) << c.name.size() << " bytes: " << c.name.substr(0, 40);
        // Checked apart from the expected text so that a wrong row in the table can't hide a name
        // above the limit or one cut inside a character.
        EXPECT_LE(fitted.size(), c.max);
        EXPECT_TRUE(valid_utf8(fitted)) << fitted;
    }
}

// The room for the counter is taken from the stem, never from the extension.
TEST(DownloadFreeName, CounterFitsTheNameLimit) {
    const string han = "\xe6\x8a\xa5";
    struct Case {
        fs::path taken;
        size_t max;
        optional<fs::path> expected;
    };
    // 251 letters and .txt fill 255 bytes, so -1 costs two letters and leaves 249. Going from -9
    // to -10 costs one more letter, because the counter grows by a digit. With three-byte
    // characters and a limit of 254, 248 bytes remain for the stem and hold 82 characters. In the
    // last row the extension alone is 21 bytes against a limit of 16.
    const std::vector<Case> cases{
        {"/d/" + times(251, "a") + ".txt", 255, "/d/" + times(249, "a") + "-1.txt"},
        {"/d/" + times(249, "a") + "-9.txt", 255, "/d/" + times(248, "a") + "-10.txt"},
        {"/d/" + times(255, "a"), 255, "/d/" + times(253, "a") + "-1"},
        {"/d/" + times(83, han) + ".pdf", 254, "/d/" + times(82, han) + "-1.pdf"},
        {"/d/short.txt", 255, "/d/short-1.txt"},
        {"/d/" + times(248, "a") + ".tar.gz", 255, "/d/" + times(246, "a") + "-1.tar.gz"},
        {"/d/x." + times(20, "e"), 16, nullopt},  // no room for any name before the counter
    };
    for (const Case& c : cases) {
        auto next = next_candidate_name(c.taken, c.max);
        EXPECT_EQ(next, c.expected) << c.taken;
        if (next) {
            EXPECT_TRUE(valid_utf8(next->filename().string())) << *next;
        }
    }
}

// Gives the tests below a folder of their own, dir_, from the base fixture, and a way to put files
// there.
class DownloadTempDir : public fixtures::TempDirTest {
protected:
    // The stream is a temporary, so the file is written and closed when the statement ends and is
    // there for the next call. A name with a subfolder needs that folder to exist already.
    void touch(const char* name) { std::ofstream(dir_ / name) << "x"; }

};

TEST_F(DownloadTempDir, FreeNameSkipsTakenOnes) {
    touch("report.pdf");
    touch("report-1.pdf");
    touch("report-3.pdf");
    EXPECT_EQ(check_file_or_append(dir_ / "report.pdf"), dir_ / "report-2.pdf");
    EXPECT_EQ(check_file_or_append(dir_ / "report-3.pdf"), dir_ / "report-4.pdf");
    EXPECT_EQ(check_file_or_append(dir_ / "free.pdf"), dir_ / "free.pdf");
}

// A check that follows the link would find no file and call the name free, and writing there would
// go through the link to its target. The link itself has to be looked at.
TEST_F(DownloadTempDir, DanglingSymlinkCountsAsTaken) {
    fs::create_symlink(dir_ / "missing-target", dir_ / "link.txt");
    EXPECT_EQ(check_file_or_append(dir_ / "link.txt"), dir_ / "link-1.txt");
}

// The limit comes from the folder itself instead of a fixed 255.
TEST_F(DownloadTempDir, FreeNameForALongTakenNameStaysWithinTheFolderLimit) {
    const size_t limit = file_name_limit(dir_);
    const string name = fit_file_name(times(300, "n") + ".txt", limit);
    // The 304-byte name must really be cut to the limit, or the counter would have room anyway and
    // the rest would prove nothing. ASSERT therefore ends the test here.
    ASSERT_EQ(name.size(), limit);
    touch(name.c_str());
    fs::path free = check_file_or_append(dir_ / name);
    EXPECT_LE(free.filename().string().size(), limit);
    EXPECT_TRUE(free.filename().string().ends_with("-1.txt")) << free;
    // Creating the file asks the file system itself whether the name is short enough.
    std::ofstream out(free);
    EXPECT_TRUE(out.good()) << "the folder refused " << free;
}

// After 4294967295 there is no further candidate, so the last one tried comes back although it is
// taken. A caller can't rely on the returned path being free.
TEST_F(DownloadTempDir, CounterAtItsEndReturnsTheTakenName) {
    touch("x-4294967294.bin");
    touch("x-4294967295.bin");
    EXPECT_EQ(check_file_or_append(dir_ / "x-4294967294.bin"), dir_ / "x-4294967295.bin");
}

// The two lookups are passed in as functions, so the rules run without touching the real home
// directory. An empty setting uses the downloads folder, ~ and ~/ use the home folder, and an
// absolute path uses neither: the /srv row succeeds with both lookups failing.
TEST(DownloadDirectory, Rules) {
    using Dir = Result<fs::path>;
    auto downloads = [] { return Dir(fs::path("/home/u/Downloads")); };
    auto home = [] { return Dir(fs::path("/home/u")); };
    auto empty_home = [] { return Dir(fs::path()); };
    auto no_dir = [] { return Dir(fail("no such folder")); };
    const string relative = "Download directory must be an absolute path or ~/path";
    const string after_tilde = "Download directory after ~/ must be relative to the home directory";
    struct Case {
        string configured;
        std::function<Dir()> downloads, home;
        optional<fs::path> expected;  // else the error
        string error;
    };
    // In "~//tmp" the rest after ~/ is itself absolute, and joining it to the home path would
    // discard the home part, so it is refused. An empty home leaves no absolute path and gives the
    // general error. A failed lookup passes its own error on, and a path with a NUL inside is
    // refused.
    const std::vector<Case> cases{
        {"", downloads, home, "/home/u/Downloads", ""},
        {"~", downloads, home, "/home/u", ""},
        {"~/", downloads, home, "/home/u", ""},
        {"~/Downloads/App", downloads, home, "/home/u/Downloads/App", ""},
        {"/srv/downloads", no_dir, no_dir, "/srv/downloads", ""},
        {"~//tmp", downloads, home, nullopt, after_tilde},
        {"downloads", downloads, home, nullopt, relative},
        {"~user/x", downloads, home, nullopt, relative},
        {"./x", downloads, home, nullopt, relative},
        {string("/srv/a\0b", 8), downloads, home, nullopt, relative},
        {"~", downloads, empty_home, nullopt, relative},
        {"", no_dir, home, nullopt, "no such folder"},
        {"~/x", downloads, no_dir, nullopt, "no such folder"},
    };
    for (const Case& c : cases) {
        auto dir = download_dir_for(c.configured, c.downloads, c.home);
        if (c.expected) {
            // ASSERT, because reading the value below needs a successful result.
            ASSERT_TRUE(dir.ok()) << c.configured << ": " << dir.error();
            EXPECT_EQ(*dir, *c.expected) << c.configured;
        } else {
            ASSERT_FALSE(dir.ok()) << c.configured;
            EXPECT_EQ(dir.error(), c.error) << c.configured;
        }
    }
}

TEST_F(DownloadTempDir, DownloadDirectoryIsCreated) {
    // A null pointer means there is no configuration at all and is an error, unlike the empty
    // string, which selects the downloads folder.
    EXPECT_EQ(get_download_dir(nullptr).error(), "Missing app download configuration");

    // Neither a nor b exists yet, so the missing parents have to be created as well.
    string nested = (dir_ / "a" / "b").string();
    auto dir = get_download_dir(&nested);
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_TRUE(fs::is_directory(*dir));
    EXPECT_TRUE(get_download_dir(&nested).ok());  // existing is fine

    touch("file");
    string under_file = (dir_ / "file" / "sub").string();
    auto blocked = get_download_dir(&under_file);
    ASSERT_FALSE(blocked.ok());
    // Only the start of the message is compared here; the test below pins down the causes.
    EXPECT_TRUE(blocked.error().starts_with("Cannot create download directory " + under_file + ": "))
        << blocked.error();
}

TEST_F(DownloadTempDir, DirectoryThatCannotBeMadeSaysWhatIsInTheWay) {
    touch("file");
    // The target is not created, so this link dangles, as a link into an unmounted disk would.
    fs::create_symlink(dir_ / "unmounted" / "Downloads", dir_ / "dangling");
    fs::create_symlink(dir_ / "file", dir_ / "to-file");
    fs::create_directory(dir_ / "real");
    fs::create_symlink(dir_ / "real", dir_ / "to-dir");
    const string missing = (dir_ / "unmounted" / "Downloads").string();
    struct Case {
        fs::path configured;
        string cause;  // after "Cannot create download directory <configured>: "
    };
    // The cause says "it" when the configured path itself is in the way and names the full path
    // when a parent is, as for App below the dangling link. A link to something missing, a link to
    // something that is no folder and a plain file each have their own wording.
    const std::vector<Case> cases{
        {dir_ / "dangling", "it is a link to " + missing + ", which does not exist"},
        {dir_ / "dangling" / "App", (dir_ / "dangling").string() + " is a link to " + missing + ", which does not exist"},
        {dir_ / "to-file", "it is a link to something that is not a folder"},
        {dir_ / "file", "it is not a folder"},
        {dir_ / "to-dir" / "file-here", "it is not a folder"},
    };
    // The table holds only paths, so this file may come after it, but it must exist before the
    // loop. It is reached through to-dir, which shows that a good link on the way is not blamed.
    touch("real/file-here");
    for (const Case& c : cases) {
        string configured = c.configured.string();
        auto dir = get_download_dir(&configured);
        ASSERT_FALSE(dir.ok()) << configured;
        EXPECT_EQ(dir.error(), "Cannot create download directory " + configured + ": " + c.cause);
    }
    // A link to a real folder is no obstacle: the new folder is made through it and appears in the
    // link's target.
    string through_link = (dir_ / "to-dir" / "new").string();
    EXPECT_TRUE(get_download_dir(&through_link).ok());
    EXPECT_TRUE(fs::is_directory(dir_ / "real" / "new"));
}

}  // namespace
}  // namespace vyre::download
