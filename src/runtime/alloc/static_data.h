// The static data region 0x0F100000..0x10000000: guest data made by the system that lives as
// long as the process (selector names, class structures, constants, code blobs, argument strings,
// per-thread cells). A bump allocator, 16-byte aligned, never freed.
#pragma once
#include "cpu/guest_addr.h"
#include "runtime/core/env_core.h"

namespace vh {

class StaticDataRegion {
 public:
  // Hands out size bytes (0 counts as 1) at the pointer rounded up to 16; the fatal
  // "runtime static data region exhausted" when the end would pass 0x10000000.
  GuestAddr alloc(GuestSize size);
  GuestAddr pointer() const { return pointer_; }
  void set_pointer(GuestAddr p) { pointer_ = p; }

 private:
  GuestAddr pointer_ = kStaticDataBase;
};

// The one static allocation every host function performs through.
inline GuestAddr mem_static_alloc(Environment& env, GuestSize size) { return env_static_data(env).alloc(size); }
// A new 4-byte cell of the region holding value: the cell of an exported constant.
GuestAddr mem_static_word(Environment& env, uint32_t value);

}  // namespace vh
