// The result codes that every audio service shares (OSStatus values of the platform).
#pragma once
#include <cstdint>

namespace vh {

inline constexpr int32_t kNoErr = 0;
inline constexpr int32_t kParamErr = -50;

}  // namespace vh
