// Draws the program's icon for the desktop's icon theme:
//   dressup_app_icon ART_DIR OUT_DIR APP_ID
// writes OUT_DIR/hicolor/NxN/apps/APP_ID.png at each size a desktop asks for.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "content/Generator.h"
#include "content/TitleArt.h"

// Exit status 2 means a wrong number of arguments; 1 means the art could not be loaded or a folder
// or file could not be made.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ART_DIR OUT_DIR APP_ID\n", argv[0]);
        return 2;
    }
    content::Document doc;
    std::string error;
    if (!content::loadArt(argv[1], doc, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The sizes run from small to large and the first failure ends the run, so icons already
    // written stay on disk.
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string edge = std::to_string(size);
        const std::filesystem::path folder =
            std::filesystem::path(argv[2]) / "hicolor" / (edge + "x" + edge) / "apps";
        std::error_code ec;
        // A folder that already exists sets no error, so a repeated run goes on and writes its
        // icons again.
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
            return 1;
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        content::drawAppIcon(cr, doc, size);
        cairo_destroy(cr);
        const std::filesystem::path file = folder / (std::string(argv[3]) + ".png");
        // A failed surface creation also shows up in this status. It is kept in a variable so that
        // the surface is freed before the failing path returns.
        const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(),
                         cairo_status_to_string(status));
            return 1;
        }
    }
    return 0;
}
