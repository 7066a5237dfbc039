// "last-url.txt" read back: an http or https address or nothing, and the
// address read stays the same when written and read again.
#include "app/window/state_files.h"
#include "fuzz_check.h"

using namespace vyre;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto url = window::parse_last_url(fuzz_text(data, size));
    if (!url) return 0;
    FUZZ_CHECK(url->is_http());
    auto again = window::parse_last_url(url->text());
    FUZZ_CHECK(again && *again == *url);
    return 0;
}
