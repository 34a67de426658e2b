#include "runtime/guestcode/guest_code.h"

#include <vector>

#include "cpu/cpu.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env_core.h"

namespace vh {

GuestAddr guestcode_write(Environment& env, std::span<const uint8_t> code, GuestSize size) {
  GuestAddr at = mem_static_alloc_read_only(env, size);
  Cpu& cpu = env_cpu(env);
  cpu.system_memory().write_bytes(at, code);
  cpu.mark_executable(at, size);
  cpu.invalidate_code(at, size);
  return at;
}

// ---- ARM fast paths (r0-r2 the C arguments, r3 and r12 scratch) ----

namespace {

constexpr uint32_t kDivsi3[] = {0xE710F110, 0xE12FFF1E};              // sdiv r0, r0, r1; bx lr
constexpr uint32_t kUdivsi3[] = {0xE730F110, 0xE12FFF1E};             // udiv r0, r0, r1; bx lr
constexpr uint32_t kModsi3[] = {0xE712F110, 0xE0600192, 0xE12FFF1E};  // sdiv r2; mls r0, r2, r1, r0
constexpr uint32_t kUmodsi3[] = {0xE732F110, 0xE0600192, 0xE12FFF1E};

// Counts of 96 and more jump through the final literal to the host function, with r0-r2 and LR
// untouched; shorter ones run byte by byte here.
constexpr uint32_t kMemcpy[] = {
    0xE3520060,  // cmp r2, #96
    0x259FF014,  // ldrhs pc, [pc, #0x14]
    0xE1A0C000,  // mov r12, r0
    0xE2522001,  // 0x0C: subs r2, r2, #1
    0x54D13001,  // ldrbpl r3, [r1], #1
    0x54CC3001,  // strbpl r3, [r12], #1
    0x5AFFFFFB,  // bpl 0x0C
    0xE12FFF1E,  // bx lr
    0,           // literal: the _memcpy trampoline
};
constexpr uint32_t kMemset[] = {
    0xE3520060, 0x259FF010, 0xE1A0C000,
    0xE2522001,  // 0x0C: subs r2, r2, #1
    0x54CC1001,  // strbpl r1, [r12], #1
    0x5AFFFFFC,  // bpl 0x0C
    0xE12FFF1E, 0,
};
constexpr uint32_t kMemcmp[] = {
    0xE3520060, 0x259FF020, 0xE1A0C000,
    0xE2522001,  // 0x0C: subs r2, r2, #1
    0x43A00000,  // movmi r0, #0
    0x412FFF1E,  // bxmi lr
    0xE4DC3001,  // ldrb r3, [r12], #1
    0xE4D10001,  // ldrb r0, [r1], #1
    0xE0530000,  // subs r0, r3, r0
    0x0AFFFFF8,  // beq 0x0C
    0xE12FFF1E, 0,
};
constexpr uint32_t kMemmove[] = {
    0xE3520060, 0x259FF038,
    0xE1500001,  // cmp r0, r1
    0x9A000006,  // bls 0x2C (forward)
    0xE0811002,  // add r1, r1, r2
    0xE080C002,  // add r12, r0, r2
    0xE2522001,  // 0x18: subs r2, r2, #1
    0x55713001,  // ldrbpl r3, [r1, #-1]!
    0x556C3001,  // strbpl r3, [r12, #-1]!
    0x5AFFFFFB,  // bpl 0x18
    0xE12FFF1E,
    0xE1A0C000,  // 0x2C: mov r12, r0
    0xE2522001,  // 0x30: subs r2, r2, #1
    0x54D13001, 0x54CC3001,
    0x5AFFFFFB,  // bpl 0x30
    0xE12FFF1E, 0,
};

constexpr GuestFastPath kFastPaths[] = {
    {"_memcpy", kMemcpy, true},     {"_memmove", kMemmove, true},   {"_memset", kMemset, true},
    {"_memcmp", kMemcmp, true},     {"___divsi3", kDivsi3, false},  {"___modsi3", kModsi3, false},
    {"___udivsi3", kUdivsi3, false}, {"___umodsi3", kUmodsi3, false},
};

}  // namespace

const GuestFastPath* guestcode_fast_path(std::string_view name) {
  for (const auto& p : kFastPaths)
    if (p.name == name) return &p;
  return nullptr;
}

std::span<const GuestFastPath> guestcode_fast_paths() { return kFastPaths; }

GuestAddr guestcode_place_fast_path(Environment& env, const GuestFastPath& path, GuestAddr host_trampoline) {
  std::vector<uint8_t> bytes(path.words.size() * 4);
  for (size_t i = 0; i < path.words.size(); i++) {
    uint32_t w = (path.host_literal && i + 1 == path.words.size()) ? host_trampoline : path.words[i];
    for (int b = 0; b < 4; b++) bytes[4 * i + b] = uint8_t(w >> (8 * b));
  }
  return guestcode_write(env, bytes, GuestSize(bytes.size()));
}

GuestAddr dyld_install_code_blob(Environment& env, std::string_view key,
                                 std::initializer_list<std::span<const uint16_t>> pieces) {
  auto& cache = env_guest_code(env).code_blobs;
  if (auto it = cache.find(std::string(key)); it != cache.end()) return it->second;
  std::vector<uint8_t> bytes;
  for (auto piece : pieces)
    for (uint16_t h : piece) {
      bytes.push_back(uint8_t(h));
      bytes.push_back(uint8_t(h >> 8));
    }
  GuestAddr at = guestcode_write(env, bytes, GuestSize(bytes.size() + 4)) + 1;
  cache.emplace(std::string(key), at);
  return at;
}

}  // namespace vh
