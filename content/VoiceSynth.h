#pragma once

#include <string>
#include <vector>

// Voices and small room sounds, synthesised: a pitched source through three moving vowel
// resonances for the characters, short chirps, chimes, ticks and creaks for the room.
namespace content {

// A character's voice: base pitch (Hz), how far its vowel resonances sit above a grown-up's
// (children about 1.2), the share of breath in the sound, and how much slower it speaks.
struct Voice {
    double pitch = 300;
    double formant = 1.2;
    double breath = 0.08;
    double tempo = 1;
    double vibrato = 0.015;  // relative pitch swing at 5.5 Hz
};

// One sound of an utterance. `vowel`: a e i o u (vowels), m n (hummed), h (breath only),
// r (a purr), w (a whistle), _ (silence). Pitches are semitones above the voice's pitch
// (for a whistle: above 880 Hz), gliding from `from` to `to`.
struct Syllable {
    char vowel = 'a';
    double seconds = 0.1;
    double from = 0, to = 0;
    double loudness = 1;
};

// A room sound event, `at` seconds from the start.
struct RoomEvent {
    enum class Kind { Chirp, Chime, Tick, Creak, Whoosh };
    Kind kind = Kind::Chirp;
    double at = 0, seconds = 0.1;
    double from = 1000, to = 1000;  // Hz
    double loudness = 1;
};

// Mono samples peaking at `peak`, fading in and out so that neither end clicks. Empty, with
// `error` set, when nothing would sound.
std::vector<float> speak(const Voice& voice, const std::vector<Syllable>& syllables, int rate,
                         double peak, std::string& error);
std::vector<float> roomSound(const std::vector<RoomEvent>& events, int rate, double peak,
                             std::string& error);

}  // namespace content
