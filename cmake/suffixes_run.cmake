# Writes OUT, the C++ definition of multi_part_suffixes(), from the list the
# page script IN holds, so the program and its pages cut root domains alike.
file(READ "${IN}" text)
string(REGEX MATCH "MULTI_PART_PUBLIC_SUFFIXES = new Set\\(\\[([^)]*)\\]\\)" found "${text}")
if(NOT found)
    message(FATAL_ERROR "${IN} holds no MULTI_PART_PUBLIC_SUFFIXES = new Set([...])")
endif()
set(items "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "'[^']*'" quoted "${items}")
# Anything but quoted names, commas and blanks would be lost on the way.
string(REGEX REPLACE "'[^']*'|[, \t\r\n]" "" rest "${items}")
if(NOT quoted OR NOT rest STREQUAL "")
    message(FATAL_ERROR "${IN}: cannot read the multi-part suffixes: ${items}")
endif()
set(rows "")
foreach(item IN LISTS quoted)
    string(REGEX REPLACE "^'|'$" "" name "${item}")
    if(NOT name MATCHES "^[a-z0-9-]+(\\.[a-z0-9-]+)+$")
        message(FATAL_ERROR "${IN}: '${name}' is no multi-part suffix")
    endif()
    string(APPEND rows "    \"${name}\",\n")
endforeach()
get_filename_component(source "${IN}" NAME)
file(WRITE "${OUT}.tmp" "// Written by the build from ${source}.
#include \"app/window/multi_part_suffixes.h\"

namespace vyre::window {

namespace {
constexpr std::string_view kSuffixes[] = {
${rows}};
}  // namespace

std::span<const std::string_view> multi_part_suffixes() { return kSuffixes; }

}  // namespace vyre::window
")
file(RENAME "${OUT}.tmp" "${OUT}")
