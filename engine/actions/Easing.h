#pragma once

namespace engine::easing {

// Easing curves: progress in [0, 1] to eased progress, 0 to 0 and 1 to 1. Back and elastic
// curves leave [0, 1] on the way.
constexpr float kBackOvershoot = 1.70158f;

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float backIn(float t);
float backOut(float t);
// `period` in units of progress.
float elasticOut(float t, float period);
// Starts and ends slowly; higher rates are steeper in the middle.
float inOut(float t, float rate);

}  // namespace engine::easing
