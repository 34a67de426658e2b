// Presents of eight OpenGL ES layers at once, each cleared and presented from a thread of its own
// as fast as the pacing lets it, under vornhaven on a private Xvfb with Mesa's software renderer:
//   gles.layer_presents_per_second_least   the slowest layer's presents a second (60 at most)
//   gles.layer_presents_per_second_mean    the average layer's
#include <cstdio>
#include <string>

#include "bench/bench_report.h"
#include "host/private_display.h"

int main() {
  vh::test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_gles_layers_paced: %s\n", error.c_str());
    return 1;
  }
  std::string command = "'";
  command.append(VH_VORNHAVEN).append("' run '");
  command.append(vh::bench_short() ? VH_LAYERS_QUICK_APP : VH_LAYERS_PACED_APP).append("' 2>/dev/null");
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    std::fprintf(stderr, "bench_gles_layers_paced: cannot run %s\n", command.c_str());
    return 1;
  }
  double least = 0, mean = 0;
  bool found = false;
  char line[256];
  while (std::fgets(line, sizeof line, p) != nullptr)
    if (std::sscanf(line, "presents a second per layer: least %lf, mean %lf", &least, &mean) == 2) found = true;
  int status = pclose(p);
  display.stop();
  if (!found) {
    std::fprintf(stderr, "bench_gles_layers_paced: the app reported no presents (status %d)\n", status);
    return 1;
  }
  vh::report("gles.layer_presents_per_second_least", least, "/s");
  vh::report("gles.layer_presents_per_second_mean", mean, "/s");
  return 0;
}
