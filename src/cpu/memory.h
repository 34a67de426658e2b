// The guest address space as the host sees it: one 1 GiB block shared with the CPU engine.
// Every host access goes through these checked accessors: an access of n bytes at A is valid
// when 0x1000 <= A and A + n <= 0x40000000 (computed in 64 bits) and it touches no stack guard
// page (guest_addr.h); anything else is the fatal "guest memory fault". All guest data is
// little-endian, like the host.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

// Page-aligned [begin, end) ranges of guest memory.
using GuestRanges = std::vector<std::pair<uint64_t, uint64_t>>;

class GuestMemory {
 public:
  GuestMemory() = default;
  // read_only: the CPU's list of the ranges that guest stores may not write (or none).
  GuestMemory(uint8_t* block, uint64_t size, const GuestRanges* read_only = nullptr)
      : block_(block), size_(size), read_only_(read_only) {}

  uint8_t* block() const { return block_; }
  uint64_t size() const { return size_; }

  // The host address of [addr, addr + len) after the bounds check; a fault panics.
  uint8_t* check(GuestAddr addr, uint64_t len) const {
    if (addr < kGuestLowLimit || uint64_t(addr) + len > size_ ||
        guest_range_hits_stack_guard(addr, uint64_t(addr) + len)) [[unlikely]]
      fault(addr, len);
    return block_ + addr;
  }

  uint8_t read_u8(GuestAddr a) const { return *check(a, 1); }
  uint16_t read_u16(GuestAddr a) const { return load<uint16_t>(a); }
  uint32_t read_u32(GuestAddr a) const { return load<uint32_t>(a); }
  uint64_t read_u64(GuestAddr a) const { return load<uint64_t>(a); }
  float read_f32(GuestAddr a) const { return load<float>(a); }
  double read_f64(GuestAddr a) const { return load<double>(a); }

  void write_u8(GuestAddr a, uint8_t v) const { *check(a, 1) = v; }
  void write_u16(GuestAddr a, uint16_t v) const { store(a, v); }
  void write_u32(GuestAddr a, uint32_t v) const { store(a, v); }
  void write_u64(GuestAddr a, uint64_t v) const { store(a, v); }
  void write_f32(GuestAddr a, float v) const { store(a, v); }
  void write_f64(GuestAddr a, double v) const { store(a, v); }

  // Typed access through a guest pointer to a scalar.
  template <class T>
  T read(GuestPtr<T> p) const { return load<T>(p.addr); }
  template <class T>
  void write(GuestPtr<T> p, T v) const { store(p.addr, v); }

  // A checked, borrowed view of guest bytes for bulk host work (memcpy, strings, pixels).
  // Length 0 is never checked and gives an empty view.
  std::span<uint8_t> bytes(GuestAddr addr, GuestSize len) const {
    if (len == 0) return {};
    return {check(addr, len), len};
  }
  void write_bytes(GuestAddr addr, std::span<const uint8_t> data) const;
  void write_bytes(GuestAddr addr, std::string_view data) const {
    write_bytes(addr, std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  }
  void fill(GuestAddr addr, uint8_t value, GuestSize len) const;
  // memmove inside guest memory; the source range is checked first.
  void copy_within(GuestAddr src, GuestAddr dst, GuestSize len) const;

  // NUL-terminated strings: the start gets the one-byte check, the scan runs to the end of
  // guest memory; no NUL before it is the fault "unterminated string at ...".
  std::string_view cstr_bytes(GuestAddr addr) const;
  GuestSize strlen(GuestAddr addr) const { return GuestSize(cstr_bytes(addr).size()); }
  // An owned copy; invalid UTF-8 sequences become U+FFFD.
  std::string read_cstring(GuestAddr addr) const;
  // The bytes, then one NUL after them.
  void write_cstr(GuestAddr addr, std::string_view text) const;

  // The first byte of [addr, addr + len) that lies in a range read-only to guest stores, or 0
  // (no such range starts below kGuestLowLimit). The host accessors write those ranges all the
  // same: host code that writes for the app asks this first. A few compares per range (there
  // are a handful); none without the CPU's list.
  GuestAddr first_read_only(GuestAddr addr, uint64_t len) const {
    if (!read_only_ || len == 0) return 0;
    uint64_t end = len > UINT64_MAX - addr ? UINT64_MAX : addr + len;
    uint64_t first = UINT64_MAX;
    for (auto [b, e] : *read_only_) {
      uint64_t at = addr > b ? addr : b;
      if (at < e && at < end && at < first) first = at;
    }
    return first == UINT64_MAX ? 0 : GuestAddr(first);
  }

 private:
  template <class T>
  T load(GuestAddr a) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(&v, check(a, sizeof(T)), sizeof(T));
    return v;
  }
  template <class T>
  void store(GuestAddr a, T v) const {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(check(a, sizeof(T)), &v, sizeof(T));
  }
  [[noreturn]] static void fault(GuestAddr addr, uint64_t len);

  uint8_t* block_ = nullptr;
  uint64_t size_ = 0;
  const GuestRanges* read_only_ = nullptr;
};

}  // namespace vh
