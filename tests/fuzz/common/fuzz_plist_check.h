// What every property-list fuzz target checks after a successful read: both writers accept the
// tree, and both forms read back to an equal tree (up to NaN reals, which compare unequal; the XML
// form keeps dates to the whole second).
#pragma once
#include <cmath>
#include <cstdint>

#include "common/plist.h"

inline bool fuzz_has_nan(const vh::PlistValue& v) {
  if (const double* d = v.as_real()) return std::isnan(*d);
  if (const vh::PlistDate* d = v.as_date()) return std::isnan(d->seconds);
  if (const auto* a = v.as_array()) {
    for (const auto& e : *a)
      if (fuzz_has_nan(e)) return true;
  }
  if (const auto* d = v.as_dict()) {
    for (const auto& [k, e] : *d)
      if (fuzz_has_nan(e)) return true;
  }
  return false;
}

// The tree with every date floored to its second, as the XML form writes it.
inline vh::PlistValue fuzz_whole_seconds(const vh::PlistValue& v) {
  if (const vh::PlistDate* d = v.as_date()) return vh::PlistValue(vh::PlistDate{std::floor(d->seconds)});
  if (const auto* a = v.as_array()) {
    vh::PlistArray out;
    for (const auto& e : *a) out.push_back(fuzz_whole_seconds(e));
    return vh::PlistValue(std::move(out));
  }
  if (const auto* d = v.as_dict()) {
    vh::PlistDict out;
    for (const auto& [k, e] : *d) out.set(k, fuzz_whole_seconds(e));
    return vh::PlistValue(std::move(out));
  }
  return v;
}

inline void fuzz_plist_check(const vh::PlistResult& r) {
  if (!r) return;
  auto bin = vh::plist_write_binary(r.value);
  if (!bin) __builtin_trap();
  auto back = vh::plist_parse(bin.bytes);
  if (!back) __builtin_trap();
  if (!fuzz_has_nan(r.value) && !(back.value == r.value)) __builtin_trap();
  // The XML writer refuses what XML cannot carry (texts that are not valid UTF-8 or hold control
  // characters, dates outside its years); what it writes reads back as the tree it was given.
  auto xml = vh::plist_write_xml(r.value);
  if (!xml || fuzz_has_nan(r.value)) return;
  auto again = vh::plist_parse(xml.bytes);
  if (!again || !(fuzz_whole_seconds(again.value) == fuzz_whole_seconds(r.value))) __builtin_trap();
}
