// The CPU engine library alone, with none of our code: maps code, data and a stack under the
// product's page tables and page size, loads a Thumb kernel and runs it to its return; and the
// same for guest code that calls a trampoline answered in one of the engine's hooks. What the
// product's run of the same code costs beyond this is ours.
#include "bare_engine.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

// The registers a call starts with: the argument words from r0, then SP and LR.
void enter(uc_engine* uc, std::initializer_list<uint32_t> args, uint32_t sp, uint32_t lr) {
  int id = UC_ARM_REG_R0;
  for (uint32_t v : args) check("argument register", uc_reg_write(uc, id++, &v));
  check("sp", uc_reg_write(uc, UC_ARM_REG_SP, &sp));
  check("lr", uc_reg_write(uc, UC_ARM_REG_LR, &lr));
}

}  // namespace

BareEngine::BareEngine(uint32_t code, uint32_t data, uint32_t data_size, uint32_t stack_top) : code_(code) {
  check("open", uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc_));
  check("cpu model", uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_CORTEX_A15));
  // The engine's pages are 4 KiB, as the product's are.
  check("page size", uc_ctl_set_page_size(uc_, 4096));
  // The run ends at the kernel's return address, given as the engine's only exit, so that both
  // sides run with an exit list as the product does.
  check("exits", uc_ctl_exits_enable(uc_));
  uint64_t exit = code + kReturnOffset;
  check("exit", uc_ctl_set_exits(uc_, &exit, 1));
  check("map code", uc_mem_map(uc_, code, kCodeSize, UC_PROT_ALL));
  check("map data", uc_mem_map(uc_, data, data_size, UC_PROT_READ | UC_PROT_WRITE));
  check("map stack", uc_mem_map(uc_, stack_top - kStackSize, kStackSize, UC_PROT_READ | UC_PROT_WRITE));
  map_with_page_tables(code);
  stack_top_ = stack_top;
}

// The product's page tables, built here without its code: the MMU on over an identity map of
// the guest's 1 GiB, every MiB an execute-never section, MiB 0 in 4 KiB pages with page 0
// unmapped and only the kernel's pages executable, the trampolines' MiB executable, and the
// lowest page of the MiB below the main stack unmapped (the stack guard). With every page
// executable, as without the MMU, every guest store takes the engine's slow path, which the
// product's execute-never data pages avoid.
void BareEngine::map_with_page_tables(uint32_t code) {
  constexpr uint32_t kTablesPhys = 0x40000000, kL1Entries = 4096, kGuestMiBs = 1024;
  constexpr uint32_t kSection = 0x2 | 0xC | (3u << 10), kSectionXn = 1u << 4, kPageTable = 0x1;
  constexpr uint32_t kSmall = 0x2 | 0xC | (3u << 4), kSmallXn = 0x1;
  constexpr uint32_t kTrampolineMiB = 0x0F000000 >> 20, kStackMiB = 0x3FF00000 >> 20;
  tables_.assign(kL1Entries + 4 * 256, 0);  // L1 and room for second-level tables, whole pages
  uint32_t* l1 = tables_.data();
  for (uint32_t mib = 0; mib < kGuestMiBs; mib++) l1[mib] = (mib << 20) | kSection | kSectionXn;
  l1[kTrampolineMiB] &= ~kSectionXn;
  auto split = [&](uint32_t mib, uint32_t slot) {
    uint32_t* t = l1 + kL1Entries + 256 * slot;
    for (uint32_t i = 0; i < 256; i++) t[i] = ((mib << 20) | (i << 12)) | kSmall | kSmallXn;
    l1[mib] = (kTablesPhys + 4 * (kL1Entries + 256 * slot)) | kPageTable;
    return t;
  };
  uint32_t* low = split(0, 0);
  low[0] = 0;
  for (uint32_t page = code; page < code + kCodeSize; page += 0x1000) low[page >> 12] &= ~kSmallXn;
  split(kStackMiB, 1)[0] = 0;
  check("map page tables", uc_mem_map_ptr(uc_, kTablesPhys, uint32_t(4 * tables_.size()),
                                          UC_PROT_READ | UC_PROT_WRITE, tables_.data()));
  auto cp15 = [&](uint32_t crn, uint32_t opc2, uint32_t value) {
    uc_arm_cp_reg reg{15, 0, 0, crn, 0, 0, opc2, value};
    check("cp15", uc_reg_write(uc_, UC_ARM_REG_CP_REG, &reg));
  };
  cp15(3, 0, 0x55555555);   // DACR: every domain a client
  cp15(2, 2, 0);            // TTBCR: TTBR0 covers every address
  cp15(2, 0, kTablesPhys);  // TTBR0
  uc_arm_cp_reg sctlr{15, 0, 0, 1, 0, 0, 0, 0};
  check("sctlr", uc_reg_read(uc_, UC_ARM_REG_CP_REG, &sctlr));
  cp15(1, 0, uint32_t((sctlr.val | 1u) & ~(1u << 1)));  // MMU on, alignment checking off
  check("flush", uc_ctl_flush_tlb(uc_));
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
  enter(uc_, {a, b, c}, stack_top_, code_ + kReturnOffset);
  auto t0 = Clock::now();
  // The kernel's return (bx lr to an ARM address) ends the run at the exit.
  check("run", uc_emu_start(uc_, code_ | 1, 0, 0, 0));
  double t = seconds_since(t0);
  check("r0", uc_reg_read(uc_, UC_ARM_REG_R0, &result));
  return t;
}

namespace {
constexpr uint32_t kBareStackTop = 0x3FFF0000;
}  // namespace

BareCalls::BareCalls(uint32_t code, const std::vector<uint32_t>& words, uint32_t data,
                     const std::vector<uint32_t>& data_words, uint32_t trampolines, Answer answer)
    : data_(data), trampolines_(trampolines), code_mem_(kSize), data_mem_(kSize), tramp_mem_(kSize), stack_mem_(kSize) {
  if (words.size() * 4 > kSize || data_words.size() * 4 > kSize) {
    std::fprintf(stderr, "bench: bare engine: call code or data too large\n");
    std::exit(1);
  }
  std::memcpy(code_mem_.data(), words.data(), words.size() * 4);
  std::memcpy(data_mem_.data(), data_words.data(), data_words.size() * 4);
  static constexpr uint32_t kSvc = 0xEF000000, kBxLr = 0xE12FFF1E;
  for (uint32_t i = 0; i < 2; i++) {
    uint32_t pair[2] = {kSvc | i, kBxLr};
    std::memcpy(tramp_mem_.data() + 8 * i, pair, 8);
  }
  check("open", uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc_));
  check("cpu model", uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_CORTEX_A15));
  check("exits", uc_ctl_exits_enable(uc_));
  check("map code", uc_mem_map_ptr(uc_, code, kSize, UC_PROT_ALL, code_mem_.data()));
  check("map data", uc_mem_map_ptr(uc_, data, kSize, UC_PROT_READ | UC_PROT_WRITE, data_mem_.data()));
  check("map trampolines", uc_mem_map_ptr(uc_, trampolines, kSize, UC_PROT_ALL, tramp_mem_.data()));
  check("map stack", uc_mem_map_ptr(uc_, kBareStackTop - kSize, kSize, UC_PROT_READ | UC_PROT_WRITE, stack_mem_.data()));
  uc_hook h = 0;
  if (answer == Answer::svc)
    check("hook", uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&on_interrupt), this, 1, 0));
  else
    check("hook", uc_hook_add(uc_, &h, UC_HOOK_BLOCK,
                              answer == Answer::block ? reinterpret_cast<void*>(&on_block)
                                                      : reinterpret_cast<void*>(&on_return_word),
                              this, trampolines, trampolines + kSize - 1));
}

BareCalls::~BareCalls() { uc_close(uc_); }

void BareCalls::answer_strlen() {
  uint32_t s = 0;
  uc_reg_read(uc_, UC_ARM_REG_R0, &s);
  uint32_t n = 0;
  if (s >= data_ && s < data_ + kSize)
    n = uint32_t(strnlen(reinterpret_cast<const char*>(data_mem_.data()) + (s - data_), kSize - (s - data_)));
  uc_reg_write(uc_, UC_ARM_REG_R0, &n);
}

void BareCalls::on_interrupt(uc_struct* uc, uint32_t, void* user) {
  auto* self = static_cast<BareCalls*>(user);
  uint32_t pc = 0;
  uc_reg_read(uc, UC_ARM_REG_PC, &pc);
  uint32_t word = 0;
  if (pc >= self->trampolines_ + 4 && pc <= self->trampolines_ + kSize)
    std::memcpy(&word, self->tramp_mem_.data() + (pc - 4 - self->trampolines_), 4);
  if ((word & 0x00FFFFFF) == 1) return self->answer_strlen();
  uc_emu_stop(uc);
}

void BareCalls::on_block(uc_struct* uc, uint64_t address, uint32_t, void* user) {
  auto* self = static_cast<BareCalls*>(user);
  if (address == self->trampolines_) return (void)uc_emu_stop(uc);
  if (address != self->trampolines_ + 8) return;
  self->answer_strlen();
  uint32_t lr = 0;
  uc_reg_read(uc, UC_ARM_REG_LR, &lr);
  uc_reg_write(uc, UC_ARM_REG_PC, &lr);
}

void BareCalls::on_return_word(uc_struct* uc, uint64_t address, uint32_t, void* user) {
  auto* self = static_cast<BareCalls*>(user);
  if (address == self->trampolines_) return (void)uc_emu_stop(uc);
  if (address == self->trampolines_ + 12) self->answer_strlen();
}

double BareCalls::call(uint32_t entry, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3) {
  enter(uc_, {r0, r1, r2, r3}, kBareStackTop, trampolines_);
  auto t0 = Clock::now();
  if (uc_err err = uc_emu_start(uc_, entry, UINT64_MAX, 0, 0)) {
    uint32_t pc = 0;
    uc_reg_read(uc_, UC_ARM_REG_PC, &pc);
    std::fprintf(stderr, "bench: bare engine: run stopped at pc 0x%x: %s\n", pc, uc_strerror(err));
    std::exit(1);
  }
  return seconds_since(t0);
}

}  // namespace vh
