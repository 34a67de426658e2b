// NSRange as host code passes and returns it: two guest words, location then length.
#pragma once
#include <cstdint>

namespace vh {

struct NsRange {
  uint32_t location = 0;
  uint32_t length = 0;
  static constexpr bool guest_words = true;
};

}  // namespace vh
