// Text figures. sizeWithFont: from guest code against the host summing the same advances of the
// host face, and the controls' label drawing (17 points) into a scale-2 flipped context.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/cg/context.h"
#include "runtime/cg/font.h"
#include "common/text.h"
#include "runtime/uikit/text.h"

namespace vh {
namespace {

constexpr std::string_view kText = "The quick brown fox jumps over";

volatile float g_sink;

// The advances of the text summed as sizeWithFont: sums them, n times.
double host_sum_per_op(const CgFontFace& face, uint32_t n) {
  float s = 12.0f / float(face.units_per_em());
  return best_of(3, [&] {
           auto t0 = Clock::now();
           for (uint32_t k = 0; k < n; k++) {
             float w = 0;
             for (size_t i = 0; i < kText.size();)
               w += float(face.advance(face.glyph_index(utf8_next(kText, i)))) * s;
             g_sink = g_sink + w;
           }
           return seconds_since(t0);
         }) /
         n;
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-text-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("text", VH_TEXT_BENCH_APP, work);
  Environment& env = *p.env;
  std::shared_ptr<const CgFontFace> face = cg_host_face(env, false);
  if (!face) p.fail("no host font");
  const uint32_t n = bench_count<uint32_t>(20'000);
  double guest = p.per_op("bench_size", n);
  double host = host_sum_per_op(*face, n);
  report("text.size_with_font_vs_host_advances", guest / host, "x");

  // A 320 × 44 point label at scale 2, flipped as UIKit's image contexts are.
  GuestAddr ctx = cg_bitmap_context_new(env, 640, 88);
  CGAffineTransform& ctm = cg_context_state(env, ctx).gstate().ctm;
  ctm = {2, 0, 0, -2, 0, 88};
  const uint32_t lines = 200;
  double per_line = best_of(3, [&] {
                      auto t0 = Clock::now();
                      for (uint32_t i = 0; i < lines; i++)
                        ui_text_draw_in_rect(env, ctx, kText, 0, {{0, 0}, {320, 44}}, 0, 1, true);
                      return seconds_since(t0);
                    }) /
                    lines;
  report("text.label_line_scale2", 1.0 / per_line, "lines/s");
  std::filesystem::remove_all(work);
  return 0;
}
