#include "app/window/state_files.h"

#include <charconv>
#include <string>
#include <vector>

namespace vyre::window {
namespace {

std::string_view trim(std::string_view s) {
    const char* space = " \t\n\r\f\v";
    auto start = s.find_first_not_of(space);
    if (start == std::string_view::npos) return {};
    auto end = s.find_last_not_of(space);
    return s.substr(start, end - start + 1);
}

std::optional<int> parse_channel(std::string_view part) {
    part = trim(part);
    if (part.empty()) return std::nullopt;
    if (part.front() == '+') part.remove_prefix(1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size() || value > 255) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<shell::Rgb> parse_title_bar_color(std::string_view text) {
    text = trim(text);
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
    auto url = Url::parse(trim(text));
    if (!url || !url->is_http()) return std::nullopt;
    return url;
}

}  // namespace vyre::window
