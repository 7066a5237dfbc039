/*
 * Checks which relying party id a frame may use for a passkey, and which callers count as a given
 * site. Origins are built from the engine's parts by frame_origin or parsed from text by
 * origin_from_text, and then go to rp_id_for_origin or, in pairs, to is_site_origin. Text that is
 * not a plain origin parses to an empty FrameOrigin, which both of these refuse. Port 0 means that
 * no port is written out.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/passkey/relying_party.h"

namespace vyre::passkey {
namespace {

using std::nullopt;
using std::optional;
using std::string;

// Without a requested id the answer is the frame's host. A requested id must be the host or a
// parent of it that starts at a label boundary and is not a public suffix. "le.com" ends the
// page's host as text, but a "p" and not a dot stands before it, so it is refused.
TEST(RelyingParty, IdForEachOriginAndRequest) {
    struct Case {
        const char* name;
        FrameOrigin origin;
        // No value and an empty string differ: the first falls back to the host, the second is
        // refused.
        optional<string> requested;
        optional<string> expected;  // none: "SecurityError"
    };
    const FrameOrigin page{"https", "a.b.example.com", 0};
    const Case cases[] = {
        {"no id: the host, lower case", {"https", "Login.Example.COM", 0}, nullopt, "login.example.com"},
        {"the page's own domain", page, "a.b.example.com", "a.b.example.com"},
        {"a parent, any case", page, "EXAMPLE.com", "example.com"},
        {"a nearer parent", page, "b.example.com", "b.example.com"},
        {"not on a label boundary", page, "le.com", nullopt},
        {"a public suffix", page, "com", nullopt},
        {"a private suffix", {"https", "app.github.io", 0}, "github.io", nullopt},
        {"a child of the page", page, "x.a.b.example.com", nullopt},
        {"another site", page, "example.org", nullopt},
        {"an empty id", page, "", nullopt},
        {"https without a host", {"https", "", 0}, nullopt, nullopt},
        {"http on localhost", {"http", "localhost", 3000}, nullopt, "localhost"},
        {"http on 127.0.0.1", {"http", "127.0.0.1", 0}, nullopt, "127.0.0.1"},
        {"http on [::1]", {"http", "[::1]", 8080}, nullopt, "[::1]"},
        {"http on a .localhost name", {"http", "app.localhost", 0}, nullopt, "app.localhost"},
        {"localhost is no registrable parent", {"http", "app.localhost", 0}, "localhost", nullopt},
        {"http compares the host as given", {"http", "LOCALHOST", 0}, nullopt, nullopt},
        {"http on a LAN address", {"http", "192.168.1.20", 0}, nullopt, nullopt},
        {"http on another name", {"http", "example.com", 0}, nullopt, nullopt},
        {"a file page", {"file", "", 0}, nullopt, nullopt},
        {"an about page", {"about", "", 0}, nullopt, nullopt},
        {"an address is its own id", {"https", "192.168.1.20", 0}, "192.168.1.20", "192.168.1.20"},
        {"an address has no parent", {"https", "192.168.1.20", 0}, "168.1.20", nullopt},
        {"nor the loopback address", {"http", "127.0.0.1", 0}, "0.0.1", nullopt},
    };
    // An https host is lower-cased, while an http host has to match a loopback name exactly as
    // given. That is why "LOCALHOST" over http gets no id.
    for (const auto& c : cases) EXPECT_EQ(rp_id_for_origin(c.origin, c.requested), c.expected) << c.name;
}

// A port outside the valid range, such as 70000 or -1, is dropped and leaves the origin without
// one. The scheme is lower-cased here, but the host keeps its case until an id is made from it.
TEST(RelyingParty, OriginTextAndEnginePorts) {
    EXPECT_EQ(origin_text(frame_origin("https", "example.com", 0)), "https://example.com");
    EXPECT_EQ(origin_text(frame_origin("HTTP", "localhost", 8080)), "http://localhost:8080");
    EXPECT_EQ(origin_text(frame_origin("https", "example.com", 70000)), "https://example.com");
    EXPECT_EQ(origin_text(frame_origin("https", "example.com", -1)), "https://example.com");
    EXPECT_EQ(frame_origin("HTTPS", "Example.com", 443).host, "Example.com");
}

// The web process tells a frame's origin as its document serialises it.
TEST(RelyingParty, OriginsAsFramesSerialiseThem) {
    struct Case {
        const char* text;
        FrameOrigin expected;
    };
    // The default port 443 of https becomes 0, so an origin with it and one without it compare
    // equal. A path after the host makes the whole text unusable; it is not cut off.
    const Case cases[] = {
        {"https://example.com", {"https", "example.com", 0}},
        {"https://example.com:443", {"https", "example.com", 0}},
        {"https://login.example.com:8443", {"https", "login.example.com", 8443}},
        {"http://[::1]:8080", {"http", "[::1]", 8080}},
        {"http://127.0.0.1:9", {"http", "127.0.0.1", 9}},
        {"null", {}},
        {"", {}},
        {"file://", {}},
        {"https://example.com/path", {}},
    };
    for (const auto& c : cases) {
        const FrameOrigin o = origin_from_text(c.text);
        EXPECT_EQ(o.protocol, c.expected.protocol) << c.text;
        EXPECT_EQ(o.host, c.expected.host) << c.text;
        EXPECT_EQ(o.port, c.expected.port) << c.text;
    }
    // The parsed host keeps its brackets, and the loopback rule expects them, so the two steps
    // have to agree on that form.
    EXPECT_EQ(rp_id_for_origin(origin_from_text("http://[::1]:8080"), std::nullopt), "[::1]");
    EXPECT_FALSE(rp_id_for_origin(origin_from_text("null"), std::nullopt));
}

TEST(RelyingParty, OnlyTheSiteItselfSpeaksForTheSite) {
    struct Case {
        const char* caller;
        const char* site;
        bool expected;
    };
    // Two unusable origins are equal as values, so the last row needs a refusal of its own: "null"
    // does not speak even for "null".
    const Case cases[] = {
        {"https://example.com", "https://example.com", true},
        {"https://Example.COM", "https://example.com", true},
        {"https://www.example.com", "https://example.com", true},
        {"https://example.com", "https://www.example.com", true},
        {"https://example.com:443", "https://example.com", true},
        {"https://login.example.com", "https://example.com", false},
        {"http://example.com", "https://example.com", false},
        {"https://example.com:8443", "https://example.com", false},
        {"http://127.0.0.1:48731", "http://127.0.0.1:48732", false},
        {"http://127.0.0.1:48732", "http://127.0.0.1:48732", true},
        {"https://wwwexample.com", "https://example.com", false},
        {"null", "https://example.com", false},
        {"null", "null", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_site_origin(origin_from_text(c.caller), origin_from_text(c.site)), c.expected)
            << c.caller << " for " << c.site;
}

}  // namespace
}  // namespace vyre::passkey
