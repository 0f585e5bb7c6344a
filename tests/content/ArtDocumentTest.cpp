/*
 * Checks the parser of the art text format by feeding it short documents and reading back the
 * resulting `Document` or the error text. The accepted documents cover half outlines, mirrored
 * fills and colour lines; the refused ones check which line the error names. Each parse gets its
 * own document and error string, so no state passes between parses.
 */
#include <gtest/gtest.h>

#include "content/ArtDocument.h"

namespace content {
namespace {

// Defines the colour that the fills below name, so that a refused fill fails for its own fault and
// not for a missing colour. It is one line long, which moves every line after it down by one.
constexpr const char* kPalette = "colour outline #3B2E4D\n";

TEST(ArtDocumentTest, HalfOutlineClosesIntoOneSymmetricLoopKeepingSeams) {
    Document doc;
    std::string error;
    ASSERT_TRUE(
        parseArt(std::string(kPalette) +
                     "cut top_x top\n"
                     "  part Top 100 40\n"
                     "    shape half M 0 9 L 40 0 L 45 40\n"
                     "      -L 0 40\n"
                     "  end\n"
                     "  part Middle 100 20\n    shape half M 0 0 -L 45 0 L 45 20 -L 0 20\n  end\n"
                     "  part Bottom 100 10\n    shape half M 0 0 -L 45 0 L 45 10 L 0 10\n  end\n"
                     "end\n",
                 "t.txt", doc, error))
        << error;
    ASSERT_EQ(doc.cuts.size(), 1u);
    const Op& op = doc.cuts[0].parts[0].ops.at(0);
    ASSERT_EQ(op.path.size(), 1u);
    const SubPath& loop = op.path[0];
    EXPECT_TRUE(loop.closed);
    // Three segments are written and three more are their mirror images: (40,0), (45,40), (0,40),
    // then (-45,40), (-40,0) and back to (0,9).
    ASSERT_EQ(loop.segments.size(), 6u);
    // Right half, then the mirrored half walked back to the start.
    EXPECT_DOUBLE_EQ(loop.segments[3].to.x, -45);
    EXPECT_DOUBLE_EQ(loop.segments[5].to.x, 0);
    EXPECT_DOUBLE_EQ(loop.segments[5].to.y, 9);
    // `-L` marks a seam, and a mirrored segment takes the mark of its twin. Only the bottom edge
    // is marked here, so its two halves, segments 2 and 3, are the seams.
    const bool seams[6] = {false, false, true, true, false, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(loop.segments[i].seam, seams[i]) << "segment " << i;
}

TEST(ArtDocumentTest, MirrorKeepsTheWindingSoOverlapsStayFilled) {
    Document doc;
    std::string error;
    ASSERT_TRUE(parseArt(std::string(kPalette) +
                             "sheet s png\n  frame f.png 40 40\n"
                             "    fill outline 1 0 mirror M 1 0 L 10 0 L 10 10 Z\n  end\nend\n",
                         "t.txt", doc, error))
        << error;
    const Path& path = doc.sheets[0].frames[0].ops[0].path;
    ASSERT_EQ(path.size(), 2u);
    // Shoelace sum over the segments' end points; its sign tells the winding. The closing edge
    // counts only if it is stored as a segment.
    auto area = [](const SubPath& sp) {
        double a = 0;
        Point p = sp.start;
        for (const Segment& s : sp.segments) {
            a += p.x * s.to.y - s.to.x * p.y;
            p = s.to;
        }
        return a / 2;
    };
    // Reflection alone flips the sign of the area, so the product is positive only if the mirrored
    // loop is also walked in reverse.
    EXPECT_GT(area(path[0]) * area(path[1]), 0);
}

TEST(ArtDocumentTest, FaultsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* line;
    };
    // Some faults show only later than the line that causes them: a cut lacking parts or a sound
    // lacking its peak is reported at the closing `end`. The half outline is reported one line
    // after its text, since an outline may continue on the next line.
    const Case cases[] = {
        {"bogus\n", "t.txt:1:"},
        {"sheet s png\n  frame f.png 10\nend\n", "t.txt:2:"},
        {"sheet s png\n  frame f.png 10 10\n    fill nosuch 1 0 E 0 0 1 1\n  end\nend\n",
         "t.txt:3:"},
        {"sheet s png\n  frame f.png 10 10\n    fill outline 2 0 E 0 0 1 1\n  end\nend\n",
         "t.txt:3:"},
        {"sheet s png\n  frame f.png 10 10\n    fill outline 1 0 L 1 1\n  end\nend\n", "t.txt:3:"},
        {"sheet s png\n  frame f.png 10 10\n    fill outline 1 0 half M 0 0 L 4 4\n  end\nend\n",
         "t.txt:4:"},
        {"sheet s png\n  frame f.png 10 10\n    fill outline 1 0 M 0 0 L x 4\n  end\nend\n",
         "t.txt:3:"},
        {"sheet s png\n  frame f.png 99999 10\nend\n", "t.txt:2:"},
        {"cut c top\n  part Top 10 10\n  end\nend\n", "t.txt:4:"},
        {"cut c top\n  part Side 10 10\n", "t.txt:2:"},
        {"sound s.caf\n  peak 1.5\nend\n", "t.txt:2:"},
        {"sound s.caf\n  length 0.2\nend\n", "t.txt:3:"},
        {"end\n", "t.txt:1:"},
        {"sheet s png\n", "t.txt:1:"},
    };
    for (const Case& c : cases) {
        Document doc;
        std::string error;
        EXPECT_FALSE(parseArt(std::string(kPalette) + c.text, "t.txt", doc, error)) << c.text;
        // The palette line comes first, so every case's lines count from 2.
        const std::string expected =
            "t.txt:" + std::to_string(std::stoi(std::string(c.line).substr(6)) + 1) + ":";
        // `rfind` from position 0 matches only at the start of the error. For "t.txt:3:" the
        // expected prefix is "t.txt:4:".
        EXPECT_EQ(error.rfind(expected, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(ArtDocumentTest, HashColoursAreNotComments) {
    Document doc;
    std::string error;
    ASSERT_TRUE(parseArt("colour sky #5AB4F0  # a comment #123\n", "t.txt", doc, error)) << error;
    // Checked first because `operator[]` below would insert a default colour for a missing name.
    ASSERT_TRUE(doc.palette.count("sky"));
    EXPECT_NEAR(doc.palette["sky"].b, 0xF0 / 255.0, 1e-9);
}

}  // namespace
}  // namespace content
