/*
 * Escapes values for desktop entries and joins them into a group. An Exec value passes two layers,
 * first quoting and then string escaping, while desktop_entry_text writes its pairs unescaped, so
 * callers escape values first.
 */
#include "base/desktop_entry.h"

#include "base/text.h"

namespace vyre {

Result<std::string> desktop_entry_string(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        auto [code, length] = utf8_code_point_at(value, i);
        // A failed decode also reads as U+FFFD, so the bytes tell it from a genuine one in the
        // text.
        if (code == 0xFFFD && value.substr(i, length) != "\xEF\xBF\xBD") return fail("the text is not UTF-8");
        switch (code) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (code < 0x20 || code == 0x7F) return fail("the text holds a control character");
                out += value.substr(i, length);
        }
        i += length;
    }
    return out;
}

Result<std::string> desktop_entry_exec(std::string_view program) {
    if (program.empty()) return fail("no program");
    // Always quoted: then no character of the path is syntax but these four.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    // Must come after quoting: a backslash in the path is doubled there and again here, ending as
    // four.
    return desktop_entry_string(quoted);
}

std::string desktop_entry_text(const std::vector<std::pair<std::string, std::string>>& lines) {
    std::string text = "[Desktop Entry]\n";
    for (const auto& [key, value] : lines) text += key + "=" + value + "\n";
    return text;
}

}  // namespace vyre
