#include "runtime/objc/msgsend_fast.h"

#include "cpu/cpu.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/run_loop.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_hooks.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr uint32_t kSlots = 4096, kSlotBytes = 16;
constexpr GuestAddr kEmptyKey = 1;  // no class's isa or super key (a class address | 1) is 1
constexpr GuestSize kPage = 0x1000;
// The engine finds a guest page's host address in a direct-mapped table of 64 entries (at the
// least) chosen by page number, so pages 64 apart evict each other. The lowest entries serve the
// first pages of the heap, of the static data region and of the app image, the highest the top of
// the main stack; the send cache's 16 pages take entries 16-31, away from them. Where a slot's
// page and the receiver's page shared an entry every send took two misses of that table, which
// made a send to a guest method almost twice as slow.
constexpr GuestSize kTlbReach = 64 * kPage;
constexpr GuestSize kTableOffset = 16 * kPage;  // a multiple of 64 KiB: the probe inserts the slot's bits
static_assert(kSlots * kSlotBytes == 0x10000 && kTableOffset % 0x10000 == 0);

// ARM code. Both keep r0-r3, the stack and every callee-saved register for the IMP: r4 and r5
// wait in d16 (a scratch register of the calling convention, like r12) while the probe uses
// them, which costs two register moves where a push and a pop would cost four guest stores and
// loads. slot = table + ((key ^ SEL) & 0xFFF) * 16, one bit-field insert into the table's
// address (the table is 64 KiB aligned), a slot being {key, SEL, IMP, count of the sends it
// answered}. A hit runs straight through as one translated block. _objc_msgSend has a single
// conditional step before its jump: a receiver outside guest memory has its isa read from a zero
// word instead, and the key and SEL comparisons fold into one flag-setting OR. The super path's
// steps after its range check are conditional. The constants are immediates (movw/movt, adr),
// not loads. The tail after the IMP's load counts the answered send before it restores r4 and r5
// and jumps while statistics are on, and only restores and jumps while they are off (kept in
// step by objc_send_cache_fill). A thread turn may begin between any two instructions, and
// another thread may change methods (and so empty or refill slots): a turn that interrupts the
// probe, from the first instruction after r4 and r5 are put away to the IMP's load, sends the
// thread back to that first instruction (objc_restart_interrupted_send), so no send jumps to the
// IMP of an entry it did not match.
enum : uint32_t { kSendEntry = 0, kSendProbe = 1, kSendTableLo = 9, kSendProbeEnd = 17, kSendTail = 18,
                  kSendHost = 26,
                  kSuperEntry = 29, kSuperProbe = 30, kSuperTableLo = 39, kSuperProbeEnd = 46, kSuperTail = 48,
                  kSuperHost = 53, kZeroWord = 56, kReturnSelf = 57, kAutorelease = 58, kAutoreleaseCursor = 60,
                  kAutoreleaseCommit = 64, kAutoreleaseHost = 66, kWords = 69 };
constexpr uint32_t kTailWords = 5;
constexpr uint32_t kNop = 0xE1A00000;  // mov r0, r0
constexpr uint32_t kSaveR4R5 = 0xEC454B30;     // vmov d16, r4, r5
constexpr uint32_t kRestoreR4R5 = 0xEC554B30;  // vmov r4, r5, d16
constexpr uint32_t kJumpToImp = 0x012FFF1C;    // bxeq r12
// The way to the host function: its trampoline's address as immediates (movw, movt r12, filled
// in when the path is bound), then bx r12. Not a load from the code's page: the engine's table
// of page addresses would give that page's entry to the code and take it from the app's symbol
// stubs, whose literal every send loads, when both pages share an entry (the code's first pages
// and the app image's first pages do), and every send to a host method would miss it twice.
constexpr uint32_t kMovwR12 = 0xE300C000, kMovtR12 = 0xE340C000, kBxR12 = 0xE12FFF1C;
// The tail while statistics are on: the slot's count of answered sends goes up by one.
constexpr uint32_t kCountingTail[kTailWords] = {
    0x0595400C,  // ldreq r4, [r5, #12]
    0x02844001,  // addeq r4, r4, #1
    0x0585400C,  // streq r4, [r5, #12]
    kRestoreR4R5, kJumpToImp};
constexpr uint32_t kIdleTail[kTailWords] = {kRestoreR4R5, kJumpToImp, kNop, kNop, kNop};
constexpr uint32_t kCode[kWords] = {
    // _objc_msgSend: a receiver outside guest memory (nil too) reads its isa from the zero word
    // at the end instead, which matches no key; the miss answers nil.
    kSaveR4R5,
    0xE2404A01,  // sub r4, r0, #0x1000
    0xE30E5FFC,  // movw r5, #0xeffc
    0xE3435FFF,  // movt r5, #0x3fff     receiver - 0x1000 for a readable isa
    0xE1540005,  // cmp r4, r5
    0xE28FC000 | (4 * kZeroWord - 4 * 5 - 8),  // adr r12, zero word
    0x91A0C000,  // movls r12, r0
    0xE59C4000,  // ldr r4, [r12]         isa
    0xE024C001,  // eor r12, r4, r1
    0xE3005000,  // movw r5, #table
    0xE3405000,  // movt r5, #table
    0xE7CF521C,  // bfi r5, r12, #4, #12   the slot
    0xE595C000,  // ldr r12, [r5]
    0xE024400C,  // eor r4, r4, r12
    0xE595C004,  // ldr r12, [r5, #4]
    0xE02CC001,  // eor r12, r12, r1
    0xE194400C,  // orrs r4, r4, r12      EQ: the key and the SEL match
    0xE595C008,  // ldr r12, [r5, #8]     IMP
    kNop, kNop, kNop, kNop, kNop,  // the tail
    0xE3500000,  // cmp r0, #0
    0x03A01000,  // moveq r1, #0          nil: (0, 0)
    0x012FFF1E,  // bxeq lr
    kMovwR12, kMovtR12, kBxR12,  // to the host function
    // _objc_msgSendSuper2: r0 is the objc_super; a nil receiver goes to the host.
    kSaveR4R5,
    0xE2404A01,  // sub r4, r0, #0x1000
    0xE30E5FF8,  // movw r5, #0xeff8
    0xE3435FFF,  // movt r5, #0x3fff     two readable words
    0xE1550004,  // cmp r5, r4            in range: HS
    0x25905000,  // ldrhs r5, [r0]        receiver
    0x23550001,  // cmphs r5, #1          nil (or out of range): LO and NE to the end
    0x25904004,  // ldrhs r4, [r0, #4]    the class the send starts above
    0x23844001,  // orrhs r4, r4, #1
    0x2024C001,  // eorhs r12, r4, r1
    0xE3005000,  // movw r5, #table
    0xE3405000,  // movt r5, #table
    0x27CF521C,  // bfihs r5, r12, #4, #12   the slot
    0x2595C000,  // ldrhs r12, [r5]
    0x215C0004,  // cmphs r12, r4
    0x0595C004,  // ldreq r12, [r5, #4]
    0x015C0001,  // cmpeq r12, r1
    0x0595C008,  // ldreq r12, [r5, #8]   IMP
    0x05900000,  // ldreq r0, [r0]        the receiver in place of the objc_super
    kNop, kNop, kNop, kNop, kNop,  // the tail
    kMovwR12, kMovtR12, kBxR12,  // to the host function
    0,           // the zero word
    // NSObject's -init: r0 holds self, which is its answer.
    0xE12FFF1E,  // bx lr
    // NSObject's -autorelease: self joins the running thread's buffer of autoreleased objects
    // (lifecycle.h) while it has room and the thread has a pool level; else the host method.
    kMovwR12, kMovtR12,  // the buffer's header {cursor, limit}
    0xE59C2000,  // ldr r2, [r12]         cursor
    0xE59C3004,  // ldr r3, [r12, #4]     limit
    0xE1520003,  // cmp r2, r3
    0x34820004,  // strlo r0, [r2], #4
    0x358C2000,  // strlo r2, [r12]       the entry counts from here on
    0x312FFF1E,  // bxlo lr               self is the answer
    kMovwR12, kMovtR12, kBxR12,  // to the host method
};
static_assert(kCode[kSendHost] == kMovwR12 && kCode[kSuperHost] == kMovwR12 && kCode[kZeroWord - 1] == kBxR12 &&
              kCode[kSuperEntry] == kSaveR4R5 && kCode[kSendProbeEnd] == 0xE595C008 &&
              kCode[kSuperProbeEnd] == 0x0595C008 && kCode[kAutoreleaseCursor] == 0xE59C2000 &&
              kCode[kAutoreleaseCommit] == 0x358C2000 && kCode[kAutoreleaseHost] == kMovwR12 &&
              kCode[kWords - 1] == kBxR12);

// An empty slot holds key 1 and, as its SEL, its own index, with IMP 0. A probe reaches slot i
// only for a key and SEL with (key ^ SEL) & 0xFFF = i, and (1 ^ i) & 0xFFF differs from i, so no
// pair matches an empty slot: not a bogus isa of 1 with a NULL selector, not a super send from
// class 0. The hit path is unchanged.
void empty_slot(const GuestMemory& mem, GuestAddr table, GuestAddr slot) {
  mem.write_u32(slot, kEmptyKey);
  mem.write_u32(slot + 4, (slot - table) / kSlotBytes);
  mem.write_u32(slot + 8, 0);
}

// The register-immediate pair (movw, movt) at `at` that loads `value` into its register.
void write_immediates(const GuestMemory& mem, GuestAddr at, GuestAddr value) {
  auto imm = [](uint32_t op, uint32_t v) { return (op & 0xFFF0F000) | ((v >> 12) & 0xF) << 16 | (v & 0xFFF); };
  mem.write_u32(at, imm(mem.read_u32(at), value & 0xFFFF));
  mem.write_u32(at + 4, imm(mem.read_u32(at + 4), value >> 16));
}

// The tails of both paths: with the count of the answered send, or without.
void write_counting(SendCache& c, bool counting) {
  for (uint32_t at : {kSendTail, kSuperTail})
    for (uint32_t i = 0; i < kTailWords; i++)
      c.mem->write_u32(c.code + 4 * (at + i), counting ? kCountingTail[i] : kIdleTail[i]);
  c.counting = counting;
}

// Code on a page of its own, in the part of the region the guest cannot store to.
GuestAddr page_aligned_code(Environment& env, GuestSize size) {
  GuestAddr raw = mem_static_alloc_read_only(env, size + kPage);
  return (raw + kPage - 1) & ~(kPage - 1);
}

// Places the table and the code once, on pages of their own: the table takes guest stores (the
// counts), and a guest store into a page of code would cost the engine a fresh translation of it.
void place(Environment& env, SendCache& c) {
  // The runtime's own table and code: the code's page is read-only to the app.
  const GuestMemory& mem = env_cpu(env).system_memory();
  c.mem = &mem;
  GuestAddr raw = mem_static_alloc(env, kSlots * kSlotBytes + kTlbReach);
  c.table = ((raw - kTableOffset + kTlbReach - 1) & ~(kTlbReach - 1)) + kTableOffset;
  for (uint32_t i = 0; i < kSlots; i++) empty_slot(mem, c.table, c.table + i * kSlotBytes);
  c.code = page_aligned_code(env, kPage);
  for (uint32_t i = 0; i < kWords; i++) mem.write_u32(c.code + 4 * i, kCode[i]);
  write_immediates(mem, c.code + 4 * kSendTableLo, c.table);
  write_immediates(mem, c.code + 4 * kSuperTableLo, c.table);
  write_counting(c, false);
  if (GuestAddr autorelease = objc_runtime(env).root_autorelease_imp) {
    write_immediates(mem, c.code + 4 * kAutorelease, objc_autorelease_buffer(env));
    write_immediates(mem, c.code + 4 * kAutoreleaseHost, autorelease);
  }
  env_cpu(env).mark_executable(c.code, kPage);
}

// The count a slot holds goes to the total of its fast path (super keys are odd).
void fold_count(SendCache& c, GuestAddr slot) {
  c.folded[c.mem->read_u32(slot) & 1] += c.mem->read_u32(slot + 12);
  c.mem->write_u32(slot + 12, 0);
}

}  // namespace

std::optional<GuestAddr> objc_send_fast_path(Environment& env, std::string_view name, uint32_t trampoline) {
  int which = name == "_objc_msgSend" ? 0 : name == "_objc_msgSendSuper2" ? 1 : -1;
  if (which < 0 || env_plain_engine(env)) return std::nullopt;  // the plain engine: every send reaches the host
  SendCache& c = objc_runtime(env).send_cache;
  if (!c.code) place(env, c);
  c.trampolines[which] = trampoline;
  write_immediates(*c.mem, c.code + 4 * (which == 0 ? kSendHost : kSuperHost), kTrampolineBase + 8 * trampoline);
  env_cpu(env).invalidate_code(c.code, kPage);
  return c.code + 4 * (which == 0 ? kSendEntry : kSuperEntry);
}

void objc_send_cache_fill(Environment& env, GuestAddr key, GuestAddr sel, GuestAddr imp) {
  SendCache& c = objc_runtime(env).send_cache;
  if (!c.table || !c.enabled || env_trace_enabled(env)) return;
  if (objc_imp_is_host(imp)) {
    // While no statistics count host calls: the fast path jumps to a host method that is a leaf
    // straight through its own trampoline, answered in the CPU's hook without the send's host
    // function. NSObject's -init answers the receiver that r0 already holds, and its
    // -autorelease appends it to the running thread's buffer: guest code takes their place.
    const ObjcRuntime& rt = objc_runtime(env);
    if (env_stats_enabled(env)) return;
    if (imp == rt.root_init_imp) imp = c.code + 4 * kReturnSelf;
    else if (imp == rt.root_autorelease_imp) imp = c.code + 4 * kAutorelease;
    else if (!env_host_call_is_leaf(env, (imp - kTrampolineBase) / 8)) return;
  }
  // No entry exists before the first fill: the fast paths count from their first answer on.
  if (c.counting != env_stats_enabled(env)) [[unlikely]] {
    write_counting(c, !c.counting);
    env_cpu(env).invalidate_code(c.code, kPage);
  }
  GuestAddr slot = c.table + ((key ^ sel) & (kSlots - 1)) * kSlotBytes;
  if (c.mem->read_u32(slot) == kEmptyKey) c.filled.push_back(slot);
  else fold_count(c, slot);
  c.mem->write_u32(slot + 4, sel);
  c.mem->write_u32(slot + 8, imp);
  c.mem->write_u32(slot, key);
}

void objc_send_cache_clear(ObjcRuntime& rt) {
  SendCache& c = rt.send_cache;
  for (GuestAddr slot : c.filled) {
    fold_count(c, slot);
    empty_slot(*c.mem, c.table, slot);
  }
  c.filled.clear();
}

void objc_send_cache_enable(ObjcRuntime& rt, bool enabled) {
  rt.send_cache.enabled = enabled;
  if (!enabled) objc_send_cache_clear(rt);
}

void objc_restart_interrupted_send(Environment& env) {
  SendCache& c = objc_runtime(env).send_cache;
  if (!c.code) return;
  Cpu& cpu = env_cpu(env);
  if (cpu.get_cpsr() & 0x20) return;  // Thumb: not in the fast paths
  uint32_t pc = cpu.get_pc();
  if (pc < c.code || pc >= c.code + 4 * kWords) return;
  uint32_t word = (pc - c.code) / 4;
  if (word > kSendProbe && word <= kSendProbeEnd) cpu.set_pc(c.code + 4 * kSendProbe);
  if (word > kSuperProbe && word <= kSuperProbeEnd) cpu.set_pc(c.code + 4 * kSuperProbe);
  // -autorelease before its entry counts: the turn may move the buffer's cursor.
  if (word > kAutoreleaseCursor && word <= kAutoreleaseCommit) cpu.set_pc(c.code + 4 * kAutoreleaseCursor);
}

std::vector<FastSendCount> objc_take_fast_send_counts(Environment& env) {
  SendCache& c = objc_runtime(env).send_cache;
  std::vector<FastSendCount> out;
  if (!c.table) return out;
  for (GuestAddr slot : c.filled) fold_count(c, slot);
  for (uint32_t i = 0; i < 2; i++) {
    if (c.folded[i] && c.trampolines[i]) out.push_back({c.trampolines[i], c.folded[i]});
    c.folded[i] = 0;
  }
  return out;
}

}  // namespace vh
