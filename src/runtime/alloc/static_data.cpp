#include "runtime/alloc/static_data.h"

#include <cstdint>

#include "common/panic.h"

namespace vh {

GuestAddr StaticDataRegion::alloc(GuestSize size) {
  uint64_t start = (uint64_t(pointer_) + 15) & ~uint64_t(15);
  uint64_t end = start + (size ? size : 1);
  if (end > kStaticDataEnd) panic("runtime static data region exhausted");
  pointer_ = GuestAddr(end);
  return GuestAddr(start);
}

}  // namespace vh
