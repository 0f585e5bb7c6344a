/*
 * Walks a node tree and, for each visible sprite drawn without blending, reads its frame's texels
 * back and compares its world corners with the window. Failures are reported through gtest while
 * the walk goes on, and the count of such sprites comes back to the caller.
 */
#include "tests/support/OpaqueArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "tests/support/GLTest.h"

namespace testsupport {

namespace {

void expectOpaque(const engine::Sprite& sprite) {
    const auto frame = sprite.displayFrame();
    ASSERT_TRUE(frame && frame->texture);
    const float scale = engine::Director::current()->contentScaleFactor();
    const engine::Image pixels = readTexture(*frame->texture);
    const engine::Rect r = frame->rect;
    // A rotated frame lies on its side in the texture: a 100 x 40 rect takes up 40 x 100 there.
    const float w = frame->rotated ? r.size.height : r.size.width;
    const float h = frame->rotated ? r.size.width : r.size.height;
    // Points become pixels: at scale 2, an origin of 10.5 and a width of 20 cover columns 21 to
    // 60.
    const int x0 = int(std::lround(r.origin.x * scale)), y0 = int(std::lround(r.origin.y * scale));
    const int x1 = std::min(pixels.width, int(std::lround((r.origin.x + w) * scale)));
    const int y1 = std::min(pixels.height, int(std::lround((r.origin.y + h) * scale)));
    int clear = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) clear += pixels.pixel(x, y)[3] != 255;
    }
    EXPECT_EQ(clear, 0) << "pixels with transparency in art drawn without blending";
}

int visit(const engine::Node& node) {
    // A hidden node ends the walk here, so its children are skipped too.
    if (!node.isVisible()) return 0;
    int found = 0;
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node);
        sprite && sprite->isOpaque()) {
        ++found;
        expectOpaque(*sprite);
        const engine::Size size = sprite->contentSize();
        const engine::Vec2 low = sprite->convertToWorldSpace({0, 0});
        const engine::Vec2 high = sprite->convertToWorldSpace({size.width, size.height});
        const engine::Size win = engine::Director::current()->winSize();
        // Taking the lower and higher of both corners keeps this right for a flipped sprite; 0.01
        // absorbs rounding.
        EXPECT_LE(std::min(low.x, high.x), 0.01f);
        EXPECT_LE(std::min(low.y, high.y), 0.01f);
        EXPECT_GE(std::max(low.x, high.x), win.width - 0.01f);
        EXPECT_GE(std::max(low.y, high.y), win.height - 0.01f);
    }
    for (const auto& child : node.children()) found += visit(*child);
    return found;
}

}  // namespace

int expectOpaqueArtCoversTheWindow(const engine::Node& root) {
    return visit(root);
}

}  // namespace testsupport
