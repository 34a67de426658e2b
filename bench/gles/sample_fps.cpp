// Frames per second of the bundled OpenGL ES 1.1 sample game at 640 x 960, drawn as fast as its timer
// lets it, under vornhaven on a private Xvfb with Mesa's software renderer.
#include <cstdio>
#include <string>

#include "bench/bench_report.h"
#include "host/private_display.h"

int main() {
  vh::test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_gles1_sample: %s\n", error.c_str());
    return 1;
  }
  std::string command = "'";
  command.append(VH_VORNHAVEN).append("' run '").append(VH_SPRITES_BENCH_APP).append("' 2>/dev/null");
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    std::fprintf(stderr, "bench_gles1_sample: cannot run %s\n", command.c_str());
    return 1;
  }
  int frames = 0, width = 0, height = 0;
  double seconds = 0;
  char line[256];
  bool found = false;
  while (std::fgets(line, sizeof line, p) != nullptr)
    if (std::sscanf(line, "%d frames of %d x %d in %lf s", &frames, &width, &height, &seconds) == 4)
      found = true;
  int status = pclose(p);
  display.stop();
  if (!found || seconds <= 0) {
    std::fprintf(stderr, "bench_gles1_sample: the sample reported no frame rate (status %d)\n", status);
    return 1;
  }
  std::fprintf(stderr, "bench_gles1_sample: %d frames at %d x %d\n", frames, width, height);
  vh::report("gles1.sample_fps", frames / seconds, "fps");
  return 0;
}
