// The application's costs on a private Xvfb display: starting a minimal UIKit app (a whole
// `vornhaven run` process, window included, up to its first run-loop turn, where it exits), the
// bundled sample app from its start to its first composed frame (where a build of it exits), in
// wall time and in the CPU time of the process and its threads, and
// one frame tick with a host window and an empty window list, the turn of an idle app; one host
// touch from the window's event queue to the touched view in a window of 100 views whose touched
// view carries two recognizers, and the gesture step over 100 idle recognizers.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../bench_report.h"
#include "core/core_env.h"
#include "host/private_display.h"
#include "host/window.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/frame_tick.h"
#include "runtime/uikit/gesture.h"
#include "runtime/uikit/input_state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/state.h"

extern char** environ;

namespace vh {
namespace {

struct RunTimes {
  double wall = -1, cpu = -1;  // seconds; negative on a failure
};

// The times from spawning the program on the app to its exit with status 0.
RunTimes run_app(const std::string& work, std::string app) {
  std::string program = VH_APP_BENCH_VORNHAVEN;
  char* argv[] = {program.data(), const_cast<char*>("run"), app.data(), const_cast<char*>("--work"),
                  const_cast<char*>(work.c_str()), nullptr};
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return {};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double s = seconds_since(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return {s, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Seconds from spawning the program to its exit with status 0; negative on a failure.
double run_once(const std::string& work) { return run_app(work, VH_APP_BENCH_APP).wall; }

int run() {
  test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_app: %s\n", error.c_str());
    return 1;
  }
  test::TempApp app;
  std::string work = (app.root / "work").string();
  if (run_once(work) < 0) {
    std::fprintf(stderr, "bench_app: the minimal app did not start and end cleanly\n");
    return 1;
  }
  report("app.startup_to_first_tick_ms", best_of(5, [&] { return run_once(work); }) * 1e3, "ms");
  {
    RunTimes best{1e9, 1e9};
    for (int i = 0; i < (bench_short() ? 1 : 5); ++i) {
      RunTimes t = run_app(work, VH_APP_BENCH_SAMPLE_FIRST_FRAME);
      if (t.wall < 0) {
        std::fprintf(stderr, "bench_app: the sample did not reach its first frame and end cleanly\n");
        return 1;
      }
      best = {std::min(best.wall, t.wall), std::min(best.cpu, t.cpu)};
    }
    report("app.sample_first_frame_ms", best.wall * 1e3, "ms");
    report("app.sample_first_frame_cpu_ms", best.cpu * 1e3, "ms");
  }

  test::ImageSpec spec;
  spec.code = {0xE12FFF1E};
  auto made = test::make_env(test::build_image(spec), app);
  if (made.index() != 0) {
    std::fprintf(stderr, "%s\n", std::get<std::string>(made).c_str());
    return 1;
  }
  Environment& env = *std::get<0>(made);
  HostWindowOpen opened = host_open_window("bench", 640, 960);
  if (!opened.window) {
    std::fprintf(stderr, "bench_app: %s\n", opened.error.c_str());
    return 1;
  }
  uikit_state(env).host_window = std::move(opened.window);
  const int ticks = bench_count<int>(20000);
  ui_frame_tick(env);
  double tick = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < ticks; ++i) ui_frame_tick(env);
    return seconds_since(t0);
  });
  report("app.idle_frame_tick_us", tick * 1e6 / ticks, "us");

  auto send = [&](GuestAddr receiver, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
    return objc_send_message(env, receiver, objc_intern_selector(env, sel), args).first;
  };
  env.cpu->set_sp(0x3FFF0004);  // the main thread's stack, for sends with words on the stack
  auto make = [&](std::string_view cls, float x, float y, float w, float h) {
    GuestAddr v = objc_alloc_instance(env, objc_class_by_name(env, cls));
    ui_view_create_layer(env, v, CGRect{{x, y}, {w, h}});  // as initWithFrame: does
    return v;
  };
  GuestAddr window = make("UIWindow", 0, 0, 320, 480);
  GuestAddr touched = 0;
  for (int i = 0; i < 100; ++i) {
    GuestAddr v = make("UIView", float(i % 10) * 32, float(i / 10) * 48, 32, 48);
    send(window, "addSubview:", {v});
    touched = v;  // the last one lies on top
  }
  for (const char* cls : {"UITapGestureRecognizer", "UIPanGestureRecognizer"})
    send(touched, "addGestureRecognizer:", {send(send(objc_class_by_name(env, cls), "alloc"), "init")});
  send(window, "makeKeyAndVisible");
  HostWindow& host = *uikit_state(env).host_window;
  const int touches = bench_count<int>(2000);
  // The touched view's centre (304, 456) as fractions of the window.
  const float fx = 304.0f / 320.0f, fy = 456.0f / 480.0f;
  double touch = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < touches; ++i) {
      objc_autorelease_pool_push(env);
      host.events.push_back(HostEvent::touch(fx, fy, host_touch_began));
      host.events.push_back(HostEvent::touch(fx, fy, host_touch_ended));
      ui_frame_tick(env);
      objc_autorelease_pool_pop(env);
    }
    return seconds_since(t0);
  });
  report("app.host_touch_to_view_us", touch * 1e6 / (2.0 * touches), "us");

  for (int i = 0; i < 98; ++i) ui_gesture_record(env, send(send(objc_class_by_name(env, "UITapGestureRecognizer"), "alloc"), "init"));
  const int steps = bench_count<int>(20000);
  double gestures = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) ui_gesture_tick(env);
    return seconds_since(t0);
  });
  std::printf("# %zu recognizers in the registry\n", ui_input_state(env).gesture_registry.size());
  report("app.gesture_tick_100_idle_us", gestures * 1e6 / steps, "us");
  return 0;
}

}  // namespace
}  // namespace vh

int main() { return vh::run(); }
