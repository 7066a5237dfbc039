// Addresses a page asks its window's main frame to go to, with the Referer
// it sends: whatever they hold, an address kept off the window is an http(s)
// one outside the site, asked for by no page of the site while the window
// shows one. Tabs part the fields: address, Referer, the shown page.
#include "app/navigation/outside_navigation.h"
#include "app/window/internal_address.h"
#include "app/window/sign_in_address.h"
#include "fuzz_check.h"

using namespace vyre;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view text = fuzz_text(data, size);
    std::string fields[3];
    for (std::string& field : fields) {
        std::size_t tab = text.find('\t');
        field = std::string(text.substr(0, tab));
        text = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
    }
    config::WindowConfig site;
    site.url = "https://app.example.com/";
    site.url_type = "web";
    auto address = Url::parse(fields[0]);
    if (address) (void)window::is_sign_in_address(*address, Url::parse(fields[2]), site.url);
    shell::NavigationFacts facts{fields[0], shell::NavigationKind::LinkClicked, true, fields[1], fields[2]};
    if (!navigation::opens_outside(site, facts)) return 0;
    auto internal = [&](const std::string& text) {
        auto url = Url::parse(text);
        return url && window::is_internal_address(*url, site.url, site.internal_url_regex);
    };
    FUZZ_CHECK(address && address->is_http() && !internal(fields[0]));
    FUZZ_CHECK(internal(fields[2]) && !internal(fields[1]));
    return 0;
}
