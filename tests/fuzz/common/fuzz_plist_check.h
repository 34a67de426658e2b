// What every property-list fuzz target checks after a successful read: both writers accept the
// tree, and the binary form reads back to an equal tree (up to NaN reals, which compare unequal).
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

inline void fuzz_plist_check(const vh::PlistResult& r) {
  if (!r) return;
  auto bin = vh::plist_write_binary(r.value);
  if (!bin) __builtin_trap();
  auto back = vh::plist_parse(bin.bytes);
  if (!back) __builtin_trap();
  if (!fuzz_has_nan(r.value) && !(back.value == r.value)) __builtin_trap();
  (void)vh::plist_write_xml(r.value);
}
