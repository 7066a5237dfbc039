// Remote-origin patterns of the capability file: any text is a pattern or
// nothing, and a pattern holds a host and a port in range.
#include "base/url.h"
#include "fuzz_check.h"
#include "shell/origin_pattern.h"

using namespace vyre;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    // An address after a newline is matched against the pattern before it.
    auto newline = text.find('\n');
    auto pattern = shell::OriginPattern::parse(text.substr(0, newline));
    if (!pattern) return 0;
    FUZZ_CHECK(!pattern->host.empty());
    if (pattern->port) FUZZ_CHECK(*pattern->port >= 1 && *pattern->port <= 65535);
    if (newline != std::string_view::npos) {
        auto url = Url::parse(text.substr(newline + 1));
        if (url) (void)pattern->matches(*url);
    }
    return 0;
}
