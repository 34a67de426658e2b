// Pixel layouts of bitmap contexts and the source-over blend of one colour, with a coverage,
// into them; painting a list of polylines through their coverage mask, after their shadow.
#pragma once
#include <cstdint>

#include "runtime/cg/color.h"
#include "runtime/cg/raster.h"

namespace vh {

struct Environment;
class GuestMemory;
struct CgPatternPaint;

enum class CgPixelKind : uint8_t { Alpha, Gray, GrayAlpha, Premultiplied, Straight, NoAlpha };

// The layout of a target's pixels, chosen once per operation.
struct CgPixelLayout {
  CgPixelKind kind;
  uint32_t bytes_per_pixel;
  CgChannelOffsets o;  // for 4-byte pixels
};
CgPixelLayout cg_pixel_layout(const CgDrawTarget& target);

// One colour ready for blending: RGBA and its gray value.
struct CgPaint {
  explicit CgPaint(const CgColorValue& c) : color(c), gray(0.299f * c.r + 0.587f * c.g + 0.114f * c.b) {}
  CgColorValue color;
  float gray;
};

// Blends the paint into the pixel at p with the effective coverage m (0 < m ≤ 1).
void cg_blend_bytes(uint8_t* p, const CgPixelLayout& layout, const CgPaint& paint, float m);

// The checked host bytes of device row y, columns [x, x + count), of the target.
uint8_t* cg_target_row(const GuestMemory& mem, const CgDrawTarget& target, const CgPixelLayout& layout, uint32_t x,
                       uint32_t y, uint32_t count);

// Blends one pixel with coverage × colour alpha × the clip byte; outside the bitmap nothing.
void cg_blend_pixel(Environment& env, const CgDrawTarget& target, int32_t x, int32_t y, const CgColorValue& color,
                    float coverage);
// Paints the polylines' coverage in the colour, the current state's shadow first; with a pattern,
// each pixel in the pattern's colour there (CgPatternPaint::color_at).
void cg_fill_mask_blend(Environment& env, GuestAddr context, const CgSubpaths& polylines, const CgColorValue& color,
                        CgFillRule rule = CgFillRule::NonZero, const CgPatternPaint* pattern = nullptr);

// The blur extent E of a shadow over a w × h mask: ceil(blur / 2), at most 128 and at most
// what keeps the padded buffer within 2^25 cells.
uint32_t cg_shadow_extent(float blur, uint32_t w, uint32_t h);

}  // namespace vh
