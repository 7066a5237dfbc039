// Addresses from pages, headers and files: parsed, printed and parsed again
// they are the same address; the parts that make an origin agree with it.
#include "base/url.h"
#include "fuzz_check.h"

using vyre::Url;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    // A reference after a tab resolves against the address before it.
    auto tab = text.find('\t');
    auto url = Url::parse(text.substr(0, tab));
    if (!url) return 0;
    auto again = Url::parse(url->text());
    FUZZ_CHECK(again && *again == *url);
    FUZZ_CHECK(again->scheme() == url->scheme() && again->host() == url->host() && again->port() == url->port() &&
               again->path() == url->path() && again->query() == url->query() &&
               again->fragment() == url->fragment() && again->userinfo() == url->userinfo());
    auto bare = url->without_credentials_and_fragment();
    FUZZ_CHECK(!bare.userinfo() && !bare.fragment());
    if (!url->host().empty()) {
        FUZZ_CHECK(url->same_origin(*again) && bare.same_origin(*url));
        // The origin is an address of its own, of the same origin.
        auto origin = Url::parse(url->origin());
        if (url->is_http()) FUZZ_CHECK(origin && origin->same_origin(*url));
    }
    if (tab != std::string_view::npos) {
        auto resolved = url->resolve(text.substr(tab + 1));
        if (resolved) {
            auto reread = Url::parse(resolved->text());
            FUZZ_CHECK(reread && *reread == *resolved);
        }
    }
    return 0;
}
