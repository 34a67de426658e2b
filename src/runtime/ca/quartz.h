// Core Animation's animation objects and timing functions. An animation (CAAnimation and its
// four subclasses) is a property bag: an ordered list of (key, value) entries in the host-object
// store, in order of last setting; the animation engine reads them by key when the app adds the
// animation to a layer. A CAMediaTimingFunction keeps its two inner control points.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// An entry's value: an object (owned once when not nil) or a 64-bit number.
struct CaAnimationValue {
  bool is_object = false;
  GuestAddr object = 0;
  double number = 0;
  static CaAnimationValue of_object(GuestAddr id) { return {true, id, 0}; }
  static CaAnimationValue of_number(double v) { return {false, 0, v}; }
};

struct CaAnimationProperty {
  std::string key;
  CaAnimationValue value;
};

struct CaAnimationState {
  std::vector<CaAnimationProperty> entries;  // one per key, in order of last setting
};
VH_HOST_STATE_ACCESSORS(CaAnimationState, caanimation)

// The inner control points of the cubic from (0, 0) to (1, 1), stored as given.
struct CaMediaTimingFunctionState {
  float c1x = 0, c1y = 0, c2x = 1, c2y = 1;
};
VH_HOST_STATE_ACCESSORS(CaMediaTimingFunctionState, camediatimingfunction)

// Stores the value under the key (the object retained before an old value is released),
// attaching an empty state to an animation that has none.
void ca_animation_set_property(Environment& env, GuestAddr animation, std::string_view key, CaAnimationValue value);
// The entry's value; none without state or entry.
std::optional<CaAnimationValue> ca_animation_property(Environment& env, GuestAddr animation, std::string_view key);

std::span<const HostClassDescriptor> ca_quartz_classes();

}  // namespace vh
