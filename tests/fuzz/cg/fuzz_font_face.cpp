// Face 0 of fuzzed font bytes: every metric, the advances of a few glyphs, outline walks checked
// for the five-step order (each contour opened by a move and closed before the next), and table
// copies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/cg/font_face.h"

namespace {

class CheckingSink final : public vh::CgOutlineSink {
 public:
  void move_to(float, float) override {
    if (open) std::abort();
    open = true;
  }
  void line_to(float, float) override { need_open(); }
  void quad_to(float, float, float, float) override { need_open(); }
  void cubic_to(float, float, float, float, float, float) override { need_open(); }
  void close() override {
    need_open();
    open = false;
  }
  bool open = false;

 private:
  void need_open() const {
    if (!open) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  std::unique_ptr<vh::CgFontFace> face = vh::CgFontFace::parse(bytes);
  if (!face) return 0;
  volatile int sink = face->units_per_em() + face->ascender() + face->descender() + face->line_gap() +
                      face->glyph_count();
  uint32_t glyphs[] = {0, 1, 2, face->glyph_index('A'), face->glyph_index(0x2026), uint32_t(face->glyph_count()),
                       0xFFFF};
  for (uint32_t g : glyphs) {
    sink = sink + face->advance(g);
    CheckingSink walk;
    face->outline(g, walk);
    if (walk.open) std::abort();
  }
  uint32_t first_word = size >= 4 ? uint32_t(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3] : 1;
  uint32_t tags[] = {0x68656164 /* head */, 0, first_word};
  for (uint32_t tag : tags)
    if (auto table = face->table(tag)) sink = sink + int(table->size());
  (void)sink;
  return 0;
}
