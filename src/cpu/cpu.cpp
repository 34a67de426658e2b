// The CPU wrapper over the unicorn engine.
//
// The engine runs a Cortex-A15 model (an ARMv7-A superset with VFPv4, NEON and the integer
// divide instructions); apps cannot tell it from the phone's processor. Guest memory is one
// 1 GiB host block mapped into the engine at 0x1000..0x3FFFFFFF.
//
// The engine's MMU is switched on with an identity map, because the engine keeps every page it
// regards as executable on its slow store path: with all memory executable, guest stores run
// at a tenth of the speed of loads. The short-descriptor tables live in a host buffer mapped as
// physical memory at 0x40000000, out of reach of every guest address (virtual addresses from
// 0x40000000 up are unmapped). Every MiB starts as an execute-never section; code ranges turn
// executable when the loader or a code writer marks them, in 4 KiB pages where code and data
// share a MiB. A fetch from a page that nobody marked is not an error: the page turns executable
// and the run goes on, so what the guest observes is a flat read-write-execute address space.
// With the MMU on, an access of an unmapped address arrives as a CPU exception (data or
// prefetch abort); the run turns it into the engine's own error names.
#include "cpu/cpu.h"

#include <sys/mman.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "common/panic.h"
#include "common/text.h"

namespace vh {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTlbResizeEvery = std::chrono::milliseconds(20);
constexpr uint32_t kTlbCheckRuns = 32;

// Deep recursions through host code keep up to thousands of states; past this depth a state's
// storage goes back as its call returns, and it is the register batch instead of the engine's
// whole context.
constexpr size_t kKeptStatesRetained = 256;

constexpr uint64_t kPageTablePhys = 0x40000000;
constexpr unsigned kGuestMiBs = unsigned(kGuestMemorySize >> 20);
constexpr size_t kL1Bytes = 16 * 1024;                       // 4096 first-level entries
constexpr size_t kL2Bytes = 1024;                            // 256 small-page entries
constexpr size_t kPageTableBytes = kL1Bytes + size_t(kGuestMiBs) * kL2Bytes;

// Short-descriptor formats: full access (AP 0b011), normal write-back memory (C, B), domain 0.
constexpr uint32_t kL1Section = 0x2 | 0xC | (3u << 10);
constexpr uint32_t kL1SectionXn = 1u << 4;
constexpr uint32_t kL1PageTable = 0x1;
constexpr uint32_t kL2Small = 0x2 | 0xC | (3u << 4);
constexpr uint32_t kL2SmallXn = 0x1;
// AP[2] over AP[1:0] = 11: read-only at every privilege level.
constexpr uint32_t kL1SectionApx = 1u << 15;
constexpr uint32_t kL2SmallApx = 1u << 9;

// The engine's exception numbers.
constexpr uint32_t kExcpSwi = 2;
constexpr uint32_t kExcpPrefetchAbort = 3;
constexpr uint32_t kExcpDataAbort = 4;

constexpr uint32_t kStopThumbSvc = 1u << 24;
constexpr uint32_t kStopException = 1u << 25;
constexpr uint32_t kStopAnswered = 1u << 26;
// The return-word hook left a call for the ordinary path: the trampoline's number in the low bits.
constexpr uint32_t kStopReturnWord = 1u << 27;

// A stop the watchdog requested while the engine was not yet counting itself running is lost;
// while a timed-out run goes on, the watchdog repeats its stop at this interval.
constexpr auto kWatchdogRepeat = std::chrono::microseconds(500);

constexpr int kCoreRegs[16] = {
    UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,  UC_ARM_REG_R4, UC_ARM_REG_R5,
    UC_ARM_REG_R6, UC_ARM_REG_R7, UC_ARM_REG_R8,  UC_ARM_REG_R9,  UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC};

// CP15 registers: crn, crm, opc1, opc2.
struct Cp15 {
  uint32_t crn, crm, opc1, opc2;
};
constexpr Cp15 kSctlr{1, 0, 0, 0};
constexpr Cp15 kCpacr{1, 0, 0, 2};
constexpr Cp15 kTtbr0{2, 0, 0, 0};
constexpr Cp15 kTtbcr{2, 0, 0, 2};
constexpr Cp15 kDacr{3, 0, 0, 0};

}  // namespace

std::string cpu_error_name(int code) {
  switch (code) {
    case UC_ERR_OK: return "OK";
    case UC_ERR_NOMEM: return "NOMEM";
    case UC_ERR_ARCH: return "ARCH";
    case UC_ERR_HANDLE: return "HANDLE";
    case UC_ERR_MODE: return "MODE";
    case UC_ERR_VERSION: return "VERSION";
    case UC_ERR_READ_UNMAPPED: return "READ_UNMAPPED";
    case UC_ERR_WRITE_UNMAPPED: return "WRITE_UNMAPPED";
    case UC_ERR_FETCH_UNMAPPED: return "FETCH_UNMAPPED";
    case UC_ERR_HOOK: return "HOOK";
    case UC_ERR_INSN_INVALID: return "INSN_INVALID";
    case UC_ERR_MAP: return "MAP";
    case UC_ERR_WRITE_PROT: return "WRITE_PROT";
    case UC_ERR_READ_PROT: return "READ_PROT";
    case UC_ERR_FETCH_PROT: return "FETCH_PROT";
    case UC_ERR_ARG: return "ARG";
    case UC_ERR_READ_UNALIGNED: return "READ_UNALIGNED";
    case UC_ERR_WRITE_UNALIGNED: return "WRITE_UNALIGNED";
    case UC_ERR_FETCH_UNALIGNED: return "FETCH_UNALIGNED";
    case UC_ERR_HOOK_EXIST: return "HOOK_EXIST";
    case UC_ERR_RESOURCE: return "RESOURCE";
    case UC_ERR_EXCEPTION: return "EXCEPTION";
    case UC_ERR_OVERFLOW: return "OVERFLOW";
    default: return "UNKNOWN(" + std::to_string(code) + ")";
  }
}

// The deadline and flags shared with the watchdog thread, behind one mutex and condition variable.
struct WatchdogState {
  std::mutex lock;
  std::condition_variable wake;
  std::optional<Clock::time_point> deadline;
  bool timed_out = false;
  bool stop = false;
  bool run_active = false;  // a limited run is inside uc_emu_start (or about to be)
};

class CpuEngine {
 public:
  uc_engine* uc = nullptr;
  uint8_t* block = nullptr;
  uint32_t* tables = nullptr;      // host page tables: L1, then second-level tables
  uint16_t l2_of_mib[1024] = {};   // 0: the MiB is a section; k: second-level table k - 1
  unsigned l2_used = 0;
  CpuStopCell stop;
  uc_hook intr_hook = 0;
  uc_hook block_hook = 0;
  CpuSvcHook svc_hook = nullptr;
  void* svc_context = nullptr;
  uc_hook trampoline_hook = 0;
  CpuReturnWordHook return_word_hook = nullptr;
  // The BX LR word (0: none) after the SVC of a call the SVC hook answered, which the guest has
  // not yet passed: the return-word hook lets that word return without answering. In a
  // time-limited run a stop may come before the word runs, so it stays set until the next
  // trampoline block or the run's end (with the caller's LR then, to tell it from a later call).
  uint32_t answered_at_svc = 0;
  uint32_t answered_at_svc_lr = 0;
  // The last address host code jumped to with set_pc (0: none since the call began, or a whole
  // state put back since). A call that leaves the PC on its own trampoline's BX LR word either
  // never moved it or jumped there (a send that tail-calls the send function it runs in): only
  // the jump is a new call of that word.
  uint32_t last_jump = 0;
  bool jumped_to(uint32_t at) const { return last_jump == at; }
  bool limited_run = false;  // the watchdog may stop the run
  // The engine sizes its TLB only when it is flushed, from how full the table got since the last
  // flush: it grows while the working set fills it and shrinks when it stays mostly empty. So the
  // table is flushed every kTlbResizeEvery of running (checked every kTlbCheckRuns runs, to keep
  // the clock off the path of each host call), and a program that walks more pages than the
  // table holds gets a table its size after a few flushes.
  uint32_t runs_since_tlb_check = 0;
  Clock::time_point last_tlb_flush = Clock::now();
  GuestWriteGuard guard;  // the ranges read-only to guest stores; the guest memory reads it too
  GuestRanges& read_only_ranges = guard.ranges;
  std::unique_ptr<std::unordered_map<uint32_t, uint64_t>> block_profile;
  // One kept state of push_state: the engine's whole context (allocated on first use), or, past
  // kKeptStatesRetained, every register in the batch form of save_context.
  struct KeptState {
    CpuContext regs;
    uc_context* whole = nullptr;
    bool in_whole = false;  // kept in `whole`, not in `regs`
    uint32_t resume = 0;  // resume_known when it was kept
    // SP and FPSCR of `whole`, read from it once while the state is pending.
    bool sp_fpscr_read = false;
    uint32_t sp = 0, fpscr = 0;
  };
  std::vector<KeptState> kept_states;  // push_state's stack, kept_depth of them in use
  size_t kept_depth = 0;
  // The kept state that holds exactly the CPU's state (kNoSlot: none): the one just saved or
  // restored, until anything changes a register. A push into it needs no copy, which is what a
  // host function that calls guest code again and again from the same state (a sort's
  // comparator, a run loop's callouts) would otherwise pay for every call.
  static constexpr size_t kNoSlot = ~size_t(0);
  size_t clean_slot = kNoSlot;
  // The kept state (kNoSlot: none) that is the CPU's state as host code sees it while the engine
  // still holds what the guest call that just ended left: a call's end writes its caller's state
  // back only when something needs the engine to hold it (a register write, a run, a push of
  // another state); reads are answered from the kept state. A next call from the same state
  // starts from what the engine holds, which differs from the kept state only in what the call
  // that ended may change without preserving it (the calling convention's scratch registers: the
  // argument registers, r12, the flags, d0-d7 and d16-d31) and in FPSCR, whose modes and
  // exception flags enter_call writes back when they differ; SP, LR, the PC and the arguments are
  // the call's own. A callee finds its scratch registers as the previous call left them instead
  // of as its caller had them, which no callee can tell that does not read a register before
  // writing it. So a host function that calls guest code again and again (a sort's comparator, a
  // run loop's callouts) writes its caller's state back once. Never set while the engine runs.
  size_t pending = kNoSlot;
  bool running = false;  // inside uc_emu_start: a state popped there is written back at once
  // Writes the pending state into the engine.
  void settle() {
    if (pending == kNoSlot) return;
    uc_context_restore(uc, kept_states[pending].whole);
    clean_slot = pending;
    pending = kNoSlot;
  }
  // Registers of the CPU's state as host code sees it: the pending state's, or the engine's.
  void read_regs(const int* ids, void** ptrs, int n) {
    if (pending == kNoSlot) uc_reg_read_batch(uc, const_cast<int*>(ids), ptrs, n);
    else uc_context_reg_read_batch(kept_states[pending].whole, ids, ptrs, n);
  }
  KeptState& pending_sp_fpscr() {
    KeptState& k = kept_states[pending];
    if (!k.sp_fpscr_read) {
      static constexpr int ids[2] = {UC_ARM_REG_SP, UC_ARM_REG_FPSCR};
      void* ptrs[2] = {&k.sp, &k.fpscr};
      uc_context_reg_read_batch(k.whole, ids, ptrs, 2);
      k.sp_fpscr_read = true;
    }
    return k;
  }
  // Where the next run starts (the PC, bit 0: Thumb) while it is known without reading the PC
  // and CPSR: a call just set up, the address after the ARM-state SVC a run stopped at. 0: not
  // known. Writes of other registers keep it; each kept state keeps its own.
  uint32_t resume_known = 0;
  // Any register changed (register_changed) or the PC or CPSR too (pc_changed).
  void register_changed() { clean_slot = kNoSlot; }
  // The guest ran: no kept state is the CPU's and the PC is wherever the guest left it. Every stop
  // inside a run calls it before host code sees the CPU: a call answered there may keep a state,
  // and the next call answered in the same run finds the guest's registers, not that state.
  void guest_ran() {
    clean_slot = kNoSlot;
    resume_known = 0;
  }
  bool plain = false;  // Cpu::set_plain: no kept state taken for the CPU's own, no known resume address
  uint32_t pc_writes = 0;  // counts pc_changed, to tell whether a run's hook moved the PC
  void pc_changed() {
    clean_slot = kNoSlot;
    resume_known = 0;
    pc_writes++;
  }
  // enter_call leaves the PC to the run that starts at resume_known (the engine's start writes
  // it): until then the engine's PC and T bit are stale, and whatever reads or saves them, or
  // writes CPSR, writes the PC first. A register write less for every call into guest code.
  bool pc_unwritten = false;
  void write_pc() {
    if (!pc_unwritten) return;
    pc_unwritten = false;
    uc_reg_write(uc, UC_ARM_REG_PC, &resume_known);
  }
  WatchdogState watchdog;
  std::thread watchdog_thread;

  ~CpuEngine() {
    if (watchdog_thread.joinable()) {
      {
        std::lock_guard g(watchdog.lock);
        watchdog.stop = true;
      }
      watchdog.wake.notify_all();
      watchdog_thread.join();
    }
    for (KeptState& k : kept_states)
      if (k.whole) uc_context_free(k.whole);
    if (uc) uc_close(uc);
    if (tables) munmap(tables, kPageTableBytes);
    if (block) munmap(block, kGuestMemorySize);
  }

  uint32_t read_cp15(Cp15 r) const {
    uc_arm_cp_reg reg{15, 0, 0, r.crn, r.crm, r.opc1, r.opc2, 0};
    if (uc_reg_read(uc, UC_ARM_REG_CP_REG, &reg) != UC_ERR_OK) return 0;
    return uint32_t(reg.val);
  }
  uc_err write_cp15(Cp15 r, uint32_t value) {
    uc_arm_cp_reg reg{15, 0, 0, r.crn, r.crm, r.opc1, r.opc2, value};
    return uc_reg_write(uc, UC_ARM_REG_CP_REG, &reg);
  }
  // The PC with bit 0 set in Thumb state, where a run starts: one engine call for both registers.
  uint32_t resume_address() {
    write_pc();
    static constexpr int ids[2] = {UC_ARM_REG_PC, UC_ARM_REG_CPSR};
    uint32_t v[2] = {};
    void* ptrs[2] = {&v[0], &v[1]};
    read_regs(ids, ptrs, 2);
    return v[0] | ((v[1] >> 5) & 1);
  }
  uint32_t read_reg(int id) {
    uint32_t v = 0;
    // The engine's single-register call costs less than a batch of one.
    if (pending == kNoSlot && !pc_unwritten) [[likely]] {
      uc_reg_read(uc, id, &v);
      return v;
    }
    if (id == UC_ARM_REG_PC || id == UC_ARM_REG_CPSR) write_pc();
    if (pending == kNoSlot) {
      uc_reg_read(uc, id, &v);
    } else if (id == UC_ARM_REG_SP) {
      v = pending_sp_fpscr().sp;
    } else {
      uc_context_reg_read(kept_states[pending].whole, id, &v);
    }
    return v;
  }

  uint32_t* l1() { return tables; }
  uint32_t* l2(unsigned slot) { return tables + (kL1Bytes + slot * kL2Bytes) / 4; }
  uint32_t l2_phys(unsigned slot) const { return uint32_t(kPageTablePhys + kL1Bytes + slot * kL2Bytes); }

  // The second-level table of a MiB, made from its section descriptor on first use.
  uint32_t* split_mib(unsigned mib) {
    if (l2_of_mib[mib]) return l2(l2_of_mib[mib] - 1);
    unsigned slot = l2_used++;
    uint32_t* t = l2(slot);
    bool xn = (l1()[mib] & kL1SectionXn) != 0;
    bool read_only = (l1()[mib] & kL1SectionApx) != 0;
    for (unsigned i = 0; i < 256; i++) {
      uint32_t addr = (mib << 20) | (i << 12);
      // Page 0 stays unmapped.
      t[i] = addr ? (addr | kL2Small | (xn ? kL2SmallXn : 0) | (read_only ? kL2SmallApx : 0)) : 0;
    }
    l2_of_mib[mib] = uint16_t(slot + 1);
    l1()[mib] = l2_phys(slot) | kL1PageTable;
    return t;
  }

  void build_identity_map() {
    uint32_t* t = l1();
    for (unsigned mib = 0; mib < kGuestMiBs; mib++) t[mib] = (mib << 20) | kL1Section | kL1SectionXn;
    split_mib(0);  // page 0 unmapped within MiB 0
    for (uint64_t guard = kThreadStacksBase; guard < kStackGuardsEnd; guard += kStackSlotSize)
      split_mib(unsigned(guard >> 20))[(guard >> 12) & 0xFF] = 0;
  }

  // Clears execute-never on the pages of the range; answers whether any page changed.
  bool mark_executable(GuestAddr addr, GuestSize size) {
    if (size == 0) return false;
    bool changed = false;
    uint64_t begin = addr & ~uint64_t(0xFFF);
    uint64_t end = std::min<uint64_t>((uint64_t(addr) + size + 0xFFF) & ~uint64_t(0xFFF), kGuestMemorySize);
    for (uint64_t page = begin; page < end;) {
      unsigned mib = unsigned(page >> 20);
      uint64_t mib_end = std::min<uint64_t>(uint64_t(mib + 1) << 20, end);
      if ((page & 0xFFFFF) == 0 && mib_end == (uint64_t(mib + 1) << 20) && !l2_of_mib[mib]) {
        changed |= (l1()[mib] & kL1SectionXn) != 0;
        l1()[mib] &= ~kL1SectionXn;  // the whole MiB holds code
      } else {
        uint32_t* t = split_mib(mib);
        for (uint64_t p = page; p < mib_end; p += 0x1000) {
          uint32_t& e = t[(p >> 12) & 0xFF];
          changed |= (e & kL2SmallXn) != 0;
          if (e) e &= ~kL2SmallXn;
        }
      }
      page = mib_end;
    }
    if (changed) uc_ctl_flush_tlb(uc);
    return changed;
  }

  // Sets or clears the read-only access bits of the whole pages in [begin, end) (page-aligned).
  void set_read_only(uint64_t begin, uint64_t end, bool read_only) {
    for (uint64_t page = begin; page < end;) {
      unsigned mib = unsigned(page >> 20);
      uint64_t mib_end = std::min<uint64_t>(uint64_t(mib + 1) << 20, end);
      if ((page & 0xFFFFF) == 0 && mib_end == (uint64_t(mib + 1) << 20) && !l2_of_mib[mib]) {
        l1()[mib] = read_only ? l1()[mib] | kL1SectionApx : l1()[mib] & ~kL1SectionApx;
      } else {
        uint32_t* t = split_mib(mib);
        for (uint64_t p = page; p < mib_end; p += 0x1000)
          if (uint32_t& e = t[(p >> 12) & 0xFF]) e = read_only ? e | kL2SmallApx : e & ~kL2SmallApx;
      }
      page = mib_end;
    }
    uc_ctl_flush_tlb(uc);
  }

  // Makes the whole pages inside the range read-only to guest stores; the guest memory refuses
  // host writes there too, the system's memory writes them. A store there is a permission fault of the engine's MMU, which stops the run.
  void protect_read_only(GuestAddr addr, GuestSize size) {
    uint64_t begin = (uint64_t(addr) + 0xFFF) & ~uint64_t(0xFFF);
    uint64_t end = std::min<uint64_t>((uint64_t(addr) + size) & ~uint64_t(0xFFF), kGuestMemorySize);
    if (begin >= end) return;
    read_only_ranges.emplace_back(begin, end);
    guard.end = std::max(guard.end, end);
    set_read_only(begin, end, true);
  }
  // Whether the page of the address is mapped and read-only to guest stores.
  bool read_only_page(GuestAddr addr) {
    unsigned mib = addr >> 20;
    if (mib >= kGuestMiBs) return false;
    if (!l2_of_mib[mib]) return (l1()[mib] & kL1SectionApx) != 0;
    uint32_t e = l2(l2_of_mib[mib] - 1)[(addr >> 12) & 0xFF];
    return e && (e & kL2SmallApx);
  }

  // The first read-only address the store that faulted at the PC meant to write, or nothing for a
  // store that met an unmapped page. The engine names no fault address, and its write hook sees
  // only stores that passed the page tables, so the instruction runs once more with the read-only
  // pages writable under that hook; their bytes and the registers are put back afterwards. Only
  // on the way to a stop.
  std::optional<GuestAddr> protected_store_address() {
    struct Seen {
      CpuEngine* engine;
      std::optional<GuestAddr> addr;
    } seen{this, std::nullopt};
    auto note = [](uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void* user) {
      auto* s = static_cast<Seen*>(user);
      for (auto [b, e] : s->engine->read_only_ranges)
        if (!s->addr && address + uint64_t(size) > b && address < e) s->addr = GuestAddr(std::max(address, b));
    };
    uc_context* regs = nullptr;
    if (uc_context_alloc(uc, &regs) != UC_ERR_OK) return std::nullopt;
    uc_context_save(uc, regs);
    std::vector<std::vector<uint8_t>> kept;
    for (auto [b, e] : read_only_ranges) kept.emplace_back(block + b, block + e);
    uc_hook h = 0;
    if (uc_hook_add(uc, &h, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(+note), &seen, 1, 0) == UC_ERR_OK) {
      for (auto [b, e] : read_only_ranges) set_read_only(b, e, false);
      uint32_t at = resume_address();
      uc_emu_start(uc, at, UINT64_MAX, 0, 1);
      uc_hook_del(uc, h);
      for (auto [b, e] : read_only_ranges) set_read_only(b, e, true);
    }
    stop.pending = 0;
    for (size_t i = 0; i < kept.size(); i++) {
      auto [b, e] = read_only_ranges[i];
      std::memcpy(block + b, kept[i].data(), kept[i].size());
      uc_ctl_remove_cache(uc, b, e);
    }
    uc_context_restore(uc, regs);
    uc_context_free(regs);
    return seen.addr;
  }

  static void interrupt_hook(uc_engine* uc, uint32_t intno, void* user) {
    auto* self = static_cast<CpuEngine*>(user);
    self->guest_ran();
    uint32_t code;
    uint32_t pc = 0;
    if (intno == kExcpSwi) {
      uc_reg_read(uc, UC_ARM_REG_PC, &pc);
      // The engine ran the SVC, so its bytes are mapped guest memory: read them from the block.
      // A word ending in 0xEF before the PC is an ARM SVC (condition "always"); a Thumb SVC's
      // last byte is 0xDF. Only other words need the state from CPSR.
      uint32_t word = 0;
      if (pc >= kGuestLowLimit + 4 && pc <= kGuestMemorySize) std::memcpy(&word, self->block + pc - 4, 4);
      bool thumb = false;
      if ((word >> 24) != 0xEF) {
        uint32_t cpsr = 0;
        thumb = uc_reg_read(uc, UC_ARM_REG_CPSR, &cpsr) == UC_ERR_OK && (cpsr & 0x20);
      }
      if (thumb) {
        uint8_t imm = pc >= kGuestLowLimit + 2 && pc <= kGuestMemorySize ? self->block[pc - 2] : 0;
        code = kStopThumbSvc | imm;
      } else {
        code = word & 0x00FFFFFF;
        // SVC #0 is the return to the host, never a call for the hook to answer.
        if (self->svc_hook && code != 0) {
          uint32_t writes = self->pc_writes;
          self->last_jump = 0;
          CpuSvcAnswer a = self->svc_hook(self->svc_context, code, pc);
          if (a != CpuSvcAnswer::stop) {
            uint32_t now = pc;
            if (a == CpuSvcAnswer::answered_stop || self->limited_run || self->pc_writes != writes)
              uc_reg_read(uc, UC_ARM_REG_PC, &now);
            const bool trampoline = pc - 4 - kLeafTrampolineBase < kTrampolineEnd - kLeafTrampolineBase;
            if (now == pc && self->jumped_to(pc)) now = pc | 1;  // a new call of the BX LR word: not in place
            if (now == pc && a == CpuSvcAnswer::answered) {
              if (trampoline) {
                // The trampoline's BX LR comes next and returns; the return-word hook lets it.
                self->answered_at_svc = pc;
                self->answered_at_svc_lr = 0;
                if (self->limited_run) uc_reg_read(uc, UC_ARM_REG_LR, &self->answered_at_svc_lr);
              }
              return;
            }
            // Unbounded, nothing else stops the engine: a moved PC takes effect as it goes on.
            if (now != pc && a == CpuSvcAnswer::answered && !self->limited_run) return;
            if (now != pc) {
              uint32_t t = 0;
              uc_reg_read(uc, UC_ARM_REG_CPSR, &t);
              self->stop.resume_at = (now & ~1u) | ((t >> 5) & 1);
            } else if (trampoline) {
              uc_reg_read(uc, UC_ARM_REG_LR, &self->stop.resume_at);  // as the BX LR would
            }
            code = kStopAnswered;
          }
        }
      }
    } else {
      code = kStopException | intno;
      // The syndrome is only valid inside the hook; the run reads the access kind from it.
      uc_reg_read(uc, UC_ARM_REG_ESR, &self->stop.syndrome);
    }
    self->stop.pending = 1;
    self->stop.code = code;
    self->stop.pc = pc;
    uc_emu_stop(uc);
  }

  // Every block that starts among the leaf functions' trampolines: a call that reached a
  // trampoline's BX LR word directly (a leaf host function's bound address) is answered here,
  // before that word runs and returns to the caller. The other trampolines lie outside the hook's
  // range, so the engine's code for their blocks calls no hook at all.
  static void trampoline_block_hook(uc_engine* uc, uint64_t address, uint32_t, void* user) {
    auto* self = static_cast<CpuEngine*>(user);
    const uint32_t at = uint32_t(address);
    if (self->answered_at_svc) {
      const bool passing = at == self->answered_at_svc;
      if (!passing || !self->limited_run) self->answered_at_svc = 0;
      if (passing) return;
    }
    if ((at & 7) == 0 || !self->return_word_hook) return;
    const uint32_t number = (at - kTrampolineBase) >> 3;
    self->guest_ran();
    const uint32_t writes = self->pc_writes;
    self->last_jump = 0;
    const CpuSvcAnswer a = self->return_word_hook(self->svc_context, number);
    if (a == CpuSvcAnswer::pass) return;
    // Answered, nothing moved the PC and nothing else stops the engine: the BX LR returns.
    if (a == CpuSvcAnswer::answered && !self->limited_run && self->pc_writes == writes) [[likely]]
      return;
    self->end_return_word_call(uc, at, number, a, writes);
  }

  // The rest of a call the return-word hook answered or left: out of the common path, so the
  // hook keeps a short frame.
  [[gnu::noinline]] void end_return_word_call(uc_engine* uc, uint32_t at, uint32_t number, CpuSvcAnswer a,
                                              uint32_t writes) {
    if (a == CpuSvcAnswer::stop) {
      stop.pending = 1;
      stop.code = kStopReturnWord | number;
      stop.pc = at;
      uc_emu_stop(uc);
      return;
    }
    uint32_t now = at;
    if (a == CpuSvcAnswer::answered_stop || limited_run || pc_writes != writes)
      uc_reg_read(uc, UC_ARM_REG_PC, &now);
    const bool jumped_here = now == at && jumped_to(at);  // a new call of this word
    // Unbounded, nothing else stops the engine: the BX LR returns, or the moved PC takes effect.
    // A PC written with this very address (a whole context put back) would run this block and its
    // hook again: the call goes on at LR instead, as the BX LR would take it.
    if (a == CpuSvcAnswer::answered && !limited_run) {
      if (now == at && pc_writes != writes && !jumped_here) {
        uint32_t lr = 0;
        uc_reg_read(uc, UC_ARM_REG_LR, &lr);
        uc_reg_write(uc, UC_ARM_REG_PC, &lr);
      }
      return;
    }
    // A stop ends the block before its BX LR: the run resumes at LR (or where the call moved the
    // PC) when it ends, never on the word that would answer the call again.
    if (now != at || jumped_here) {
      uint32_t t = 0;
      uc_reg_read(uc, UC_ARM_REG_CPSR, &t);
      stop.resume_at = now | ((t >> 5) & 1);
    } else {
      uc_reg_read(uc, UC_ARM_REG_LR, &stop.resume_at);
    }
    stop.pending = 1;
    stop.code = kStopAnswered;
    stop.pc = at;
    uc_emu_stop(uc);
  }

  static void cpu_block_profile_hook(uc_engine*, uint64_t address, uint32_t size, void* user) {
    (*static_cast<CpuEngine*>(user)->block_profile)[uint32_t(address)] += size;
  }

  void watchdog_body() {
    std::unique_lock g(watchdog.lock);
    while (!watchdog.stop) {
      auto now = Clock::now();
      if (watchdog.deadline && now >= *watchdog.deadline) {
        watchdog.deadline.reset();
        watchdog.timed_out = true;
        uc_emu_stop(uc);
      } else if (watchdog.timed_out && watchdog.run_active) {
        // The stop may have come before the engine started: repeat it until the run ends.
        watchdog.wake.wait_for(g, kWatchdogRepeat);
        if (watchdog.timed_out && watchdog.run_active && !watchdog.stop) uc_emu_stop(uc);
      } else if (watchdog.deadline) {
        watchdog.wake.wait_until(g, *watchdog.deadline);
      } else {
        watchdog.wake.wait(g);
      }
    }
  }
};

std::unique_ptr<Cpu> Cpu::create(int* engine_error) {
  auto e = std::make_unique<CpuEngine>();
  auto fail = [&](uc_err err) -> std::unique_ptr<Cpu> {
    if (engine_error) {
      *engine_error = err;
      return nullptr;
    }
    panic("unicorn: " + cpu_error_name(err));
  };
  void* block = mmap(nullptr, kGuestMemorySize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) panic("cannot reserve the 1 GiB guest memory block");
  e->block = static_cast<uint8_t*>(block);
  void* tables = mmap(nullptr, kPageTableBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (tables == MAP_FAILED) panic("cannot allocate the guest page tables");
  e->tables = static_cast<uint32_t*>(tables);

  uc_err err = uc_open(UC_ARCH_ARM, UC_MODE_ARM, &e->uc);
  if (err) {
    e->uc = nullptr;
    return fail(err);
  }
  if ((err = uc_ctl_set_cpu_model(e->uc, UC_CPU_ARM_CORTEX_A15))) return fail(err);
  // The engine's own pages are 4 KiB, the size of the small pages our tables map, where it
  // defaults to 1 KiB for the oldest cores: each TLB entry then covers four times the memory, so
  // a program that walks its heap or its arrays of records a page at a time keeps its working
  // set in the table. It must be set before the first mapping.
  if ((err = uc_ctl_set_page_size(e->uc, 4096))) return fail(err);
  // Runs end only by a stop (an SVC, a fault, the watchdog), never at an address. Without an
  // empty exit list the engine takes the end address of every run (none: the last address) for
  // an exit and, as each run ends, drops the translations at it: a page-table walk and a fault of
  // that unmapped address per run, in every host call that stops the CPU.
  if ((err = uc_ctl_exits_enable(e->uc))) return fail(err);
  if ((err = uc_mem_map_ptr(e->uc, kGuestLowLimit, kGuestMemorySize - kGuestLowLimit, UC_PROT_ALL,
                            e->block + kGuestLowLimit)))
    return fail(err);
  if ((err = uc_mem_map_ptr(e->uc, kPageTablePhys, kPageTableBytes, UC_PROT_READ | UC_PROT_WRITE, e->tables)))
    return fail(err);

  // Floating point and SIMD: full access to coprocessors 10 and 11, then FPEXC.EN.
  if ((err = e->write_cp15(kCpacr, e->read_cp15(kCpacr) | 0x00F00000))) return fail(err);
  uint32_t fpexc = 0x40000000;
  if ((err = uc_reg_write(e->uc, UC_ARM_REG_FPEXC, &fpexc))) return fail(err);

  // The identity map: every domain a client, TTBR0 covers all addresses, then the MMU on.
  e->build_identity_map();
  if ((err = e->write_cp15(kDacr, 0x55555555))) return fail(err);
  if ((err = e->write_cp15(kTtbcr, 0))) return fail(err);
  if ((err = e->write_cp15(kTtbr0, uint32_t(kPageTablePhys)))) return fail(err);
  uint32_t sctlr = e->read_cp15(kSctlr);
  sctlr = (sctlr | 1u) & ~(1u << 1);  // M on, alignment checking off
  if ((err = e->write_cp15(kSctlr, sctlr))) return fail(err);
  uc_ctl_flush_tlb(e->uc);

  if ((err = uc_hook_add(e->uc, &e->intr_hook, UC_HOOK_INTR, reinterpret_cast<void*>(&CpuEngine::interrupt_hook),
                         e.get(), 1, 0)))
    return fail(err);

  if ((err = uc_hook_add(e->uc, &e->trampoline_hook, UC_HOOK_BLOCK,
                         reinterpret_cast<void*>(&CpuEngine::trampoline_block_hook), e.get(), kLeafTrampolineBase,
                         kTrampolineEnd - 1)))
    return fail(err);

  // The host trampolines are always code.
  e->mark_executable(kTrampolineBase, kTrampolineEnd - kTrampolineBase);

  try {
    e->watchdog_thread = std::thread([raw = e.get()] { raw->watchdog_body(); });
  } catch (const std::system_error&) {
    panic("failed to spawn thread");
  }
  return std::unique_ptr<Cpu>(new Cpu(std::move(e)));
}

Cpu::Cpu(std::unique_ptr<CpuEngine> engine)
    : engine_(std::move(engine)), memory_(engine_->block, kGuestMemorySize, &engine_->guard),
      system_memory_(engine_->block, kGuestMemorySize) {}

Cpu::~Cpu() = default;

// Out of line, so a register access keeps a short frame.
[[noreturn, gnu::noinline, gnu::cold]] static void bad_register(
    unsigned n, std::source_location where = std::source_location::current()) {
  panic("cpu register index " + std::to_string(n) + " out of range", where);
}

uint32_t Cpu::get_reg(unsigned n) const {
  if (n > 15) [[unlikely]]
    bad_register(n);
  CpuEngine& e = *engine_;
  // Inside a run, and between runs with no state pending, the engine holds every register.
  if (e.pending == CpuEngine::kNoSlot && !e.pc_unwritten) [[likely]] {
    uint32_t v;
    uc_reg_read(e.uc, kCoreRegs[n], &v);
    return v;
  }
  return e.read_reg(kCoreRegs[n]);
}

void Cpu::set_reg(unsigned n, uint32_t value) {
  if (n > 14) [[unlikely]] {
    if (n != 15) bad_register(n);
    return set_pc(value);
  }
  engine_->settle();
  engine_->register_changed();
  uc_reg_write(engine_->uc, kCoreRegs[n], &value);
}

void Cpu::set_pc(uint32_t value) {
  engine_->last_jump = value;
  engine_->settle();
  engine_->pc_unwritten = false;
  engine_->pc_changed();
  uc_reg_write(engine_->uc, UC_ARM_REG_PC, &value);
}
uint32_t Cpu::get_cpsr() const { return engine_->read_reg(UC_ARM_REG_CPSR); }
void Cpu::set_cpsr(uint32_t value) {
  engine_->settle();
  engine_->write_pc();
  engine_->pc_changed();
  uc_reg_write(engine_->uc, UC_ARM_REG_CPSR, &value);
}

uint32_t Cpu::get_fpscr() const { return engine_->read_reg(UC_ARM_REG_FPSCR); }
void Cpu::set_fpscr(uint32_t value) {
  engine_->settle();
  engine_->register_changed();
  uc_reg_write(engine_->uc, UC_ARM_REG_FPSCR, &value);
}

uint64_t Cpu::get_d(unsigned n) const {
  if (n > 31) panic("cpu register index d" + std::to_string(n) + " out of range");
  uint64_t v = 0;
  int id = UC_ARM_REG_D0 + int(n);
  void* ptr = &v;
  engine_->read_regs(&id, &ptr, 1);
  return v;
}

void Cpu::get_args(std::array<uint32_t, 4>& r, uint32_t& sp) const {
  static constexpr int ids[5] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_SP};
  uint32_t v[5] = {};
  void* ptrs[5] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
  engine_->read_regs(ids, ptrs, 5);
  for (int i = 0; i < 4; i++) r[i] = v[i];
  sp = v[4];
}

void Cpu::get_arg_regs(std::array<uint32_t, 4>& r, unsigned count) const {
  static constexpr int ids[4] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3};
  void* ptrs[4] = {&r[0], &r[1], &r[2], &r[3]};
  engine_->read_regs(ids, ptrs, int(std::min(count, 4u)));
}

namespace {

// Every register of a context in one batch, in the order a restore must write them: the core
// registers, then CPSR before PC (the PC's Thumb bit follows the CPSR's T bit), then FPSCR and the
// 32 double registers as the 16 quad registers they pair into (D2n the low half of Qn, so each
// quad is two consecutive doubles of the context). One engine call each way instead of one per
// register, and the engine's cost is per register written.
constexpr int kContextRegCount = 13 + 3 + 2 + 16;
struct ContextRegIds {
  int ids[kContextRegCount];
  constexpr ContextRegIds() : ids() {
    int k = 0;
    for (int i = 0; i < 13; i++) ids[k++] = UC_ARM_REG_R0 + i;
    ids[k++] = UC_ARM_REG_SP;
    ids[k++] = UC_ARM_REG_LR;
    ids[k++] = UC_ARM_REG_CPSR;
    ids[k++] = UC_ARM_REG_PC;
    ids[k++] = UC_ARM_REG_FPSCR;
    for (int i = 0; i < 16; i++) ids[k++] = UC_ARM_REG_Q0 + i;
  }
};
constexpr ContextRegIds kContextRegs;

// The places of a context's registers, in kContextRegs' order.
void context_reg_pointers(CpuContext& c, void* (&ptrs)[kContextRegCount]) {
  int k = 0;
  for (unsigned i = 0; i < 13; i++) ptrs[k++] = &c.r[i];
  ptrs[k++] = &c.sp;
  ptrs[k++] = &c.lr;
  ptrs[k++] = &c.cpsr;
  ptrs[k++] = &c.pc;
  ptrs[k++] = &c.fpscr;
  for (unsigned i = 0; i < 16; i++) ptrs[k++] = &c.d[2 * i];
}

void read_context(CpuEngine& e, CpuContext& c) {
  e.write_pc();
  void* ptrs[kContextRegCount];
  context_reg_pointers(c, ptrs);
  e.read_regs(kContextRegs.ids, ptrs, kContextRegCount);
}

// The PC is written with its Thumb bit from the CPSR's T bit, so the state resumes in the
// instruction set it was saved in.
void write_context(uc_engine* uc, const CpuContext& c) {
  CpuContext v = c;
  v.pc = c.pc | ((c.cpsr >> 5) & 1);
  void* ptrs[kContextRegCount];
  context_reg_pointers(v, ptrs);
  uc_reg_write_batch(uc, kContextRegs.ids, ptrs, kContextRegCount);
}

}  // namespace

CpuContext Cpu::save_context() const {
  CpuContext c;
  read_context(*engine_, c);
  return c;
}

void Cpu::restore_context(const CpuContext& c) {
  engine_->last_jump = 0;
  engine_->settle();
  engine_->pc_unwritten = false;
  engine_->pc_changed();
  write_context(engine_->uc, c);
}

// A kept state is the engine's whole context, one copy each way: the engine charges a few
// nanoseconds for every register read or written through its register calls, so its 4,340-byte
// copy costs less than the 34 registers of the batch. Past kKeptStatesRetained it is the batch,
// a tenth of the memory for deep recursions.
void Cpu::push_state() {
  CpuEngine& e = *engine_;
  if (e.kept_depth == e.kept_states.size()) e.kept_states.emplace_back();
  size_t i = e.kept_depth++;
  // The slot holds this very state already.
  if (!e.plain && (e.clean_slot == i || e.pending == i)) return;
  e.settle();
  e.write_pc();
  CpuEngine::KeptState& k = e.kept_states[i];
  k.in_whole = e.plain || i < kKeptStatesRetained;
  if (k.in_whole) {
    if (!k.whole)
      if (uc_err err = uc_context_alloc(e.uc, &k.whole)) panic("unicorn: " + cpu_error_name(err));
    uc_context_save(e.uc, k.whole);
    k.sp_fpscr_read = false;
  } else {
    read_context(e, k.regs);
  }
  k.resume = e.resume_known;
  e.clean_slot = i;
}

void Cpu::pop_state(bool restore) {
  CpuEngine& e = *engine_;
  if (e.kept_depth == 0) panic("no kept CPU state to pop");
  size_t i = --e.kept_depth;
  CpuEngine::KeptState& k = e.kept_states[i];
  // A deeper state still pending: nothing ran since, but the registers are as it holds them.
  if (e.pending != i) e.settle();
  if (restore) e.last_jump = 0;
  if (restore && (e.plain || (e.clean_slot != i && e.pending != i))) {
    e.pc_unwritten = false;
    e.pc_changed();
    if (!e.plain && k.in_whole && !e.running) {
      e.pending = i;  // written back when needed
    } else {
      if (k.in_whole) uc_context_restore(e.uc, k.whole);
      else write_context(e.uc, k.regs);
      e.clean_slot = i;
    }
    e.resume_known = k.resume;
  }
  if (i >= kKeptStatesRetained && i + 1 == e.kept_states.size()) {
    if (e.clean_slot == i) e.clean_slot = CpuEngine::kNoSlot;
    if (k.whole) uc_context_free(k.whole);
    e.kept_states.pop_back();
  }
}

void Cpu::set_plain(bool plain) {
  engine_->settle();
  engine_->write_pc();
  engine_->plain = plain;
  engine_->pc_changed();
}
bool Cpu::plain() const { return engine_->plain; }

namespace {

// The registers a call is entered with, for each count of argument registers (0-4): r0 up to
// that count, SP, LR, then the PC, which only the plain engine writes here.
struct EnterCallIds {
  int ids[5][7];
  constexpr EnterCallIds() : ids() {
    for (int n = 0; n <= 4; n++) {
      int k = 0;
      for (int i = 0; i < n; i++) ids[n][k++] = UC_ARM_REG_R0 + i;
      ids[n][k++] = UC_ARM_REG_SP;
      ids[n][k++] = UC_ARM_REG_LR;
      ids[n][k++] = UC_ARM_REG_PC;
    }
  }
};
constexpr EnterCallIds kEnterCallIds;

}  // namespace

void Cpu::enter_call(GuestAddr target, std::span<const uint32_t> args, uint32_t sp, uint32_t lr) {
  CpuEngine& e = *engine_;
  const size_t n = std::min<size_t>(args.size(), 4);
  uint32_t v[7];
  void* ptrs[7];
  for (size_t i = 0; i < n; i++) v[i] = args[i];
  v[n] = sp, v[n + 1] = lr, v[n + 2] = target;
  for (size_t i = 0; i < n + 3; i++) ptrs[i] = &v[i];
  // The plain engine writes the PC now; otherwise the run's start does (pc_unwritten).
  const int k = int(n) + (e.plain ? 3 : 2);
  const int* ids_used = kEnterCallIds.ids[n];
  if (e.pending != CpuEngine::kNoSlot) {
    // The call starts from what the engine holds (CpuEngine::pending), with the caller's
    // floating-point modes and exception flags; FPSCR's condition flags are the callee's to set.
    constexpr uint32_t kFpscrNzcv = 0xF0000000;
    uint32_t want = e.pending_sp_fpscr().fpscr, now = 0;
    uc_reg_read(e.uc, UC_ARM_REG_FPSCR, &now);
    if ((now ^ want) & ~kFpscrNzcv) uc_reg_write(e.uc, UC_ARM_REG_FPSCR, &want);
    e.pending = CpuEngine::kNoSlot;
  }
  e.pc_changed();
  uc_reg_write_batch(e.uc, ids_used, ptrs, k);
  e.resume_known = target;
  e.pc_unwritten = !e.plain;
}

uint64_t Cpu::get_result() const {
  static constexpr int ids[2] = {UC_ARM_REG_R0, UC_ARM_REG_R1};
  uint32_t v[2] = {};
  void* ptrs[2] = {&v[0], &v[1]};
  engine_->read_regs(ids, ptrs, 2);
  return v[0] | uint64_t(v[1]) << 32;
}

void Cpu::set_svc_hook(CpuSvcHook hook, void* context) {
  engine_->svc_hook = hook;
  engine_->svc_context = context;
}

void Cpu::set_return_word_hook(CpuReturnWordHook hook) { engine_->return_word_hook = hook; }

void Cpu::forget_jump() { engine_->last_jump = 0; }

void Cpu::return_from_call(GuestAddr trampoline) {
  CpuEngine& e = *engine_;
  const uint32_t word = trampoline + 4;
  // The run stopped on that word and nothing moved the PC since (a write forgets resume_known).
  const bool stayed = !e.plain && e.resume_known == word;
  if (!stayed && (get_pc() != word || e.jumped_to(word))) return;
  const uint32_t lr = get_lr();
  if (e.plain) return set_pc(lr);
  // As enter_call: the next run starts at LR and writes the PC, unless something reads it first.
  e.settle();
  e.last_jump = lr;
  e.pc_changed();
  e.resume_known = lr;
  e.pc_unwritten = true;
}

void Cpu::mark_executable(GuestAddr addr, GuestSize size) { engine_->mark_executable(addr, size); }
void Cpu::protect_read_only(GuestAddr addr, GuestSize size) { engine_->protect_read_only(addr, size); }

void Cpu::set_write_refusal(void (*refuse)(void* context, GuestAddr at), void* context) {
  engine_->guard.refuse = refuse;
  engine_->guard.context = context;
}

void Cpu::invalidate_code(GuestAddr addr, GuestSize size) {
  if (size == 0) return;
  uint64_t end = std::min<uint64_t>(uint64_t(addr) + size, kGuestMemorySize);
  uc_ctl_remove_cache(engine_->uc, uint64_t(addr), end);
}

namespace {

// A store-exclusive: where it stores, how many bytes, the status and value registers.
struct StoreExclusive {
  unsigned rn, rd, rt, size;
  uint32_t offset;
};

std::optional<StoreExclusive> decode_store_exclusive(const GuestMemory& mem, uint32_t pc, bool thumb) {
  if (pc < kGuestLowLimit || pc > kGuestMemorySize - 4) return std::nullopt;
  if (!thumb) {
    uint32_t w = mem.read_u32(pc);
    // STREX, STREXD, STREXB, STREXH with the condition "always" (the others are rare enough to
    // leave alone).
    if ((w & 0xFF900FF0) != 0xE1800F90) return std::nullopt;
    static constexpr unsigned kSizes[4] = {4, 8, 1, 2};
    return StoreExclusive{(w >> 16) & 15, (w >> 12) & 15, w & 15, kSizes[(w >> 21) & 3], 0};
  }
  uint32_t hw1 = mem.read_u16(pc), hw2 = mem.read_u16(pc + 2);
  if ((hw1 & 0xFFF0) == 0xE840) return StoreExclusive{hw1 & 15, (hw2 >> 8) & 15, hw2 >> 12, 4, (hw2 & 0xFF) * 4};
  if ((hw1 & 0xFFF0) == 0xE8C0) {
    unsigned op = (hw2 >> 4) & 15;
    if (op == 4 || op == 5) return StoreExclusive{hw1 & 15, hw2 & 15, hw2 >> 12, op == 4 ? 1u : 2u, 0};
  }
  return std::nullopt;
}

}  // namespace

// The engine can end a timed-out run inside a store-exclusive after its store reached memory,
// with the PC still at the instruction: run again, it would fail and the guest would redo an
// update it already made (an atomic increment counted twice). When the run stopped at a
// store-exclusive whose value is already in memory, the instruction is completed here as the
// success it was: status register 0, PC past it. (Had it not run yet, memory holding that value
// already makes the success indistinguishable: nothing else ran since the thread's own load.)
void Cpu::complete_interrupted_store_exclusive() {
  uint32_t cpsr = get_cpsr();
  bool thumb = (cpsr & 0x20) != 0;
  if (thumb && (cpsr & 0x0600FC00)) return;  // inside an IT block
  uint32_t pc = get_pc();
  auto op = decode_store_exclusive(memory_, pc, thumb);
  if (!op || op->rd == 15 || op->rn == 15) return;
  uint64_t addr = uint64_t(get_reg(op->rn)) + op->offset;
  if (addr < kGuestLowLimit || addr + op->size > kGuestMemorySize) return;
  uint64_t value = get_reg(op->rt), stored;
  switch (op->size) {
    case 1: stored = memory_.read_u8(GuestAddr(addr)), value &= 0xFF; break;
    case 2: stored = memory_.read_u16(GuestAddr(addr)), value &= 0xFFFF; break;
    case 4: stored = memory_.read_u32(GuestAddr(addr)); break;
    default:
      stored = memory_.read_u64(GuestAddr(addr));
      value |= uint64_t(get_reg((op->rt + 1) & 15)) << 32;
      break;
  }
  if (stored != value) return;
  set_reg(op->rd, 0);
  set_pc((pc + 4) | (thumb ? 1 : 0));
}

void Cpu::clear_exclusive_monitor(GuestAddr clrex_code) {
  // The blob stops the run the way every host call does, with its SVC: a run's end address or an
  // instruction count would cost a fresh translation (or a flush of all of them) every time.
  CpuEngine& e = *engine_;
  set_cpsr(get_cpsr() & ~0x20u);
  e.stop.pending = 0;
  e.running = true;
  uc_err err = uc_emu_start(e.uc, clrex_code, UINT64_MAX, 0, 0);
  e.running = false;
  bool stopped = e.stop.pending && e.stop.code == kClrexStopSvc;
  e.stop.pending = 0;
  if (err != UC_ERR_OK || !stopped) panic("cannot clear the exclusive monitor: " + cpu_error_name(err));
}

int Cpu::enable_block_profile() {
  CpuEngine& e = *engine_;
  if (e.block_profile) return UC_ERR_OK;
  e.block_profile = std::make_unique<std::unordered_map<uint32_t, uint64_t>>();
  uc_err err = uc_hook_add(e.uc, &e.block_hook, UC_HOOK_BLOCK,
                           reinterpret_cast<void*>(&CpuEngine::cpu_block_profile_hook), &e, 1, 0);
  if (err != UC_ERR_OK) {
    e.block_profile.reset();
    return err;
  }
  // Blocks translated before the hook existed would never call it.
  uc_ctl_flush_tb(e.uc);
  return UC_ERR_OK;
}

std::vector<std::pair<GuestAddr, uint64_t>> Cpu::block_profile_report(size_t n) const {
  std::vector<std::pair<GuestAddr, uint64_t>> out;
  if (!engine_->block_profile) return out;
  out.assign(engine_->block_profile->begin(), engine_->block_profile->end());
  size_t keep = std::min(n, out.size());
  std::partial_sort(out.begin(), out.begin() + ptrdiff_t(keep), out.end(),
                    [](const auto& a, const auto& b) { return a.second > b.second; });
  out.resize(keep);
  return out;
}

// Whether a run starting at `at` (bit 0: Thumb) starts on a leaf trampoline's BX LR word.
static bool on_return_word(uint32_t at) {
  return at - kLeafTrampolineBase < kTrampolineEnd - kLeafTrampolineBase && (at & 7) == 4;
}

// The engine runs no block hook for the block a run starts with: a call that arrives at a
// trampoline's BX LR word there (host code set the PC to it, or a stop came before its hook ran)
// is answered here, outside the engine, as the hook would have, and so is the next one where the
// answer goes on at another such word. Nothing (the run goes on at `start`, updated) or the run's
// result.
std::optional<CpuRunResult> Cpu::answer_at_start(uint32_t& start) {
  CpuEngine& e = *engine_;
  for (uint32_t at = start; on_return_word(at); at = start) {
    const uint32_t number = (at - kTrampolineBase) >> 3;
    const uint32_t writes = e.pc_writes;
    e.last_jump = 0;
    const CpuSvcAnswer a = e.return_word_hook(e.svc_context, number);
    if (a == CpuSvcAnswer::pass) break;
    if (a == CpuSvcAnswer::stop) return CpuSvc{number, at};
    if (e.pc_writes == writes || (get_pc() == at && !e.jumped_to(at))) set_pc(get_lr());
    if (a == CpuSvcAnswer::answered_stop) return CpuCallAnswered{};
    e.settle();
    start = e.resume_known && !e.plain ? e.resume_known : e.resume_address();
  }
  return std::nullopt;
}

CpuRunResult Cpu::run(uint64_t limit_us) {
  CpuEngine& e = *engine_;
  e.settle();
  uint32_t start = e.resume_known && !e.plain ? e.resume_known : e.resume_address();
  if (on_return_word(start) && e.return_word_hook) [[unlikely]]
    if (std::optional<CpuRunResult> r = answer_at_start(start)) return *r;
  WatchdogState& w = e.watchdog;
  if (limit_us) {
    std::lock_guard g(w.lock);
    w.deadline = Clock::now() + std::chrono::microseconds(limit_us);
    w.timed_out = false;
    w.run_active = true;
    w.wake.notify_all();
  }
  uc_err err;
  bool timed_out = false;
  e.limited_run = limit_us != 0;
  bool pc_moved = false;  // by a call answered inside the engine
  if (++e.runs_since_tlb_check >= kTlbCheckRuns) {
    e.runs_since_tlb_check = 0;
    const Clock::time_point now = Clock::now();
    if (now - e.last_tlb_flush >= kTlbResizeEvery) {
      uc_ctl_flush_tlb(e.uc);
      e.last_tlb_flush = now;
    }
  }
  // answered_at_svc is 0 here: every run clears it as it ends.
  for (;;) {
    e.stop.pending = 0;
    e.stop.resume_at = 0;
    // While the guest runs no kept state is the CPU's, not even one that a call answered inside
    // the engine keeps and brings back, and the PC is where the run leaves it.
    e.pc_changed();
    uint32_t pc_writes = e.pc_writes;
    e.pc_unwritten = false;  // the start writes it
    e.running = true;
    err = uc_emu_start(e.uc, start, UINT64_MAX, 0, 0);
    e.running = false;
    pc_moved = e.pc_writes != pc_writes;
    e.pc_changed();
    // A fetch from a mapped page that is still execute-never: make it code and go on. (A Thumb
    // instruction may straddle two pages, so both turn executable.)
    if (e.stop.pending && e.stop.code == (kStopException | kExcpPrefetchAbort)) {
      uint32_t pc = get_pc();
      if (pc >= kGuestLowLimit && e.mark_executable(pc, 4)) {
        bool expired;
        {
          std::lock_guard g(w.lock);
          expired = limit_us && w.timed_out;
        }
        if (!expired) {
          start = e.resume_address();
          continue;
        }
        e.stop.pending = 0;
      }
    }
    break;
  }
  if (limit_us) {
    std::lock_guard g(w.lock);
    w.deadline.reset();
    w.run_active = false;
    timed_out = w.timed_out;
    w.timed_out = false;
    w.wake.notify_all();
  }

  // A stop between a call the SVC hook answered and its trampoline's BX LR: the call is done,
  // so the guest goes on at the caller's LR. (A later call of the same word from elsewhere has
  // another LR; one from the same place came through another trampoline block, which cleared it.)
  if (uint32_t at = std::exchange(e.answered_at_svc, 0)) {
    uint32_t lr = get_lr();
    if (get_pc() == at && (!e.answered_at_svc_lr || lr == e.answered_at_svc_lr)) set_pc(lr);
  }
  CpuStopCell cell = e.stop;
  e.stop.pending = 0;
  // The PC the SVC hook moved, written again now that the engine has stopped.
  if (cell.pending && cell.code == kStopAnswered && cell.resume_at) set_pc(cell.resume_at);
  if (cell.pending) {
    if (cell.code == kStopAnswered) {
      // The call is done either way; an expired slice must not go unnoticed.
      if (timed_out) return CpuSliceExpired{};
      return CpuCallAnswered{};
    }
    // The host call of every SVC stop needs no register read here, nor does the next run: it
    // goes on after the SVC, in ARM state, unless something moves the PC first.
    // A return-word stop (kStopReturnWord) is one too: it goes on at the BX LR word it stopped on.
    if (!(cell.code & (kStopException | kStopThumbSvc))) {
      if (!pc_moved) e.resume_known = cell.pc;
      return CpuSvc{cell.code & 0x00FFFFFF, cell.pc};
    }
    uint32_t pc = get_pc();
    if (cell.code & kStopException) {
      uint32_t n = cell.code & 0xFF;
      // The engine reports the abort before the exception is taken: the PC is the faulting
      // instruction (or fetch address) and the syndrome's WnR bit tells a store from a load.
      // Every mapped page allows reads, and writes unless it is read-only: any other data abort
      // is an unmapped address.
      if (n == kExcpDataAbort) {
        bool write = (cell.syndrome >> 6) & 1;
        // A store to a mapped page can only have met the read-only access bits.
        if (write && !e.read_only_ranges.empty())
          if (std::optional<GuestAddr> at = e.protected_store_address())
            return CpuError{"WRITE_PROTECTED to " + hex_text(*at) + " at pc " + hex_text(pc)};
        return CpuError{std::string(write ? "WRITE_UNMAPPED" : "READ_UNMAPPED") + " at pc " + hex_text(pc)};
      }
      if (n == kExcpPrefetchAbort && (pc < kGuestLowLimit || pc >= kGuestMemorySize))
        return CpuError{"FETCH_UNMAPPED at pc " + hex_text(pc)};
      return CpuError{"unexpected cpu exception " + std::to_string(n) + " at pc " + hex_text(pc)};
    }
    return CpuError{"thumb svc #" + std::to_string(cell.code & 0xFF) + " at pc " + hex_text(pc - 2)};
  }
  uint32_t pc = get_pc();
  if (err != UC_ERR_OK) return CpuError{cpu_error_name(err) + " at pc " + hex_text(pc)};
  if (timed_out) {
    complete_interrupted_store_exclusive();
    return CpuSliceExpired{};
  }
  return CpuError{"emulation stopped at pc " + hex_text(pc)};
}

}  // namespace vh
