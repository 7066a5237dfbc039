// Which folders are extensions, their names, pages and hosts, and the
// manifest the host runs them from.
#include <gtest/gtest.h>

#include <fstream>

#include "app/extensions/extension_locales.h"
#include "app/extensions/extension_manifest.h"
#include "fixtures.h"

namespace vyre::extensions {
namespace {
namespace fs = std::filesystem;

// Builds small extension folders under a temporary directory and checks what the manifest code
// makes of them. Two readers are covered: read_extension_manifest, which gives a short record and
// falls back to the folder name when no display name can be found, and load_extension_manifest,
// which gives the full manifest or an error text. Both fixtures write real files, mostly to the
// folder "ext", so what one case leaves on disk is seen by the next unless the folder is cleared
// first. The closing cases cover message lookup, which both readers depend on for localised names.
class ExtensionTree : public fixtures::TempDirTest {
protected:
    // Parent folders are made first because an ofstream creates none and would fail without a
    // word. Binary mode keeps the bytes as given, and the temporary stream closes at the end of
    // the statement, so the file is complete before a reader opens it.
    void put(const fs::path& relative, const std::string& text) {
        fs::path p = dir_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Reads without a language, so a localised name can come from the default locale alone. Only
    // the manifest is replaced; catalogues already in the folder stay.
    std::optional<ExtensionRecord> record(const std::string& folder, const std::string& manifest) {
        put(folder + "/manifest.json", manifest);
        return read_extension_manifest(dir_ / folder);
    }
};

// The folders are created out of order, b-ext before a-ext, so the expected order can't come from
// creation order.
TEST_F(ExtensionTree, ListsFoldersWithAManifestInPathOrder) {
    put("b-ext/manifest.json", R"({"name": "B"})");
    put("a-ext/manifest.json", R"({"name": "A"})");
    put("broken/manifest.json", "{ not json");
    put("plain-file", "x");
    put("no-manifest/readme.txt", "x");
    // A directory called manifest.json does not make its parent an extension.
    fs::create_directories(dir_ / "manifest-is-a-folder/manifest.json");
    fs::create_directories(dir_ / "linked-target");
    put("linked-target/real.json", R"({"name": "L"})");
    fs::create_directories(dir_ / "linked");
    // A symbolic link to a regular file does count as a manifest. The target has another name,
    // real.json, so linked-target itself must stay out of the list.
    fs::create_symlink(dir_ / "linked-target/real.json", dir_ / "linked/manifest.json");

    // Listing looks for the manifest file without judging its content, which is why "broken" is
    // expected here although it yields no record below.
    std::vector<fs::path> folders = list_extension_directories(dir_);
    std::vector<fs::path> expected{dir_ / "a-ext", dir_ / "b-ext", dir_ / "broken", dir_ / "linked"};
    EXPECT_EQ(folders, expected);

    // Four folders give three records: "broken" drops out, so index 2 is "linked", whose name "L"
    // was read through the link.
    std::vector<ExtensionRecord> records = discover_extensions(dir_);
    ASSERT_EQ(records.size(), 3u);  // the broken manifest gives no record
    EXPECT_EQ(records[0].id, "a-ext");
    EXPECT_EQ(records[1].id, "b-ext");
    EXPECT_EQ(records[2].name, "L");

    // A root that is missing, or is a plain file, gives an empty list and not an exception.
    EXPECT_TRUE(list_extension_directories(dir_ / "missing").empty());
    EXPECT_TRUE(discover_extensions(dir_ / "plain-file").empty());
}

TEST_F(ExtensionTree, DisplayNames) {
    struct Case {
        const char* what;
        std::string manifest;
        std::string catalogue;  // messages.json of _locales/en; none when empty
        std::string expected;
    };
    // Message keys match without regard to case. When several match, the first in byte order
    // decides: "APPNAME" comes before "appname" since 'A' is 0x41 and 'a' is 0x61, whatever their
    // order in the file. That choice is final, so a first match holding 5 leads to the folder name
    // and not to "later". Text without the closing underscores is no message reference and is
    // shown as it stands.
    std::vector<Case> cases{
        {"plain", R"({"name": "Reader"})", "", "Reader"},
        {"message, key in another case", R"({"name": "__MSG_appName__", "default_locale": "en"})",
         R"({"APPNAME": {"message": "Reader"}})", "Reader"},
        {"first key in byte order wins", R"({"name": "__MSG_appName__", "default_locale": "en"})",
         R"({"appname": {"message": "second"}, "APPNAME": {"message": "first"}})", "first"},
        {"first match has no text message", R"({"name": "__MSG_appName__", "default_locale": "en"})",
         R"({"APPNAME": {"message": 5}, "appname": {"message": "later"}})", "ext"},
        {"catalogue missing", R"({"name": "__MSG_appName__", "default_locale": "en"})", "", "ext"},
        {"no default locale", R"({"name": "__MSG_appName__"})", R"({"appName": {"message": "Reader"}})", "ext"},
        {"no closing underscores", R"({"name": "__MSG_appName"})", "", "__MSG_appName"},
        {"name is a number", R"({"name": 12})", "", "ext"},
        {"empty name", R"({"name": ""})", "", "ext"},
        {"empty message", R"({"name": "__MSG_appName__", "default_locale": "en"})", R"({"appName": {"message": ""}})",
         "ext"},
        {"no name", R"({"version": "1"})", "", "ext"},
        {"not an object", R"([1, 2])", "", "ext"},
        {"catalogue not an object", R"({"name": "__MSG_a__", "default_locale": "en"})", "[]", "ext"},
        {"locale that leaves its folder", R"({"name": "__MSG_a__", "default_locale": "../../en"})",
         R"({"a": {"message": "escaped"}})", "ext"},
    };
    for (const auto& c : cases) {
        // Without this, the catalogue of an earlier case would still be there for "catalogue
        // missing", and a name would be found.
        fs::remove_all(dir_ / "ext");
        if (!c.catalogue.empty()) {
            put("ext/_locales/en/messages.json", c.catalogue);
            // From ext/_locales, the path "../../en" leads to en beside the extension. A readable
            // catalogue waits there, so the last case would show "escaped" if the locale were
            // followed.
            put("en/messages.json", c.catalogue);  // where "../../en" would lead
        }
        auto r = record("ext", c.manifest);
        // A record is expected in every case, even for the array manifest: a name that can't be
        // used costs the extension its display name, not its place in the list.
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->name, c.expected) << c.what;
        EXPECT_EQ(r->id, "ext");
    }
}

TEST_F(ExtensionTree, Pages) {
    struct Case {
        const char* manifest;
        std::optional<std::string> expected;
    };
    // The popup goes before the options page, and leading slashes are dropped, even two of them. A
    // popup that is not text counts as absent, so the options page steps in; a popup of "/" is
    // text that strips to nothing, and then there is no page at all.
    std::vector<Case> cases{
        {R"({"action": {"default_popup": "/popup/index.html"}, "options_page": "options.html"})", "popup/index.html"},
        {R"({"action": {"default_popup": 5}, "options_ui": {"page": "opts.html"}})", "opts.html"},
        {R"({"action": {"default_popup": "/"}, "options_page": "options.html"})", std::nullopt},
        {R"({"browser_action": {"default_popup": "p.html"}, "options_page": "o.html"})", "p.html"},
        {R"({"action": 5, "options_page": "//o.html"})", "o.html"},
        {R"({"name": "x"})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = record("ext", c.manifest);
        ASSERT_TRUE(r) << c.manifest;
        EXPECT_EQ(r->page, c.expected) << c.manifest;
    }
}

// Whether the menu offers the options page as well as the popup.
TEST_F(ExtensionTree, OptionsBesideAPopup) {
    struct Case {
        const char* manifest;
        bool expected;
    };
    // True needs a usable options page and something else beside it: a popup, or an action object
    // with no popup key. An options page of "/" or 3 is not usable. A popup of "/" also gives
    // false, unlike the empty browser_action object.
    std::vector<Case> cases{
        {R"({"action": {"default_popup": "p.html"}, "options_ui": {"page": "o.html"}})", true},
        {R"({"browser_action": {"default_popup": "p.html"}, "options_page": "/o.html"})", true},
        {R"({"action": {"default_popup": "p.html"}})", false},
        {R"({"options_page": "o.html"})", false},  // the options page is its one page
        {R"({"action": {"default_popup": "p.html"}, "options_page": "/"})", false},
        {R"({"action": {"default_popup": "/"}, "options_page": "o.html"})", false},
        {R"({"action": {"default_popup": "p.html"}, "options_ui": {"page": 3}})", false},
        {R"({"browser_action": {}, "options_page": "o.html"})", true},  // an action's item besides
        {R"({"browser_action": {}})", false},
    };
    for (const auto& c : cases) {
        auto r = record("ext", c.manifest);
        ASSERT_TRUE(r) << c.manifest;
        EXPECT_EQ(r->options_too, c.expected) << c.manifest;
    }
}

// With the user's language, the name follows the catalogue rule of i18n.
TEST_F(ExtensionTree, DisplayNamesInTheUsersLanguage) {
    put("ext/manifest.json", R"({"name": "__MSG_appName__", "default_locale": "en"})");
    put("ext/_locales/en/messages.json", R"({"appName": {"message": "Reader"}})");
    put("ext/_locales/de/messages.json", R"({"appName": {"message": "Leser"}})");
    // This catalogue exists but lacks appName, so the fr_CA case checks that fallback goes by
    // message and not merely by whether a catalogue file is present.
    put("ext/_locales/fr_CA/messages.json", R"({"other": {"message": "x"}})");
    struct Case {
        std::optional<std::string_view> language;
        const char* expected;
    };
    // "de_AT" has no folder of its own here and takes "Leser" from de. "ja" has neither a folder
    // nor a base language to turn to, so the default locale answers.
    std::vector<Case> cases{
        {"de_AT", "Leser"},           // its base language
        {"de", "Leser"},
        {"fr_CA", "Reader"},          // the catalogue lacks the name: the default's
        {"ja", "Reader"},
        {std::nullopt, "Reader"},     // no language: the default locale alone
    };
    for (const auto& c : cases) {
        auto r = read_extension_manifest(dir_ / "ext", c.language);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->name, c.expected) << c.language.value_or("none");
        // "ext" is the sole folder with a manifest at this point, so front() is its record.
        // Discovery must pass the language on and agree with the direct read.
        EXPECT_EQ(discover_extensions(dir_, c.language).front().name, c.expected) << c.language.value_or("none");
    }
    // No catalogue exists for this extension, so even with a language given the name falls back to
    // the folder.
    put("plain/manifest.json", R"({"name": "__MSG_missing__", "default_locale": "en"})");
    EXPECT_EQ(read_extension_manifest(dir_ / "plain", "de")->name, "plain");
}

// Input that can't be read as JSON gives no record, in contrast to valid JSON with an unusable
// name, which still gives one.
TEST_F(ExtensionTree, UnreadableManifests) {
    EXPECT_FALSE(record("bad-json", "{ nope"));
    // The bytes 0xff and 0xfe never occur in UTF-8, so the text is refused although its JSON
    // structure is complete.
    EXPECT_FALSE(record("bad-utf8", "{\"name\": \"\xff\xfe\"}"));
    EXPECT_FALSE(read_extension_manifest(dir_ / "absent"));
    EXPECT_FALSE(read_extension_manifest(dir_ / ".."));
    auto trailing = record("slash", R"({"name": "S"})");
    ASSERT_TRUE(trailing);
    // For a path ending in a slash, std::filesystem reports an empty filename. The identifier must
    // still be the folder's name.
    EXPECT_EQ(read_extension_manifest(dir_ / "slash/")->id, "slash");
    // An identifier that is not UTF-8 is shown with replacement characters.
    auto odd = record("odd\xff", R"({})");
    ASSERT_TRUE(odd);
    // EF BF BD is U+FFFD in UTF-8: the one invalid byte becomes one replacement character, and
    // "odd" before it is kept.
    EXPECT_EQ(odd->id, "odd\xEF\xBF\xBD");
}

TEST(ExtensionUrlHost, ValidLabelsOrHex) {
    struct Case {
        std::string id, expected;
    };
    // An identifier that already works as a host label passes unchanged; otherwise the result is
    // "x" and the bytes in lower-case hex, so "a_b" becomes x, 61, 5f, 62. Capitals, dots,
    // underscores and a hyphen at either end all lead to hex. The limit is 63 characters: 64
    // letters switch to hex, cut after 28 bytes, which makes 1 + 56 = 57 characters and fits a
    // label again.
    std::vector<Case> cases{
        {"reader-tools", "reader-tools"},
        {"My.Ext", "x4d792e457874"},
        {"-lead", "x2d6c656164"},
        {"trail-", "x747261696c2d"},
        {"a_b", "x615f62"},
        {"", "x"},
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(64, 'a'), "x" + [] { std::string h; for (int i = 0; i < 28; ++i) h += "61"; return h; }()},
    };
    for (const auto& c : cases) EXPECT_EQ(extension_url_host(c.id), c.expected) << c.id;
}

class ManifestLoad : public ExtensionTree {
protected:
    // Clears the folder first, so each call sees its own manifest and nothing else. Catalogues put
    // in "ext" beforehand are lost too; a test that needs them must call load_extension_manifest
    // itself.
    Result<ExtensionManifest> load(const std::string& manifest, std::string_view language = "en_US") {
        fs::remove_all(dir_ / "ext");
        put("ext/manifest.json", manifest);
        return load_extension_manifest(dir_ / "ext", language);
    }
};

TEST_F(ManifestLoad, VersionTwo) {
    auto m = load(R"({"manifest_version": 2, "name": "Two", "version": "1.0",
        "permissions": ["storage", "<all_urls>", "https://*.example.com/*", "tabs"],
        "optional_permissions": ["http://x.test/*", "bookmarks"],
        "background": {"scripts": ["/bg.js", "lib.js"], "page": "ignored.html"},
        "browser_action": {"default_popup": "popup.html"}, "options_page": "/options.html",
        "content_scripts": [{"matches": ["*://*/*"], "exclude_matches": ["*://skip.test/*"],
                             "js": ["/a.js", "b.js"], "css": ["s.css"], "run_at": "document_start", "all_frames": true,
                             "match_about_blank": true},
                            {"matches": ["<all_urls>"], "js": ["c.js"]}]})");
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->manifest_version, 2);
    // Version 2 mixes host patterns with named permissions in one list. The loader splits them and
    // keeps the order within each part; the optional list is split the same way.
    EXPECT_EQ(m->permissions, (std::vector<std::string>{"storage", "tabs"}));
    EXPECT_EQ(m->host_permissions, (std::vector<std::string>{"<all_urls>", "https://*.example.com/*"}));
    EXPECT_EQ(m->optional_permissions, (std::vector<std::string>{"bookmarks"}));
    EXPECT_EQ(m->optional_host_permissions, (std::vector<std::string>{"http://x.test/*"}));
    // The manifest names both scripts and a page for the background, and the scripts win.
    EXPECT_EQ(m->background.kind, Background::Kind::scripts);
    EXPECT_EQ(m->background.scripts, (std::vector<std::string>{"bg.js", "lib.js"}));
    EXPECT_EQ(m->popup_page, "popup.html");
    EXPECT_EQ(m->options_page, "options.html");
    ASSERT_EQ(m->content_scripts.size(), 2u);
    const ContentScript& first = m->content_scripts[0];
    EXPECT_EQ(first.js, (std::vector<std::string>{"a.js", "b.js"}));
    EXPECT_EQ(first.css, (std::vector<std::string>{"s.css"}));
    EXPECT_EQ(first.exclude_matches, (std::vector<std::string>{"*://skip.test/*"}));
    EXPECT_EQ(first.run_at, RunAt::document_start);
    EXPECT_TRUE(first.all_frames);
    EXPECT_TRUE(first.match_about_blank);
    // The second script leaves these keys out, so this pins the defaults: document_idle, not all
    // frames, not about:blank.
    EXPECT_EQ(m->content_scripts[1].run_at, RunAt::document_idle);
    EXPECT_FALSE(m->content_scripts[1].all_frames);
    EXPECT_FALSE(m->content_scripts[1].match_about_blank);
    EXPECT_EQ(m->raw["version"], "1.0");
    EXPECT_TRUE(m->web_accessible.empty());
    auto listed = load(R"({"manifest_version": 2, "name": "L", "version": "1", "web_accessible_resources": ["/a.png", "b/*"]})");
    ASSERT_TRUE(listed) << listed.error();
    // The plain list of version 2 becomes a single entry with no match patterns and its last flag
    // set. The object entries of version 3, checked in the next test, have that flag false.
    EXPECT_EQ(listed->web_accessible, (std::vector<WebAccessible>{{{"a.png", "b/*"}, {}, true}}));
}

TEST_F(ManifestLoad, VersionThree) {
    auto m = load(R"({"manifest_version": 3, "name": "Three", "version": "2",
        "permissions": ["storage"], "host_permissions": ["<all_urls>"],
        "background": {"service_worker": "sw.js", "type": "module"},
        "action": {"default_popup": "/p.html"}, "browser_action": {"default_popup": "old.html"},
        "options_ui": {"page": "o.html"}})");
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->background.kind, Background::Kind::service_worker);
    EXPECT_EQ(m->background.scripts, (std::vector<std::string>{"sw.js"}));
    EXPECT_TRUE(m->background.module);
    EXPECT_EQ(m->permissions, (std::vector<std::string>{"storage"}));
    EXPECT_EQ(m->host_permissions, (std::vector<std::string>{"<all_urls>"}));
    // Both action keys are present; version 3 reads "action" and ignores "browser_action", so
    // old.html must not appear.
    EXPECT_EQ(m->popup_page, "p.html");
    EXPECT_EQ(m->options_page, "o.html");
    auto listed = load(R"({"manifest_version": 3, "name": "L", "version": "1", "web_accessible_resources": [
        {"resources": ["/a.png"], "matches": ["https://*.a.test/*"]}, {"resources": ["b"], "extension_ids": ["x"]}]})");
    ASSERT_TRUE(listed) << listed.error();
    // An entry that gives extension_ids and no matches is accepted, with an empty pattern list.
    // Giving neither is an error, as the unusable manifests show.
    EXPECT_EQ(listed->web_accessible, (std::vector<WebAccessible>{{{"a.png"}, {"https://*.a.test/*"}, false},
                                                                  {{"b"}, {}, false}}));

    auto page = load(R"({"manifest_version": 2, "name": "P", "version": "1", "background": {"page": "bg.html"}})");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->background.kind, Background::Kind::page);
    EXPECT_EQ(page->background.page, "bg.html");
    // A manifest without a background is valid and reports the kind none, not an error.
    auto none = load(R"({"manifest_version": 3, "name": "N", "version": "1"})");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->background.kind, Background::Kind::none);
}

// Which key is the extension's action, its title and popup; the record
// notes any action, popup or not, for the menu.
TEST_F(ManifestLoad, Actions) {
    struct Case {
        const char* keys;  // inside a v2 or v3 manifest
        int version;
        ActionKind kind;
        const char* title;
        std::optional<std::string> popup;
    };
    // The version decides which keys count: "action" in 3, "browser_action" or "page_action" in 2,
    // where browser_action wins if both are there. A title that is not text becomes empty, and an
    // action that is not an object is taken as no action; neither stops the load.
    std::vector<Case> cases{
        {R"("action": {"default_title": "Go", "default_popup": "/p.html"})", 3, ActionKind::action, "Go", "p.html"},
        {R"("action": {})", 3, ActionKind::action, "", std::nullopt},
        {R"("browser_action": {"default_popup": "p.html"})", 3, ActionKind::none, "", std::nullopt},
        {R"("browser_action": {"default_title": 5})", 2, ActionKind::browser_action, "", std::nullopt},
        {R"("page_action": {"default_title": "Here", "default_popup": "pa.html"})", 2, ActionKind::page_action, "Here",
         "pa.html"},
        {R"("page_action": {"default_popup": "pa.html"}, "browser_action": {"default_popup": "ba.html"})", 2,
         ActionKind::browser_action, "", "ba.html"},
        {R"("action": {"default_popup": "p.html"})", 2, ActionKind::none, "", std::nullopt},
        {R"("browser_action": "p.html")", 2, ActionKind::none, "", std::nullopt},
    };
    for (const auto& c : cases) {
        // The varying keys come last, so they need no comma after them.
        std::string text = R"({"manifest_version": )" + std::to_string(c.version) +
                           R"(, "name": "A", "version": "1", )" + c.keys + "}";
        auto m = load(text);
        ASSERT_TRUE(m) << c.keys << ": " << m.error();
        EXPECT_EQ(m->action, c.kind) << c.keys;
        EXPECT_EQ(m->action_title, c.title) << c.keys;
        EXPECT_EQ(m->popup_page, c.popup) << c.keys;
        auto r = read_extension_manifest(dir_ / "ext");
        ASSERT_TRUE(r);
        // The record does not look at the version: "action" in a version 2 manifest gives the kind
        // none above but still true here. Finding ": {" in the keys tells whether the action's
        // value is an object, so a new case must keep that spacing.
        EXPECT_EQ(r->action, std::string_view(c.keys).find(": {") != std::string_view::npos) << c.keys;
    }
}

TEST_F(ManifestLoad, UnusableManifestsSayWhy) {
    struct Case {
        std::string manifest;
        std::string error_part;
    };
    // Holds the three required keys with valid values, so the error in a case built on it comes
    // from the one key added after it.
    const std::string head = R"("manifest_version": 3, "name": "N", "version": "1")";
    // The version must be a number: "3" in quotes is refused just like 4. Errors about list
    // entries carry the zero-based index, as in content_scripts[0], and the last case shows that
    // version 2 expects texts where version 3 expects objects.
    std::vector<Case> cases{
        {"{ nope", "is not JSON"},
        {"[]", "holds no object"},
        {R"({"name": "N", "version": "1"})", "manifest_version must be 2 or 3"},
        {R"({"manifest_version": 4, "name": "N", "version": "1"})", "manifest_version must be 2 or 3"},
        {R"({"manifest_version": "3", "name": "N", "version": "1"})", "manifest_version must be 2 or 3"},
        {R"({"manifest_version": 3, "version": "1"})", "has no name"},
        {R"({"manifest_version": 3, "name": "N"})", "has no version"},
        {"{" + head + R"(, "content_scripts": {}})", "content_scripts must be a list"},
        {"{" + head + R"(, "content_scripts": [{"js": ["a.js"]}]})", "content_scripts[0].matches"},
        {"{" + head + R"(, "content_scripts": [{"matches": [], "js": ["a.js"]}]})", "at least one pattern"},
        {"{" + head + R"(, "content_scripts": [{"matches": ["<all_urls>"], "js": "a.js"}]})", "content_scripts[0].js must be a list"},
        {"{" + head + R"(, "content_scripts": [{"matches": ["<all_urls>"], "run_at": "later"}]})", "run_at must be"},
        {"{" + head + R"(, "content_scripts": [{"matches": ["<all_urls>"], "all_frames": "yes"}]})", "all_frames"},
        {"{" + head + R"(, "content_scripts": [{"matches": ["<all_urls>"], "match_about_blank": 1}]})",
         "match_about_blank must be true or false"},
        {"{" + head + R"(, "background": {"service_worker": 5}})", "service_worker"},
        {"{" + head + R"(, "permissions": "storage"})", "permissions must be a list"},
        {"{" + head + R"(, "default_locale": 5})", "default_locale"},
        {"{" + head + R"(, "web_accessible_resources": ["a.png"]})", "web_accessible_resources[0] must be an object"},
        {"{" + head + R"(, "web_accessible_resources": [{"resources": ["a.png"]}]})", "must name the pages"},
        {"{" + head + R"(, "web_accessible_resources": [{"resources": ["a"], "matches": ["*.test"]}]})", "names no origins: *.test"},
        {"{" + head + R"(, "web_accessible_resources": [{"resources": "a", "matches": ["<all_urls>"]}]})", "[0].resources must be a list"},
        {R"({"manifest_version": 2, "name": "N", "version": "1", "web_accessible_resources": [{}]})", "web_accessible_resources must be a list of texts"},
    };
    for (const auto& c : cases) {
        auto m = load(c.manifest);
        ASSERT_FALSE(m) << c.manifest;
        // Compares a part of the message, so the words around it can change without touching the
        // table.
        EXPECT_NE(m.error().find(c.error_part), std::string::npos) << c.manifest << " -> " << m.error();
    }
    fs::remove_all(dir_ / "ext");
    // The folder exists but is empty, which sets a missing manifest apart from one that can't be
    // parsed.
    fs::create_directories(dir_ / "ext");
    auto missing = load_extension_manifest(dir_ / "ext", "en");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "it has no manifest.json");
}

TEST_F(ManifestLoad, LocalisedFromTheUsersLanguage) {
    put("ext/_locales/en/messages.json", R"({"name": {"message": "Reader"}, "desc": {"message": "Reads"}, "only_en": {"message": "E"}})");
    put("ext/_locales/de/messages.json", R"({"name": {"message": "Leser"}, "desc": {"message": "Liest"}})");
    // The raw string needs its own delimiter j because the text holds a closing bracket followed
    // by a quote, which would end a plain R"( literal early.
    put("ext/_locales/de_AT/messages.json", R"j({"name": {"message": "Leser (AT)"}})j");
    const std::string manifest = R"({"manifest_version": 3, "name": "__MSG_name__", "version": "1",
        "description": "__MSG_desc__ / __MSG_only_en__ / __MSG_missing__", "default_locale": "en"})";
    struct Case {
        const char* language;
        const char* name;
        const char* description;
    };
    // Each message is looked up on its own, from the exact locale to its base language to the
    // default. For "de_AT.UTF-8" the name comes from de_AT, the description from de and only_en
    // from en; the missing message leaves nothing, hence the trailing space. An encoding suffix
    // and a hyphen are both accepted, and "C" ends at the default.
    std::vector<Case> cases{
        {"de_AT.UTF-8", "Leser (AT)", "Liest / E / "},
        {"de-DE", "Leser", "Liest / E / "},
        {"fr_FR", "Reader", "Reads / E / "},
        {"C", "Reader", "Reads / E / "},
    };
    for (const auto& c : cases) {
        fs::remove(dir_ / "ext/manifest.json");
        put("ext/manifest.json", manifest);
        // Called directly because load() would delete the catalogues written above.
        auto m = load_extension_manifest(dir_ / "ext", c.language);
        ASSERT_TRUE(m) << m.error();
        EXPECT_EQ(m->name, c.name) << c.language;
        // The raw JSON has its messages replaced as well, not just the typed fields.
        EXPECT_EQ(m->raw["description"], c.description) << c.language;
        EXPECT_EQ(m->default_locale, "en");
    }
    // A default locale that is no single folder name is ignored, not followed.
    put("outside/messages.json", R"({"name": {"message": "Outside"}})");
    fs::remove(dir_ / "ext/manifest.json");
    // From ext/_locales this locale would lead to the "outside" folder written above, whose
    // catalogue does have a name. "fr" has no catalogue either, so nothing can fill the name in.
    // The record reader would show the folder name here; the loader refuses.
    put("ext/manifest.json", R"({"manifest_version": 3, "name": "__MSG_name__", "version": "1", "default_locale": "../../outside"})");
    auto m = load_extension_manifest(dir_ / "ext", "fr");
    ASSERT_FALSE(m);  // the name is empty without a catalogue
    EXPECT_NE(m.error().find("has no name"), std::string::npos);
}

TEST_F(ExtensionTree, GetMessage) {
    // Named placeholders match without regard to case, $USER$ to "user" and $count$ to "COUNT",
    // and their content may itself hold a numbered substitution. "$$" stands for one dollar sign,
    // so "$$5" gives "$5" and not a fifth substitution.
    put("ext/_locales/en/messages.json", R"({
        "hello": {"message": "Hello $USER$, you have $count$ ($1) $$5", "placeholders": {
            "user": {"content": "$1"}, "COUNT": {"content": "$2 items"}}},
        "plain": {"message": "$1-$2-$9-$x"},
        "broken": {"message": 7}})");
    Locales locales = load_locales(dir_ / "ext", std::string("en"), "pt_BR");
    // No pt_BR catalogue exists and the messages come from en, yet the requested locale is what
    // gets reported.
    EXPECT_EQ(locales.ui_locale, "pt_BR");
    struct Case {
        const char* name;
        std::vector<std::string> substitutions;
        const char* expected;
    };
    // A number with no substitution gives nothing: with "Ann" alone, "$2 items" becomes " items",
    // which leaves two spaces in the second case. "$x" is neither a number nor a closed
    // placeholder and stays as written. A message that is unknown or not text gives an empty
    // string.
    std::vector<Case> cases{
        {"hello", {"Ann", "3"}, "Hello Ann, you have 3 items (Ann) $5"},
        {"HELLO", {"Ann"}, "Hello Ann, you have  items (Ann) $5"},
        {"plain", {"a", "b"}, "a-b--$x"},
        {"broken", {}, ""},
        {"unknown", {}, ""},
        {"@@extension_id", {}, "ext"},
        {"@@ui_locale", {}, "pt_BR"},
    };
    for (const auto& c : cases) EXPECT_EQ(get_message(locales, "ext", c.name, c.substitutions), c.expected) << c.name;
    // A name can't contain a space, so " and " between the second marker and the next underscores
    // is not taken for one. Malformed references stay in the text, while an unknown but
    // well-formed name would be replaced by nothing.
    EXPECT_EQ(substitute_messages("__MSG_@@extension_id__ and __MSG_ and __MSG_bad name__", locales, "ext"),
              "ext and __MSG_ and __MSG_bad name__");
}

}  // namespace
}  // namespace vyre::extensions
