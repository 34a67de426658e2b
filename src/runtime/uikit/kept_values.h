// Values an object keeps and answers for the app without drawing or acting on them: the
// customisations of bars, bar items and controls (images and title attributes by state and bar
// metrics, offsets, insets, tints, flags). One record per object; each key packs a slot with the
// one or two words (control state, bar metrics, segment, toolbar position) it was set for.
// Objects are retained (or copied where the platform copies), and dropped with the object.
#pragma once
#include <bit>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>

#include "runtime/foundation/geometry_values.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/records.h"

namespace vh {

// UIKit's offset of a title or a background: horizontal, then vertical.
struct UiOffset {
  float horizontal = 0, vertical = 0;
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{UIOffset=ff}";
};

struct UiKeptValuesState {
  std::map<uint64_t, GuestAddr> objects;  // retained (copies for the dictionaries, sets and arrays)
  std::map<uint64_t, UiOffset> offsets;   // a float or a flag keeps its value in horizontal
  std::map<uint64_t, UIEdgeInsets> insets;
  bool customizing = false;  // a tab bar's
};
VH_OBJC_RECORD_WITH_TAKE(UiKeptValuesState, ui_ext_kept_values, ui_ext_take_kept_values)

// Releases what the object kept; for the deallocs of the objects that keep values.
void ui_kept_values_drop(Environment& env, GuestAddr obj);

// The controls' kept customisations (controls_extras.cpp).
std::span<const HostCategoryDescriptor> uikit_controls_extras_categories();

// The first slot of each owner's range, so that the owners' slots never meet (the bars' and bar
// items' are 1 to 63).
inline constexpr uint64_t kKeptSlotControls = 64;
inline constexpr uint64_t kKeptSlotViewController = 128;
// The segmented control's, which its drawing and layout read.
inline constexpr uint64_t kKeptSegmentContentOffset = kKeptSlotControls;
inline constexpr uint64_t kKeptSegmentApportionsByContent = kKeptSlotControls + 1;

namespace kept {

constexpr uint64_t key(uint64_t slot, uint32_t a = 0, uint32_t b = 0) {
  return (slot << 48) | (uint64_t(a & 0xFFFFFF) << 24) | (b & 0xFFFFFF);
}

inline GuestAddr object_at(Environment& env, GuestAddr self, uint64_t k) {
  const UiKeptValuesState* x = objc_record_peek<UiKeptValuesState>(env, self);
  if (!x) return 0;
  auto it = x->objects.find(k);
  return it == x->objects.end() ? 0 : it->second;
}
// Keeps obj (retained, or a copy when asked) under the key; nil takes the key away.
inline void store_object(Environment& env, GuestAddr self, uint64_t k, GuestAddr obj, bool copy = false) {
  GuestAddr kept = obj ? (copy ? objc_copy(env, obj) : objc_retain(env, obj)) : 0;
  GuestAddr old = object_at(env, self, k);
  if (kept) ui_ext_kept_values(env, self).objects[k] = kept;
  else if (UiKeptValuesState* x = objc_record_peek_mut<UiKeptValuesState>(env, self)) x->objects.erase(k);
  objc_release(env, old);
}
inline UiOffset offset_at(Environment& env, GuestAddr self, uint64_t k, UiOffset fallback = {}) {
  const UiKeptValuesState* x = objc_record_peek<UiKeptValuesState>(env, self);
  if (!x) return fallback;
  auto it = x->offsets.find(k);
  return it == x->offsets.end() ? fallback : it->second;
}
inline void store_offset(Environment& env, GuestAddr self, uint64_t k, UiOffset v) {
  ui_ext_kept_values(env, self).offsets[k] = v;
}

// ---- one body per shape of accessor, the slot a template argument ----

template <uint64_t S>
GuestAddr get_object(Environment& env, GuestAddr self, GuestAddr) {
  return object_at(env, self, key(S));
}
template <uint64_t S>
void set_object(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  store_object(env, self, key(S), obj);
}
template <uint64_t S>
void set_copy(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  store_object(env, self, key(S), obj, true);
}
template <uint64_t S>
GuestAddr get_object_by(Environment& env, GuestAddr self, GuestAddr, uint32_t a) {
  return object_at(env, self, key(S, a));
}
template <uint64_t S>
void set_object_by(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t a) {
  store_object(env, self, key(S, a), obj);
}
template <uint64_t S>
void set_copy_by(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t a) {
  store_object(env, self, key(S, a), obj, true);
}
template <uint64_t S>
GuestAddr get_object_by2(Environment& env, GuestAddr self, GuestAddr, uint32_t a, uint32_t b) {
  return object_at(env, self, key(S, a, b));
}
template <uint64_t S>
void set_object_by2(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t a, uint32_t b) {
  store_object(env, self, key(S, a, b), obj);
}
template <uint64_t S>
float get_float_by(Environment& env, GuestAddr self, GuestAddr, uint32_t a) {
  return offset_at(env, self, key(S, a)).horizontal;
}
template <uint64_t S>
void set_float_by(Environment& env, GuestAddr self, GuestAddr, float v, uint32_t a) {
  store_offset(env, self, key(S, a), UiOffset{v, 0});
}
template <uint64_t S>
UiOffset get_offset_by(Environment& env, GuestAddr self, GuestAddr, uint32_t a) {
  return offset_at(env, self, key(S, a));
}
template <uint64_t S>
void set_offset_by(Environment& env, GuestAddr self, GuestAddr, UiOffset v, uint32_t a) {
  store_offset(env, self, key(S, a), v);
}
template <uint64_t S>
UiOffset get_offset_by2(Environment& env, GuestAddr self, GuestAddr, uint32_t a, uint32_t b) {
  return offset_at(env, self, key(S, a, b));
}
template <uint64_t S>
void set_offset_by2(Environment& env, GuestAddr self, GuestAddr, UiOffset v, uint32_t a, uint32_t b) {
  store_offset(env, self, key(S, a, b), v);
}
// A flag, answering Default until it is set.
template <uint64_t S, bool Default = false>
bool get_flag(Environment& env, GuestAddr self, GuestAddr) {
  return offset_at(env, self, key(S), UiOffset{Default ? 1.0f : 0.0f, 0}).horizontal != 0;
}
template <uint64_t S>
void set_flag(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  store_offset(env, self, key(S), UiOffset{(flag & 0xFF) ? 1.0f : 0.0f, 0});
}
// A word (an enumeration or a bit set), answering Default until it is set.
template <uint64_t S, uint32_t Default = 0>
uint32_t get_word(Environment& env, GuestAddr self, GuestAddr) {
  const UiKeptValuesState* x = objc_record_peek<UiKeptValuesState>(env, self);
  if (!x) return Default;
  auto it = x->insets.find(key(S));
  return it == x->insets.end() ? Default : std::bit_cast<uint32_t>(it->second.top);
}
template <uint64_t S>
void set_word(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_kept_values(env, self).insets[key(S)] = UIEdgeInsets{std::bit_cast<float>(v), 0, 0, 0};
}
template <uint64_t S>
UIEdgeInsets get_insets(Environment& env, GuestAddr self, GuestAddr) {
  const UiKeptValuesState* x = objc_record_peek<UiKeptValuesState>(env, self);
  if (!x) return {};
  auto it = x->insets.find(key(S));
  return it == x->insets.end() ? UIEdgeInsets{} : it->second;
}
template <uint64_t S>
void set_insets(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets i) {
  ui_ext_kept_values(env, self).insets[key(S)] = i;
}

}  // namespace kept

}  // namespace vh
