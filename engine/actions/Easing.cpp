/*
 * Holds the stateless formulas behind the ease actions, which pass in progress and hand back the
 * result.
 */
#include "engine/actions/Easing.h"

#include <cmath>
#include <numbers>

namespace engine::easing {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

float sineIn(float t) {
    return 1 - std::cos(t * kPi / 2);
}

float sineOut(float t) {
    return std::sin(t * kPi / 2);
}

float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1);
}

float backIn(float t) {
    const float s = kBackOvershoot;
    return t * t * ((s + 1) * t - s);
}

float backOut(float t) {
    const float s = kBackOvershoot;
    const float u = t - 1;
    return u * u * ((s + 1) * u + s) + 1;
}

float elasticOut(float t, float period) {
    // At t = 1 the formula would still carry a wobble of up to 2^-10, so the ends are returned
    // exactly; the period check avoids dividing by zero.
    if (t == 0 || t == 1 || period <= 0) return t;
    return std::pow(2.f, -10 * t) * std::sin((t - period / 4) * 2 * kPi / period) + 1;
}

float inOut(float t, float rate) {
    if (t < 0.5f) return 0.5f * std::pow(2 * t, rate);
    // The first half's curve turned about the midpoint, so both meet at 0.5.
    return 1 - 0.5f * std::pow(2 * (1 - t), rate);
}

}  // namespace engine::easing
