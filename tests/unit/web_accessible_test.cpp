// Pages other than an extension's own get only the files it lists for them.
#include "app/extensions/web_accessible.h"

#include <gtest/gtest.h>

namespace vyre::extensions {
namespace {

// The pattern's path is ignored but has to be there. A leading "*." covers the domain itself and
// its subdomains, yet the match must begin at a dot: "evila.test" ends in "a.test" and is still
// refused. A port in the pattern is compared with the origin's effective port, so ":443" fits an
// https origin that names none.
TEST(OriginMatches, SchemeHostAndPortOfThePattern) {
    struct Case {
        const char* pattern;
        const char* origin;
        bool matches;
    } cases[] = {
        {"<all_urls>", "https://a.test", true},
        {"<all_urls>", "webkit-extension://other", false},  // web pages only
        {"*://*/*", "http://127.0.0.1:47801", true},
        {"*://*/*", "ftp://a.test", false},
        {"http://127.0.0.1/*", "http://127.0.0.1:47801", true},  // no port: any port
        {"http://127.0.0.1/*", "https://127.0.0.1", false},
        {"http://127.0.0.1:47801/*", "http://127.0.0.1:47801", true},
        {"http://127.0.0.1:8080/*", "http://127.0.0.1:47801", false},
        {"https://a.test:443/*", "https://a.test", true},
        {"https://*.a.test/*", "https://x.y.a.test", true},
        {"https://*.a.test/*", "https://a.test", true},
        {"https://*.a.test/*", "https://evila.test", false},
        {"https://A.Test/page.html", "https://a.test", true},  // the path plays no part
        {"https://a.test/*", "https://a.test.evil", false},
        {"http://[::1]/*", "http://[::1]:8000", true},
        {"https://a*.test/*", "https://ab.test", false},  // a "*" only at the start
        {"https://a.test", "https://a.test", false},      // no path: no pattern
        {"*://*/*", "null", false},
    };
    for (const Case& c : cases) EXPECT_EQ(origin_matches(c.pattern, c.origin), c.matches) << c.pattern << " " << c.origin;
}

// The extension's own pages are served any file, listed or not. For other pages the file must be
// on the list, and the asker must be one the entry is open to.
TEST(MayServeExtensionFile, OwnPagesGetEverythingOthersTheListedFiles) {
    const std::string own = "webkit-extension://files";
    // This entry names no sites and sets the flag, which opens its files to any page, even one
    // with the opaque origin "null".
    const std::vector<WebAccessible> v2{{{"public/*", "listed.txt"}, {}, true}};
    const std::vector<WebAccessible> v3{{{"listed.txt"}, {"http://127.0.0.1/*"}, false},
                                        {{"img/*.png"}, {"https://*.a.test/*"}, false}};
    const std::string site = "http://127.0.0.1:47801/";
    struct Case {
        const char* what;
        ExtensionFileAsk who;
        const char* path;
        const std::vector<WebAccessible>* listed;
        bool served;
    } cases[] = {
        // Element loads of its own pages name nobody.
        {"own page, element load", {true, {{}, {}, own + "/page.html"}}, "/background.js", &v2, true},
        {"own page, its document", {true, {}}, "/options.html", &v3, true},
        {"own page's fetch", {true, {{}, own + "/page.html", own + "/page.html"}}, "/secret.txt", &v3, true},
        {"a foreign frame of its page fetches", {true, {site, site, own + "/page.html"}}, "/secret.txt", &v3, false},
        {"its page framed in a web page", {false, {own, {}, site}}, "/page.js", &v3, true},
        {"the site's script element", {false, {{}, {}, site}}, "/manifest.json", &v2, false},
        {"the site's fetch", {false, {site, site, site}}, "/background.js", &v3, false},
        {"a listed file for any page", {false, {{}, {}, site}}, "/listed.txt", &v2, true},
        {"a listed folder", {false, {{}, {}, site}}, "/public/a/b.css", &v2, true},
        {"listed for an opaque page", {false, {"null", {}, site}}, "/public/x", &v2, true},
        {"not decoded to a listed name", {false, {{}, {}, site}}, "/public%2f..%2fsecret", &v2, false},
        {"an escape decodes to a listed name", {false, {{}, {}, site}}, "/listed%2etxt", &v2, true},
        {"'.' and '//' fold", {false, {{}, {}, site}}, "//./listed.txt", &v2, true},
        {"listed, the site matches", {false, {{}, {}, site}}, "/listed.txt", &v3, true},
        {"listed, the fetch's origin matches", {false, {"http://127.0.0.1:9", {}, "https://b.test/"}}, "/listed.txt", &v3, true},
        {"listed, another site", {false, {"https://b.test", {}, site}}, "/listed.txt", &v3, false},
        {"listed for others only", {false, {{}, {}, site}}, "/img/a.png", &v3, false},
        {"listed, matched by subdomain", {false, {{}, "https://x.a.test/p", site}}, "/img/a.png", &v3, true},
        {"listed, an opaque origin", {false, {"null", {}, site}}, "/listed.txt", &v3, false},
        {"listed, nothing committed yet", {false, {}}, "/listed.txt", &v3, false},
        {"another extension's page", {false, {{}, {}, "webkit-extension://other/p.html"}}, "/listed.txt", &v3, false},
        {"the origin itself", {false, {{}, {}, site}}, "/", &v2, false},
    };
    // own is the bare origin without a trailing slash, while the asking pages are given as full
    // addresses below it.
    for (const Case& c : cases)
        EXPECT_EQ(may_serve_extension_file(c.who, own, c.path, *c.listed), c.served) << c.what;
}

}  // namespace
}  // namespace vyre::extensions
