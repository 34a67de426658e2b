/*
 * Builds the guest's standard exception objects and vtables on demand and raises them into guest
 * code. Host-side throws and the imported throw functions lead to cxx_throw_std_exception or
 * cxx_throw_std_bare_exception, which allocate an object, fill it and hand it to cxx_throw_object
 * with its type_info. cxx_std_exception_vtable stands behind both and behind the exported vtable
 * symbols, so a class has one vtable however it is first reached. That vtable is cached in
 * CxxRuntimeState::names under the class's key. Constructors and destructors called by the app
 * work on the same layout, so objects made on either side can be destroyed by the other.
 */
#include "runtime/cxx/stdexcept.h"

#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/cxx/demangle.h"
#include "runtime/cxx/exception.h"
#include "runtime/cxx/state.h"
#include "runtime/cxx/string.h"
#include "runtime/cxx/typeinfo.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/objc_env.h"

namespace vh {

namespace {

// Where a class's vtable is kept, the name its type_info is made for, and its slot group.
struct ExceptionClass {
  std::string_view name;
  std::string_view key;
  // Picks the destructor and what() slots. It also covers runtime_error and its relatives, because
  // they have the same two-word layout with a message at offset 4, whatever their place in the C++
  // hierarchy.
  bool logic_group;
};

constexpr ExceptionClass kStdexceptClasses[] = {
    {"St9exception", "vt.exception", false},
    {"St8bad_cast", "vt.bad_cast", false},
    {"St9bad_alloc", "vt.bad_alloc", false},
    {"St10bad_typeid", "vt.bad_typeid", false},
    {"St11logic_error", "vt.logic_error", true},
    {"St12out_of_range", "vt.out_of_range", true},
    {"St12length_error", "vt.length_error", true},
    {"St13runtime_error", "vt.runtime_error", true},
    {"St14overflow_error", "vt.overflow_error", true},
    {"St16invalid_argument", "vt.invalid_argument", true},
    {"St12domain_error", "vt.domain_error", true},  // also every name not listed
};

// A name outside the table gets the last row, so "St11range_error" would be given the domain_error
// vtable and type_info. A new class must therefore go in before that row.
const ExceptionClass& class_of(std::string_view name) {
  for (const ExceptionClass& c : kStdexceptClasses)
    if (c.name == name) return c;
  return kStdexceptClasses[std::size(kStdexceptClasses) - 1];
}

// The registration gives an index and each trampoline takes 8 bytes, so index 3 lies at
// kTrampolineBase + 24. That address is what the guest finds in a vtable slot.
GuestAddr trampoline(Environment& env, std::string_view name, HostFn fn) {
  return kTrampolineBase + 8 * dyld_register_host_trampoline(env, name, fn);
}

// The exception group's what(): the demangled name of the object's type, made once per type.
GuestAddr exception_what_demangled(Environment& env, GuestAddr self) {
  // The object's vptr points 8 bytes into its vtable, just past the type_info word, so the
  // type_info is read at vptr - 4. The text lives in static data and is cached by type_info
  // address, so the pointer handed to the guest stays the same for later calls.
  const GuestMemory& mem = env_memory(env);
  GuestAddr type_info = mem.read_u32(mem.read_u32(self) - 4);
  auto& texts = env_cxx(env).what_texts;
  if (auto it = texts.find(type_info); it != texts.end()) return it->second;
  std::string shown = cxx_demangle_type_name(cxx_typeinfo_name(env, type_info));
  GuestAddr text = mem_static_alloc(env, GuestSize(shown.size() + 1));
  mem.write_cstr(text, shown);
  env_cxx(env).what_texts.emplace(type_info, text);
  return text;
}
void exception_delete(Environment& env, GuestAddr self) { env_heap(env).free(self); }
// The message pointer is at self + 4. Only the string is released here; the object's own memory
// stays with whoever allocated it, and self is returned as the destructor's result.
GuestAddr logic_error_destroy(Environment& env, GuestAddr self) {
  cxx_string_release(env, self + 4);
  return self;
}
// The string has to be released first, since its pointer is read from the object that is freed
// next.
void logic_error_destroy_delete(Environment& env, GuestAddr self) {
  cxx_string_release(env, self + 4);
  env_heap(env).free(self);
}

// Skips the offset-to-top and type_info words. An object's vptr names the first destructor slot,
// not the start of the vtable.
GuestAddr vptr_of(Environment& env, std::string_view class_name) { return cxx_std_exception_vtable(env, class_name) + 8; }

}  // namespace

// Returns the start of the vtable, not the value for an object's vptr. Callers that read the
// type_info at +4 or the destructor at +8 rely on that; those that set a vptr go through vptr_of.
GuestAddr cxx_std_exception_vtable(Environment& env, std::string_view class_name) {
  const ExceptionClass& c = class_of(class_name);
  if (auto it = env_cxx(env).names.find(c.key); it != env_cxx(env).names.end()) return it->second;
  GuestAddr type_info = cxx_typeinfo_for_name(env, c.name);
  GuestAddr complete, deleting, what;
  if (c.logic_group) {
    complete = trampoline(env, "std::logic_error::~logic_error()", host_fn<&logic_error_destroy>);
    deleting = trampoline(env, "std::logic_error::~logic_error() deleting", host_fn<&logic_error_destroy_delete>);
    // The logic group shares one what() trampoline, kept under "what". It returns the object's
    // second word, which is already the address of the message characters, so it needs no
    // knowledge of the class.
    auto shared = env_cxx(env).names.find(std::string_view("what"));
    if (shared != env_cxx(env).names.end()) {
      what = shared->second;
    } else {
      what = trampoline(env, "std::logic_error::what()", host_stub_return_second_word);
      env_cxx(env).names.emplace("what", what);
    }
  } else {
    complete = trampoline(env, "std::exception::~exception()", host_stub_return_self);
    deleting = trampoline(env, "std::exception::~exception() deleting", host_fn<&exception_delete>);
    what = trampoline(env, "std::exception::what()", host_fn<&exception_what_demangled>);
  }
  GuestAddr vt = mem_static_alloc(env, 20);
  const GuestMemory& mem = env_memory(env);
  // The order is fixed by the readers: type_info at +4 is vptr - 4, and the destructors and what()
  // are slots 0, 1 and 2 from the vptr.
  const uint32_t words[] = {0, type_info, complete, deleting, what};
  for (uint32_t i = 0; i < 5; i++) mem.write_u32(vt + 4 * i, words[i]);
  env_cxx(env).names.emplace(std::string(c.key), vt);
  return vt;
}

// The object must have room for 8 bytes. The string word gets rep + kRepChars, the address of the
// characters behind the rep's header, which is the form a GNU string keeps.
void cxx_std_exception_init(Environment& env, GuestAddr object, std::string_view class_name, std::string_view message) {
  GuestAddr vptr = vptr_of(env, class_name);
  GuestAddr rep = cxx_string_rep_from_bytes(env, message);
  env_memory(env).write_u32(object, vptr);
  env_memory(env).write_u32(object + 4, rep + kRepChars);
}

// The vtable is fetched again to pass its type_info and complete destructor to cxx_throw_object.
// Without the destructor nothing there could release the message string.
void cxx_throw_std_exception(Environment& env, std::string_view class_name, std::string_view message) {
  GuestAddr object = env_heap(env).alloc(8);
  cxx_std_exception_init(env, object, class_name, message);
  GuestAddr vt = cxx_std_exception_vtable(env, class_name);
  cxx_throw_object(env, object, env_memory(env).read_u32(vt + 4), env_memory(env).read_u32(vt + 8));
}

// The object is a lone vptr with nothing to release, so the destructor passed is 0. A class of the
// logic group must not be thrown this way, because its destructor and what() read a second word
// that is not allocated here.
void cxx_throw_std_bare_exception(Environment& env, std::string_view class_name) {
  GuestAddr object = env_heap(env).alloc(4);
  env_memory(env).write_u32(object, vptr_of(env, class_name));
  cxx_throw_object(env, object, cxx_typeinfo_for_name(env, class_name), 0);
}

namespace {

GuestAddr bad_cast_ctor(Environment& env, GuestAddr self) {
  env_memory(env).write_u32(self, vptr_of(env, "St8bad_cast"));
  return self;
}

// The bytes are first copied into a host string, so the message does not depend on the guest's
// buffer while the new rep is being made.
template <CxxFixedName N>
GuestAddr ctor_cstr(Environment& env, GuestAddr self, GuestAddr s) {
  std::string bytes(env_memory(env).cstr_bytes(s));
  cxx_std_exception_init(env, self, N.view(), bytes);
  return self;
}
template <CxxFixedName N>
GuestAddr ctor_string(Environment& env, GuestAddr self, GuestAddr str) {
  cxx_std_exception_init(env, self, N.view(), cxx_string_bytes(env, str));
  return self;
}
// The source's message word is at other + 4. Its bytes go into a rep made for the copy, so each
// object releases its own string.
template <CxxFixedName N>
GuestAddr ctor_copy(Environment& env, GuestAddr self, GuestAddr other) {
  cxx_std_exception_init(env, self, N.view(), cxx_string_bytes(env, other + 4));
  return self;
}
// Serves direct calls to the imported std::exception::what(), which give a fixed text. Calls
// through a vtable slot reach exception_what_demangled instead. The 15 bytes are the 14 characters
// of "std::exception" and the terminating zero.
GuestAddr exception_what(Environment& env, GuestAddr) {
  CxxRuntimeState& st = env_cxx(env);
  if (!st.exception_what) {
    GuestAddr text = mem_static_alloc(env, 15);
    env_memory(env).write_cstr(text, "std::exception");
    env_cxx(env).exception_what = text;
  }
  return env_cxx(env).exception_what;
}
template <CxxFixedName N>
void throw_with(Environment& env, GuestAddr s) {
  cxx_throw_std_exception(env, N.view(), env_memory(env).read_cstring(s));
}
template <CxxFixedName N>
void throw_bare(Environment& env) {
  cxx_throw_std_bare_exception(env, N.view());
}
template <CxxFixedName N>
GuestAddr vtable_symbol(Environment& env) {
  return cxx_std_exception_vtable(env, N.view());
}

// The class name is passed twice because one use is a template argument and the other is joined to
// the symbol text by literal concatenation. C1 and C2, the complete and base object constructors,
// can share a function since these classes have no virtual bases.
#define VH_STRING_CTORS(cls, mangled)                                \
  {"__ZN" mangled "C1EPKc", host_fn<&ctor_cstr<cls>>},               \
      {"__ZN" mangled "C2EPKc", host_fn<&ctor_cstr<cls>>},           \
      {"__ZN" mangled "C1ERKSs", host_fn<&ctor_string<cls>>},        \
      {"__ZN" mangled "C2ERKSs", host_fn<&ctor_string<cls>>}
#define VH_DTORS(mangled, fn) {"__ZN" mangled "D1Ev", fn}, {"__ZN" mangled "D2Ev", fn}

constexpr HostFunctionEntry kStdexceptFunctions[] = {
    {"__ZNSt8bad_castC1Ev", host_fn<&bad_cast_ctor>},
    {"__ZNSt8bad_castC2Ev", host_fn<&bad_cast_ctor>},
    VH_STRING_CTORS("St11logic_error", "St11logic_error"),
    VH_STRING_CTORS("St13runtime_error", "St13runtime_error"),
    {"__ZNSt12length_errorC1ERKSs", host_fn<&ctor_string<"St12length_error">>},
    {"__ZNSt12length_errorC2ERKSs", host_fn<&ctor_string<"St12length_error">>},
    {"__ZNSt12out_of_rangeC1ERKSs", host_fn<&ctor_string<"St12out_of_range">>},
    {"__ZNSt12out_of_rangeC2ERKSs", host_fn<&ctor_string<"St12out_of_range">>},
    {"__ZNSt16invalid_argumentC1ERKSs", host_fn<&ctor_string<"St16invalid_argument">>},
    {"__ZNSt16invalid_argumentC2ERKSs", host_fn<&ctor_string<"St16invalid_argument">>},
    {"__ZNSt11logic_errorC1ERKS_", host_fn<&ctor_copy<"St11logic_error">>},
    {"__ZNSt11logic_errorC2ERKS_", host_fn<&ctor_copy<"St11logic_error">>},
    {"__ZNSt13runtime_errorC1ERKS_", host_fn<&ctor_copy<"St13runtime_error">>},
    {"__ZNSt13runtime_errorC2ERKS_", host_fn<&ctor_copy<"St13runtime_error">>},
    VH_DTORS("St9exception", host_stub_return_self),
    VH_DTORS("St8bad_cast", host_stub_return_self),
    VH_DTORS("St9bad_alloc", host_stub_return_self),
    VH_DTORS("St10bad_typeid", host_stub_return_self),
    VH_DTORS("St11logic_error", host_fn<&logic_error_destroy>),
    VH_DTORS("St13runtime_error", host_fn<&logic_error_destroy>),
    VH_DTORS("St12out_of_range", host_fn<&logic_error_destroy>),
    VH_DTORS("St12length_error", host_fn<&logic_error_destroy>),
    VH_DTORS("St16invalid_argument", host_fn<&logic_error_destroy>),
    {"__ZNKSt9exception4whatEv", host_fn<&exception_what>},
    {"__ZNKSt11logic_error4whatEv", host_stub_return_second_word},
    {"__ZNKSt13runtime_error4whatEv", host_stub_return_second_word},
    {"__ZSt19__throw_logic_errorPKc", host_fn<&throw_with<"St11logic_error">>},
    {"__ZSt20__throw_length_errorPKc", host_fn<&throw_with<"St12length_error">>},
    {"__ZSt20__throw_out_of_rangePKc", host_fn<&throw_with<"St12out_of_range">>},
    {"__ZSt24__throw_invalid_argumentPKc", host_fn<&throw_with<"St16invalid_argument">>},
    {"__ZSt16__throw_bad_castv", host_fn<&throw_bare<"St8bad_cast">>},
    {"__ZSt17__throw_bad_allocv", host_fn<&throw_bare<"St9bad_alloc">>},
    // A failed dynamic_cast to a reference, and typeid of a null polymorphic pointer.
    {"___cxa_bad_cast", host_fn<&throw_bare<"St8bad_cast">>},
    {"___cxa_bad_typeid", host_fn<&throw_bare<"St10bad_typeid">>},
};

#undef VH_STRING_CTORS
#undef VH_DTORS

// These functions run when the symbol is asked for, so a vtable is made only if something needs
// it. The address returned is the start of the vtable, as a __ZTV symbol requires.
constexpr DataSymbolEntry kStdexceptDataSymbols[] = {
    {"__ZTVSt9exception", &vtable_symbol<"St9exception">},
    {"__ZTVSt8bad_cast", &vtable_symbol<"St8bad_cast">},
    {"__ZTVSt9bad_alloc", &vtable_symbol<"St9bad_alloc">},
    {"__ZTVSt10bad_typeid", &vtable_symbol<"St10bad_typeid">},
    {"__ZTVSt11logic_error", &vtable_symbol<"St11logic_error">},
    {"__ZTVSt13runtime_error", &vtable_symbol<"St13runtime_error">},
    {"__ZTVSt12out_of_range", &vtable_symbol<"St12out_of_range">},
    {"__ZTVSt12length_error", &vtable_symbol<"St12length_error">},
    {"__ZTVSt16invalid_argument", &vtable_symbol<"St16invalid_argument">},
};

}  // namespace

std::span<const HostFunctionEntry> cxx_stdexcept_functions() { return kStdexceptFunctions; }
std::span<const DataSymbolEntry> cxx_stdexcept_data_symbols() { return kStdexceptDataSymbols; }

}  // namespace vh
