#include "runtime/audio/coremedia.h"

#include "cpu/memory.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env_core.h"

namespace vh {

namespace {

// kCMTimeZero: a CMTime of value 0 (8 bytes), timescale 1, flags valid, epoch 0 (8 bytes).
GuestAddr build_cm_time_zero(Environment& env) {
  GuestAddr at = mem_static_alloc(env, 24);
  const GuestMemory& m = env_memory(env);
  m.fill(at, 0, 24);
  m.write_u32(at + 8, 1);   // timescale
  m.write_u32(at + 12, 1);  // flags: valid
  return at;
}

constexpr DataSymbolEntry kCoreMediaDataSymbols[] = {
    {"_kCMTimeZero", &build_cm_time_zero},
};

}  // namespace

std::span<const DataSymbolEntry> coremedia_data_symbols() { return kCoreMediaDataSymbols; }

}  // namespace vh
