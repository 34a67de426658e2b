// The guest address space as the host sees it: one 1 GiB block shared with the CPU engine.
// Every host access goes through these checked accessors: an access of n bytes at A is valid
// when 0x1000 <= A and A + n <= 0x40000000 (computed in 64 bits) and it touches no stack guard
// page (guest_addr.h); anything else is the fatal "guest memory fault". All guest data is
// little-endian, like the host.
//
// Two roads write guest memory. The CPU's memory() is the app's own: every write through it (the
// scalar writes, write_bytes, fill, copy_within, write_cstr, writable and check_write) refuses
// a byte of a range read-only to guest stores as the app's own store does, so host code writing
// for the app cannot forget to ask. The CPU's system_memory() writes those ranges all the same:
// it is for the loader's and the runtime's own writes (trampolines, runtime-made code, constant
// tables, the binding and relocation of the executable).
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

// The ranges guest stores may not write and what a host write into one does. The CPU keeps one
// (Cpu::protect_read_only adds to it) and its guest memory reads it.
struct GuestWriteGuard {
  GuestRanges ranges;
  uint64_t end = 0;  // the highest end among the ranges: a write from there on meets none
  // Stops the app for a host write whose first read-only byte is `at` and does not return (the
  // core's crash report); without it the stop is the fatal "WRITE_PROTECTED to <at>".
  void (*refuse)(void* context, GuestAddr at) = nullptr;
  void* context = nullptr;
};

class GuestMemory {
 public:
  GuestMemory() = default;
  // guard: the CPU's ranges that guest stores may not write; none: every write is allowed (the
  // system's road).
  GuestMemory(uint8_t* block, uint64_t size, const GuestWriteGuard* guard = nullptr)
      : block_(block), size_(size), guard_(guard ? guard : &kNoGuard) {}

  uint8_t* block() const { return block_; }
  uint64_t size() const { return size_; }

  // The host address of [addr, addr + len) after the bounds check; a fault panics.
  uint8_t* check(GuestAddr addr, uint64_t len) const {
    if (addr < kGuestLowLimit || uint64_t(addr) + len > size_ ||
        guest_range_hits_stack_guard(addr, uint64_t(addr) + len)) [[unlikely]]
      fault(addr, len);
    return block_ + addr;
  }
  // The same for a write: after the bounds check a byte of [addr, addr + len) that guest stores
  // may not write stops the app. One compare for a write above every read-only range.
  uint8_t* check_write(GuestAddr addr, uint64_t len) const {
    uint8_t* p = check(addr, len);
    if (addr < guard_->end) [[unlikely]] refuse_read_only(addr, len);
    return p;
  }

  uint8_t read_u8(GuestAddr a) const { return *check(a, 1); }
  uint16_t read_u16(GuestAddr a) const { return load<uint16_t>(a); }
  uint32_t read_u32(GuestAddr a) const { return load<uint32_t>(a); }
  uint64_t read_u64(GuestAddr a) const { return load<uint64_t>(a); }
  float read_f32(GuestAddr a) const { return load<float>(a); }
  double read_f64(GuestAddr a) const { return load<double>(a); }

  void write_u8(GuestAddr a, uint8_t v) const { *check_write(a, 1) = v; }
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
  // The same view for writing, after check_write.
  std::span<uint8_t> writable(GuestAddr addr, GuestSize len) const {
    if (len == 0) return {};
    return {check_write(addr, len), len};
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
  // (no such range starts below kGuestLowLimit): for a host function that answers such a buffer
  // with an error (EFAULT) instead of the stop its writes would give. A few compares per range
  // (there are a handful); one above them all.
  GuestAddr first_read_only(GuestAddr addr, uint64_t len) const {
    if (addr >= guard_->end || len == 0) return 0;
    uint64_t end = len > UINT64_MAX - addr ? UINT64_MAX : addr + len;
    uint64_t first = UINT64_MAX;
    for (auto [b, e] : guard_->ranges) {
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
    std::memcpy(check_write(a, sizeof(T)), &v, sizeof(T));
  }
  [[noreturn]] static void fault(GuestAddr addr, uint64_t len);
  // Stops the app when [addr, addr + len) holds a read-only byte.
  void refuse_read_only(GuestAddr addr, uint64_t len) const;

  static inline const GuestWriteGuard kNoGuard{};

  uint8_t* block_ = nullptr;
  uint64_t size_ = 0;
  const GuestWriteGuard* guard_ = &kNoGuard;
};

}  // namespace vh
