#include "runtime/libc/fenv.h"

#include <cmath>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env_core.h"

namespace vh {

namespace {

// The guest's fenv_t is four words, the FPSCR first; fexcept_t is 16 bits.
constexpr uint32_t kFenvBytes = 16;
constexpr uint32_t kAllExcept = 0x1F;  // FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT
constexpr uint32_t kRoundingMask = 0x00C00000;
// What an environment carries: the rounding mode and the flags; the other control bits stay.
constexpr uint32_t kEnvironmentMask = kRoundingMask | kAllExcept;

uint32_t fpscr(Environment& env) { return env_cpu(env).get_fpscr(); }
void set_fpscr(Environment& env, uint32_t v) { env_cpu(env).set_fpscr(v); }

int32_t libc_feclearexcept(Environment& env, int32_t excepts) {
  set_fpscr(env, fpscr(env) & ~(uint32_t(excepts) & kAllExcept));
  return 0;
}

// With every trap disabled, raising an exception sets its flag.
int32_t libc_feraiseexcept(Environment& env, int32_t excepts) {
  set_fpscr(env, fpscr(env) | (uint32_t(excepts) & kAllExcept));
  return 0;
}

int32_t libc_fetestexcept(Environment& env, int32_t excepts) {
  return int32_t(fpscr(env) & uint32_t(excepts) & kAllExcept);
}

int32_t libc_fegetexceptflag(Environment& env, GuestAddr flags, int32_t excepts) {
  env_memory(env).write_u16(flags, uint16_t(fpscr(env) & uint32_t(excepts) & kAllExcept));
  return 0;
}

int32_t libc_fesetexceptflag(Environment& env, GuestAddr flags, int32_t excepts) {
  uint32_t mask = uint32_t(excepts) & kAllExcept;
  uint32_t saved = env_memory(env).read_u16(flags);
  set_fpscr(env, (fpscr(env) & ~mask) | (saved & mask));
  return 0;
}

int32_t libc_fegetround(Environment& env) { return int32_t(fpscr(env) & kRoundingMask); }

int32_t libc_fesetround(Environment& env, int32_t mode) {
  if (uint32_t(mode) & ~kRoundingMask) return -1;
  set_fpscr(env, (fpscr(env) & ~kRoundingMask) | uint32_t(mode));
  return 0;
}

int32_t libc_fegetenv(Environment& env, GuestAddr out) {
  const GuestMemory& mem = env_memory(env);
  mem.check_write(out, kFenvBytes);
  mem.write_u32(out, fpscr(env));
  for (uint32_t i = 4; i < kFenvBytes; i += 4) mem.write_u32(out + i, 0);
  return 0;
}

int32_t libc_fesetenv(Environment& env, GuestAddr in) {
  uint32_t saved = env_memory(env).read_u32(in);
  set_fpscr(env, (fpscr(env) & ~kEnvironmentMask) | (saved & kEnvironmentMask));
  return 0;
}

// Saves the environment and clears the flags; traps are never enabled, so the non-stop mode
// holds already.
int32_t libc_feholdexcept(Environment& env, GuestAddr out) {
  libc_fegetenv(env, out);
  set_fpscr(env, fpscr(env) & ~kAllExcept);
  return 0;
}

// Installs the saved environment and raises again the flags that were set before.
int32_t libc_feupdateenv(Environment& env, GuestAddr in) {
  uint32_t raised = fpscr(env) & kAllExcept;
  libc_fesetenv(env, in);
  set_fpscr(env, fpscr(env) | raised);
  return 0;
}

constexpr HostFunctionEntry kFenv[] = {
    {"_feclearexcept", host_fn<&libc_feclearexcept>},
    {"_fegetenv", host_fn<&libc_fegetenv>},
    {"_fegetexceptflag", host_fn<&libc_fegetexceptflag>},
    {"_fegetround", host_fn<&libc_fegetround>},
    {"_feholdexcept", host_fn<&libc_feholdexcept>},
    {"_feraiseexcept", host_fn<&libc_feraiseexcept>},
    {"_fesetenv", host_fn<&libc_fesetenv>},
    {"_fesetexceptflag", host_fn<&libc_fesetexceptflag>},
    {"_fesetround", host_fn<&libc_fesetround>},
    {"_fetestexcept", host_fn<&libc_fetestexcept>},
    {"_feupdateenv", host_fn<&libc_feupdateenv>},
};

// The default environment, four zero words: round to nearest, no flags.
GuestAddr build_default_env(Environment& env) { return mem_static_alloc_read_only(env, kFenvBytes); }
constexpr DataSymbolEntry kFenvData[] = {{"__FE_DFL_ENV", &build_default_env}};

}  // namespace

GuestRounding libc_guest_rounding(Environment& env) { return GuestRounding((fpscr(env) & kRoundingMask) >> 22); }

double libc_round_by(GuestRounding mode, double x) {
  switch (mode) {
    case GuestRounding::upward: return std::ceil(x);
    case GuestRounding::downward: return std::floor(x);
    case GuestRounding::toward_zero: return std::trunc(x);
    case GuestRounding::nearest: break;
  }
  return std::nearbyint(x);
}

std::span<const HostFunctionEntry> libc_fenv_functions() { return kFenv; }
std::span<const DataSymbolEntry> libc_fenv_data_symbols() { return kFenvData; }

}  // namespace vh
