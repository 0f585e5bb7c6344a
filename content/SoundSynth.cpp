/*
 * Renders a sound recipe in stages over one double buffer: check the recipe, add the tones, add
 * band noise, then shape the ends of a one-shot and scale to the peak. The loop check and the
 * noise both work from the length that the rounded sample count gives, so they must keep sharing
 * it. Failure is an empty vector plus `error`; a good result has at least 16 samples.
 */
#include "content/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace content {

namespace {

bool whole(double cycles) {
    return std::abs(cycles - std::round(cycles)) < 1e-6;
}

}  // namespace

std::vector<float> synthesize(const Sound& sound, std::string& error) {
    const int rate = sound.sampleRate;
    const std::size_t n = static_cast<std::size_t>(std::llround(sound.length * rate));
    // Length is taken back from the rounded count, so the loop test sees what will really repeat:
    // 0.50001 s at 44100 Hz becomes 22050 samples, which is 0.5 s.
    const double length = double(n) / rate;
    if (n < 16) {
        error = sound.name + ": too short";
        return {};
    }
    if (sound.loop) {
        for (const Tone& t : sound.tones) {
            if (!whole(t.frequency * length) || !whole(t.wobbleRate * length) || t.glideTo > 0 ||
                t.decay > 0 || t.start > 0) {
                error = sound.name +
                        ": a looping sound needs steady tones and wobbles that repeat a whole "
                        "number of times in its length";
                return {};
            }
        }
    }

    std::vector<double> mix(n, 0.0);
    for (const Tone& t : sound.tones) {
        const double lfoRate = t.wobbleRate > 0 ? t.wobbleRate : 5.0;
        // Phase is summed sample by sample because f moves during a glide; sin(f * time) would
        // jump.
        double phase = 0;
        const std::size_t first = static_cast<std::size_t>(std::llround(t.start * rate));
        for (std::size_t i = first; i < n; ++i) {
            const double time = double(i - first) / rate;
            double f = t.frequency;
            if (t.glideTo > 0 && t.glideTime > 0) {
                const double k = std::min(1.0, time / t.glideTime);
                // Equal times cover equal ratios: a glide from 200 to 800 Hz passes 400 Hz
                // halfway, then holds at 800.
                f = t.frequency * std::pow(t.glideTo / t.frequency, k);
            }
            const double lfo = std::sin(2 * M_PI * lfoRate * time);
            double value = 0, amp = 1;
            for (int h = 1; h <= t.harmonics; ++h) {
                value += amp * std::sin(h * phase);
                amp *= t.rolloff;
            }
            double env = 1;
            if (!sound.loop) {
                if (t.attack > 0) env *= std::min(1.0, time / t.attack);
                if (t.decay > 0) env *= std::exp(-time / t.decay);
            }
            env *= 1 + t.wobbleDepth * lfo;
            mix[i] += t.amplitude * env * value;
            // The vibrato's swing integrates to zero over its whole cycles, so a loop stays whole.
            phase += 2 * M_PI * f * (1 + t.vibratoDepth * lfo) / rate;
        }
    }

    if (sound.noise > 0) {
        // Band noise as a sum of partials on the sound's own period: it loops as cleanly as
        // the tones do.
        std::mt19937 random(sound.seed);
        std::uniform_real_distribution<double> angle(0, 2 * M_PI);
        // Partial k makes k cycles in the sound, so in 2 s a band from 100 to 400 Hz is k = 200 to
        // 800. Starting at 1 or above keeps out a constant offset.
        const int first = std::max(1, static_cast<int>(std::ceil(sound.noiseLow * length)));
        const int last = static_cast<int>(std::floor(sound.noiseHigh * length));
        // Random phases add in power, so dividing by the root of the count keeps a wide band about
        // as loud as a narrow one.
        const double gain = sound.noise / std::sqrt(std::max(1, last - first + 1));
        const double wobble = sound.tones.empty() ? 0 : sound.tones[0].wobbleDepth;
        const double wobbleRate = sound.tones.empty() ? 0 : sound.tones[0].wobbleRate;
        std::vector<double> noise(n, 0.0);
        for (int k = first; k <= last; ++k) {
            const double p = angle(random);
            const double step = 2 * M_PI * k / double(n);
            // A rotating phasor instead of a sine per sample.
            double c = std::cos(p), s = std::sin(p);
            const double dc = std::cos(step), ds = std::sin(step);
            for (std::size_t i = 0; i < n; ++i) {
                noise[i] += s;
                const double c2 = c * dc - s * ds;
                s = s * dc + c * ds;
                c = c2;
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const double time = double(i) / rate;
            mix[i] += gain * noise[i] * (1 + wobble * std::sin(2 * M_PI * wobbleRate * time));
        }
    }

    if (!sound.loop) {
        // At 44100 Hz the fades take about 132 and 882 samples; the n / 4 and n / 2 caps keep them
        // from overlapping in a short sound.
        const std::size_t fadeIn = std::min(n / 4, std::size_t(rate * 0.003));
        const std::size_t fadeOut = std::min(n / 2, std::size_t(rate * 0.02));
        for (std::size_t i = 0; i < fadeIn; ++i) mix[i] *= double(i) / fadeIn;
        for (std::size_t i = 0; i < fadeOut; ++i) {
            const double k = double(i) / fadeOut;
            // Counted back from the end: k = 0 is the last sample, which becomes exactly 0.
            mix[n - 1 - i] *= 0.5 - 0.5 * std::cos(M_PI * k);
        }
    }

    double loudest = 0;
    for (double v : mix) loudest = std::max(loudest, std::abs(v));
    if (loudest <= 0) {
        error = sound.name + ": silent";
        return {};
    }
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(mix[i] / loudest * sound.peak);
    return out;
}

}  // namespace content
