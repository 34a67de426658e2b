// The floating-point support routines that compiled code calls for float and double operations
// when it does not use the floating-point instructions itself. Each is a Thumb routine that moves
// its core-register arguments into s0/s1 or d0/d1, computes on the VFP and moves the result back
// (a float in r0, a double in r0 low and r1 high); s0, s1, d0, d1 and the flags change, nothing
// else. Conversions to integers truncate toward zero and saturate, as the VFP's conversion does.
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "runtime/guestcode/guest_code.h"

namespace vh {

namespace {

using Piece = std::span<const uint16_t>;

// Operand moves.
constexpr uint16_t kArgsF32[] = {0xEE00, 0x0A10, 0xEE00, 0x1A90};  // vmov s0, r0; vmov s1, r1
constexpr uint16_t kArgsF64[] = {0xEC41, 0x0B10, 0xEC43, 0x2B11};  // vmov d0, r0, r1; vmov d1, r2, r3
constexpr uint16_t kArgF32[] = {0xEE00, 0x0A10};                    // vmov s0, r0
constexpr uint16_t kArgF64[] = {0xEC41, 0x0B10};                    // vmov d0, r0, r1
constexpr uint16_t kResF32[] = {0xEE10, 0x0A10};                    // vmov r0, s0
constexpr uint16_t kResF64[] = {0xEC51, 0x0B10};                    // vmov r0, r1, d0
constexpr uint16_t kReturn[] = {0x4770};                            // bx lr

// Operations.
constexpr uint16_t kAddF32[] = {0xEE30, 0x0A20}, kSubF32[] = {0xEE30, 0x0A60};
constexpr uint16_t kMulF32[] = {0xEE20, 0x0A20}, kDivF32[] = {0xEE80, 0x0A20};
constexpr uint16_t kAddF64[] = {0xEE30, 0x0B01}, kSubF64[] = {0xEE30, 0x0B41};
constexpr uint16_t kMulF64[] = {0xEE20, 0x0B01}, kDivF64[] = {0xEE80, 0x0B01};
constexpr uint16_t kCvtF32S32[] = {0xEEB8, 0x0AC0}, kCvtF32U32[] = {0xEEB8, 0x0A40};
constexpr uint16_t kCvtF64S32[] = {0xEEB8, 0x0BC0}, kCvtF64U32[] = {0xEEB8, 0x0B40};
constexpr uint16_t kCvtS32F32[] = {0xEEBD, 0x0AC0}, kCvtU32F32[] = {0xEEBC, 0x0AC0};
constexpr uint16_t kCvtS32F64[] = {0xEEBD, 0x0BC0}, kCvtU32F64[] = {0xEEBC, 0x0BC0};
constexpr uint16_t kCvtF64F32[] = {0xEEB7, 0x0AC0}, kCvtF32F64[] = {0xEEB7, 0x0BC0};

// Comparisons: vcmp, then vmrs APSR_nzcv, fpscr.
constexpr uint16_t kCmpF32[] = {0xEEB4, 0x0A60, 0xEEF1, 0xFA10};
constexpr uint16_t kCmpF64[] = {0xEEB4, 0x0B41, 0xEEF1, 0xFA10};
// mov.w r0, #0; it <cond>; mov r0, #1
constexpr uint16_t kIsEq[] = {0xF04F, 0x0000, 0xBF08, 0x2001};
constexpr uint16_t kIsGe[] = {0xF04F, 0x0000, 0xBFA8, 0x2001};
constexpr uint16_t kIsGt[] = {0xF04F, 0x0000, 0xBFC8, 0x2001};
constexpr uint16_t kIsLe[] = {0xF04F, 0x0000, 0xBF98, 0x2001};  // LS
constexpr uint16_t kIsLt[] = {0xF04F, 0x0000, 0xBF48, 0x2001};  // MI
constexpr uint16_t kIsUnord[] = {0xF04F, 0x0000, 0xBF68, 0x2001};  // VS
// mov.w r0, #1; it eq; mov r0, #0 (ne, and the three-way eq)
constexpr uint16_t kIsNe[] = {0xF04F, 0x0001, 0xBF08, 0x2000};
// Three-way gt: mvn r0, #0; it eq; mov r0, #0; it gt; mov r0, #1
constexpr uint16_t kThreeWayGt[] = {0xF06F, 0x0000, 0xBF08, 0x2000, 0xBFC8, 0x2001};
// Three-way lt: mov.w r0, #1; it eq; mov r0, #0; it mi; mvn r0, #0
constexpr uint16_t kThreeWayLt[] = {0xF04F, 0x0001, 0xBF08, 0x2000, 0xBF48, 0xF06F, 0x0000};

struct FloatRoutine {
  std::string_view key;
  std::array<std::string_view, 2> names;  // the second may be empty
  std::array<Piece, 5> pieces;           // trailing empty pieces are ignored
};

constexpr FloatRoutine kRoutines[] = {
    {"addsf3", {"___addsf3", "___addsf3vfp"}, {kArgsF32, kAddF32, kResF32, kReturn}},
    {"subsf3", {"___subsf3", "___subsf3vfp"}, {kArgsF32, kSubF32, kResF32, kReturn}},
    {"mulsf3", {"___mulsf3", "___mulsf3vfp"}, {kArgsF32, kMulF32, kResF32, kReturn}},
    {"divsf3", {"___divsf3", "___divsf3vfp"}, {kArgsF32, kDivF32, kResF32, kReturn}},
    {"adddf3", {"___adddf3", "___adddf3vfp"}, {kArgsF64, kAddF64, kResF64, kReturn}},
    {"subdf3", {"___subdf3", "___subdf3vfp"}, {kArgsF64, kSubF64, kResF64, kReturn}},
    {"muldf3", {"___muldf3", "___muldf3vfp"}, {kArgsF64, kMulF64, kResF64, kReturn}},
    {"divdf3", {"___divdf3", "___divdf3vfp"}, {kArgsF64, kDivF64, kResF64, kReturn}},
    {"floatsisf", {"___floatsisf", "___floatsisfvfp"}, {kArgF32, kCvtF32S32, kResF32, kReturn}},
    {"floatunsisf", {"___floatunsisf", "___floatunssisfvfp"}, {kArgF32, kCvtF32U32, kResF32, kReturn}},
    {"floatsidf", {"___floatsidf", "___floatsidfvfp"}, {kArgF32, kCvtF64S32, kResF64, kReturn}},
    {"floatunsidf", {"___floatunsidf", "___floatunssidfvfp"}, {kArgF32, kCvtF64U32, kResF64, kReturn}},
    {"fixsfsi", {"___fixsfsi", "___fixsfsivfp"}, {kArgF32, kCvtS32F32, kResF32, kReturn}},
    {"fixunssfsi", {"___fixunssfsi", "___fixunssfsivfp"}, {kArgF32, kCvtU32F32, kResF32, kReturn}},
    {"fixdfsi", {"___fixdfsi", "___fixdfsivfp"}, {kArgF64, kCvtS32F64, kResF32, kReturn}},
    {"fixunsdfsi", {"___fixunsdfsi", "___fixunsdfsivfp"}, {kArgF64, kCvtU32F64, kResF32, kReturn}},
    {"extendsfdf2", {"___extendsfdf2", "___extendsfdf2vfp"}, {kArgF32, kCvtF64F32, kResF64, kReturn}},
    {"truncdfsf2", {"___truncdfsf2", "___truncdfsf2vfp"}, {kArgF64, kCvtF32F64, kResF32, kReturn}},
    {"eqsf2vfp", {"___eqsf2vfp"}, {kArgsF32, kCmpF32, kIsEq, kReturn}},
    {"nesf2vfp", {"___nesf2vfp"}, {kArgsF32, kCmpF32, kIsNe, kReturn}},
    {"gesf2vfp", {"___gesf2vfp"}, {kArgsF32, kCmpF32, kIsGe, kReturn}},
    {"gtsf2vfp", {"___gtsf2vfp"}, {kArgsF32, kCmpF32, kIsGt, kReturn}},
    {"lesf2vfp", {"___lesf2vfp"}, {kArgsF32, kCmpF32, kIsLe, kReturn}},
    {"ltsf2vfp", {"___ltsf2vfp"}, {kArgsF32, kCmpF32, kIsLt, kReturn}},
    {"eqdf2vfp", {"___eqdf2vfp"}, {kArgsF64, kCmpF64, kIsEq, kReturn}},
    {"nedf2vfp", {"___nedf2vfp"}, {kArgsF64, kCmpF64, kIsNe, kReturn}},
    {"gedf2vfp", {"___gedf2vfp"}, {kArgsF64, kCmpF64, kIsGe, kReturn}},
    {"gtdf2vfp", {"___gtdf2vfp"}, {kArgsF64, kCmpF64, kIsGt, kReturn}},
    {"ledf2vfp", {"___ledf2vfp"}, {kArgsF64, kCmpF64, kIsLe, kReturn}},
    {"ltdf2vfp", {"___ltdf2vfp"}, {kArgsF64, kCmpF64, kIsLt, kReturn}},
    {"unordsf2", {"___unordsf2", "___unordsf2vfp"}, {kArgsF32, kCmpF32, kIsUnord, kReturn}},
    {"unorddf2", {"___unorddf2", "___unorddf2vfp"}, {kArgsF64, kCmpF64, kIsUnord, kReturn}},
    {"eqsf2", {"___eqsf2", "___nesf2"}, {kArgsF32, kCmpF32, kIsNe, kReturn}},
    {"eqdf2", {"___eqdf2", "___nedf2"}, {kArgsF64, kCmpF64, kIsNe, kReturn}},
    {"gtsf2", {"___gtsf2", "___gesf2"}, {kArgsF32, kCmpF32, kThreeWayGt, kReturn}},
    {"gtdf2", {"___gtdf2", "___gedf2"}, {kArgsF64, kCmpF64, kThreeWayGt, kReturn}},
    {"ltsf2", {"___ltsf2", "___lesf2"}, {kArgsF32, kCmpF32, kThreeWayLt, kReturn}},
    {"ltdf2", {"___ltdf2", "___ledf2"}, {kArgsF64, kCmpF64, kThreeWayLt, kReturn}},
};
constexpr size_t kRoutineCount = std::size(kRoutines);
static_assert(kRoutineCount == 38);

template <size_t I>
GuestAddr build_routine(Environment& env) {
  const auto& r = kRoutines[I];
  const auto& p = r.pieces;
  return dyld_install_code_blob(env, r.key, {p[0], p[1], p[2], p[3], p[4]});
}

constexpr size_t count_names() {
  size_t n = 0;
  for (const auto& r : kRoutines) n += r.names[1].empty() ? 1 : 2;
  return n;
}

template <size_t... I>
auto make_symbols(std::index_sequence<I...>) {
  std::array<DataSymbolEntry, count_names()> out{};
  constexpr DataSymbolBuilder builders[] = {&build_routine<I>...};
  size_t n = 0;
  for (size_t i = 0; i < kRoutineCount; i++)
    for (size_t j = 0; j < 2; j++) {
      std::string_view name = kRoutines[i].names[j];
      if (!name.empty()) out[n++] = DataSymbolEntry{name, builders[i]};
    }
  return out;
}

}  // namespace

std::span<const DataSymbolEntry> guestcode_float_symbols() {
  static const auto symbols = make_symbols(std::make_index_sequence<kRoutineCount>());
  static_assert(symbols.size() == 64);
  return symbols;
}

}  // namespace vh
