#pragma once

#include <string>
#include <vector>

#include "content/ArtDocument.h"

namespace content {

// A resolution variant of the bundle: the suffix put before a file's extension and the
// pixels per art point. Tablet art is twice the phone art in points, so "-ipad" has the
// pixels of "-hd", and "-hd2" and "-ipadhd" those of a tablet at two pixels per point.
struct Variant {
    const char* suffix;
    double scale;
    bool tablet;
};
extern const Variant kVariants[5];

// `name` with `suffix` put before its extension; ".pvr.ccz" and ".pvr.gz" count as one.
std::string withSuffix(const std::string& name, const std::string& suffix);

// Reads every "*.txt" art file of a folder, in name order, into one document.
bool loadArt(const std::string& folder, Document& doc, std::string& error);

// Checks what the game relies on: every legs cut has a slim variant, names are unique.
bool validate(const Document& doc, std::string& error);

// Draws and writes the whole bundle into `folder`, using up to `threads` threads. `manifest`
// gets one line per file ("file NAME") and per frame ("frame NAME SHEET.plist"), sorted.
bool generate(const Document& doc, const std::string& folder, unsigned threads,
              std::vector<std::string>& manifest, std::string& error);

// The sheet and frame names of a garment cut for a variant suffix ("" or "_slim").
std::string cutSheetName(const std::string& cut, const std::string& variant, bool shadows);
std::string cutFrameName(const std::string& cut, int part, const std::string& variant, bool shadow);

}  // namespace content
