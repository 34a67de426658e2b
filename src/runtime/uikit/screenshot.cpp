#include "runtime/uikit/screenshot.h"

#include <fstream>

#include "common/png.h"
#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/window.h"

namespace vh {

std::vector<uint8_t> gl_screenshot_pixels(std::span<const uint8_t> rgba) {
  std::vector<uint8_t> out(rgba.begin(), rgba.end());
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

namespace {
uint64_t chosen_frame(const Environment& env) {
  return env.options.screenshot_frame == 0 ? 1 : env.options.screenshot_frame;
}
}  // namespace

bool gl_screenshot_due(const Environment& env) {
  return env.options.screenshot && env.stats.frames + 1 == chosen_frame(env);
}

void gl_count_skipped_frame(Environment& env) {
  ++env.stats.frames;
  ++env.stats.skipped_frames;
}

void gl_capture_screenshot_frame(Environment& env) {
  uint64_t frame = ++env.stats.frames;
  if (!env.options.screenshot) return;
  if (frame != chosen_frame(env)) return;
  HostWindow* w = ui_host_window(env);
  if (!w || !w->window || !w->gl) env_guest_crash(env, "OpenGL ES call without a host GL context");
  HostDrawableSize size = host_drawable_size(*w);
  // The read-back binds framebuffer 0 for reading and puts the read binding and the pack
  // alignment back as they were, so the app's own glReadPixels keeps its stride.
  std::vector<uint8_t> pixels = gl_screenshot_pixels(host_read_pixels(*w));
  if (pixels.size() != size_t(size.width) * size.height * 4) pixels.assign(size_t(size.width) * size.height * 4, 0);
  std::vector<uint8_t> png = ui_png_encode(size.width, size.height, pixels);
  {
    std::ofstream out(*env.options.screenshot, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  if (env.options.trace) ui_dump_view_tree(env);
}

}  // namespace vh
