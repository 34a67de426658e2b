// CxxRuntimeState: the C++ runtime's part of the Environment. Everything the runtime builds in
// guest memory (kind vtables, type_info objects, standard exception vtables, the empty string
// representations) is made once in the static data region and found again through these maps.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "cpu/guest_addr.h"
#include "runtime/core/state_box.h"

namespace vh {

struct Environment;
struct CxxStreamState;  // runtime/cxx/stream.h

struct CxxRuntimeState {
  // Short keys to guest addresses: the type_info kinds ("class", "si", "vmi", "pointer", ...),
  // the standard exception vtables ("vt.<class>") and the shared what() trampoline ("what").
  std::map<std::string, GuestAddr, std::less<>> names;
  // The system's own type_info objects by mangled type name.
  std::map<std::string, GuestAddr, std::less<>> type_infos;
  // The three class kinds' vtables, also in `names`; 0 until made.
  GuestAddr class_vtable = 0, si_vtable = 0, vmi_vtable = 0;

  GuestAddr nothrow = 0;                 // the std::nothrow word
  GuestAddr empty_rep = 0, empty_wrep = 0;  // the empty std::string and std::wstring reps
  GuestAddr terminal = 0, wterminal = 0;    // the two _S_terminal words
  GuestAddr exception_what = 0;          // "std::exception", the text of std::exception::what()
  // The demangled what() text of the exception group, made once per type_info.
  std::unordered_map<GuestAddr, GuestAddr> what_texts;
  // Guards whose static is being initialised, with the guest thread that initialises it.
  std::unordered_map<GuestAddr, uint32_t> guard_owners;
  // The GNU iostreams: the host stream table, vtables and the classic locale.
  StateBox<CxxStreamState> streams;
};

CxxRuntimeState& env_cxx(Environment& env);

}  // namespace vh
