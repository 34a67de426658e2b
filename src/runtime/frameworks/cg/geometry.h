// The guest's 2-D geometry values (points, sizes, rectangles, affine transforms, edge insets),
// the rectangle and transform functions the system answers itself, and the geometry constants.
// All arithmetic is 32-bit float; the edge rules (null and negative rectangles, touching edges,
// NaN) are the platform's and apps rely on them.
#pragma once
#include <string_view>
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

// Host records in the guest's field order; passed and returned word by word.
struct CGPoint {
  float x = 0, y = 0;
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{CGPoint=ff}";
};
struct CGSize {
  float width = 0, height = 0;
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{CGSize=ff}";
};
struct CGRect {
  CGPoint origin;
  CGSize size;
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{CGRect={CGPoint=ff}{CGSize=ff}}";
};
// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct CGAffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{CGAffineTransform=ffffff}";
};
struct UIEdgeInsets {
  float top = 0, left = 0, bottom = 0, right = 0;
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{UIEdgeInsets=ffff}";
};

// A rectangle whose origin.x or origin.y is infinite (either sign).
bool cg_rect_is_null(const CGRect& r);
// Negative sizes folded into the origin (the test is width < 0, so -0 and NaN stay).
CGRect cg_rect_standardize(const CGRect& r);
// t1 × t2: t1 applied first, then t2; every term of the product is computed, zero terms
// included, so an infinite entry times a zero term gives NaN.
CGAffineTransform cg_affine_concat(const CGAffineTransform& t1, const CGAffineTransform& t2);
CGAffineTransform cg_affine_make_rotation(float angle);
CGPoint cg_affine_apply(const CGAffineTransform& t, float x, float y);
// The rectangle functions the rest of the system uses as the guest's are.
CGRect cg_rect_apply_affine_transform(const CGRect& r, const CGAffineTransform& t);
CGRect cg_rect_intersection(const CGRect& r1, const CGRect& r2);
CGRect cg_rect_union(const CGRect& r1, const CGRect& r2);

std::span<const HostFunctionEntry> cg_geometry_functions();
// _CGPointZero, _CGSizeZero, _CGRectZero, _CGRectNull, _CGAffineTransformIdentity, _UIEdgeInsetsZero.
std::span<const DataSymbolEntry> cg_geometry_data_symbols();

}  // namespace vh
