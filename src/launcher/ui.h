// The launcher's window: SDL2 with a GL ES 3.0 context and Dear ImGui, the per-frame step over
// LauncherState, the drop overlay and the screenshot mode.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace vh {

// The program: opens the window, runs it until it closes and ends the process.
int launcher_program(int argc, char** argv);

// The embedded logo PNG.
std::span<const uint8_t> launcher_logo_png();

// The logo in a transparent square as wide as its larger side, its rows starting at
// (side - height) / 2; empty when it cannot be decoded. Sets side.
std::vector<uint8_t> launcher_square_icon(std::span<const uint8_t> png, uint32_t& side);

// Screenshot mode's counter step: true when a picture is to be asked for now, which happens once:
// between the 30th and the 999th frame when nothing is pending, or from the 30th frame on once
// `late` says the launcher has waited long enough.
bool launcher_screenshot_step(uint32_t& counter, bool idle, bool late);

}  // namespace vh
