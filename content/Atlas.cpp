/*
 * Cuts bitmaps to their visible rectangles and packs them into one image, noting where each landed
 * and where it sat in its source picture. packAtlas measures the frames, tries shelf layouts at
 * doubling widths, then copies pixels using the best layout. Packing visits the tallest frames
 * first, but sizes and positions stay indexed by input order. Large pictures can go through
 * trimmed beforehand, and packAtlas adds that earlier cut to its own.
 */
#include "content/Atlas.h"

#include <algorithm>
#include <numeric>

namespace content {

namespace {

struct Trim {
    int x = 0, y = 0, w = 1, h = 1;
};

Trim visibleRect(const Bitmap& b) {
    // The bounds start inside out, so the first visible pixel sets all four, and x1 stays -1 if
    // there is none.
    int x0 = b.width, y0 = b.height, x1 = -1, y1 = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (Bitmap::alpha(b.at(x, y))) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};  // nothing visible: keep one transparent pixel
    // Both ends are inclusive: columns 3 to 7 are 5 wide.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

struct Placement {
    int x, y;
};

// Shelf packing of cells (already including extrusion) at a fixed width; answers the height.
int shelfPack(const std::vector<std::pair<int, int>>& cells, const std::vector<std::size_t>& order,
              int width, std::vector<Placement>& out) {
    out.assign(cells.size(), {0, 0});
    int x = 0, y = 0, shelf = 0;
    for (std::size_t i : order) {
        const auto [w, h] = cells[i];
        // An exact fit stays on the shelf. At width 16, cells of 10x8, 6x5 and 7x4 go to (0, 0),
        // (10, 0) and (0, 8), for a height of 12.
        if (x + w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        out[i] = {x, y};
        x += w;
        shelf = std::max(shelf, h);
    }
    return y + shelf;
}

}  // namespace

NamedBitmap trimmed(std::string name, const Bitmap& bitmap) {
    const Trim t = visibleRect(bitmap);
    NamedBitmap out{std::move(name), Bitmap(t.w, t.h), t.x, t.y, bitmap.width, bitmap.height};
    // The bitmap bounds matter when it is empty, as the trim is still 1 x 1 then.
    for (int y = 0; y < t.h && t.y + y < bitmap.height; ++y)
        for (int x = 0; x < t.w && t.x + x < bitmap.width; ++x)
            out.bitmap.pixels[std::size_t(y) * t.w + x] = bitmap.at(t.x + x, t.y + y);
    return out;
}

Atlas packAtlas(const std::vector<NamedBitmap>& frames) {
    Atlas atlas;
    std::vector<Trim> trims;
    std::vector<std::pair<int, int>> cells;
    int widest = 1;
    for (const auto& f : frames) {
        trims.push_back(visibleRect(f.bitmap));
        cells.emplace_back(trims.back().w + 2 * kExtrude, trims.back().h + 2 * kExtrude);
        widest = std::max(widest, cells.back().first);
    }
    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    // The first cell on a shelf sets its height, so going tallest first wastes less room. The
    // stable sort keeps equal heights in input order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return cells[a].second > cells[b].second;
    });

    std::vector<Placement> best;
    int bestW = 0, bestH = 0;
    for (int width = 16; width <= kMaxAtlasSide; width *= 2) {
        if (width < widest) continue;
        std::vector<Placement> places;
        const int height = std::max(1, shelfPack(cells, order, width, places));
        const long long area = static_cast<long long>(width) * height;
        const long long bestArea = static_cast<long long>(bestW) * bestH;
        // An atlas a device can load first; among equal areas keep the squarer one.
        const bool fits = height <= kMaxAtlasSide, bestFits = bestH <= kMaxAtlasSide;
        // 64 x 256 and 128 x 128 have equal areas, so the second wins as squarer. If no width
        // fits, the smallest area is kept, even though it is too tall.
        if (bestW == 0 || (fits && !bestFits) ||
            (fits == bestFits &&
             (area < bestArea ||
              (area == bestArea && std::abs(width - height) < std::abs(bestW - bestH))))) {
            best = places;
            bestW = width;
            bestH = height;
        }
    }
    if (bestW == 0) {  // a frame wider than any atlas: the caller refuses the result
        bestW = widest;
        bestH = std::max(1, shelfPack(cells, order, widest, best));
    }

    atlas.image = Bitmap(bestW, bestH);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Bitmap& src = frames[i].bitmap;
        const Trim& t = trims[i];
        PackedFrame pf;
        pf.name = frames[i].name;
        // The recorded position skips the repeated border and points at the frame's own first
        // pixel.
        pf.x = best[i].x + kExtrude;
        pf.y = best[i].y + kExtrude;
        pf.width = t.w;
        pf.height = t.h;
        // A frame cut earlier at 40 and trimmed by 3 more here records 43.
        pf.trimX = t.x + frames[i].left;
        pf.trimY = t.y + frames[i].top;
        pf.sourceWidth = frames[i].sourceWidth ? frames[i].sourceWidth : src.width;
        pf.sourceHeight = frames[i].sourceHeight ? frames[i].sourceHeight : src.height;
        for (int dy = -kExtrude; dy < t.h + kExtrude; ++dy) {
            // Clamping repeats the edge pixels: with a height of 5, rows -2 and -1 read row 0, and
            // rows 5 and 6 read row 4.
            const int sy = t.y + std::clamp(dy, 0, t.h - 1);
            for (int dx = -kExtrude; dx < t.w + kExtrude; ++dx) {
                const int sx = t.x + std::clamp(dx, 0, t.w - 1);
                // An empty source has no pixel to read, so its cell is filled with 0.
                const std::uint32_t p = sx < src.width && sy < src.height ? src.at(sx, sy) : 0;
                atlas.image.pixels[std::size_t(pf.y + dy) * bestW + (pf.x + dx)] = p;
            }
        }
        atlas.frames.push_back(pf);
    }
    return atlas;
}

Atlas wholeAtlas(const NamedBitmap& frame) {
    Atlas atlas;
    atlas.image = frame.bitmap;
    const int w = frame.bitmap.width, h = frame.bitmap.height;
    // Trim is recorded as 0 and the source size as the bitmap's own, whatever cut `frame` carries.
    atlas.frames.push_back({frame.name, 0, 0, w, h, 0, 0, w, h});
    return atlas;
}

}  // namespace content
