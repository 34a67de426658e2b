#include "runtime/alloc/static_data.h"

#include <cstdint>

#include "common/panic.h"
#include "cpu/cpu.h"

namespace vh {

namespace {

GuestAddr bump(GuestAddr& pointer, GuestSize size, uint64_t limit, const char* exhausted) {
  uint64_t start = (uint64_t(pointer) + 15) & ~uint64_t(15);
  uint64_t end = start + (size ? size : 1);
  if (end > limit) panic(exhausted);
  pointer = GuestAddr(end);
  return GuestAddr(start);
}

}  // namespace

GuestAddr StaticDataRegion::alloc(GuestSize size) {
  return bump(pointer_, size, kStaticCodeBase, "runtime static data region exhausted");
}
GuestAddr StaticDataRegion::alloc_read_only(GuestSize size) {
  return bump(read_only_pointer_, size, kStaticDataEnd, "runtime read-only data region exhausted");
}

GuestAddr mem_static_word(Environment& env, uint32_t value) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, value);
  return cell;
}

}  // namespace vh
