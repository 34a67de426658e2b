// Block literals and __block records keep their reference count in their flags word: a 15-bit
// field counted in steps of 2. The field saturates: once it reaches its largest value a copy
// adds nothing and a release takes nothing, so a block or record retained that often stays
// alive for the rest of the process instead of wrapping to a small count and being freed while
// it is still referenced.
#include "runtime/objc/blocks.h"

#include "runtime/abi/adapter.h"
#include "cpu/cpu.h"
#include "runtime/alloc/heap.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// Block literal and descriptor fields.
constexpr GuestAddr kBlockFlags = 4, kBlockInvoke = 12, kBlockDescriptor = 16;
constexpr GuestAddr kDescSize = 4, kDescCopy = 8, kDescDispose = 12;
// Byref record fields.
constexpr GuestAddr kByrefForwarding = 4, kByrefFlags = 8, kByrefSize = 12, kByrefKeep = 16, kByrefDestroy = 20;

// Field kinds of the assign and dispose helpers.
constexpr uint32_t kFieldObject = 3, kFieldBlock = 7, kFieldByref = 8, kFieldByrefCaller = 128;

bool count_saturated(uint32_t flags) { return (flags & kBlockRefCountMask) == kBlockRefCountMask; }

// The byref record's heap copy gets one more reference.
uint32_t byref_add_reference(uint32_t flags) {
  if (count_saturated(flags)) return flags;
  return ((flags & kBlockRefCountMask) + 2) | (flags & 0xFFFF0001);
}

GuestAddr byref_assign(Environment& env, GuestAddr source) {
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr rec = mem.read_u32(source + kByrefForwarding);
  uint32_t flags = mem.read_u32(rec + kByrefFlags);
  if (flags & kBlockOnHeap) {
    mem.write_u32(rec + kByrefFlags, byref_add_reference(flags));
    return rec;
  }
  uint32_t size = mem.read_u32(rec + kByrefSize);
  GuestAddr copy = env_heap(env).alloc(size);
  mem.copy_within(rec, copy, size);
  mem.write_u32(copy + kByrefForwarding, copy);
  mem.write_u32(rec + kByrefForwarding, copy);
  mem.write_u32(copy + kByrefFlags, (flags & 0xFEFF0001) | kBlockOnHeap | 4);
  if (flags & kBlockHasHelpers) {
    if (GuestAddr keep = mem.read_u32(rec + kByrefKeep)) objc_call_guest(env, keep, {copy, rec});
  }
  return copy;
}

void byref_dispose(Environment& env, GuestAddr object) {
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr rec = mem.read_u32(object + kByrefForwarding);
  uint32_t flags = mem.read_u32(rec + kByrefFlags);
  if (!(flags & kBlockOnHeap) || count_saturated(flags)) return;
  if ((flags & kBlockRefCountMask) > 2) {
    mem.write_u32(rec + kByrefFlags, flags - 2);
    return;
  }
  if (flags & kBlockHasHelpers) {
    if (GuestAddr destroy = mem.read_u32(rec + kByrefDestroy)) objc_call_guest(env, destroy, {rec});
  }
  env_heap(env).free(rec);
}

// ---- guest entry points ----

GuestAddr _Block_copy(Environment& env, GuestAddr block) { return objc_block_copy(env, block); }
void _Block_release(Environment& env, GuestAddr block) { objc_block_release(env, block); }

void _Block_object_assign(Environment& env, GuestAddr dest, GuestAddr object, uint32_t kind) {
  GuestAddr value;
  if (kind & kFieldByrefCaller) {
    if ((kind & 0x17) == kFieldBlock)
      value = objc_block_copy(env, object);
    else if ((kind & 0x1F) == kFieldObject)
      value = objc_retain(env, object);
    else
      value = object;
  } else if (kind & kFieldByref) {
    value = byref_assign(env, object);
  } else if ((kind & kFieldBlock) == kFieldBlock) {
    value = objc_block_copy(env, object);
  } else if ((kind & kFieldObject) == kFieldObject) {
    value = objc_retain(env, object);
  } else {
    value = object;
  }
  env_cpu(env).memory().write_u32(dest, value);
}

void _Block_object_dispose(Environment& env, GuestAddr object, uint32_t kind) {
  if (kind & kFieldByrefCaller) {
    if ((kind & 0x17) == kFieldBlock)
      objc_block_release(env, object);
    else if ((kind & 0x1F) == kFieldObject)
      objc_release(env, object);
  } else if (kind & kFieldByref) {
    byref_dispose(env, object);
  } else if ((kind & kFieldBlock) == kFieldBlock) {
    objc_block_release(env, object);
  } else if ((kind & kFieldObject) == kFieldObject) {
    objc_release(env, object);
  }
}

// ---- NSBlock ----

GuestAddr NSBlock_copy(Environment& env, GuestAddr self, GuestAddr) { return objc_block_copy(env, self); }
GuestAddr NSBlock_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_block_copy(env, self);
}
void NSBlock_release(Environment& env, GuestAddr self, GuestAddr) { objc_block_release(env, self); }
GuestAddr NSBlock_autorelease(Environment& env, GuestAddr self, GuestAddr) {
  objc_autorelease_reference(env, self);
  return self;
}
uint32_t NSBlock_retainCount(Environment& env, GuestAddr self, GuestAddr) {
  uint32_t flags = env_cpu(env).memory().read_u32(self + kBlockFlags);
  return (flags & kBlockOnHeap) ? (flags >> 1) & 0x7FFF : 0xFFFFFFFFu;
}
GuestAddr NSBlock_self(Environment&, GuestAddr self, GuestAddr) { return self; }

constexpr HostFunctionEntry kBlocksFunctions[] = {
    {"__Block_copy", host_fn<&_Block_copy>},
    {"__Block_release", host_fn<&_Block_release>},
    {"__Block_object_assign", host_fn<&_Block_object_assign>},
    {"__Block_object_dispose", host_fn<&_Block_object_dispose>},
};

// The Objective-C runtime's own name for a block copy.
constexpr HostFunctionEntry kBlocksLibobjcFunctions[] = {
    {"_objc_retainBlock", host_fn<&_Block_copy>},
};

GuestAddr stack_block_class(Environment& env) { return objc_class_by_name(env, "__NSStackBlock__"); }
GuestAddr global_block_class(Environment& env) { return objc_class_by_name(env, "__NSGlobalBlock__"); }
GuestAddr malloc_block_class(Environment& env) { return objc_class_by_name(env, "__NSMallocBlock__"); }

constexpr DataSymbolEntry kBlocksDataSymbols[] = {
    {"__NSConcreteStackBlock", &stack_block_class},
    {"__NSConcreteGlobalBlock", &global_block_class},
    {"__NSConcreteMallocBlock", &malloc_block_class},
};

constexpr HostMethod kBlockInstanceMethods[] = {
    {"copy", host_fn<&NSBlock_copy>},
    {"copyWithZone:", host_fn<&NSBlock_copyWithZone>},
    {"retain", host_fn<&NSBlock_copy>},
    {"release", host_fn<&NSBlock_release>},
    {"autorelease", host_fn<&NSBlock_autorelease>},
    {"retainCount", host_fn<&NSBlock_retainCount>},
    {"self", host_fn<&NSBlock_self>},
};

constexpr HostClassDescriptor kBlocksClasses[] = {
    {"NSBlock", {}, kBlockInstanceMethods, "NSObject"},
    {"__NSGlobalBlock__", {}, {}, "NSBlock"},
    {"__NSStackBlock__", {}, {}, "NSBlock"},
    {"__NSMallocBlock__", {}, {}, "NSBlock"},
};

}  // namespace

GuestAddr objc_block_copy(Environment& env, GuestAddr block) {
  if (!block) return 0;
  const GuestMemory& mem = env_cpu(env).memory();
  uint32_t flags = mem.read_u32(block + kBlockFlags);
  if (flags & kBlockIsGlobal) return block;
  if (flags & kBlockOnHeap) {
    uint32_t next = count_saturated(flags) ? flags & 0xEFFFFFFF : (flags & 0xEFFF0001) | ((flags + 2) & kBlockRefCountMask);
    mem.write_u32(block + kBlockFlags, next);
    return block;
  }
  GuestAddr desc = mem.read_u32(block + kBlockDescriptor);
  uint32_t size = mem.read_u32(desc + kDescSize);
  GuestAddr copy = env_heap(env).alloc(size);
  mem.copy_within(block, copy, size);
  mem.write_u32(copy, malloc_block_class(env));
  mem.write_u32(copy + kBlockFlags, (flags & 0xEEFF0000) | kBlockOnHeap | 2);
  if (flags & kBlockHasHelpers) {
    if (GuestAddr helper = mem.read_u32(desc + kDescCopy)) objc_call_guest(env, helper, {copy, block});
  }
  return copy;
}

void objc_block_release(Environment& env, GuestAddr block) {
  if (!block) return;
  const GuestMemory& mem = env_cpu(env).memory();
  uint32_t flags = mem.read_u32(block + kBlockFlags);
  if (!(flags & kBlockOnHeap) || count_saturated(flags)) return;
  if ((flags & kBlockRefCountMask) > 2) {
    mem.write_u32(block + kBlockFlags, flags - 2);
    return;
  }
  mem.write_u32(block + kBlockFlags, (flags & 0xFFFF0000) | kBlockDeallocating);
  if (flags & kBlockHasHelpers) {
    GuestAddr desc = mem.read_u32(block + kBlockDescriptor);
    if (GuestAddr helper = mem.read_u32(desc + kDescDispose)) objc_call_guest(env, helper, {block});
  }
  env_heap(env).free(block);
}

GuestAddr objc_block_invoke(Environment& env, GuestAddr block) { return env_cpu(env).memory().read_u32(block + kBlockInvoke); }

std::span<const HostFunctionEntry> objc_blocks_functions() { return kBlocksFunctions; }
std::span<const HostFunctionEntry> objc_blocks_libobjc_functions() { return kBlocksLibobjcFunctions; }
std::span<const DataSymbolEntry> objc_blocks_data_symbols() { return kBlocksDataSymbols; }
std::span<const HostClassDescriptor> objc_block_classes() { return kBlocksClasses; }

}  // namespace vh
