#include "app/window/state_files.h"

#include <charconv>
#include <string>
#include <vector>

#include "base/text.h"

namespace vyre::window {
namespace {

std::optional<int> parse_channel(std::string_view part) {
    part = trim_ascii(part);
    if (part.empty()) return std::nullopt;
    if (part.front() == '+') part.remove_prefix(1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size() || value > 255) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<shell::Rgb> parse_title_bar_color(std::string_view text) {
    text = trim_ascii(text);
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (parts.size() != 3) return std::nullopt;
    auto r = parse_channel(parts[0]), g = parse_channel(parts[1]), b = parse_channel(parts[2]);
    if (!r || !g || !b) return std::nullopt;
    return shell::Rgb{*r, *g, *b};
}

std::optional<Url> parse_last_url(std::string_view text) {
    auto url = Url::parse(trim_ascii(text));
    if (!url || !url->is_http()) return std::nullopt;
    return url;
}

}  // namespace vyre::window
