/*
 * Holds the scene sounds as recipe text and merges them into a document. The text is parsed into a
 * scratch document first, so a faulty recipe ends the work before the target is touched. Sounds
 * the target already names win over the recipes, so anything meant to replace one has to be in the
 * document before the merge.
 */
#include "content/SceneSounds.h"

#include <algorithm>

namespace content {

namespace {

// Recipes in the art files' own words (see content/README.md).
const char* const kRecipes = R"(
# The maker's sound logo: a bright rising arpeggio with a sparkle on top.
sound mivo_quilan_sound_logo.caf
  length 1.9
  peak 0.6
  tone 523.25 1.0 decay 0.55 harmonics 4 0.35
  tone 659.25 0.9 at 0.14 decay 0.55 harmonics 4 0.35
  tone 783.99 0.9 at 0.28 decay 0.6 harmonics 4 0.35
  tone 1046.5 1.0 at 0.42 decay 0.9 harmonics 4 0.3 vibrato 0.004
  tone 2093 0.25 at 0.5 decay 0.7 wobble 9 0.5
  tone 3136 0.12 at 0.58 decay 0.5 wobble 11 0.5
end

# Play: a friendly two-note doorbell.
sound doorbell.caf
  length 1.5
  peak 0.55
  tone 880 1.0 decay 0.45 harmonics 3 0.3
  tone 1760 0.2 decay 0.2
  tone 698.46 1.0 at 0.38 decay 0.7 harmonics 3 0.3
  tone 1396.9 0.2 at 0.38 decay 0.3
end

# Something opens: a soft rising pop.
sound detail_open.caf
  length 0.3
  peak 0.5
  tone 380 1.0 glide 820 0.12 attack 0.004 decay 0.1 harmonics 2 0.3
  tone 1200 0.15 at 0.05 decay 0.05
end

# A button: a short round click.
sound button_press.caf
  length 0.15
  peak 0.5
  tone 720 1.0 glide 1050 0.04 attack 0.002 decay 0.035
  tone 1440 0.2 attack 0.002 decay 0.02
end

# The cards are dealt: a papery swish that swells and fades.
sound card_slide.caf
  length 0.45
  peak 0.4
  tone 240 0.04 wobble 1.1 0.95
  noise 1.0 1400 6000
  seed 3
end

# The accessory shelf rises and sinks: a soft slide up or down.
sound shelf_open.caf
  length 0.4
  peak 0.45
  tone 300 1.0 glide 620 0.3 attack 0.02 decay 0.2 harmonics 3 0.35
  noise 0.15 500 2500
end
sound shelf_close.caf
  length 0.4
  peak 0.45
  tone 620 1.0 glide 300 0.3 attack 0.02 decay 0.2 harmonics 3 0.35
  noise 0.15 500 2500
end

# The room tone under the title screen, the menu and the dressing room: soft air and a far hum,
# slowly breathing; 4 seconds, every part repeating a whole number of times.
sound amb_roomtone.m4a
  length 4
  loop
  peak 0.22
  tone 60 0.1 wobble 0.5 0.35
  tone 120 0.05 wobble 0.5 0.3
  tone 180 0.02
  noise 0.6 80 420
  seed 11
end

# A page of a shelf snaps into place: a light wooden tick.
sound shelf_browse.caf
  length 0.12
  peak 0.45
  tone 1250 1.0 attack 0.001 decay 0.025 harmonics 2 0.3
  tone 2500 0.3 attack 0.001 decay 0.012
end
)";

}  // namespace

// False only when the recipes do not parse, and `doc` is then unchanged. A second call on the same
// document adds nothing, since its names are all present by then.
bool addSceneSounds(Document& doc, std::string& error) {
    Document recipes;
    if (!parseArt(kRecipes, "scene sounds", recipes, error)) return false;
    for (Sound& s : recipes.sounds) {
        // The search also sees sounds added earlier in this loop, so of two recipes with one name
        // the first would stay.
        const bool known = std::any_of(doc.sounds.begin(), doc.sounds.end(),
                                       [&](const Sound& d) { return d.name == s.name; });
        // Moving is fine because the scratch document is dropped on return and the moved sound is
        // not read again.
        if (!known) doc.sounds.push_back(std::move(s));
    }
    return true;
}

}  // namespace content
