#include "runtime/uikit/system_item_images.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "runtime/core/env.h"
#include "runtime/uikit/image.h"

namespace vh {

namespace {

// One figure in the unit square (y downwards). Figures are applied in order: a sample inside an
// inked figure is ink, inside a cutting one it is clear again.
struct Figure {
  enum Kind : uint8_t { disc, ring, box, stroke, polygon } kind;
  bool ink;
  // disc: cx cy r; ring: cx cy outer inner from to (degrees, clockwise from the +x axis, `to`
  // may pass 360); box: x y w h; stroke: x0 y0 x1 y1 width (round ends).
  std::array<float, 6> v{};
  std::vector<std::array<float, 2>> points{};  // polygon
};

Figure disc(float cx, float cy, float r, bool ink = true) { return {Figure::disc, ink, {cx, cy, r}}; }
Figure ring(float cx, float cy, float outer, float inner, float from = 0, float to = 360) {
  return {Figure::ring, true, {cx, cy, outer, inner, from, to}};
}
Figure box(float x, float y, float w, float h, bool ink = true) { return {Figure::box, ink, {x, y, w, h}}; }
Figure stroke(float x0, float y0, float x1, float y1, float width) {
  return {Figure::stroke, true, {x0, y0, x1, y1, width}};
}
Figure polygon(std::initializer_list<std::array<float, 2>> points) { return {Figure::polygon, true, {}, points}; }

bool inside(const Figure& f, float x, float y) {
  const std::array<float, 6>& v = f.v;
  switch (f.kind) {
    case Figure::disc: return (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) <= v[2] * v[2];
    case Figure::ring: {
      const float dx = x - v[0], dy = y - v[1], d2 = dx * dx + dy * dy;
      if (d2 > v[2] * v[2] || d2 < v[3] * v[3]) return false;
      float a = std::atan2(dy, dx) * 180.0f / 3.14159265f;
      while (a < v[4]) a += 360.0f;
      return a <= v[5];
    }
    case Figure::box: return x >= v[0] && x < v[0] + v[2] && y >= v[1] && y < v[1] + v[3];
    case Figure::stroke: {
      const float ex = v[2] - v[0], ey = v[3] - v[1], len2 = ex * ex + ey * ey;
      float t = len2 > 0 ? ((x - v[0]) * ex + (y - v[1]) * ey) / len2 : 0.0f;
      t = std::fmin(std::fmax(t, 0.0f), 1.0f);
      const float px = v[0] + t * ex - x, py = v[1] + t * ey - y;
      return px * px + py * py <= v[4] * v[4] * 0.25f;
    }
    case Figure::polygon: {
      bool in = false;
      const size_t n = f.points.size();
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto& a = f.points[i];
        const auto& b = f.points[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
      }
      return in;
    }
  }
  return false;
}

std::vector<Figure> magnifier() { return {ring(0.42f, 0.42f, 0.32f, 0.21f), stroke(0.64f, 0.64f, 0.9f, 0.9f, 0.15f)}; }
std::vector<Figure> open_book() {
  return {polygon({{0.05f, 0.2f}, {0.46f, 0.3f}, {0.46f, 0.9f}, {0.05f, 0.8f}}),
          polygon({{0.54f, 0.3f}, {0.95f, 0.2f}, {0.95f, 0.8f}, {0.54f, 0.9f}})};
}
std::vector<Figure> clock() {
  return {ring(0.5f, 0.5f, 0.44f, 0.34f), stroke(0.5f, 0.5f, 0.5f, 0.22f, 0.08f), stroke(0.5f, 0.5f, 0.72f, 0.5f, 0.08f)};
}
std::vector<Figure> star() {
  Figure f{Figure::polygon, true};
  for (int i = 0; i < 10; ++i) {
    const float a = (-90.0f + 36.0f * float(i)) * 3.14159265f / 180.0f, r = i % 2 ? 0.19f : 0.47f;
    f.points.push_back({0.5f + r * std::cos(a), 0.53f + r * std::sin(a)});
  }
  return {f};
}

// The bar button system items the phone shows as pictures, by number.
std::vector<Figure> bar_figures(int32_t number) {
  switch (number) {
    case 4: return {box(0.42f, 0.15f, 0.16f, 0.7f), box(0.15f, 0.42f, 0.7f, 0.16f)};  // add
    case 7:  // compose: a sheet and a pencil across it
      return {box(0.08f, 0.25f, 0.65f, 0.65f), box(0.16f, 0.33f, 0.49f, 0.49f, false),
              stroke(0.4f, 0.6f, 0.88f, 0.12f, 0.12f)};
    case 8:  // reply: an arrowhead to the left and its curved tail
      return {polygon({{0.05f, 0.45f}, {0.45f, 0.15f}, {0.45f, 0.75f}}), ring(0.45f, 0.9f, 0.5f, 0.32f, 270, 360)};
    case 9:  // action: an arrow rising out of an open box
      return {box(0.15f, 0.4f, 0.7f, 0.5f), box(0.23f, 0.48f, 0.54f, 0.34f, false), box(0.38f, 0.38f, 0.24f, 0.12f, false),
              stroke(0.5f, 0.7f, 0.5f, 0.2f, 0.1f), polygon({{0.28f, 0.32f}, {0.5f, 0.05f}, {0.72f, 0.32f}})};
    case 10:  // organize: an arrow down into a tray
      return {box(0.1f, 0.5f, 0.8f, 0.4f), box(0.18f, 0.5f, 0.64f, 0.32f, false), stroke(0.5f, 0.05f, 0.5f, 0.45f, 0.1f),
              polygon({{0.3f, 0.42f}, {0.7f, 0.42f}, {0.5f, 0.68f}})};
    case 11: return open_book();  // bookmarks
    case 12: return magnifier();  // search
    case 13:  // refresh: a clockwise arrow round a circle
      return {ring(0.5f, 0.52f, 0.38f, 0.26f, 300, 600), polygon({{0.26f, 0.1f}, {0.42f, 0.38f}, {0.53f, 0.14f}})};
    case 14: return {stroke(0.2f, 0.2f, 0.8f, 0.8f, 0.15f), stroke(0.8f, 0.2f, 0.2f, 0.8f, 0.15f)};  // stop
    case 15:  // camera: the body with its lens
      return {box(0.05f, 0.3f, 0.9f, 0.58f), box(0.35f, 0.18f, 0.3f, 0.14f), disc(0.5f, 0.59f, 0.2f, false),
              disc(0.5f, 0.59f, 0.12f)};
    case 16:  // trash: the can, its lid and handle
      return {box(0.15f, 0.18f, 0.7f, 0.08f), box(0.4f, 0.1f, 0.2f, 0.08f),
              polygon({{0.22f, 0.3f}, {0.78f, 0.3f}, {0.72f, 0.92f}, {0.28f, 0.92f}})};
    case 17: return {polygon({{0.25f, 0.15f}, {0.85f, 0.5f}, {0.25f, 0.85f}})};  // play
    case 18: return {box(0.22f, 0.15f, 0.2f, 0.7f), box(0.58f, 0.15f, 0.2f, 0.7f)};  // pause
    case 19:  // rewind
      return {polygon({{0.5f, 0.2f}, {0.05f, 0.5f}, {0.5f, 0.8f}}), polygon({{0.95f, 0.2f}, {0.5f, 0.5f}, {0.95f, 0.8f}})};
    case 20:  // fast forward
      return {polygon({{0.05f, 0.2f}, {0.5f, 0.5f}, {0.05f, 0.8f}}), polygon({{0.5f, 0.2f}, {0.95f, 0.5f}, {0.5f, 0.8f}})};
    default: return {};
  }
}

// Every tab bar system item has a picture above its title.
std::vector<Figure> tab_figures(int32_t number) {
  switch (number) {
    case 0: return {disc(0.2f, 0.5f, 0.1f), disc(0.5f, 0.5f, 0.1f), disc(0.8f, 0.5f, 0.1f)};  // more: three dots
    case 1:
    case 2:
    case 3: return star();  // favorites, featured, top rated
    case 4:
    case 6:
    case 10: return clock();  // recents, history, most recent
    case 5:  // contacts: a head and shoulders
      return {disc(0.5f, 0.3f, 0.18f), disc(0.5f, 0.95f, 0.4f), box(0, 0.92f, 1, 0.5f, false)};
    case 7: return open_book();  // bookmarks
    case 8: return magnifier();  // search
    case 9:  // downloads: an arrow down onto a line
      return {stroke(0.5f, 0.08f, 0.5f, 0.5f, 0.14f), polygon({{0.25f, 0.45f}, {0.75f, 0.45f}, {0.5f, 0.75f}}),
              box(0.15f, 0.82f, 0.7f, 0.08f)};
    case 11:  // most viewed: a stack of lines
      return {box(0.15f, 0.2f, 0.7f, 0.14f), box(0.15f, 0.43f, 0.7f, 0.14f), box(0.15f, 0.66f, 0.7f, 0.14f)};
    default: return {};
  }
}

// Four by four samples a pixel; the alpha is the inked share of them.
CgImageState rasterise(const std::vector<Figure>& figures, uint32_t side, uint8_t r, uint8_t g, uint8_t b) {
  CgImageState out;
  if (figures.empty()) return out;
  out.width = out.height = side;
  out.has_alpha = true;
  out.pixels.assign(size_t(side) * side * 4, 0);
  constexpr int kSamples = 4;
  for (uint32_t py = 0; py < side; ++py)
    for (uint32_t px = 0; px < side; ++px) {
      int inked = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = (float(px) + (float(sx) + 0.5f) / kSamples) / float(side);
          const float y = (float(py) + (float(sy) + 0.5f) / kSamples) / float(side);
          bool ink = false;
          for (const Figure& f : figures)
            if (inside(f, x, y)) ink = f.ink;
          inked += ink;
        }
      uint8_t* p = &out.pixels[(size_t(py) * side + px) * 4];
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = uint8_t((inked * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
    }
  return out;
}

}  // namespace

CgImageState ui_system_item_pixels(bool tab, int32_t number, uint8_t r, uint8_t g, uint8_t b) {
  return tab ? rasterise(tab_figures(number), 60, r, g, b) : rasterise(bar_figures(number), 40, r, g, b);
}

namespace {

// The pictures rasterised so far, by tab and number: a bar lays its items out afresh on every
// layout pass and rasterising one costs far more than the pass itself.
struct SystemItemPictures {
  static constexpr int32_t kNumbers = 32;
  std::array<std::optional<CgImageState>, kNumbers> bar, tab;
};

// A bar item's picture stands on a rounded-rect button in its title's blue.
CgImageState rasterise_item(bool tab, int32_t number) {
  return tab ? ui_system_item_pixels(true, number, 255, 255, 255) : ui_system_item_pixels(false, number, 50, 79, 133);
}

}  // namespace

GuestAddr ui_system_item_image(Environment& env, bool tab, int32_t number) {
  CgImageState pixels;
  if (env_plain_engine(env) || number < 0 || number >= SystemItemPictures::kNumbers) {
    pixels = rasterise_item(tab, number);
  } else {
    SystemItemPictures& kept = env_state<SystemItemPictures>(env);
    std::optional<CgImageState>& slot = (tab ? kept.tab : kept.bar)[size_t(number)];
    if (!slot) slot = rasterise_item(tab, number);
    pixels = *slot;  // each image owns its pixels (and their charge)
  }
  if (pixels.pixels.empty()) return 0;
  return ui_image_new_from_pixels(env, std::move(pixels), 2.0f);
}

}  // namespace vh
