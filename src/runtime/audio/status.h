// The result codes that every audio service shares (OSStatus values of the platform), and the one
// rule for what a failed sound or movie file means to the app.
#pragma once
#include <cstdint>
#include <string_view>

namespace vh {

inline constexpr int32_t kNoErr = 0;
inline constexpr int32_t kParamErr = -50;

// Whether a reader's or decoder's failure text names something this system does not decode (a
// codec, a format variant, a feature "not implemented yet"): the emulation stops there. Every
// other failure is a damaged or truncated file, which the app hears of as an error.
inline bool audio_failure_is_unsupported(std::string_view text) {
  return text.ends_with(" is not implemented yet") ||
         (text.find("unsupported") != std::string_view::npos && text.find("codec") != std::string_view::npos);
}

}  // namespace vh
