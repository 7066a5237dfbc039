// A download's response as the download reads it, one line each: the page's
// suggested name, then the raw bytes of Content-Disposition, Content-Type
// and Location. The name chosen is always one the folder can take.
#include <optional>
#include <string>

#include "base/url.h"
#include "download_name_rules.h"
#include "util/download_headers.h"
#include "util/download_names.h"

using namespace vyre;

namespace {

// Takes the next line off the front of `text` and returns it without its newline, or none once
// `text` is empty. "a\n\nb" gives "a", "" and "b"; "a\n" gives "a" and then none, so a final
// newline adds no empty line.
std::optional<std::string> next_line(std::string_view& text) {
    if (text.empty()) return std::nullopt;
    auto end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    // All four calls consume the same view, so their order is the input format. An empty line is a
    // header that is present but empty; a line past the end is an absent one.
    std::string suggested = next_line(text).value_or("");
    auto raw_disposition = next_line(text);
    auto type = next_line(text);
    auto location = next_line(text);

    std::optional<std::string> disposition;
    if (raw_disposition) {
        disposition = download::header_bytes_to_string(*raw_disposition);
        FUZZ_CHECK(valid_utf8(*disposition));
        FUZZ_CHECK(valid_utf8(download::utf8_lossy(*raw_disposition)));
        (void)download::unquote_header_value(*raw_disposition);
    }
    // A type with bytes outside visible ASCII counts as absent from here on, for the name and for
    // the parsers below.
    if (type && !download::is_visible_ascii(*type)) type.reset();
    if (type) (void)download::extension_for_content_type(*type);

    std::string name = download::resolve_download_filename(suggested, disposition, type);
    check_file_name(name);
    // Limits count bytes, so a cut must not land inside a multi-byte character.
    for (std::size_t limit : {255u, 64u, 16u}) {
        std::string fitted = download::fit_file_name(name, limit);
        FUZZ_CHECK(fitted.size() <= limit);
        FUZZ_CHECK(valid_utf8(fitted));
    }

    if (location && download::is_visible_ascii(*location)) {
        static const auto base = Url::parse("https://example.com/files/a?b=c");
        (void)base->resolve(*location);
    }
    if (type) {
        auto number = download::parse_decimal_u32(*type);
        // Compares numbers, not texts, so only the value has to survive the round trip.
        if (number) FUZZ_CHECK(download::parse_decimal_u32(std::to_string(*number)) == number);
        (void)download::parse_ip(*type);
        (void)download::is_ip_host(*type);
    }
    return 0;
}
