// The screenshot of `run --screenshot`: after every composed frame the compositor hands the frame
// here; the chosen one (`--screenshot-frame`, 120 when not given, 0 counting as 1) is read back
// from the window and written as an opaque RGBA PNG. The frame counter is the Environment's
// stats.frames, counted whether statistics are on or not: it counts frame slots, the composed ones
// here and the skipped ones (nothing changed, nothing drawn) in ca_screenshot_count_skipped_frame, so the
// chosen number names the same moment whether or not the frames before it were drawn.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace vh {

struct Environment;

// Counts the frame; at the chosen frame writes the window's pixels to the screenshot path (a
// failed write is skipped silently) and, with the trace flag, prints the view tree.
void ca_screenshot_capture_frame(Environment& env);
// Whether the next frame slot is the screenshot's: that slot is always composed, since the
// picture of a skipped slot is in the front buffer, which cannot be read back.
bool ca_screenshot_due(const Environment& env);
// Counts a slot that drew nothing.
void ca_screenshot_count_skipped_frame(Environment& env);

// The file's pixels from the window's top-down RGBA rows: every alpha byte 255.
std::vector<uint8_t> ca_screenshot_pixels(std::span<const uint8_t> top_down_rgba);

}  // namespace vh
