// The static data region 0x0F100000..0x10000000: guest data made by the system that lives as
// long as the process (selector names, class structures, constants, argument strings, per-thread
// cells). A bump allocator, 16-byte aligned, never freed. Its last MiB, from 0x0FF00000, holds what
// the guest only reads and runs (runtime-made code, constant tables), on pages read-only to guest
// stores, with a bump allocator of its own.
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
  // The same in the read-only part; "runtime read-only data region exhausted" past its end.
  GuestAddr alloc_read_only(GuestSize size);

 private:
  GuestAddr pointer_ = kStaticDataBase;
  GuestAddr read_only_pointer_ = kStaticCodeBase;
};

// The one static allocation every host function performs through.
inline GuestAddr mem_static_alloc(Environment& env, GuestSize size) { return env_static_data(env).alloc(size); }
// A block the guest may read and run but never store to: code the system writes, constant tables.
inline GuestAddr mem_static_alloc_read_only(Environment& env, GuestSize size) {
  return env_static_data(env).alloc_read_only(size);
}
// A new 4-byte cell of the region holding value: the cell of an exported constant.
GuestAddr mem_static_word(Environment& env, uint32_t value);

}  // namespace vh
