// What an address typed into the open-address prompt opens.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/navigation/entered_address.h"

namespace vyre::navigation {
namespace {

TEST(EnteredAddress, Table) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> opens;  // the normalised address, none when refused
    };
    std::vector<Case> cases{
        {"bare host with a dot", "example.com", "https://example.com/"},
        {"bare host with path and query", "example.com/a/b?q=1#top", "https://example.com/a/b?q=1#top"},
        {"localhost with port and path", "localhost:5173/p", "https://localhost:5173/p"},
        {"localhost in capitals", "LocalHost:8080", "https://localhost:8080/"},
        {"bare localhost", "localhost", "https://localhost/"},
        {"host with dot and port", "app.example.com:8443/x", "https://app.example.com:8443/x"},
        {"default port dropped", "example.com:443", "https://example.com/"},
        {"bracketed IPv6 with port", "[::1]:8080/x", "https://[::1]:8080/x"},
        {"bracketed IPv6", "[2001:db8::1]", "https://[2001:db8::1]/"},
        {"IPv4 has dots", "192.168.1.10:3000", "https://192.168.1.10:3000/"},
        {"full https address", "https://example.com/app", "https://example.com/app"},
        {"full http address", "http://intranet:8080/", "http://intranet:8080/"},
        {"full address keeps a single-word host", "https://intranet/", "https://intranet/"},
        {"surrounding spaces dropped", "  example.com/x \t\n", "https://example.com/x"},
        {"surrounding no-break spaces dropped", "\u00a0example.com\u3000", "https://example.com/"},
        {"surrounding spaces of a full address", " https://example.com ", "https://example.com/"},
        {"single word", "intranet", std::nullopt},
        {"single word with port", "intranet:8080", std::nullopt},
        {"single word with path", "search/terms", std::nullopt},
        {"port with letters", "localhost:80a", std::nullopt},
        {"port of letters", "example.com:http", std::nullopt},
        {"empty port", "localhost:/p", std::nullopt},
        {"empty port, bare", "example.com:", std::nullopt},
        {"two colons", "example.com:80:90", std::nullopt},
        {"user and password", "user:pass@example.com", std::nullopt},
        {"ftp", "ftp://example.com/", std::nullopt},
        {"file", "file:///etc/passwd", std::nullopt},
        {"javascript", "javascript://example.com/%0aalert(1)", std::nullopt},
        {"https without host", "https:///x", std::nullopt},
        {"scheme-less text holding ://", "example.com/?next=https://x", std::nullopt},
        {"inner space", "example.com/a b", std::nullopt},
        {"inner space in host", "exa mple.com", std::nullopt},
        {"inner tab", "https://example.com/\tx", std::nullopt},
        {"inner no-break space", "example.com/a\u00a0b", std::nullopt},
        {"empty", "", std::nullopt},
        {"only spaces", "  \t ", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = parse_entered_address(c.text);
        if (!c.opens) {
            EXPECT_FALSE(got) << c.name << ": " << c.text << " opened " << got->text();
            continue;
        }
        ASSERT_TRUE(got) << c.name << ": " << c.text;
        EXPECT_EQ(got->text(), *c.opens) << c.name;
    }
}

}  // namespace
}  // namespace vyre::navigation
