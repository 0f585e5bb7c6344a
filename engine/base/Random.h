#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace engine {

// The game's random source. One generator for the run, seeded once (a fixed seed makes
// scripted runs and tests repeatable).
class Random {
public:
    static void seed(std::uint32_t value);
    // Replaces the generator with `next32` (a source of 32-bit numbers, for tests); an empty
    // function puts the seeded generator back.
    static void setSource(std::function<std::uint32_t()> next32);
    static std::uint32_t next32();
    // A 31-bit random whole number.
    static std::uint32_t next31();
    // A uniform value in [0, 1): a 31-bit number divided by 2^31, in float arithmetic.
    static float uniform();
    // A 32-bit random number modulo `count`; 0 when count is 0.
    static std::uint32_t index(std::uint32_t count);

private:
    static std::mt19937& generator();
    static std::function<std::uint32_t()>& source();
};

}  // namespace engine
