// Helpers shared by the property-list readers and writers (their UTF-8 is common/text.h's).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/plist.h"
#include "common/text.h"

namespace vh::plist_detail {

inline PlistResult failure(std::string text, PlistFormat format) {
  PlistResult r;
  r.error = std::move(text);
  r.format = format;
  return r;
}

// Seconds between 1970-01-01 and the property lists' reference date 2001-01-01.
inline constexpr int64_t kReferenceEpochOffset = 978307200;

}  // namespace vh::plist_detail
