#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/ArtDocument.h"

// The four characters: body sheets, face sheets with their animation frames, the animation
// records and the voices, read from the files in art/characters/ (format in content/README.md).
namespace content {

// Where a character frame's canvas lands on the phone window, in points from the window's
// top-left corner (y down), when the figure stands in the middle of the window and its head
// rests at its home position.
struct Placement {
    double left = 0, top = 0;
};

struct CharacterSummary {
    std::string name;                     // "girl", "guy", "Sloth", "Lynx"
    std::string bodySheet, faceSheet;     // without ".plist"
    std::vector<std::string> bodyFrames;  // in drawing order: shadow, legs, body, arms, upper
    std::vector<std::string> staticFace;  // the face at rest, in the head's drawing order
    std::vector<std::string> behindBody;  // drawn behind the body (the girl's back hair)
    std::vector<std::string> animations;
    // Per animation, the rest frame each moving layer replaces and its frames (both parts).
    std::map<std::string, std::map<std::string, std::vector<std::string>>> animationFrames;
};

struct CharacterSet {
    std::vector<CharacterSummary> characters;
    std::map<std::string, Placement> placements;  // frame name -> where its canvas lands
};

// Reads every "*.txt" of `folder` (a missing folder adds nothing), adds the characters'
// sheets to `doc` and their records, voices and room sounds to its outputs.
bool loadCharacters(const std::string& folder, Document& doc, std::string& error);
bool loadCharacters(const std::string& folder, Document& doc, CharacterSet& set,
                    std::string& error);

}  // namespace content
