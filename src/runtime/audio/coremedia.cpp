#include "runtime/audio/coremedia.h"

#include "cpu/memory.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env_core.h"

namespace vh {

namespace {

// A CMTime: value (8 bytes), timescale, flags, epoch (8 bytes); value and epoch 0 in every
// constant.
GuestAddr build_cm_time(Environment& env, uint32_t timescale, uint32_t flags) {
  GuestAddr at = mem_static_alloc(env, 24);
  const GuestMemory& m = env_memory(env);
  m.fill(at, 0, 24);
  m.write_u32(at + 8, timescale);
  m.write_u32(at + 12, flags);
  return at;
}

// CMTimeFlags: valid 1, positive infinity 4, negative infinity 8, indefinite 16.
template <uint32_t Timescale, uint32_t Flags>
GuestAddr build_constant(Environment& env) {
  return build_cm_time(env, Timescale, Flags);
}

constexpr DataSymbolEntry kCoreMediaDataSymbols[] = {
    {"_kCMTimeZero", &build_constant<1, 1>},
    {"_kCMTimeInvalid", &build_constant<0, 0>},
    {"_kCMTimeIndefinite", &build_constant<0, 1 | 16>},
    {"_kCMTimePositiveInfinity", &build_constant<0, 1 | 4>},
    {"_kCMTimeNegativeInfinity", &build_constant<0, 1 | 8>},
};

}  // namespace

std::span<const DataSymbolEntry> coremedia_data_symbols() { return kCoreMediaDataSymbols; }

}  // namespace vh
