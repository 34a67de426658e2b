// Foundation's part of the Environment: the interned strings, the
// decoded forms of the app's string literals, the one NSNull object and the type-encoding texts
// handed out by objCType.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/objc/runtime.h"

namespace vh {

// A string literal as last decoded: the three words it was read from, its text and UTF-16 units.
// Kept only for literals whose characters lie in the app's __TEXT segment, which the app does
// not write; it is read again when any of the words changed.
struct LiteralText {
  uint32_t flags = 0;
  GuestAddr data = 0;
  uint32_t length = 0;
  bool kept = false;
  std::string text;
  std::shared_ptr<const std::u16string> units;
};

struct FoundationState {
  StringMap<GuestAddr> interned;  // the InternedStringMap: text -> permanent NSString
  std::unordered_map<GuestAddr, LiteralText> literals;
  GuestAddr constant_string_class = 0;  // __NSCFConstantString, once looked up
  std::optional<std::pair<uint64_t, uint64_t>> app_text;  // __TEXT's [start, end), once looked up
  GuestAddr null_object = 0;      // the NSNull object, 0 until made
  std::array<GuestAddr, 5> number_types{};  // objCType texts of the five number kinds
  StringMap<GuestAddr> value_types;         // objCType texts of NSValue encodings
};

// The Environment's member, made on first use (foundation/state.cpp).
FoundationState& env_foundation(Environment& env);

}  // namespace vh
