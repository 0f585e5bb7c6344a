/*
 * Draws random numbers through next32, which prefers an installed source to the built-in
 * generator, so replacing the source steers the other draws too.
 */
#include "engine/base/Random.h"

#include <cmath>

namespace engine {

std::mt19937& Random::generator() {
    // Built on first use from the random device, so runs differ until seed is called.
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

std::function<std::uint32_t()>& Random::source() {
    static std::function<std::uint32_t()> fn;
    return fn;
}

void Random::seed(std::uint32_t value) { generator().seed(value); }

void Random::setSource(std::function<std::uint32_t()> next32) { source() = std::move(next32); }

std::uint32_t Random::next32() {
    if (const auto& fn = source()) return fn();
    return static_cast<std::uint32_t>(generator()());
}

std::uint32_t Random::next31() { return next32() >> 1; }

float Random::uniform() {
    // In float arithmetic the largest 31-bit values round up to 2^31; keep the result below 1.
    const float u = static_cast<float>(next31()) / 2147483648.0f;
    return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}

std::uint32_t Random::index(std::uint32_t count) {
    // The zero test avoids a division by zero; 27 with a count of 10 gives 7.
    return count == 0 ? 0 : next32() % count;
}

}  // namespace engine
