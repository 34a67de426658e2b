// The rectangle and transform functions the system answers itself over the guest's geometry
// values (foundation/geometry_values.h), and the geometry constants.
// All arithmetic is 32-bit float; the edge rules (null and negative rectangles, touching edges,
// NaN) are the platform's and apps rely on them.
#pragma once
#include <string_view>
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/foundation/geometry_values.h"

namespace vh {

// A rectangle whose origin.x or origin.y is infinite (either sign).
bool cg_rect_is_null(const CGRect& r);
// Negative sizes folded into the origin (the test is width < 0, so -0 and NaN stay).
CGRect cg_rect_standardize(const CGRect& r);
// t1 × t2: t1 applied first, then t2; every term of the product is computed, zero terms
// included, so an infinite entry times a zero term gives NaN.
CGAffineTransform cg_affine_concat(const CGAffineTransform& t1, const CGAffineTransform& t2);
CGAffineTransform cg_affine_make_rotation(float angle);
// The inverse; a transform whose determinant is zero has none and comes back unchanged.
CGAffineTransform cg_affine_invert(const CGAffineTransform& t);
CGPoint cg_affine_apply(const CGAffineTransform& t, float x, float y);
// The rectangle functions the rest of the system uses as the guest's are.
CGRect cg_rect_apply_affine_transform(const CGRect& r, const CGAffineTransform& t);
CGRect cg_rect_intersection(const CGRect& r1, const CGRect& r2);
CGRect cg_rect_union(const CGRect& r1, const CGRect& r2);

std::span<const HostFunctionEntry> cg_geometry_functions();
// CGRectDivide and the dictionary representations (geometry_dict.cpp).
std::span<const HostFunctionEntry> cg_geometry_dict_functions();
// _CGPointZero, _CGSizeZero, _CGRectZero, _CGRectNull, _CGAffineTransformIdentity.
std::span<const DataSymbolEntry> cg_geometry_data_symbols();

}  // namespace vh
