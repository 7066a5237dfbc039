// What every file name a download is given must be.
#pragma once

#include <string>
#include <string_view>

#include <glib.h>

#include "fuzz_check.h"

// GLib's check refuses NUL, which is valid UTF-8 of its own.
inline bool valid_utf8(std::string_view text) {
    std::string copy(text);
    for (char& c : copy)
        if (c == '\0') c = ' ';
    return g_utf8_validate_len(copy.data(), copy.size(), nullptr);
}

inline void check_file_name(std::string_view name) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.front() != '.');
    FUZZ_CHECK(name.find('/') == std::string_view::npos);
    FUZZ_CHECK(name.find('\0') == std::string_view::npos);
    FUZZ_CHECK(valid_utf8(name));
}
