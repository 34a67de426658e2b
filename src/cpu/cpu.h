// The emulated 32-bit ARM processor (ARM and Thumb, VFP and NEON enabled) over the guest's
// 1 GiB address space. One Cpu per process, used from the emulator thread only; its watchdog
// thread ends time-limited runs.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cpu/guest_addr.h"
#include "cpu/memory.h"

namespace vh {

// A saved CPU state; a plain value copied freely. pc is as the engine reports it (no Thumb bit);
// bit 5 of cpsr says which instruction set it resumes in.
struct CpuContext {
  std::array<uint64_t, 32> d{};
  std::array<uint32_t, 13> r{};
  uint32_t sp = 0, lr = 0, pc = 0;
  uint32_t cpsr = 0;
  uint32_t fpscr = 0;
  bool operator==(const CpuContext&) const = default;
};

// The outcome of one run.
struct CpuSvc {
  uint32_t number;  // 24-bit immediate of an ARM-state SVC; 0 means the guest returned to the host
  uint32_t pc = 0;  // the address after the SVC: the PC the run stopped at
};
struct CpuSliceExpired {};
struct CpuError {
  std::string text;
};
// The SVC hook answered a call and asked for the run to end (CpuSvcAnswer::answered_stop).
struct CpuCallAnswered {};
using CpuRunResult = std::variant<CpuSvc, CpuSliceExpired, CpuError, CpuCallAnswered>;

// What the SVC hook did with an ARM-state SVC. The hook runs inside the engine's interrupt hook,
// where register writes (a PC write too) take effect when the engine goes on: `answered` goes on
// at the PC the hook left, `answered_stop` ends the run with CpuCallAnswered, `stop` ends it with
// CpuSvc as if there were no hook. The hook must not throw and must not start the engine again.
// A PC the hook moved in a time-limited run ends the run (CpuCallAnswered, the PC as the hook
// left it): the watchdog's stop must not meet a PC write inside the engine.
//
// A call the SVC hook answered goes on at the caller's LR, not on the trampoline's BX LR: the
// return-word hook below answers calls that reach that word, and must not see this one again.
//
// The return-word hook answers a call that reached trampoline i's second word (its BX LR)
// directly, the address the imports of leaf host functions are bound to. `pass`: nothing to
// answer there (a trampoline whose calls arrive at its SVC), the BX LR runs; `stop`: the run
// ends with CpuSvc{i, that address} and the call unanswered, for the ordinary path (which
// then resumes at LR, see Cpu::return_from_call); `answered`: the BX LR returns to the caller, or
// the guest goes on where the hook moved the PC; `answered_stop`: the run ends with
// CpuCallAnswered, resuming at LR or where the hook moved the PC. In a time-limited run every
// answer ends the run that way: a stop of the watchdog arriving while the call is answered would
// otherwise leave the PC on the BX LR, answering the call again as the next run starts.
enum class CpuSvcAnswer : uint8_t { stop, answered, answered_stop, pass };
// number: the SVC's 24-bit immediate; pc: the address after the SVC.
using CpuSvcHook = CpuSvcAnswer (*)(void* context, uint32_t number, uint32_t pc);
// number: the trampoline whose second word the call reached.
using CpuReturnWordHook = CpuSvcAnswer (*)(void* context, uint32_t number);

// What the interrupt hook leaves for the run to collect.
struct CpuStopCell {
  uint32_t pending = 0;
  uint32_t code = 0;  // ARM SVC: immediate in bits 0-23; Thumb SVC: bit 24 + imm8; other: bit 25 + number
  uint32_t syndrome = 0;  // the exception syndrome of an abort (bit 6: the access was a write)
  uint32_t resume_at = 0;  // a call the SVC hook answered: where it moved the PC (bit 0: Thumb), or 0
  uint32_t pc = 0;  // an SVC: the address after it
};

// The SVC number that ends the exclusive-monitor clearing blob (no trampoline has it).
inline constexpr uint32_t kClrexStopSvc = 0x00FFFFFF;

class CpuEngine;  // the engine, its hooks, its page tables and the watchdog (cpu.cpp)

class Cpu {
 public:
  // Creates the engine over a fresh zero-filled 1 GiB block and starts the watchdog. On an
  // engine error it returns nothing and stores the engine's error code in *engine_error; without
  // that pointer the error is the fatal panic "unicorn: <NAME>".
  static std::unique_ptr<Cpu> create(int* engine_error = nullptr);
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // The app's memory: host writes through it refuse the read-only ranges (memory.h).
  GuestMemory& memory() { return memory_; }
  const GuestMemory& memory() const { return memory_; }
  // The same bytes for the loader's and the runtime's own writes, read-only ranges included:
  // trampolines, runtime-made code, constant tables, binding and relocation. Never for a write
  // the app asked for.
  GuestMemory& system_memory() { return system_memory_; }

  // Installs the hook that may answer ARM-state SVCs without ending the run (none: every SVC
  // ends it). A run ended by the watchdog while the hook answered returns CpuSliceExpired.
  void set_svc_hook(CpuSvcHook hook, void* context);
  // Installs the hook that answers calls reaching a trampoline's BX LR word (none: those words
  // only return). Its context is the SVC hook's.
  void set_return_word_hook(CpuReturnWordHook hook);
  // After the ordinary path answered a call that stopped at trampoline `trampoline` (its SVC, or
  // the return-word hook's stop): unless the call moved the PC, the guest goes on at LR, as the
  // trampoline's BX LR would take it, without running that word, where the return-word hook
  // would answer the call a second time.
  // A PC left on that word by a jump of host code there (set_pc) is a new call of it, not the
  // end of this one: forget_jump() as the call starts.
  void return_from_call(GuestAddr trampoline);
  void forget_jump();

  // Runs from the current PC until an SVC, an error or (with limit_us > 0) the time limit.
  CpuRunResult run(uint64_t limit_us);
  CpuRunResult run_unbounded() { return run(0); }

  // Core register n (0-15; 13 SP, 14 LR, 15 PC). Engine errors are ignored: reads give 0.
  uint32_t get_reg(unsigned n) const;
  void set_reg(unsigned n, uint32_t value);
  uint32_t get_sp() const { return get_reg(13); }
  uint32_t get_lr() const { return get_reg(14); }
  uint32_t get_pc() const { return get_reg(15); }
  void set_sp(uint32_t v) { set_reg(13, v); }
  void set_lr(uint32_t v) { set_reg(14, v); }
  // Bit 0 of the value selects Thumb state.
  void set_pc(uint32_t value);
  uint32_t get_cpsr() const;
  void set_cpsr(uint32_t value);
  uint64_t get_d(unsigned n) const;
  // The floating-point status and control register: the rounding mode and the cumulative
  // exception flags the guest's own floating-point instructions raise.
  uint32_t get_fpscr() const;
  void set_fpscr(uint32_t value);
  // r0-r3 and SP in one engine call, the capture every host call starts with.
  void get_args(std::array<uint32_t, 4>& r, uint32_t& sp) const;
  // r0 to r(count - 1), count at most 4, in one engine call.
  void get_arg_regs(std::array<uint32_t, 4>& r, unsigned count) const;

  CpuContext save_context() const;
  void restore_context(const CpuContext& ctx);

  // The whole CPU state (every register, the flags, the floating-point status) kept as the
  // engine's whole context (in nestings past a few hundred, as the batch of save_context), one
  // copy each way: what a call from host code into guest code keeps for its caller. Kept states
  // form a stack, as such calls nest; pop_state removes the newest and, with restore, makes it the
  // CPU's state again.
  void push_state();
  void pop_state(bool restore);
  // Plain: every push copies the state and every pop with restore brings it back, and every run
  // reads the PC and CPSR for its start, instead of trusting a kept state that is the CPU's own
  // and a resume address known without reading it. What the guest sees is the same either way.
  void set_plain(bool plain);
  bool plain() const;
  // Sets up a call: r0-r3 from the first words of args, SP, LR and the PC (bit 0 selects Thumb),
  // in one engine call.
  void enter_call(GuestAddr target, std::span<const uint32_t> args, uint32_t sp, uint32_t lr);
  // r0 | r1 << 32, in one engine call.
  uint64_t get_result() const;

  // Guest code pages. Every page starts execute-never, which keeps guest stores on the
  // engine's fast path; the loader and the writers of runtime-made code mark the ranges that
  // hold code. A range may share its MiB with data: only its own 4 KiB pages turn executable.
  void mark_executable(GuestAddr addr, GuestSize size);
  // Guest stores to the whole 4 KiB pages inside [addr, addr + size) fault (the error
  // "WRITE_PROTECTED to <address> at pc <pc>"), by the access bits of the engine's page tables,
  // and memory()'s writes there call the refusal below; loads, fetches and system_memory() are
  // unaffected.
  void protect_read_only(GuestAddr addr, GuestSize size);
  // What a write through memory() into a read-only range does: refuse(context, first such
  // address), which does not return (the core stops the app with its crash report). Without it
  // the write is the fatal "WRITE_PROTECTED to <address>".
  void set_write_refusal(void (*refuse)(void* context, GuestAddr at), void* context);
  // Host code wrote guest code at [addr, addr + size): drop stale translations of it.
  void invalidate_code(GuestAddr addr, GuestSize size);

  // Releases the exclusive monitor (what LDREX claimed) by running the ARM words CLREX and
  // SVC #kClrexStopSvc that the caller placed at clrex_code in an executable page; the engine
  // offers no register for the monitor. PC and CPSR are left behind the SVC: the caller loads a
  // full context afterwards.
  void clear_exclusive_monitor(GuestAddr clrex_code);

  // The block profile: executed instruction bytes per block start address, counted by an engine
  // block hook from enable on. Returns 0 or the engine's error code.
  int enable_block_profile();
  // Up to n (address, bytes) entries, largest first; empty without a profile.
  std::vector<std::pair<GuestAddr, uint64_t>> block_profile_report(size_t n) const;

 private:
  explicit Cpu(std::unique_ptr<CpuEngine> engine);
  void complete_interrupted_store_exclusive();
  std::optional<CpuRunResult> answer_at_start(uint32_t& start);
  std::unique_ptr<CpuEngine> engine_;
  GuestMemory memory_;
  GuestMemory system_memory_;
};

// The CPU's whole state kept for the length of a scope (Cpu::push_state). restore_at_end brings
// it back when the scope ends; leaving otherwise (a guest exception's landing pad, a crash) drops
// it and leaves the registers as they are.
class CpuKeptState {
 public:
  explicit CpuKeptState(Cpu& cpu) : cpu_(cpu) { cpu.push_state(); }
  ~CpuKeptState() { cpu_.pop_state(restore_); }
  CpuKeptState(const CpuKeptState&) = delete;
  CpuKeptState& operator=(const CpuKeptState&) = delete;
  void restore_at_end() { restore_ = true; }

 private:
  Cpu& cpu_;
  bool restore_ = false;
};

inline int cpu_enable_block_profile(Cpu& cpu) { return cpu.enable_block_profile(); }
inline std::vector<std::pair<GuestAddr, uint64_t>> cpu_block_profile_report(const Cpu& cpu, size_t n) {
  return cpu.block_profile_report(n);
}

// The engine error's name without its UC_ERR_ prefix ("READ_UNMAPPED", ...).
std::string cpu_error_name(int uc_error);

}  // namespace vh
