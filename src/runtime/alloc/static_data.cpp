#include "runtime/alloc/static_data.h"

#include <cstdint>

#include "common/panic.h"
#include "cpu/cpu.h"

namespace vh {

GuestAddr StaticDataRegion::alloc(GuestSize size) {
  uint64_t start = (uint64_t(pointer_) + 15) & ~uint64_t(15);
  uint64_t end = start + (size ? size : 1);
  if (end > kStaticDataEnd) panic("runtime static data region exhausted");
  pointer_ = GuestAddr(end);
  return GuestAddr(start);
}

GuestAddr mem_static_word(Environment& env, uint32_t value) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, value);
  return cell;
}

}  // namespace vh
