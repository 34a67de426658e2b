#include "runtime/objc/block_imps.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/guestcode/guest_code.h"
#include "runtime/objc/blocks.h"

namespace vh {

namespace {

// A method's arguments are (self, _cmd, ...), a block's (block, ...): the routine moves self to
// the second argument, puts the block in the first and jumps to the block's invoke, so the
// block sees (block, self, ...) with every later argument where the caller put it. A method that
// returns a structure has the result's address first; its block keeps it there and takes
// (result, block, self, ...). The block's address is the routine's last word.
constexpr uint32_t kPlainRoutine[] = {
    0xE1A01000,  // mov r1, r0
    0xE59F0000,  // ldr r0, [pc]      (the block)
    0xE590F00C,  // ldr pc, [r0, #12] (its invoke)
    0,
};
constexpr uint32_t kStretRoutine[] = {
    0xE1A02001,  // mov r2, r1
    0xE59F1000,  // ldr r1, [pc]
    0xE591F00C,  // ldr pc, [r1, #12]
    0,
};
constexpr GuestSize kRoutineSize = sizeof kPlainRoutine;
constexpr GuestAddr kBlockWord = 12;
constexpr uint32_t kBlockUsesStret = 1u << 29;

// The routines handed out, with the copy of the block each calls; the routines of removed blocks
// wait for the next block of their kind, as the static data they live in is never given back.
struct BlockImpState {
  struct Imp {
    GuestAddr block;
    bool stret;
  };
  std::unordered_map<GuestAddr, Imp> imps;
  std::vector<GuestAddr> spare[2];  // plain, structure-returning
};

GuestAddr _imp_implementationWithBlock(Environment& env, GuestAddr block) {
  GuestAddr kept = objc_block_copy(env, block);
  if (!kept) return 0;
  const bool stret = (env_memory(env).read_u32(kept + 4) & kBlockUsesStret) != 0;
  BlockImpState& st = env_state<BlockImpState>(env);
  GuestAddr routine;
  if (!st.spare[stret].empty()) {
    routine = st.spare[stret].back();
    st.spare[stret].pop_back();
  } else {
    const uint32_t* words = stret ? kStretRoutine : kPlainRoutine;
    routine = guestcode_write(env, std::span(reinterpret_cast<const uint8_t*>(words), kRoutineSize), kRoutineSize);
  }
  env_system_memory(env).write_u32(routine + kBlockWord, kept);
  env_cpu(env).invalidate_code(routine, kRoutineSize);
  env_state<BlockImpState>(env).imps[routine] = {kept, stret};
  return routine;
}

GuestAddr _imp_getBlock(Environment& env, GuestAddr imp) {
  const auto& imps = env_state<BlockImpState>(env).imps;
  auto it = imps.find(imp);
  return it == imps.end() ? 0 : it->second.block;
}

// Lets the block go; its routine is free for another block. NO for an IMP no block made.
bool _imp_removeBlock(Environment& env, GuestAddr imp) {
  BlockImpState& st = env_state<BlockImpState>(env);
  auto it = st.imps.find(imp);
  if (it == st.imps.end()) return false;
  const BlockImpState::Imp made = it->second;
  st.imps.erase(it);
  st.spare[made.stret].push_back(imp);
  env_system_memory(env).write_u32(imp + kBlockWord, 0);
  objc_block_release(env, made.block);
  return true;
}

constexpr HostFunctionEntry kBlockImpFunctions[] = {
    {"_imp_implementationWithBlock", host_fn<&_imp_implementationWithBlock>},
    {"_imp_getBlock", host_fn<&_imp_getBlock>},
    {"_imp_removeBlock", host_fn<&_imp_removeBlock>},
};

}  // namespace

std::span<const HostFunctionEntry> objc_block_imp_functions() { return kBlockImpFunctions; }

}  // namespace vh
