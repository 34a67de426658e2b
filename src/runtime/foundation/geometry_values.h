// The guest's 2-D and 3-D geometry values: points, sizes, rectangles, affine and 3-D transforms,
// edge insets. Foundation's coders and string functions read and write them; Core Graphics, Core
// Animation and UIKit compute with them (their functions are in cg/geometry.h).
#pragma once
#include <string_view>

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

// The guest's 3-D transform: m11, m12, m13, m14, m21, ... m44, row by row.
struct CATransform3D {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{CATransform3D=ffffffffffffffff}";
};

}  // namespace vh
