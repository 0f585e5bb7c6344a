#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/Painter.h"

// Encoded media the bundle ships, made with GStreamer at build time. Each writer replaces its
// file atomically and answers false, with `error` set, when it cannot.
namespace content {

// Mono samples in [-1, 1] as AAC in an MPEG-4 audio file (".m4a").
bool writeM4a(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string& error);

// `frames` pictures of `width` x `height` pixels at `fps`, each drawn by `draw` (frame index,
// bitmap to fill), as an MPEG-4 video file (".mp4").
bool writeMp4(const std::string& path, int width, int height, int fps, int frames,
              const std::function<void(int, Bitmap&)>& draw, std::string& error);

}  // namespace content
