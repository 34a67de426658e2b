// What frames cost, each app run under vornhaven on a private Xvfb with Mesa's software renderer:
//   app.still_screen_composes_10s   frames composed by a still UIKit screen between the statistics
//                                   blocks at about 5 s and 15 s (it settles within the first second)
//   app.still_screen_cpu_share      the CPU time of those settled seconds as a share of one core: the
//                                   long run's CPU time less a one-second run's, over the wall times'
//                                   difference
//   app.still_table_composes_10s    the same for a still table screen (a navigation bar, a grouped
//   app.still_table_cpu_share       table whose cells' layoutSubviews set the labels' alignment to
//                                   the value it has, a tab bar)
//   app.still_spinners_composes_10s the same for the still screen with three animating activity
//   app.still_spinners_cpu_share    indicators that nothing shows (in no window, in a hidden view,
//                                   under an opaque view)
//   app.still_caret_composes_10s    the same for the still screen with a text field holding the
//   app.still_caret_cpu_share       caret, the keyboard up
//   gles.sample_fps_vs_asked        the frames a second that an OpenGL ES app presenting every frame
//                                   of a 60-a-second display link reaches, over the 60 it asks for
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_report.h"
#include "host/private_display.h"

namespace {


struct Run {
  bool ok = false;
  double cpu = 0, wall = 0;
  std::vector<std::string> lines;  // standard output, then standard error when asked for
};

Run run(const char* app, const char* options, bool with_stderr) {
  std::string command = "'";
  command.append(VH_VORNHAVEN).append("' run '").append(app).append("' ").append(options);
  command.append(with_stderr ? " 2>&1" : " 2>/dev/null");
  Run r;
  const double cpu0 = vh::cpu_of_children();
  const auto t0 = vh::Clock::now();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char line[512];
  while (std::fgets(line, sizeof line, p)) r.lines.emplace_back(line);
  const int status = pclose(p);
  r.wall = vh::seconds_since(t0);
  r.cpu = vh::cpu_of_children() - cpu0;
  r.ok = status == 0;
  return r;
}

struct StatsHeader {
  double t = 0;
  unsigned long long composed = 0;
};

// The "[stats] t=…" headers of a run, with the composed-frame count of each.
std::vector<StatsHeader> headers(const Run& r) {
  std::vector<StatsHeader> out;
  for (const std::string& l : r.lines) {
    StatsHeader h;
    if (std::sscanf(l.c_str(), "[stats] t=%lfs", &h.t) != 1) continue;
    size_t at = l.find(" composed=");
    if (at == std::string::npos || std::sscanf(l.c_str() + at, " composed=%llu", &h.composed) != 1) continue;
    out.push_back(h);
  }
  return out;
}

int fail(const char* what) {
  std::fprintf(stderr, "bench_frames: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  vh::test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) return fail(error.c_str());

  for (auto [name, quick_app, long_app] :
       {std::tuple{"still_screen", VH_STILL_QUICK_APP, VH_STILL_LONG_APP},
        std::tuple{"still_table", VH_STILL_TABLE_QUICK_APP, VH_STILL_TABLE_LONG_APP},
        std::tuple{"still_spinners", VH_STILL_SPINNERS_QUICK_APP, VH_STILL_SPINNERS_LONG_APP},
        std::tuple{"still_caret", VH_STILL_CARET_QUICK_APP, VH_STILL_CARET_LONG_APP}}) {
    Run quick = run(quick_app, "", false);
    // The short mode: the quick app alone, to its end.
    if (vh::bench_short()) {
      if (!quick.ok) return fail("a still app did not exit cleanly");
      continue;
    }
    Run still = run(long_app, "--stats", true);
    if (!quick.ok || !still.ok) return fail("a still app did not exit cleanly");
    std::vector<StatsHeader> h = headers(still);
    if (h.size() < 3) return fail("a still app wrote fewer than three statistics blocks with composed counts");
    const StatsHeader& from = h.front();
    const StatsHeader& to = h.back();
    std::fprintf(stderr, "bench_frames: %s: %llu composed at %.1f s, %llu at %.1f s\n", name, from.composed, from.t,
                 to.composed, to.t);
    const std::string prefix = std::string("app.") + name;
    vh::report((prefix + "_composes_10s").c_str(), double(to.composed - from.composed) * 10.0 / (to.t - from.t),
               "frames");
    const double wall = still.wall - quick.wall;
    vh::report((prefix + "_cpu_share").c_str(), std::max(0.0, still.cpu - quick.cpu) / wall * 100, "%");
  }

  Run gl = run(VH_GL_RATE_APP, "", false);
  unsigned frames = 0, asked = 0;
  double seconds = 0;
  for (const std::string& l : gl.lines)
    std::sscanf(l.c_str(), "%u frames in %lf s, asked %u", &frames, &seconds, &asked);
  display.stop();
  if (!gl.ok || seconds <= 0 || asked == 0) return fail("the OpenGL ES app reported no frame rate");
  std::fprintf(stderr, "bench_frames: %u frames in %.3f s\n", frames, seconds);
  vh::report("gles.sample_fps_vs_asked", frames / seconds / asked, "x");
  return 0;
}
