// CGRectDivide and the dictionary forms of points, sizes and rectangles: a dictionary of float
// numbers under "X", "Y", "Width" and "Height", and back.
#include "runtime/cg/geometry.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"

namespace vh {

namespace {
namespace geometry_dict {

// Callers name N themselves, because it cannot be deduced from a braced list. The numbers are
// autoreleased, so nothing here has to release them.
template <size_t N>
GuestAddr dictionary_of(Environment& env, const std::array<std::pair<std::string_view, float>, N>& fields) {
  std::array<NsPair, N> pairs;
  for (size_t i = 0; i < N; i++)
    pairs[i] = {ns_string_intern(env, fields[i].first),
                ns_number_new_autoreleased(env, NumberValue::of_float(fields[i].second))};
  return ns_dictionary_from_pairs(env, pairs);
}
// The numbers under the keys, or none when the dictionary is NULL or one is missing.
template <size_t N>
std::optional<std::array<float, N>> numbers_of(Environment& env, GuestAddr dict, const std::array<std::string_view, N>& keys) {
  // A NULL dictionary fails here, before any key is looked up.
  if (!dict) return std::nullopt;
  std::array<float, N> out{};
  for (size_t i = 0; i < N; i++) {
    // One key without a usable number fails the whole read, so callers see either all N values or
    // none.
    std::optional<NumberValue> v = ns_number_value_of(env, ns_dictionary_get(env, dict, ns_string_intern(env, keys[i])));
    if (!v) return std::nullopt;
    // The number passes through double and is narrowed to float, so a value stored with more
    // precision is rounded.
    out[i] = float(ns_number_to_double(*v));
  }
  return out;
}
// The result says whether every number was read, not whether anything was stored: a null out with
// a good dictionary still gives true. On failure the guest's memory is left untouched.
template <size_t N>
bool write_floats(Environment& env, GuestAddr out, const std::optional<std::array<float, N>>& v) {
  if (!v) return false;
  // The floats go 4 bytes apart in key order: for a rectangle x at 0, y at 4, width at 8 and
  // height at 12.
  if (out)
    for (size_t i = 0; i < N; i++) env_memory(env).write_f32(out + 4 * uint32_t(i), (*v)[i]);
  return true;
}

GuestAddr CGPointCreateDictionaryRepresentation(Environment& env, CGPoint p) {
  return dictionary_of<2>(env, {{{"X", p.x}, {"Y", p.y}}});
}
GuestAddr CGSizeCreateDictionaryRepresentation(Environment& env, CGSize s) {
  return dictionary_of<2>(env, {{{"Width", s.width}, {"Height", s.height}}});
}
GuestAddr CGRectCreateDictionaryRepresentation(Environment& env, CGRect r) {
  return dictionary_of<4>(env, {{{"X", r.origin.x}, {"Y", r.origin.y}, {"Width", r.size.width}, {"Height", r.size.height}}});
}
// The keys must be listed in the order of the struct's fields, since write_floats places values by
// index alone.
bool CGPointMakeWithDictionaryRepresentation(Environment& env, GuestAddr dict, GuestAddr out) {
  return write_floats<2>(env, out, numbers_of<2>(env, dict, {"X", "Y"}));
}
bool CGSizeMakeWithDictionaryRepresentation(Environment& env, GuestAddr dict, GuestAddr out) {
  return write_floats<2>(env, out, numbers_of<2>(env, dict, {"Width", "Height"}));
}
bool CGRectMakeWithDictionaryRepresentation(Environment& env, GuestAddr dict, GuestAddr out) {
  return write_floats<4>(env, out, numbers_of<4>(env, dict, {"X", "Y", "Width", "Height"}));
}

// The slice of `amount` (clamped to 0 .. the side) from the edge (0 min x, 1 min y, 2 max x, 3 max y)
// of the standardised rectangle, and what remains; a null rectangle gives two null rectangles.
void CGRectDivide(Environment& env, CGRect r, GuestAddr slice, GuestAddr remainder, float amount, uint32_t edge) {
  CGRect s, rest;
  if (cg_rect_is_null(r)) {
    // A null rectangle is copied as it came, without standardising, and amount and edge play no
    // part.
    s = rest = r;
  } else {
    CGRect a = cg_rect_standardize(r);
    // Both results start as the whole rectangle, so each case below changes only the fields along
    // the cut axis.
    s = rest = a;
    bool horizontal = edge == 0 || edge == 2;
    float side = horizontal ? a.size.width : a.size.height;
    // Standardising has already folded a negative side, which keeps the upper bound from falling
    // below 0, as std::clamp requires.
    float cut = std::clamp(amount, 0.0f, side);
    // NaN fails both comparisons inside clamp and comes out unchanged. Replacing it with 0 gives
    // an empty slice and leaves the whole rectangle as the remainder.
    if (!(amount == amount)) cut = 0;
    switch (edge) {
      // With x 10, width 100 and amount 30, the slice is x 10, width 30 and the remainder is x 40,
      // width 70.
      case 0:
        s.size.width = cut, rest.origin.x += cut, rest.size.width -= cut;
        break;
      case 1:
        s.size.height = cut, rest.origin.y += cut, rest.size.height -= cut;
        break;
      // From the far edge it is the slice that moves: the same numbers give a slice at 10 + 100 -
      // 30 = 80, width 30, while the remainder keeps x 10 with width 70.
      case 2:
        s.origin.x += a.size.width - cut, s.size.width = cut, rest.size.width -= cut;
        break;
      case 3:
        s.origin.y += a.size.height - cut, s.size.height = cut, rest.size.height -= cut;
        break;
      default:
        break;  // no such edge: the whole rectangle both ways
    }
  }
  const GuestMemory& mem = env_memory(env);
  // Either output address may be null, and that part is then skipped.
  auto put = [&](GuestAddr at, const CGRect& v) {
    if (!at) return;
    mem.write_f32(at, v.origin.x), mem.write_f32(at + 4, v.origin.y);
    mem.write_f32(at + 8, v.size.width), mem.write_f32(at + 12, v.size.height);
  };
  put(slice, s);
  put(remainder, rest);
}

constexpr HostFunctionEntry kGeometryDictFunctions[] = {
    {"_CGPointCreateDictionaryRepresentation", host_fn<&CGPointCreateDictionaryRepresentation>},
    {"_CGSizeCreateDictionaryRepresentation", host_fn<&CGSizeCreateDictionaryRepresentation>},
    {"_CGRectCreateDictionaryRepresentation", host_fn<&CGRectCreateDictionaryRepresentation>},
    {"_CGPointMakeWithDictionaryRepresentation", host_fn<&CGPointMakeWithDictionaryRepresentation>},
    {"_CGSizeMakeWithDictionaryRepresentation", host_fn<&CGSizeMakeWithDictionaryRepresentation>},
    {"_CGRectMakeWithDictionaryRepresentation", host_fn<&CGRectMakeWithDictionaryRepresentation>},
    {"_CGRectDivide", host_fn<&CGRectDivide>},
};

}  // namespace geometry_dict
}  // namespace

// The span views a constexpr array with static storage, so it stays valid after the call.
std::span<const HostFunctionEntry> cg_geometry_dict_functions() { return geometry_dict::kGeometryDictFunctions; }

}  // namespace vh
