// What the window road's driver needs of X beyond xdotool:
//   dressup_window_tool close WINDOW             asks the window to close, as a window manager's
//                                                close button does (WM_DELETE_WINDOW)
//   dressup_window_tool shot WINDOW FILE.png [X Y W H]
//                                                saves what the window shows, or a rectangle
//   dressup_window_tool colour WINDOW X Y        prints the colour of a pixel of the window, as
//                                                "R G B"
//   dressup_window_tool compare A.png B.png      prints how far apart two shots' colours are,
//                                                percent
//   dressup_window_tool movie FILE.mp4 SECONDS   writes a plain movie that long, a colour a
//                                                second, for a road that must click a movie
//                                                before it ends however busy the machine is
// WINDOW is a decimal id, as `xdotool search` prints it. Exit status 1 on failure, 2 on bad
// arguments.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "content/MediaWriter.h"
#include "engine/textures/Image.h"

namespace {

bool toNumber(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

int xError(Display*, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(event->display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "dressup_window_tool: X error: %s\n", text);
    std::exit(1);
}

bool asksForDelete(Display* display, Window window, Atom deleteWindow) {
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
    bool found = false;
    for (int i = 0; i < count; ++i) found = found || protocols[i] == deleteWindow;
    XFree(protocols);
    return found;
}

int close(Display* display, Window window) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!asksForDelete(display, window, deleteWindow)) {
        std::fprintf(stderr, "dressup_window_tool: the window does not take WM_DELETE_WINDOW\n");
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

std::optional<engine::Image> grab(Display* display, Window window, int x, int y, int w, int h) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
    if (w <= 0 || h <= 0) {
        w = attributes.width - x;
        h = attributes.height - y;
    }
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > attributes.width ||
        y + h > attributes.height) {
        std::fprintf(stderr, "dressup_window_tool: %dx%d at %d,%d is outside the %dx%d window\n", w,
                     h, x, y, attributes.width, attributes.height);
        return std::nullopt;
    }
    XImage* pixels = XGetImage(display, window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!pixels) return std::nullopt;
    engine::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(std::size_t(w) * h * 4);
    const auto* visual = attributes.visual;
    auto channel = [](unsigned long value, unsigned long mask) {
        if (!mask) return 0;
        while (!(mask & 1)) {
            mask >>= 1;
            value >>= 1;
        }
        return int((value & mask) * 255 / mask);
    };
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(pixels, col, row);
            std::uint8_t* out = &image.pixels[(std::size_t(row) * w + col) * 4];
            out[0] = std::uint8_t(channel(p, visual->red_mask));
            out[1] = std::uint8_t(channel(p, visual->green_mask));
            out[2] = std::uint8_t(channel(p, visual->blue_mask));
            out[3] = 255;
        }
    }
    XDestroyImage(pixels);
    return image;
}

int usage() {
    std::fputs(
        "usage: dressup_window_tool close WINDOW\n"
        "       dressup_window_tool shot WINDOW FILE.png [X Y W H]\n"
        "       dressup_window_tool colour WINDOW X Y\n"
        "       dressup_window_tool compare A.png B.png\n"
        "       dressup_window_tool movie FILE.mp4 SECONDS\n",
        stderr);
    return 2;
}

int movie(const char* path, long seconds) {
    static constexpr int kFps = 2;
    static constexpr std::uint32_t kColours[] = {0xffffe8a0, 0xffa0d8ff, 0xffc8f0b0, 0xffffc0d0};
    std::string error;
    const bool written = content::writeMp4(
        path, 320, 480, kFps, int(seconds) * kFps,
        [](int frame, content::Bitmap& picture) {
            const std::uint32_t colour = kColours[(frame / kFps) % std::size(kColours)];
            std::fill(picture.pixels.begin(), picture.pixels.end(), colour);
        },
        error);
    if (!written) std::fprintf(stderr, "dressup_window_tool: %s\n", error.c_str());
    return written ? 0 : 1;
}

// How far apart two shots' colours are: the share of pixels (percent) whose colour would have
// to change for the second to hold the same colours in the same amounts as the first. A figure
// that only moves scores low; a garment that changed its cut shows more or less of its fabric.
int compare(const char* a, const char* b) {
    constexpr int kLevels = 8;  // per channel: antialiasing and shading stay in their bin
    const auto first = engine::Image::loadPNG(a);
    const auto second = engine::Image::loadPNG(b);
    if (!first || !second) return 1;
    if (first->width != second->width || first->height != second->height) {
        std::fprintf(stderr, "dressup_window_tool: the shots differ in size\n");
        return 1;
    }
    std::vector<long> counts(kLevels * kLevels * kLevels, 0);
    auto bin = [](const std::uint8_t* p) {
        return (p[0] * kLevels / 256 * kLevels + p[1] * kLevels / 256) * kLevels +
               p[2] * kLevels / 256;
    };
    for (std::size_t i = 0; i < first->pixels.size(); i += 4) {
        ++counts[bin(&first->pixels[i])];
        --counts[bin(&second->pixels[i])];
    }
    long moved = 0;
    for (long c : counts) moved += std::abs(c);
    const long pixels = long(first->pixels.size() / 4);
    std::printf("%ld\n", pixels ? moved * 100 / (2 * pixels) : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "compare") return argc == 4 ? compare(argv[2], argv[3]) : usage();
    if (command == "movie") {
        long seconds = 0;
        if (argc != 4 || !toNumber(argv[3], seconds) || seconds <= 0 || seconds > 3600) {
            return usage();
        }
        return movie(argv[2], seconds);
    }
    long id = 0;
    if (!toNumber(argv[2], id) || id <= 0) return usage();
    long box[4] = {0, 0, 0, 0};
    if (command == "shot") {
        if (argc != 4 && argc != 8) return usage();
        for (int i = 0; i < 4 && argc == 8; ++i) {
            if (!toNumber(argv[4 + i], box[i])) return usage();
        }
    } else if (command == "colour") {
        if (argc != 5 || !toNumber(argv[3], box[0]) || !toNumber(argv[4], box[1])) return usage();
        box[2] = box[3] = 1;
    } else if (command != "close" || argc != 3) {
        return usage();
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "dressup_window_tool: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(xError);
    const auto window = Window(id);
    int status = 1;
    if (command == "close") {
        status = close(display, window);
    } else if (auto image =
                   grab(display, window, int(box[0]), int(box[1]), int(box[2]), int(box[3]))) {
        if (command == "colour") {
            std::printf("%d %d %d\n", image->pixels[0], image->pixels[1], image->pixels[2]);
            status = 0;
        } else {
            status = image->savePNG(argv[3]) ? 0 : 1;
        }
    }
    XCloseDisplay(display);
    return status;
}
