// What the user types into the open-address prompt: an http or https
// address with a host, or a refusal.
#include "app/navigation/entered_address.h"
#include "fuzz_check.h"

using namespace vyre;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto url = navigation::parse_entered_address(fuzz_text(data, size));
    if (!url) return 0;
    FUZZ_CHECK(url->is_http() && !url->host().empty());
    auto again = Url::parse(url->text());
    FUZZ_CHECK(again && *again == *url);
    return 0;
}
