#include "engine/base/Random.h"

#include <cmath>

namespace engine {

std::mt19937& Random::generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

void Random::seed(std::uint32_t value) {
    generator().seed(value);
}

std::uint32_t Random::next31() {
    return generator()() >> 1;
}

float Random::uniform() {
    // In float arithmetic the largest 31-bit values round up to 2^31; keep the result below 1.
    const float u = static_cast<float>(next31()) / 2147483648.0f;
    return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}

std::uint32_t Random::index(std::uint32_t count) {
    return count == 0 ? 0 : generator()() % count;
}

}  // namespace engine
