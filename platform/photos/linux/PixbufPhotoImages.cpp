#include "platform/photos/linux/PixbufPhotoImages.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

// The gdk-pixbuf loaders whose pictures are accepted.
const std::set<std::string>& acceptedFormats() {
    static const std::set<std::string> names{"jpeg", "png", "bmp", "tiff", "webp", "heif", "avif"};
    return names;
}

template <typename T>
struct GUnref {
    void operator()(T* object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// What the first bytes of a JPEG say about it: whether its frame is progressive (libjpeg then
// keeps the whole picture's coefficients, two bytes each) and how many coefficients a pixel
// has over all components, from their sampling factors.
struct JpegFrame {
    bool found = false;
    bool progressive = false;
    double coefficientsPerPixel = 3;
    std::size_t scanStart = 0;  // where the first scan's data begins; 0 when not seen
};

JpegFrame jpegFrame(const std::uint8_t* bytes, std::size_t size) {
    JpegFrame frame;
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return frame;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) return frame;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) return frame;
        const std::size_t length = (std::size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (marker == 0xDA) {
            frame.scanStart = at + 2 + length;
            return frame;
        }
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // Precision, height, width, the component count, then three bytes a component.
            const std::uint8_t* segment = bytes + at + 4;
            if (length < 8 || at + 2 + length > size) return frame;
            const int components = segment[5];
            if (components < 1 || length < 8 + 3u * components) return frame;
            int hMax = 1, vMax = 1, sum = 0;
            for (int c = 0; c < components; ++c) {
                const int h = segment[6 + 3 * c + 1] >> 4, v = segment[6 + 3 * c + 1] & 15;
                hMax = std::max(hMax, h);
                vMax = std::max(vMax, v);
                sum += h * v;
            }
            frame.found = true;
            // Sequential frames are C0, C1, C3, C5, C7, C9, CB, CD; the others are progressive.
            frame.progressive =
                marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            frame.coefficientsPerPixel = double(sum) / (hMax * vMax);
        }
        at += 2 + length;
    }
    return frame;
}

// libjpeg's reduced size for 1/denominator: each side divided and rounded up.
int jpegReduced(int side, int denominator) {
    return (side + denominator - 1) / denominator;
}

struct Guard {
    int maxSide = 0;
    JpegFrame jpeg;
    std::string refusal;
    int rowsBelow = 0;  // the lowest row the loader has filled, plus one
};

void onAreaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
    auto& guard = *static_cast<Guard*>(data);
    guard.rowsBelow = std::max(guard.rowsBelow, y + height);
}

void refuse(GdkPixbufLoader* loader, Guard& guard, std::string reason) {
    guard.refusal = std::move(reason);
    // A zero size makes the loader stop before it allocates the picture.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto& guard = *static_cast<Guard*>(data);
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
    const char* formatName = format ? gdk_pixbuf_format_get_name(format) : nullptr;
    const std::string name = formatName ? formatName : "";
    g_free(const_cast<char*>(formatName));
    if (!acceptedFormats().count(name)) {
        refuse(loader, guard,
               "not a kind of picture the game takes" +
                   (name.empty() ? std::string() : " (" + name + ")"));
        return;
    }
    if (width <= 0 || height <= 0) {
        refuse(loader, guard, "a picture without pixels");
        return;
    }
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (name != "jpeg") {
        if (pixels * 4 > PixbufPhotoImages::kMaxDecodeBytes) {
            refuse(loader, guard, "a picture of " + size + " pixels is too large to read");
        }
        return;
    }
    // A progressive JPEG (or one whose frame was not found among the first bytes) keeps all
    // its coefficients, two bytes each, whatever size it is decoded at.
    const bool progressive = !guard.jpeg.found || guard.jpeg.progressive;
    const double coefficientsPerPixel = guard.jpeg.found ? guard.jpeg.coefficientsPerPixel : 3;
    if (progressive &&
        double(pixels) * 2 * coefficientsPerPixel > double(PixbufPhotoImages::kMaxDecodeBytes)) {
        refuse(loader, guard, "a progressive JPEG of " + size + " pixels is too large to read");
        return;
    }
    if (pixels > PixbufPhotoImages::kMaxJpegPixels) {
        refuse(loader, guard, "a JPEG of " + size + " pixels is too large to read");
        return;
    }
    // The smallest of libjpeg's reductions (1/2, 1/4, 1/8) that still covers maxSide; asking
    // for exactly that size keeps the loader from scaling the picture itself.
    int denominator = 1;
    while (denominator < 8 && std::max(jpegReduced(width, denominator * 2),
                                       jpegReduced(height, denominator * 2)) >= guard.maxSide) {
        denominator *= 2;
    }
    if (denominator > 1) {
        gdk_pixbuf_loader_set_size(loader, jpegReduced(width, denominator),
                                   jpegReduced(height, denominator));
    }
}

Picture toPicture(GdkPixbuf* pixbuf) {
    Picture photo;
    photo.width = gdk_pixbuf_get_width(pixbuf);
    photo.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    photo.bytes.resize(std::size_t(photo.width) * photo.height * 4);
    for (int y = 0; y < photo.height; ++y) {
        const guint8* from = pixels + std::size_t(y) * stride;
        std::uint8_t* to = &photo.bytes[std::size_t(y) * photo.width * 4];
        for (int x = 0; x < photo.width; ++x, from += channels, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = channels == 4 ? from[3] : 255;
        }
    }
    return photo;
}

}  // namespace

std::optional<Picture> PixbufPhotoImages::decodeFile(const std::string& path, int maxSide) {
    auto refused = [&](const std::string& reason) -> std::optional<Picture> {
        logLine(LogLevel::Warning, "Platform", "Refusing photo " + path + ": " + reason);
        return std::nullopt;
    };
    maxSide = std::max(1, maxSide);
    // Never waits on what was picked: a named pipe or a device is refused at the open.
    std::string reason;
    const int fd = Files::openRegularFile(path, reason);
    if (fd < 0) return refused("cannot open the file (" + reason + ")");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return refused("cannot open the file");
    if (info.st_size <= 0) return refused("the file is empty");
    if (std::uint64_t(info.st_size) > kMaxFileBytes) return refused("the file is too large");

    Guard guard;
    guard.maxSide = maxSide;
    GPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &guard);
    g_signal_connect(loader.get(), "area-updated", G_CALLBACK(onAreaUpdated), &guard);

    std::vector<std::uint8_t> chunk(1 << 20);
    GError* error = nullptr;
    bool first = true, written = true;
    // A JPEG cut short still decodes, the missing rows grey: it is whole only when the end
    // marker follows its scans (scan data never holds one: a data byte 0xFF is followed by 0).
    bool jpegEnded = false;
    // Every scan begins with its own marker; thousands of them take the decoder many seconds.
    int jpegScans = 1;
    std::uint8_t previous = 0;
    std::uint64_t offset = 0;
    while (written && offset < kMaxFileBytes) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            g_clear_error(&error);
            gdk_pixbuf_loader_close(loader.get(), nullptr);
            return refused(std::string("cannot read the file (") + std::strerror(errno) + ")");
        }
        if (got == 0) break;
        const std::size_t size = std::size_t(got);
        if (first) {
            // The frame header sits among the first bytes.
            guard.jpeg = jpegFrame(chunk.data(), size);
            first = false;
        }
        if (guard.jpeg.scanStart > 0) {
            for (std::size_t i = 0; i < size && !jpegEnded; ++i) {
                const bool inScans = offset + i >= guard.jpeg.scanStart && previous == 0xFF;
                jpegEnded = inScans && chunk[i] == 0xD9;
                jpegScans += inScans && chunk[i] == 0xDA;
                previous = chunk[i];
            }
            if (jpegScans > kMaxJpegScans) {
                gdk_pixbuf_loader_close(loader.get(), nullptr);
                return refused("a JPEG of more than " + std::to_string(kMaxJpegScans) +
                               " scans takes too long to read");
            }
        }
        offset += size;
        written = gdk_pixbuf_loader_write(loader.get(), chunk.data(), size, &error);
    }
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
    if (!guard.refusal.empty()) {
        g_clear_error(&error);
        return refused(guard.refusal);
    }
    if (!written || !closed || error) {
        std::string reason = error ? error->message : "a damaged picture";
        g_clear_error(&error);
        return refused("a damaged picture (" + reason + ")");
    }
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get());
    gchar* formatName = format ? gdk_pixbuf_format_get_name(format) : nullptr;
    const std::string formatText = formatName ? formatName : "";
    g_free(formatName);
    if (formatText == "jpeg" && !jpegEnded) {
        return refused("a damaged picture (the JPEG is cut short)");
    }
    GdkPixbuf* loaded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!loaded) return refused("a damaged picture");
    // A PNG cut short decodes too, its missing rows transparent; its rows come from the top.
    if (formatText == "png" && guard.rowsBelow < gdk_pixbuf_get_height(loaded)) {
        return refused("a damaged picture (the PNG is cut short)");
    }
    GPtr<GdkPixbuf> upright(gdk_pixbuf_apply_embedded_orientation(loaded));
    if (!upright) return refused("cannot turn the picture upright");

    const int width = gdk_pixbuf_get_width(upright.get());
    const int height = gdk_pixbuf_get_height(upright.get());
    const int longer = std::max(width, height);
    if (longer > maxSide) {
        const double scale = double(maxSide) / longer;
        const int w = std::clamp(int(std::lround(width * scale)), 1, maxSide);
        const int h = std::clamp(int(std::lround(height * scale)), 1, maxSide);
        GPtr<GdkPixbuf> smaller(gdk_pixbuf_scale_simple(upright.get(), w, h, GDK_INTERP_BILINEAR));
        if (!smaller) return refused("not enough memory to scale the picture");
        upright = std::move(smaller);
    }
    return toPicture(upright.get());
}

Picture PixbufPhotoImages::scaled(const Picture& picture, int width, int height) {
    const Picture photo = picture.converted(Picture::Format::RGBA);
    width = std::max(1, width);
    height = std::max(1, height);
    if (photo.width <= 0 || photo.height <= 0 ||
        photo.bytes.size() != std::size_t(photo.width) * photo.height * 4) {
        Picture blank;
        blank.width = width;
        blank.height = height;
        blank.bytes.assign(std::size_t(width) * height * 4, 0);
        return blank;
    }
    if (width == photo.width && height == photo.height) return photo;
    // gdk-pixbuf weighs colours by their alpha as it scales, so transparent pixels leave no
    // fringe. It only reads the borrowed pixels.
    GPtr<GdkPixbuf> source(gdk_pixbuf_new_from_data(
        const_cast<std::uint8_t*>(photo.bytes.data()), GDK_COLORSPACE_RGB, TRUE, 8, photo.width,
        photo.height, photo.width * 4, nullptr, nullptr));
    GPtr<GdkPixbuf> result(
        gdk_pixbuf_scale_simple(source.get(), width, height, GDK_INTERP_BILINEAR));
    if (!result) {
        Picture blank;
        blank.width = width;
        blank.height = height;
        blank.bytes.assign(std::size_t(width) * height * 4, 0);
        logLine(LogLevel::Warning, "Platform",
                "Cannot scale a photo to " + std::to_string(width) + "x" + std::to_string(height));
        return blank;
    }
    return toPicture(result.get());
}

std::vector<std::string> PixbufPhotoImages::mimeTypes() const {
    std::set<std::string> types;
    GSList* formats = gdk_pixbuf_get_formats();
    for (GSList* item = formats; item; item = item->next) {
        auto* format = static_cast<GdkPixbufFormat*>(item->data);
        gchar* name = gdk_pixbuf_format_get_name(format);
        const bool accepted = name && acceptedFormats().count(name) &&
                              !gdk_pixbuf_format_is_disabled(format) &&
                              !gdk_pixbuf_format_is_scalable(format);
        g_free(name);
        if (!accepted) continue;
        gchar** mimes = gdk_pixbuf_format_get_mime_types(format);
        for (gchar** mime = mimes; mime && *mime; ++mime) types.insert(*mime);
        g_strfreev(mimes);
    }
    g_slist_free(formats);
    return {types.begin(), types.end()};
}

}  // namespace platform
