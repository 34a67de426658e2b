#include "runtime/cg/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/core/run_loop.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr float kFar = 0x1p100f;  // coordinates beyond this are as good as infinitely far
constexpr float kIntLimit = 0x1p61f;

// NaN counts as 0; everything else is brought within ±2^100.
float sane(float v) { return v != v ? 0.0f : std::clamp(v, -kFar, kFar); }

// Saturating float-to-integer conversions; NaN gives 0.
int64_t sat_int(float v) {
  if (v != v) return 0;
  return int64_t(std::clamp(v, -kIntLimit, kIntLimit));
}
int64_t sat_floor(float v) { return sat_int(std::floor(v)); }
int64_t sat_ceil(float v) { return sat_int(std::ceil(v)); }

uint8_t coverage_byte(float v) {
  float b = v * 255.0f + 0.5f;
  if (!(b > 0)) return 0;
  return b >= 255.0f ? 255 : uint8_t(b);
}

// One row's additions: columns left of the raster go to its first cell, columns at or past its
// width to the cell after its last.
struct RowAdder {
  float* row;
  int64_t width;
  void add(int64_t c, float v) const { row[c < 0 ? 0 : c >= width ? width : c] += v; }
  // Every column of [lo, hi] gets v. A folded run longer than the raster is wide is added in
  // one step.
  void add_run(int64_t lo, int64_t hi, float v) const {
    if (lo > hi) return;
    auto fold = [&](float& cell, int64_t n) {
      if (n > width) {
        cell += v * float(n);
      } else {
        for (int64_t i = 0; i < n; i++) cell += v;
      }
    };
    int64_t left = std::min(hi, int64_t(-1)) - lo + 1;
    if (left > 0) fold(row[0], left);
    for (int64_t c = std::max(lo, int64_t(0)), e = std::min(hi, width - 1); c <= e; c++) row[c] += v;
    int64_t right = hi - std::max(lo, width) + 1;
    if (right > 0) fold(row[width], right);
  }
};

}  // namespace

CgAccumulationRaster::CgAccumulationRaster(uint32_t w, uint32_t h)
    : width(w), height(h), cells(size_t(w) * h + 4, 0.0f) {}

void cg_raster_draw_line(CgAccumulationRaster& raster, CGPoint p0, CGPoint p1) {
  p0 = {sane(p0.x), sane(p0.y)};
  p1 = {sane(p1.x), sane(p1.y)};
  if (std::fabs(p0.y - p1.y) < 0x1p-23f) return;
  float dir = 1.0f;
  CGPoint a = p0, b = p1;
  if (!(p0.y < p1.y)) {
    dir = -1.0f;
    a = p1;
    b = p0;
  }
  float dxdy = (b.x - a.x) / (b.y - a.y);
  float x = a.x;
  if (a.y < 0) x = sane(a.x - a.y * dxdy);
  float top = std::max(a.y, 0.0f);
  if (top >= float(raster.height)) return;
  uint32_t y = uint32_t(top);
  float end = std::min(b.y, float(raster.height));
  int64_t width = raster.width;
  for (; float(y) < end; y++) {
    float dy = std::min(float(y + 1), b.y) - std::max(float(y), a.y);
    float x_next = sane(x + dxdy * dy);
    float d = dy * dir;
    float xl = std::min(x, x_next), xr = std::max(x, x_next);
    float fl = std::floor(xl);
    int64_t x0i = sat_int(fl), x1i = sat_ceil(xr);
    RowAdder row{raster.cells.data() + size_t(y) * raster.width, width};
    if (x1i <= x0i + 1) {
      float xm = 0.5f * (x + x_next) - fl;
      row.add(x0i, d - d * xm);
      row.add(x0i + 1, d * xm);
    } else {
      float s = 1.0f / (xr - xl);
      float f0 = xl - fl;
      float a0 = 0.5f * s * (1.0f - f0) * (1.0f - f0);
      float f1 = xr - std::ceil(xr) + 1.0f;
      float am = 0.5f * s * f1 * f1;
      row.add(x0i, d * a0);
      if (x1i == x0i + 2) {
        row.add(x0i + 1, d * (1.0f - a0 - am));
      } else {
        float a1 = s * (1.5f - f0);
        row.add(x0i + 1, d * (a1 - a0));
        row.add_run(x0i + 2, x1i - 2, d * s);
        float a2 = a1 + float(x1i - x0i - 3) * s;
        row.add(x1i - 1, d * (1.0f - a2 - am));
      }
      row.add(x1i, d * am);
    }
    x = x_next;
  }
}

void cg_raster_coverage(const CgAccumulationRaster& raster, CgFillRule rule, std::vector<uint8_t>& out) {
  size_t n = size_t(raster.width) * raster.height;
  out.resize(n);
  const float* cell = raster.cells.data();
  uint8_t* dst = out.data();
  float sum = 0;
  auto byte_of = [rule](float s) {
    if (rule == CgFillRule::NonZero) return coverage_byte(std::min(std::fabs(s), 1.0f));
    float a = std::fmod(std::fabs(s), 2.0f);
    return coverage_byte(a <= 1.0f ? a : 2.0f - a);
  };
  // A cell of 0 leaves the sum's byte as it is, so runs of them are filled with one byte.
  size_t i = 0;
  while (i < n) {
    sum += cell[i];
    uint8_t b = byte_of(sum);
    dst[i++] = b;
    size_t run = i;
    while (run < n && cell[run] == 0.0f) run++;
    std::memset(dst + i, b, run - i);
    i = run;
  }
}

CgDrawTarget cg_draw_target(Environment& env, GuestAddr context) {
  const CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), context);
  if (!st) env_guest_crash(env, "ctx");
  CgDrawTarget t;
  t.pixels = st->data;
  t.width = st->width;
  t.height = st->height;
  t.bytes_per_row = st->bytes_per_row;
  t.components = st->color_model;
  t.alpha_info = st->alpha_info;
  t.little_endian = st->little_endian;
  t.clip = st->gstate().clip;
  return t;
}

std::optional<CgCoverageMask> cg_mask_of(uint32_t width, uint32_t height, const CgSubpaths& polylines,
                                         CgFillRule rule) {
  float min_x = std::numeric_limits<float>::infinity(), min_y = min_x;
  float max_x = -min_x, max_y = -min_x;
  bool any = false;
  for (const CgSubpath& line : polylines)
    for (const CGPoint& p : line) {
      if (p.x != p.x || p.y != p.y) continue;
      any = true;
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
  if (!any) return std::nullopt;
  int64_t y0 = std::max(sat_floor(min_y), int64_t(0)), y1 = std::min(int64_t(height), sat_ceil(max_y) + 1);
  if (y0 >= y1) return std::nullopt;
  int64_t x0 = std::max(sat_floor(min_x), int64_t(0)), x1 = std::min(int64_t(width), sat_ceil(max_x) + 1);
  if (x0 >= x1) return std::nullopt;
  CgAccumulationRaster raster(uint32_t(x1 - x0), uint32_t(y1 - y0));
  float fx = float(x0), fy = float(y0);
  for (const CgSubpath& line : polylines) {
    size_t n = line.size();
    for (size_t i = 0; i < n; i++) {
      const CGPoint& p = line[i];
      const CGPoint& q = line[(i + 1) % n];
      cg_raster_draw_line(raster, {p.x - fx, p.y - fy}, {q.x - fx, q.y - fy});
    }
  }
  CgCoverageMask mask;
  mask.width = raster.width;
  mask.height = raster.height;
  mask.x_origin = int32_t(x0);
  mask.y_origin = int32_t(y0);
  cg_raster_coverage(raster, rule, mask.coverage);
  return mask;
}

std::optional<CgCoverageMask> cg_path_coverage_mask(Environment& env, GuestAddr context, const CgSubpaths& polylines,
                                                    CgFillRule rule) {
  const CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), context);
  if (!st) env_guest_crash(env, "ctx");
  return cg_mask_of(st->width, st->height, polylines, rule);
}

void UiGlyphRasterSink::edge_to(CGPoint q) {
  cg_raster_draw_line(raster_, current_, q);
  current_ = q;
}

void UiGlyphRasterSink::move_to(float x, float y) { current_ = start_ = map(x, y); }
void UiGlyphRasterSink::line_to(float x, float y) { edge_to(map(x, y)); }

void UiGlyphRasterSink::quad_to(float cx, float cy, float x, float y) {
  CGPoint p0 = current_, p1 = map(cx, cy), p2 = map(x, y);
  for (int i = 1; i <= 8; i++) {
    if (i == 8) {
      edge_to(p2);
      break;
    }
    float t = float(i) / 8.0f, u = 1.0f - t;
    edge_to({u * u * p0.x + 2 * t * u * p1.x + t * t * p2.x, u * u * p0.y + 2 * t * u * p1.y + t * t * p2.y});
  }
}

void UiGlyphRasterSink::cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  CGPoint p0 = current_, p1 = map(c1x, c1y), p2 = map(c2x, c2y), p3 = map(x, y);
  for (int i = 1; i <= 12; i++) {
    if (i == 12) {
      edge_to(p3);
      break;
    }
    float t = float(i) / 12.0f, u = 1.0f - t;
    float k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
    edge_to({k0 * p0.x + k1 * p1.x + k2 * p2.x + k3 * p3.x, k0 * p0.y + k1 * p1.y + k2 * p2.y + k3 * p3.y});
  }
}

void UiGlyphRasterSink::close() {
  if (!(current_.x == start_.x && current_.y == start_.y)) cg_raster_draw_line(raster_, current_, start_);
  current_ = start_;
}

}  // namespace vh
