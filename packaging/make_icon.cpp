// Draws the program's icon at the sizes a hicolor theme holds, as
// <out>/<n>x<n>/apps/<name>.png: a rounded square with a window and its
// page, drawn anew at each size rather than scaled.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Lays the outline clockwise from the top right corner, since cairo's y axis points down and its
// angles grow from x towards y. Each arc is joined to the one before by a straight line, which
// makes the sides. The new sub-path keeps the first arc from being joined to an earlier point. The
// radius must be at most half the shorter side.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

bool draw(int n, const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* cr = cairo_create(surface);
    // All drawing below is in a 64 by 64 grid, whatever the size in pixels. At n = 16 the factor
    // is 0.25, so the stroke of 4.5 units comes out 1.125 pixels wide.
    cairo_scale(cr, n / 64.0, n / 64.0);

    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 2, 0, 62);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.16, 0.55, 0.86);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.10, 0.33, 0.62);
    rounded_rect(cr, 2, 2, 60, 60, 13);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this gives up only ours.
    cairo_pattern_destroy(sky);

    // The window: a white page under a title strip.
    rounded_rect(cr, 13, 16, 38, 32, 4);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_rectangle(cr, 13, 16, 38, 7);
    cairo_set_source_rgb(cr, 0.85, 0.91, 0.97);
    cairo_fill(cr);
    // A "V" on the page.
    cairo_move_to(cr, 23, 28);
    cairo_line_to(cr, 32, 42);
    cairo_line_to(cr, 41, 28);
    cairo_set_line_width(cr, 4.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.10, 0.33, 0.62);
    cairo_stroke(cr);

    std::filesystem::create_directories(file.parent_path());
    // The outcome is kept rather than returned at once, so that the context and the surface are
    // released on failure too.
    bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR ICON_NAME\n", argv[0]);
        return 2;
    }
    // Stops at the first size that fails, leaving the smaller ones already written in place. Size
    // 16 goes to OUT_DIR/16x16/apps/ICON_NAME.png.
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        std::string size = std::to_string(n) + "x" + std::to_string(n);
        auto file = std::filesystem::path(argv[1]) / size / "apps" / (std::string(argv[2]) + ".png");
        if (!draw(n, file)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
