#include "test_env.h"

#include <gtest/gtest.h>

namespace vh {

TestEnv::TestEnv() {
  cpu = Cpu::create();
  add_trampoline(nullptr);
}

GuestAddr TestEnv::add_trampoline(HostFn fn) {
  uint32_t i = uint32_t(trampolines.size());
  GuestAddr at = kTrampolineBase + 8 * i;
  mem().write_u32(at, 0xEF000000 | i);
  mem().write_u32(at + 4, 0xE12FFF1E);
  trampolines.push_back(fn);
  return at;
}

uint64_t TestEnv::call(GuestAddr target, std::vector<uint32_t> args) {
  for (size_t i = 0; i < args.size() && i < 4; i++) cpu->set_reg(unsigned(i), args[i]);
  GuestAddr sp = 0x3FFF0000;
  for (size_t i = 4; i < args.size(); i++) mem().write_u32(GuestAddr(sp + 4 * (i - 4)), args[i]);
  cpu->set_sp(sp);
  cpu->set_lr(kTrampolineBase);
  cpu->set_pc(target);
  for (;;) {
    CpuRunResult r = cpu->run_unbounded();
    if (auto* e = std::get_if<CpuError>(&r)) {
      ADD_FAILURE() << e->text;
      return 0;
    }
    uint32_t n = std::get<CpuSvc>(r).number;
    if (n == 0) break;
    trampolines.at(n)(*this);
  }
  return cpu->get_reg(0) | (uint64_t(cpu->get_reg(1)) << 32);
}

}  // namespace vh
