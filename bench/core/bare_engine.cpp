// The CPU engine library alone, with none of our code: maps code, data and a stack, loads a Thumb
// kernel and runs it to its return. What the product's run of the same kernel costs beyond this
// is ours.
#include "bare_engine.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstdlib>

#include "../bench_report.h"

namespace vh {

namespace {

[[noreturn]] void engine_failed(const char* what, uc_err err) {
  std::fprintf(stderr, "bench: bare engine: %s: %s\n", what, uc_strerror(err));
  std::exit(1);
}

void check(const char* what, uc_err err) {
  if (err) engine_failed(what, err);
}

}  // namespace

BareEngine::BareEngine(uint32_t code, uint32_t data, uint32_t data_size, uint32_t stack_top) : code_(code) {
  check("open", uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc_));
  check("cpu model", uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_CORTEX_A15));
  // The run ends at the kernel's return address, given as the engine's only exit, so that both
  // sides run with an exit list as the product does.
  check("exits", uc_ctl_exits_enable(uc_));
  uint64_t exit = code + kReturnOffset;
  check("exit", uc_ctl_set_exits(uc_, &exit, 1));
  check("map code", uc_mem_map(uc_, code, kCodeSize, UC_PROT_ALL));
  check("map data", uc_mem_map(uc_, data, data_size, UC_PROT_READ | UC_PROT_WRITE));
  check("map stack", uc_mem_map(uc_, stack_top - kStackSize, kStackSize, UC_PROT_READ | UC_PROT_WRITE));
  stack_top_ = stack_top;
}

BareEngine::~BareEngine() { uc_close(uc_); }

void BareEngine::load(const std::vector<uint8_t>& code) {
  if (code.size() > kReturnOffset) {
    std::fprintf(stderr, "bench: bare engine: kernel of %zu bytes does not fit\n", code.size());
    std::exit(1);
  }
  check("write code", uc_mem_write(uc_, code_, code.data(), code.size()));
}

double BareEngine::call(uint32_t a, uint32_t b, uint32_t c, uint32_t& result) {
  uint32_t lr = code_ + kReturnOffset;
  check("r0", uc_reg_write(uc_, UC_ARM_REG_R0, &a));
  check("r1", uc_reg_write(uc_, UC_ARM_REG_R1, &b));
  check("r2", uc_reg_write(uc_, UC_ARM_REG_R2, &c));
  check("sp", uc_reg_write(uc_, UC_ARM_REG_SP, &stack_top_));
  check("lr", uc_reg_write(uc_, UC_ARM_REG_LR, &lr));
  auto t0 = Clock::now();
  // The kernel's return (bx lr to an ARM address) ends the run at the exit.
  check("run", uc_emu_start(uc_, code_ | 1, 0, 0, 0));
  double t = seconds_since(t0);
  check("r0", uc_reg_read(uc_, UC_ARM_REG_R0, &result));
  return t;
}

}  // namespace vh
