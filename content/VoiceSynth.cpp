/*
 * Turns lists of syllables or room events into mono samples by adding the sounds into one buffer
 * of doubles, which a shared last step fades and scales. Speech runs through its syllables in
 * order with one set of oscillator, filter and loudness state, so a sound grows out of the one
 * before it. Room events each get fresh state and may overlap. The noise starts from fixed seeds,
 * so repeated runs of a build give the same samples. Gains and loudness values set the balance
 * within one call, not the final level.
 */
#include "content/VoiceSynth.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace content {

namespace {

// A band-pass resonance (constant peak gain), retuned as it goes.
struct Resonator {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. tune() leaves them alone, so a filter can be retuned in
    // mid-sound without starting again from silence.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void tune(double frequency, double bandwidth, int rate) {
        // The centre stays under half the sample rate, where digital frequencies fold back: at
        // 8000 Hz a wish for 4500 becomes 3600.
        const double w = 2 * M_PI * std::min(frequency, rate * 0.45) / rate;
        const double q = std::max(0.5, frequency / bandwidth);
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double run(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Formants {
    double f[3];
    double gain[3];
};

// Grown-up resonances; a voice scales them.
Formants formantsOf(char vowel) {
    switch (vowel) {
        case 'a':
            return {{780, 1250, 2600}, {1, 0.55, 0.3}};
        case 'e':
            return {{520, 1850, 2650}, {1, 0.6, 0.35}};
        case 'i':
            return {{310, 2250, 3000}, {1, 0.5, 0.4}};
        case 'o':
            return {{520, 900, 2500}, {1, 0.6, 0.2}};
        case 'u':
            return {{340, 780, 2300}, {1, 0.35, 0.15}};
        case 'm':
            return {{260, 1100, 2400}, {1, 0.08, 0.04}};
        case 'n':
            return {{280, 1600, 2600}, {1, 0.12, 0.06}};
        case 'h':
            return {{650, 1500, 2700}, {0.7, 0.6, 0.5}};
        // A silence lands here too, so the resonances drift towards a neutral position during a
        // pause.
        default:
            return {{500, 1500, 2500}, {1, 0.5, 0.3}};
    }
}

double smoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Fades both ends to silence and scales the loudest sample to `peak`.
std::vector<float> finish(std::vector<double>& mix, int rate, double peak, std::string& error) {
    const std::size_t n = mix.size();
    // Each fade takes at most a quarter of the buffer, so the two can't overlap in a short one.
    const std::size_t fadeIn = std::min(n / 4, std::size_t(rate * 0.006));
    const std::size_t fadeOut = std::min(n / 4, std::size_t(rate * 0.03));
    for (std::size_t i = 0; i < fadeIn; ++i) mix[i] *= smoothStep(double(i) / fadeIn);
    for (std::size_t i = 0; i < fadeOut; ++i) mix[n - 1 - i] *= smoothStep(double(i) / fadeOut);
    // Measured after the fades, so that a sample softened by them doesn't hold the rest below
    // `peak`.
    double loudest = 0;
    for (double v : mix) loudest = std::max(loudest, std::abs(v));
    if (loudest <= 1e-9) {
        error = "silent";
        return {};
    }
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(mix[i] / loudest * peak);
    return out;
}

// A saw wave without the harsh aliasing of a plain one.
double polyBlep(double t, double dt) {
    // `t` is the phase from 0 to 1 and `dt` its step per sample. Only samples within one step of
    // the wrap are corrected: at phase 0 this returns -1 and just below 1 it nears 1, so the saw
    // less this value is close to 0 on both sides of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

std::vector<float> speak(const Voice& voice, const std::vector<Syllable>& syllables, int rate,
                         double peak, std::string& error) {
    double total = 0.02;
    for (const Syllable& s : syllables) total += s.seconds * voice.tempo;
    const std::size_t n = std::size_t(total * rate) + std::size_t(rate * 0.05);
    std::vector<double> mix(n, 0.0);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> white(-1, 1);

    // This state outlives a syllable; resetting it inside the loop would put jumps at the joins.
    Resonator res[3];
    double formant[3] = {0, 0, 0}, gain[3] = {0, 0, 0};
    double phase = 0, loud = 0, lowpass = 0, purrNoise = 0, voiced = 1, breathy = 0;
    bool first = true;
    std::size_t i = std::size_t(rate * 0.01);
    for (std::size_t k = 0; k < syllables.size(); ++k) {
        const Syllable& s = syllables[k];
        const std::size_t len = std::size_t(s.seconds * voice.tempo * rate);
        const Formants target = formantsOf(s.vowel);
        const bool silent = s.vowel == '_';
        // Syllables of one breath run into each other; a silence lets the sound die away.
        const bool nextSilent = k + 1 >= syllables.size() || syllables[k + 1].vowel == '_';
        for (std::size_t j = 0; j < len && i < n; ++j, ++i) {
            const double t = double(j) / std::max<std::size_t>(1, len);
            const double time = double(i) / rate;
            // Retuning every 32 samples saves a sine and cosine for each one. Each time the
            // resonances move a quarter of the way to the target, so four steps cover about 68%.
            // The first syllable starts on its target, having nothing to glide from.
            if ((j & 31) == 0 || first) {
                for (int f = 0; f < 3; ++f) {
                    const double goal = target.f[f] * voice.formant;
                    formant[f] = first ? goal : formant[f] + (goal - formant[f]) * 0.25;
                    gain[f] = first ? target.gain[f] : gain[f] + (target.gain[f] - gain[f]) * 0.25;
                    res[f].tune(formant[f], 60 + formant[f] * 0.06, rate);
                }
                first = false;
            }
            // Loudness follows the syllable, softly.
            double goalLoud = silent ? 0 : s.loudness;
            // Over the last 50 ms before a pause or the end, the goal runs down in a line, so the
            // voice is already quiet when the syllable stops.
            if (nextSilent && len - j < std::size_t(rate * 0.05))
                goalLoud *= double(len - j) / (rate * 0.05);
            loud += (goalLoud - loud) * (silent ? 0.004 : 0.003);

            // A glide from 0 to 12 semitones stands at 6 halfway through, which lifts a 300 Hz
            // voice to about 424 Hz.
            const double semis = s.from + (s.to - s.from) * smoothStep(t);
            double output = 0;
            if (s.vowel == 'w') {
                const double f0 =
                    880 * std::pow(2.0, semis / 12) * (1 + 0.01 * std::sin(2 * M_PI * 6 * time));
                // Adding up steps keeps the wave unbroken while the pitch changes. Dropping whole
                // turns keeps the phase in the range that polyBlep() needs.
                phase += f0 / rate;
                phase -= std::floor(phase);
                output = std::sin(2 * M_PI * phase) * 0.8 + white(random) * 0.02;
            } else if (s.vowel == 'r') {
                // A purr: breathy rumble pulsing about 25 times a second.
                purrNoise += (white(random) - purrNoise) * 0.05;
                // Cubing narrows the swell: halfway up it is 0.125, not 0.5, so the rumble comes
                // in separate beats.
                const double pulse = std::pow(0.5 + 0.5 * std::sin(2 * M_PI * 25 * time), 3);
                const double f0 = voice.pitch * 0.25 * std::pow(2.0, semis / 12);
                phase += f0 / rate;
                phase -= std::floor(phase);
                output = (purrNoise * 6 + 0.3 * std::sin(2 * M_PI * phase)) * pulse;
            } else {
                const double goalVoiced = s.vowel == 'h' ? 0 : 1;
                // Voicing and breath cross over gradually, so an h melts into the vowel after it.
                voiced += (goalVoiced - voiced) * 0.004;
                breathy += ((s.vowel == 'h' ? 1 : voice.breath) - breathy) * 0.004;
                const double f0 = voice.pitch * std::pow(2.0, semis / 12) *
                                  (1 + voice.vibrato * std::sin(2 * M_PI * 5.5 * time));
                const double dt = f0 / rate;
                phase += dt;
                phase -= std::floor(phase);
                double saw = 2 * phase - 1 - polyBlep(phase, dt);
                // A gentler slope than a saw: voices are round, not buzzy.
                lowpass += (saw - lowpass) * 0.35;
                const double source = lowpass * voiced + white(random) * breathy * 0.9;
                for (int f = 0; f < 3; ++f) output += res[f].run(source) * gain[f];
                output *= 2.5;
            }
            mix[i] += output * loud;
        }
    }
    return finish(mix, rate, peak, error);
}

std::vector<float> roomSound(const std::vector<RoomEvent>& events, int rate, double peak,
                             std::string& error) {
    // The 0.6 s beyond each event leaves room for the 0.5 s a chime rings on. With no events,
    // finish() gets 50 ms of zeros and reports silence.
    double total = 0.05;
    for (const RoomEvent& e : events) total = std::max(total, e.at + e.seconds + 0.6);
    const std::size_t n = std::size_t(total * rate);
    std::vector<double> mix(n, 0.0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> white(-1, 1);
    for (const RoomEvent& e : events) {
        const std::size_t start = std::size_t(e.at * rate);
        const bool rings = e.kind == RoomEvent::Kind::Chime;
        const std::size_t len = std::size_t((e.seconds + (rings ? 0.5 : 0)) * rate);
        double phase = 0, low = 0;
        Resonator band;
        // The geometric mean sits midway by ear: 1000 and 4000 give 2000. It and the pitch ratios
        // below need `from` and `to` above zero.
        band.tune(std::sqrt(e.from * e.to), e.kind == RoomEvent::Kind::Tick ? 1500 : 400, rate);
        for (std::size_t j = 0; j < len && start + j < n; ++j) {
            const double t = double(j) / rate;
            const double u = std::min(1.0, t / e.seconds);
            double v = 0;
            switch (e.kind) {
                case RoomEvent::Kind::Chirp: {
                    const double f = e.from * std::pow(e.to / e.from, u);
                    phase += f / rate;
                    const double env = std::pow(std::sin(M_PI * u), 2);
                    v = (std::sin(2 * M_PI * phase) + 0.15 * std::sin(4 * M_PI * phase)) * env;
                    break;
                }
                case RoomEvent::Kind::Chime: {
                    // The main tone falls to 37% in half of `seconds`, after a 3 ms rise that
                    // avoids a click. Its pitch comes from `from` alone; the upper partials sit at
                    // non-whole multiples and fade sooner, as in struck metal.
                    const double env = std::exp(-t / (e.seconds * 0.5)) * std::min(1.0, t / 0.003);
                    v = env * (std::sin(2 * M_PI * e.from * t) +
                               0.4 * std::sin(2 * M_PI * e.from * 2.76 * t) * std::exp(-t * 4) +
                               0.2 * std::sin(2 * M_PI * e.from * 5.4 * t) * std::exp(-t * 8));
                    break;
                }
                case RoomEvent::Kind::Tick: {
                    // A tick fades with an 8 ms constant whatever `seconds` says, which only cuts
                    // it off.
                    const double env = std::exp(-t / 0.008) * std::min(1.0, t / 0.0005);
                    v = band.run(white(random)) * env * 4 +
                        std::sin(2 * M_PI * e.from * 0.5 * t) * env * 0.4;
                    break;
                }
                case RoomEvent::Kind::Creak: {
                    const double f = e.from + (e.to - e.from) * u + 6 * std::sin(2 * M_PI * 7 * t);
                    phase += f / rate;
                    phase -= std::floor(phase);
                    // The sixth power turns the ramp into a thin spike before each wrap (0.5 gives
                    // 0.016, 0.9 gives 0.53), which sets the band-pass ringing.
                    const double pulse = std::pow(phase, 6);
                    // `u` stops at 1, so the sine can't turn negative, where a fractional power
                    // would give NaN.
                    const double env = std::pow(std::sin(M_PI * u), 0.7);
                    v = band.run(pulse + white(random) * 0.05) * env * 6;
                    break;
                }
                case RoomEvent::Kind::Whoosh: {
                    low += (white(random) - low) * 0.08;
                    band.tune(e.from * std::pow(e.to / e.from, u), 500, rate);
                    const double env = std::pow(std::sin(M_PI * u), 2);
                    v = band.run(low) * env * 10;
                    break;
                }
            }
            mix[start + j] += v * e.loudness;
        }
    }
    return finish(mix, rate, peak, error);
}

}  // namespace content
