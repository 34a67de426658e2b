// Guest addresses and sizes, and the fixed map of the guest's 1 GiB address space.
#pragma once
#include <cstdint>

namespace vh {

// A 32-bit guest address; 0 is NULL.
using GuestAddr = uint32_t;
// A 32-bit guest byte count.
using GuestSize = uint32_t;

// The guest address map, shared by the whole system.
inline constexpr GuestAddr kGuestPageSize = 0x1000;
inline constexpr GuestAddr kGuestLowLimit = 0x1000;          // page 0 is never mapped
inline constexpr uint64_t kGuestMemorySize = 0x40000000;     // end of guest memory
inline constexpr GuestAddr kTrampolineBase = 0x0F000000;     // host trampolines, 8 bytes each
inline constexpr GuestAddr kTrampolineEnd = 0x0F100000;
// Its upper half holds the leaf host functions' trampolines, the only ones whose second word
// answers calls: the CPU watches that half alone, so no other call passes the watch.
inline constexpr GuestAddr kLeafTrampolineBase = 0x0F080000;
inline constexpr GuestAddr kStaticDataBase = 0x0F100000;     // static data region (bump, never freed)
inline constexpr GuestAddr kStaticCodeBase = 0x0FF00000;     // its last MiB: runtime-made code, constant tables
inline constexpr GuestAddr kStaticDataEnd = 0x10000000;
inline constexpr GuestAddr kHeapBase = 0x10000000;           // guest heap
inline constexpr GuestAddr kHeapEnd = 0x30000000;
inline constexpr GuestAddr kThreadStacksBase = 0x30000000;   // secondary thread stacks, 512 KiB slots
inline constexpr GuestAddr kThreadStacksEnd = 0x3FF00000;
inline constexpr GuestAddr kMainStackTop = 0x3FFFEFD0;       // process start block; stack grows below

// Stack guard pages: the lowest page of each 512 KiB thread slot, and the page right above the
// slots at the bottom of the main thread's stack range (the same rhythm continued). Neither guest
// code nor the host accessors reach them, so a stack that runs over its end faults at once instead
// of writing into the next stack down or the heap.
inline constexpr GuestSize kStackSlotSize = 0x80000;
inline constexpr GuestAddr kStackGuardsEnd = kThreadStacksEnd + kGuestPageSize;

// Whether [begin, end) touches a stack guard page.
constexpr bool guest_range_hits_stack_guard(uint64_t begin, uint64_t end) {
  if (end <= kThreadStacksBase || begin >= kStackGuardsEnd || begin >= end) return false;
  uint64_t from = begin < kThreadStacksBase ? kThreadStacksBase : begin;
  uint64_t offset = (from - kThreadStacksBase) % kStackSlotSize;
  if (offset < kGuestPageSize) return true;
  uint64_t next_guard = from - offset + kStackSlotSize;
  return next_guard < end && next_guard < kStackGuardsEnd;
}

// A guest pointer: a 32-bit address that remembers the type of what it points to.
// The pointee's guest layout is the caller's concern; arithmetic is in guest bytes.
template <class T>
struct GuestPtr {
  GuestAddr addr = 0;

  constexpr GuestPtr() = default;
  constexpr explicit GuestPtr(GuestAddr a) : addr(a) {}
  constexpr explicit operator bool() const { return addr != 0; }
  constexpr bool operator==(const GuestPtr&) const = default;
  // The address `bytes` further on, with the same pointee type.
  constexpr GuestPtr offset(GuestSize bytes) const { return GuestPtr(addr + bytes); }
  template <class U>
  constexpr GuestPtr<U> cast() const { return GuestPtr<U>(addr); }
};

}  // namespace vh
