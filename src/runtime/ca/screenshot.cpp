#include "runtime/ca/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/bundle.h"
#include "common/host_file.h"
#include "common/png.h"
#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/ca/view_source.h"

namespace vh {

std::vector<uint8_t> ca_screenshot_pixels(std::span<const uint8_t> rgba) {
  std::vector<uint8_t> out(rgba.begin(), rgba.end());
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

namespace {
uint64_t chosen_frame(const Environment& env) {
  return env.options.screenshot_frame == 0 ? 1 : env.options.screenshot_frame;
}
}  // namespace

bool ca_screenshot_due(const Environment& env) {
  return env.options.screenshot && env.stats.frames + 1 == chosen_frame(env);
}

void ca_screenshot_count_skipped_frame(Environment& env) {
  ++env.stats.frames;
  ++env.stats.skipped_frames;
}

void ca_screenshot_capture_frame(Environment& env) {
  uint64_t frame = ++env.stats.frames;
  if (!env.options.screenshot) return;
  if (frame != chosen_frame(env)) return;
  HostWindow* w = ca_view_source(env).host_window(env);
  if (!w || !w->window || !w->gl) env_guest_crash(env, "OpenGL ES call without a host GL context");
  HostDrawableSize size = host_drawable_size(*w);
  // The read-back binds framebuffer 0 for reading and puts the read binding and the pack
  // alignment back as they were, so the app's own glReadPixels keeps its stride.
  std::vector<uint8_t> pixels = ca_screenshot_pixels(host_read_pixels(*w));
  if (pixels.size() != size_t(size.width) * size.height * 4) pixels.assign(size_t(size.width) * size.height * 4, 0);
  std::vector<uint8_t> png = png_encode(size.width, size.height, pixels);
  // The folder was checked when the command line was read; a file that still cannot be written
  // (a folder of that name, a full disk) ends the run, since the picture was what it was for.
  const std::filesystem::path& path = *env.options.screenshot;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (!host_write_all(fd, png.data(), png.size())) error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error) error = errno;
  }
  if (error) {
    host_write_stderr("error: cannot write the screenshot " + path_text(path) + ": " + std::strerror(error) + "\n");
    env_end_process(env, 1);
  }
  if (env.options.trace) ca_view_source(env).dump_view_tree(env);
}

}  // namespace vh
