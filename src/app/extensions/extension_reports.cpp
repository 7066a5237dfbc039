/*
 * Builds single log lines from text that extension scripts control. Both line builders pass the
 * id, page, name and message through `escaped`, so a message cannot start a log line of its own.
 */
#include "app/extensions/extension_reports.h"

#include <cstdio>

namespace vyre::extensions {
namespace {

constexpr std::size_t kLongest = 2000;

std::string escaped(std::string_view text, std::size_t longest) {
    std::string out;
    for (char c : text) {
        // The limit counts escaped bytes and is tested before each character, so a final escape
        // can pass it: 1999 bytes plus "\x1b" make 2003, then the ellipsis follows.
        if (out.size() >= longest) {
            out += "…";
            break;
        }
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as control
        // characters below 0x20.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (byte < 0x20 || byte == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else out += c;
    }
    return out;
}

}  // namespace

std::string console_line(std::string_view id, std::string_view page, std::string_view level, std::string_view text) {
    // Any other level, an empty one included, is logged as "log".
    std::string known = level == "info" || level == "warn" || level == "error" || level == "debug" ? std::string(level)
                                                                                                     : "log";
    return "The extension " + escaped(id, kLongest) + " (" + escaped(page, 200) + ") console." + known + ": " +
           escaped(text, kLongest);
}

std::string missing_line(std::string_view id, std::string_view name) {
    return "The extension " + escaped(id, kLongest) + " asked for " + escaped(name, 200) +
           ", which this program does not have";
}

}  // namespace vyre::extensions
