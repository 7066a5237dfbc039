// "title-bar-color.txt" read back: three channels of 0 to 255 or nothing;
// the colour as the program writes it reads as the same colour.
#include "app/window/state_files.h"
#include "app/window/title_bar.h"
#include "fuzz_check.h"

using namespace vyre;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto color = window::parse_title_bar_color(fuzz_text(data, size));
    if (!color) return 0;
    for (int channel : {color->red, color->green, color->blue}) FUZZ_CHECK(channel >= 0 && channel <= 255);
    FUZZ_CHECK(window::parse_title_bar_color(window::title_bar_color_text(*color)) == color);
    return 0;
}
