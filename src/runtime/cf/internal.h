// What the CF modules share among themselves: guest memory, one-message sends and the checks of
// guest-given counts.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/memory.h"
#include "runtime/core/env_core.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh::cf_detail {

inline const GuestMemory& mem(Environment& env) { return env_cpu(env).memory(); }

// Sends the selector with the argument words; answers r0.
inline uint32_t send(Environment& env, GuestAddr receiver, std::string_view selector,
                     std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, receiver, objc_intern_selector(env, selector), args).first;
}

// A CFRange answered by value (the adapter writes its two words).
struct CfRange {
  int32_t location = 0;
  int32_t length = 0;
  static constexpr bool guest_words = true;
};

// A GetTypeID function: answers its family's number.
template <uint32_t Id>
uint32_t cf_type_id(Environment&) {
  return Id;
}

// A new instance of the named class (+1), without init.
GuestAddr alloc_of(Environment& env, std::string_view class_name);

// The n 32-bit words at addr (none for n <= 0); the whole range is checked before any host
// buffer is sized.
std::vector<GuestAddr> read_words(Environment& env, GuestAddr addr, int32_t n);
// The n bytes at addr (none for n <= 0 or a NULL pointer), checked first.
std::vector<uint8_t> read_bytes(Environment& env, GuestAddr addr, int32_t n);
// n little-endian UTF-16 units at addr (none for n <= 0), checked first.
std::u16string read_units(Environment& env, GuestAddr addr, int32_t n);

// An app's client context (version at +0, info at +4, retain at +8, release at +12, the rest
// unread): the info pointer after the context's retain callback, and its release callback. A
// NULL context gives neither.
struct CfClientInfo {
  GuestAddr info = 0;
  GuestAddr release = 0;  // (info), 0 when none
};
CfClientInfo read_client_context(Environment& env, GuestAddr context);

// The items sorted by a stable merge sort whose every comparison is one call of the app's
// comparator (left, right, context), read as signed: above 0 takes the right item.
std::vector<GuestAddr> merge_sort_with(Environment& env, std::vector<GuestAddr> items, GuestAddr comparator,
                                       GuestAddr context);

}  // namespace vh::cf_detail
