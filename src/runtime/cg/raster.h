// The one scan converter every painted shape goes through. Each edge adds the exact signed area
// it covers in each pixel to a float buffer; one running sum over the buffer then gives 8-bit
// anti-aliased coverage under the non-zero or the even-odd rule. Masks of device-space
// polylines are cut to the shapes' box inside the bitmap before any work is done.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/context.h"

namespace vh {

struct Environment;

// The clip of a graphics state: width × height bytes of the bitmap, index y × width + x with
// device y up, 255 fully inside. Immutable once made.
struct CgClipMask {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
};

enum class CgFillRule { NonZero, EvenOdd };

struct CgAccumulationRaster {
  CgAccumulationRaster(uint32_t w, uint32_t h);
  uint32_t width, height;
  std::vector<float> cells;  // width × height + 4, row-major; the 4 extra cells are never read
};

// Adds the edge p0 → p1 (raster coordinates). Coordinates are clamped to ±2^100 and NaN counts
// as 0, so any input finishes in time proportional to the rows it crosses.
void cg_raster_draw_line(CgAccumulationRaster& raster, CGPoint p0, CGPoint p1);
// width × height coverage bytes into out (resized).
void cg_raster_coverage(const CgAccumulationRaster& raster, CgFillRule rule, std::vector<uint8_t>& out);
inline std::vector<uint8_t> cg_raster_coverage(const CgAccumulationRaster& raster,
                                               CgFillRule rule = CgFillRule::NonZero) {
  std::vector<uint8_t> out;
  cg_raster_coverage(raster, rule, out);
  return out;
}

struct CgCoverageMask {
  uint32_t width = 0, height = 0;  // never 0
  int32_t x_origin = 0, y_origin = 0;
  std::vector<uint8_t> coverage;  // row r is device row y_origin + r
};

// What painting needs of a context: its bitmap and the current clip.
struct CgDrawTarget {
  GuestAddr pixels = 0;
  uint32_t width = 0, height = 0, bytes_per_row = 0;
  uint32_t components = 3;  // 0 alpha only, 1 gray, 3 RGB
  uint32_t alpha_info = 0;
  bool little_endian = false;
  std::shared_ptr<const CgClipMask> clip;
};

// Fatal "ctx" for an id that is not a CGContext.
CgDrawTarget cg_draw_target(Environment& env, GuestAddr context);
// The mask of the polylines (each closed) inside the bitmap; none when nothing lies inside.
std::optional<CgCoverageMask> cg_mask_of(uint32_t width, uint32_t height, const CgSubpaths& polylines,
                                         CgFillRule rule = CgFillRule::NonZero);
std::optional<CgCoverageMask> cg_path_coverage_mask(Environment& env, GuestAddr context, const CgSubpaths& polylines,
                                                    CgFillRule rule = CgFillRule::NonZero);

// Receives one glyph's outline in font units (y up) and feeds its edges into a raster.
class UiGlyphRasterSink {
 public:
  UiGlyphRasterSink(CgAccumulationRaster& raster, float scale, float x_offset, float baseline)
      : raster_(raster), scale_(scale), x_offset_(x_offset), baseline_(baseline) {}
  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void close();

 private:
  CGPoint map(float x, float y) const { return {x * scale_ + x_offset_, baseline_ - y * scale_}; }
  void edge_to(CGPoint q);
  CgAccumulationRaster& raster_;
  CGPoint current_, start_;
  float scale_, x_offset_, baseline_;
};

}  // namespace vh
