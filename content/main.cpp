// Generates the game's default content bundle into the folder given on the command line.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

// The game's palette: bold, friendly colours with a soft dark outline.
constexpr Rgb kOutline{0.23, 0.18, 0.30};
constexpr Rgb kShirt{0.36, 0.62, 0.92};
constexpr Rgb kShirtShade{0.27, 0.50, 0.80};
constexpr Rgb kDots{1.0, 0.98, 0.90};

void setColour(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// A T-shirt outline in a unit box (0..1 both ways, y down).
void shirtPath(cairo_t* cr) {
    cairo_move_to(cr, 0.36, 0.12);
    cairo_curve_to(cr, 0.42, 0.20, 0.58, 0.20, 0.64, 0.12);
    cairo_line_to(cr, 0.92, 0.26);
    cairo_line_to(cr, 0.82, 0.46);
    cairo_line_to(cr, 0.72, 0.41);
    cairo_line_to(cr, 0.73, 0.88);
    cairo_curve_to(cr, 0.58, 0.92, 0.42, 0.92, 0.27, 0.88);
    cairo_line_to(cr, 0.28, 0.41);
    cairo_line_to(cr, 0.18, 0.46);
    cairo_line_to(cr, 0.08, 0.26);
    cairo_close_path(cr);
}

bool drawShirtEmblem(const std::string& path, int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size, size);

    shirtPath(cr);
    setColour(cr, kShirt);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    setColour(cr, kShirtShade);
    cairo_rectangle(cr, 0, 0.70, 1, 0.3);
    cairo_fill(cr);
    setColour(cr, kDots);
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 6; ++col) {
            const double x = 0.15 + col * 0.14 + (row % 2) * 0.07;
            const double y = 0.26 + row * 0.14;
            cairo_arc(cr, x, y, 0.025, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    shirtPath(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 0.03);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);

    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s BUNDLE_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<std::string> written;
    if (!drawShirtEmblem((out / "shirt_emblem.png").string(), 256)) {
        std::fprintf(stderr, "cannot write shirt_emblem.png\n");
        return 1;
    }
    written.push_back("shirt_emblem.png");

    std::ofstream manifest(out / "manifest.txt");
    for (const auto& name : written) manifest << name << '\n';
    return manifest ? 0 : 1;
}
