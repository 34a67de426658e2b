// NSRange as host code passes and returns it: two guest words, location then length.
#pragma once
#include <string_view>
#include <cstdint>

namespace vh {

struct NsRange {
  uint32_t location = 0;
  uint32_t length = 0;
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{_NSRange=II}";
};

}  // namespace vh
