// The result codes that every audio service shares (OSStatus values of the platform), the
// four-character codes they and the property ids are written in, and the one rule for what a
// failed sound or movie file means to the app.
#pragma once
#include <cstdint>
#include <string_view>

namespace vh {

inline constexpr int32_t kNoErr = 0;
inline constexpr int32_t kParamErr = -50;

// A property or data buffer of the wrong size, the answer every audio service gives for it ('!siz').
inline constexpr int32_t kBadPropertySizeErr = 0x2173697A;

// A four-character code, its first character in the most significant byte ("dfmt" = 0x64666D74).
constexpr uint32_t audio_fourcc(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

// Whether a reader's or decoder's failure text names something this system does not decode (a
// codec, a format variant, a feature "not implemented yet"): the emulation stops there. Every
// other failure is a damaged or truncated file, which the app hears of as an error.
inline bool audio_failure_is_unsupported(std::string_view text) {
  return text.ends_with(" is not implemented yet") ||
         (text.find("unsupported") != std::string_view::npos && text.find("codec") != std::string_view::npos);
}

}  // namespace vh
