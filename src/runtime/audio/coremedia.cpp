#include "runtime/audio/coremedia.h"

#include "cpu/memory.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env_core.h"

namespace vh {

namespace {

// A CMTime: value (8 bytes), timescale, flags, epoch (8 bytes); value and epoch 0 in every
// constant. CMTimeFlags: valid 1, positive infinity 4, negative infinity 8, indefinite 16.
template <uint32_t Timescale, uint32_t Flags>
GuestAddr build_cm_time(Environment& env) {
  GuestAddr at = mem_static_alloc(env, 24);
  const GuestMemory& m = env_memory(env);
  m.fill(at, 0, 24);
  m.write_u32(at + 8, Timescale);
  m.write_u32(at + 12, Flags);
  return at;
}

constexpr DataSymbolEntry kCoreMediaDataSymbols[] = {
    {"_kCMTimeZero", &build_cm_time<1, 1>},
    {"_kCMTimeInvalid", &build_cm_time<0, 0>},
    {"_kCMTimeIndefinite", &build_cm_time<0, 1 | 16>},
    {"_kCMTimePositiveInfinity", &build_cm_time<0, 1 | 4>},
    {"_kCMTimeNegativeInfinity", &build_cm_time<0, 1 | 8>},
};

}  // namespace

std::span<const DataSymbolEntry> coremedia_data_symbols() { return kCoreMediaDataSymbols; }

}  // namespace vh
