// The window's per-frame costs on a private Xvfb display: one event pump without waiting (the UIKit
// frame tick does one per frame), and presenting a 640x960 frame (Mesa's software renderer here).
#include <chrono>
#include <cstdio>

#include "host/gl_functions.h"
#include "host/private_display.h"
#include "host/window.h"
#include "../bench_report.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros_per(Clock::duration d, int n) {
  return std::chrono::duration<double, std::micro>(d).count() / n;
}

}  // namespace

int main() {
  vh::test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_host: %s\n", error.c_str());
    return 1;
  }
  vh::HostWindowOpen opened = vh::host_open_window("bench", 640, 960);
  if (!opened.window) {
    std::fprintf(stderr, "bench_host: %s\n", opened.error.c_str());
    return 1;
  }
  vh::HostWindow& w = *opened.window;
  vh::host_poll_events(w);

  const int polls = vh::bench_count<int>(20000);
  size_t events = 0;
  auto start = Clock::now();
  for (int i = 0; i < polls; ++i)
    events += vh::host_poll_events(w).size();
  std::printf("bench host_event_pump %.3f us\n", micros_per(Clock::now() - start, polls));

  // A frame as the compositor ends one: clear, draw nothing else, present.
  vh::HostGlFunctions& gl = *w.gl;
  constexpr int frames = 120;
  start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    gl.ClearColor(static_cast<float>(i % 60) / 60.0f, 0.2f, 0.4f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    vh::host_present(w);
    events += vh::host_poll_events(w).size();
  }
  double frame_us = micros_per(Clock::now() - start, frames);
  std::printf("bench host_present_frame %.1f us\n", frame_us);
  // The share of a 60 Hz frame that clearing, presenting and polling take from the emulator thread.
  std::printf("bench host_present_share_of_60hz %.1f %%\n", frame_us / (1e6 / 60) * 100);
  std::fprintf(stderr, "bench_host: %zu events seen\n", events);
  display.stop();
  // The window is left to the process exit, as the emulator does.
  opened.window.release();
  return 0;
}
