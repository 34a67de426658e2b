// The screenshot of `run --screenshot`: after every composed frame the compositor hands the frame
// here; the chosen one (`--screenshot-frame`, 120 when not given, 0 counting as 1) is read back
// from the window and written as an opaque RGBA PNG. The frame counter is the Environment's
// stats.frames, counted whether statistics are on or not.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace vh {

struct Environment;

// Counts the frame; at the chosen frame writes the window's pixels to the screenshot path (a
// failed write is skipped silently) and, with the trace flag, prints the view tree.
void gl_capture_screenshot_frame(Environment& env);

// The file's pixels from the window's top-down RGBA rows: every alpha byte 255.
std::vector<uint8_t> gl_screenshot_pixels(std::span<const uint8_t> top_down_rgba);

}  // namespace vh
