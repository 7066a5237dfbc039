// Who asks for a scheme's file: the headers first, then the main document.
#include "base/asking_origin.h"

#include <gtest/gtest.h>

namespace vyre {
namespace {

TEST(AskingOrigin, OriginThenRefererThenTheDocument) {
    struct Case {
        SchemeAsk ask;
        std::optional<std::string> origin;
    } cases[] = {
        {{"https://a.test", "https://b.test/x", "https://c.test/"}, "https://a.test"},
        {{{}, "https://b.test:8443/x?y", "https://c.test/"}, "https://b.test:8443"},
        {{{}, {}, "vyre://localhost/index.html"}, "vyre://localhost"},
        {{"null", "https://b.test/x", "https://c.test/"}, std::nullopt},  // opaque: no stand-in
        {{{}, {}, "about:blank"}, std::nullopt},
        {{{}, "not an address", "https://c.test/"}, std::nullopt},
        {{}, std::nullopt},
    };
    // The dash in the failure message stands for an absent value, which would otherwise look like
    // an empty one.
    for (const Case& c : cases)
        EXPECT_EQ(asking_origin(c.ask), c.origin) << c.ask.origin_header.value_or("-") << " "
                                                  << c.ask.referer_header.value_or("-") << " "
                                                  << c.ask.document.value_or("-");
}

}  // namespace
}  // namespace vyre
