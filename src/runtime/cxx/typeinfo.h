// C++ run-time type information in guest memory (32-bit Itanium layout): the kind vtables that
// type_info objects point to, the system's own type_info objects, the tests on type_info graphs
// that catch matching and dynamic_cast share, "___dynamic_cast" and "___cxa_demangle".
//
// A type_info is {vptr, name, ...}: vptr = its kind's vtable + 8, name = the mangled type name
// ("St12out_of_range"); "si" adds the base, "vmi" flags, a base count and {base, offset_flags}
// pairs, "pointer" the qualifier flags and the pointee. Kinds are told apart by vtable address.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// Field offsets of the type_info kinds.
inline constexpr GuestAddr kTiName = 4, kTiSiBase = 8, kTiVmiFlags = 8, kTiVmiCount = 12, kTiVmiBases = 16,
                           kTiPointerFlags = 8, kTiPointee = 12;
inline constexpr uint32_t kTiBaseVirtual = 1, kTiBasePublic = 2;
// Deepest base chain the walks follow, and the number of type_info visits one walk may make (a
// graph whose bases lead back to themselves is cut off there and counts as no match).
inline constexpr uint32_t kCxxMaxBaseDepth = 64, kCxxWalkVisits = 100000;

struct CxxCatchMatch {
  bool matches = false;
  GuestAddr pointer = 0;  // the adjusted pointer
};

struct CxxWalkBudget {
  uint32_t left = kCxxWalkVisits;
};

// The distinct sub-object addresses a dynamic_cast walk found: the first, and whether another
// one came up (an ambiguous cast). Kept without a host allocation.
struct CxxCastFinds {
  GuestAddr first = 0;
  bool any = false, ambiguous = false;
  void add(GuestAddr a) {
    if (!any) {
      first = a;
      any = true;
    } else if (a != first) {
      ambiguous = true;
    }
  }
};

// A compile-time name for templated data-symbol builders.
template <size_t N>
struct CxxFixedName {
  char text[N];
  constexpr CxxFixedName(const char (&s)[N]) {
    for (size_t i = 0; i < N; i++) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The kind's vtable (32 zero bytes), made on first request.
GuestAddr cxx_typeinfo_kind_vtable(Environment& env, std::string_view kind);
// Whether the type_info's vptr is that kind's vtable + 8 (false when the kind was never made).
bool cxx_typeinfo_is_kind(Environment& env, GuestAddr type_info, std::string_view kind);
// Same address, or equal names once one leading '*' is dropped from each.
bool cxx_typeinfo_equal(Environment& env, GuestAddr a, GuestAddr b);
// The name without one leading '*', invalid UTF-8 replaced.
std::string cxx_typeinfo_name(Environment& env, GuestAddr type_info);
// The system's type_info of a mangled name, made on first request.
GuestAddr cxx_typeinfo_for_name(Environment& env, std::string_view name);
// The first public path from `type` (an object at `pointer`) to `target`, pointer adjusted.
CxxCatchMatch cxx_find_public_base(Environment& env, GuestAddr type, GuestAddr pointer, GuestAddr target,
                                   uint32_t depth, CxxWalkBudget& budget);
// Adds to `found` each address of a sub-object of type `dest` below (type, address).
void cxx_dynamic_cast_collect(Environment& env, GuestAddr type, GuestAddr address, GuestAddr dest, uint32_t depth,
                              CxxCastFinds& found, CxxWalkBudget& budget);

std::span<const HostFunctionEntry> cxx_typeinfo_functions();
std::span<const DataSymbolEntry> cxx_typeinfo_data_symbols();

}  // namespace vh
