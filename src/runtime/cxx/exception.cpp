/*
 * Implements the C++ exception entry points that guest code calls, on top of the shared unwinder.
 * A throw fills a header with the type, destructor and object, then passes it to the unwinder.
 * Handler matching reads the same header back and yields the pointer the handler receives,
 * adjusted when it names a base class. The hooks installed at the end give the Objective-C runtime
 * this matching and the text for an uncaught exception.
 */
#include "runtime/cxx/exception.h"

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/cxx/demangle.h"
#include "runtime/cxx/state.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/unwind.h"

namespace vh {

namespace {

bool is_pointer_type(Environment& env, GuestAddr type_info) { return cxx_typeinfo_is_kind(env, type_info, "pointer"); }

// For a thrown pointer the exception object holds the pointer itself, so the value is read out of
// it and becomes the handler's argument. Both types must be pointer types, because their flags and
// pointee fields are read directly.
CxxCatchMatch pointer_match(Environment& env, GuestAddr thrown, GuestAddr catch_type, GuestAddr object) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr value = mem.read_u32(object);
  // Bit 0 of the flags marks a const pointee. A thrown const char* therefore does not match a
  // char* handler, while a thrown char* may match a const char* one.
  if ((mem.read_u32(thrown + kTiPointerFlags) & 1) && !(mem.read_u32(catch_type + kTiPointerFlags) & 1)) return {};
  GuestAddr from = mem.read_u32(thrown + kTiPointee), to = mem.read_u32(catch_type + kTiPointee);
  if (cxx_typeinfo_equal(env, from, to)) return {true, value};
  // "v" is the mangled name of void, and a void* handler takes a pointer to whatever type,
  // unadjusted.
  if (cxx_typeinfo_name(env, to) == "v") return {true, value};
  CxxWalkBudget budget;
  // What remains is derived-to-base conversion, where the walk may move the pointer to the base
  // subobject.
  return cxx_find_public_base(env, from, value, to, 0, budget);
}

}  // namespace

void cxx_throw_object(Environment& env, GuestAddr object, GuestAddr type_info, GuestAddr destructor) {
  for (const char* kind : {"class", "si", "vmi", "pointer"}) cxx_typeinfo_kind_vtable(env, kind);
  GuestAddr h = unwind_alloc_exception_header(env, true, object);
  const GuestMemory& mem = env_memory(env);
  mem.write_u32(h + kExcTypeInfo, type_info);
  mem.write_u32(h + kExcDestructor, destructor);
  // The catch pointer starts as the object itself. All three fields must be set before
  // unwind_throw, since handler matching reads the header.
  mem.write_u32(h + kExcCatchPointer, object);
  unwind_throw(env, h);
}

CxxCatchMatch cxx_catch_matches(Environment& env, GuestAddr header, GuestAddr catch_type) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr object = mem.read_u32(header + kExcObject);
  // A null catch type is catch (...), which is tested first so that it also accepts an exception
  // without type information.
  if (catch_type == 0) return {true, object};
  GuestAddr thrown = mem.read_u32(header + kExcTypeInfo);
  if (thrown == 0) return {};
  bool thrown_pointer = is_pointer_type(env, thrown), catch_pointer = is_pointer_type(env, catch_type);
  // A pointer handler receives the pointer value, also when the types are the same.
  if (thrown_pointer && catch_pointer) return pointer_match(env, thrown, catch_type, object);
  if (cxx_typeinfo_equal(env, thrown, catch_type)) return {true, object};
  // A pointer and a non-pointer never match: throwing a Derived* does not reach a handler for
  // Base&.
  if (thrown_pointer || catch_pointer) return {};
  CxxWalkBudget budget;
  return cxx_find_public_base(env, thrown, object, catch_type, 0, budget);
}

// Builds the crash text, adding the message only when it can be read from memory without running
// guest code. An out_of_range holding "bad index" gives "an instance of 'std::out_of_range': bad
// index". A null header or a missing type gives the unknown text.
std::string cxx_describe_uncaught(Environment& env, GuestAddr header) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr thrown = header ? mem.read_u32(header + kExcTypeInfo) : 0;
  if (!thrown) return "unknown C++ exception";
  std::string text = "an instance of '" + cxx_demangle_type_name(cxx_typeinfo_name(env, thrown)) + "'";
  CxxRuntimeState& st = env_cxx(env);
  auto exception_type = st.type_infos.find(std::string_view("St9exception"));
  auto what = st.names.find(std::string_view("what"));
  // Without a registered std::exception type or what function there is nothing to compare with, so
  // the type name alone is reported.
  if (exception_type == st.type_infos.end() || what == st.names.end()) return text;
  GuestAddr object = mem.read_u32(header + kExcObject);
  CxxWalkBudget budget;
  if (!cxx_find_public_base(env, thrown, object, exception_type->second, 0, budget).matches) return text;
  // The two destructor entries fill slots 0 and 1 of the std::exception vtable, so what() is slot
  // 2, at offset 8. The message pointer at object + 4 is trusted only if that slot holds the
  // registered function; an app's own override may keep its text elsewhere.
  if (mem.read_u32(mem.read_u32(object) + 8) != what->second) return text;
  return text + ": " + mem.read_cstring(mem.read_u32(object + 4));
}

namespace {

GuestAddr _cxa_allocate_exception(Environment& env, GuestSize size) {
  // Sizes 0 to 4 all become 4, so even an empty exception class gets a full word; 5 and above are
  // kept. The memory is handed out zeroed.
  GuestSize n = size < 5 ? 4 : size;
  GuestAddr p = env_heap(env).alloc(n);
  env_memory(env).fill(p, 0, n);
  return p;
}
void _cxa_free_exception(Environment& env, GuestAddr p) { env_heap(env).free(p); }
void _cxa_throw(Environment& env, GuestAddr object, GuestAddr type_info, GuestAddr destructor) {
  cxx_throw_object(env, object, type_info, destructor);
}
// Finds the pointer for a handler according to who threw. A foreign exception's payload lies at a
// fixed offset inside its header, an Objective-C one gives the stored object, and a C++ one gives
// the catch pointer.
GuestAddr _cxa_get_exception_ptr(Environment& env, GuestAddr header) {
  if (unwind_is_foreign(env, header)) return header + kForeignExceptionPayload;
  bool cxx = env_memory(env).read_u64(header) != kObjcExceptionClass;
  return env_memory(env).read_u32(header + (cxx ? kExcCatchPointer : kExcObject));
}

// The type of the exception the innermost catch handles: a C++ exception's type_info, else NULL.
GuestAddr _cxa_current_exception_type(Environment& env) {
  const auto& caught = unwind_state(env).thread.caught;
  // With no catch active there is no current exception, hence NULL.
  if (caught.empty()) return 0;
  GuestAddr header = caught.back().header;
  const GuestMemory& mem = env_memory(env);
  // The class word is checked first because the type field is used only for C++ exceptions.
  if (mem.read_u64(header) != kCxxExceptionClass) return 0;
  return mem.read_u32(header + kExcTypeInfo);
}

// __cxa_get_globals (and its fast form): the running thread's {caughtExceptions,
// uncaughtExceptions} record, which the unwinder keeps up to date: the innermost exception being
// handled (its header, the one begin catch takes) and the count thrown and not yet caught.
GuestAddr _cxa_get_globals(Environment& env) { return unwind_globals_record(env); }
GuestAddr _cxa_begin_catch(Environment& env, GuestAddr header) { return unwind_begin_catch(env, header); }
void _cxa_end_catch(Environment& env) { unwind_end_catch(env); }
void _cxa_rethrow(Environment& env) { unwind_rethrow_current(env, "__cxa_rethrow"); }
void _cxa_call_unexpected(Environment& env, GuestAddr header) {
  env_guest_crash(env, "std::unexpected() called after throwing " + cxx_describe_uncaught(env, header));
}
void std_terminate(Environment& env) { env_guest_crash(env, "std::terminate() called"); }
void _cxa_pure_virtual(Environment& env) { env_guest_crash(env, "pure virtual method called (__cxa_pure_virtual)"); }
void _cxa_deleted_virtual(Environment& env) {
  env_guest_crash(env, "deleted virtual method called (__cxa_deleted_virtual)");
}
void _gxx_personality_sj0(Environment& env) {
  env_guest_crash(env, "___gxx_personality_sj0 must only be driven by the SjLj unwinder");
}

// The symbols carry the extra leading underscore of Mach-O names. Both globals entries share one
// function, so they return the same record.
constexpr HostFunctionEntry kExceptionFunctions[] = {
    {"___cxa_allocate_exception", host_fn<&_cxa_allocate_exception>},
    {"___cxa_free_exception", host_fn<&_cxa_free_exception>},
    {"___cxa_throw", host_fn<&_cxa_throw>},
    {"___cxa_get_exception_ptr", host_fn<&_cxa_get_exception_ptr>},
    {"___cxa_begin_catch", host_fn<&_cxa_begin_catch>},
    {"___cxa_end_catch", host_fn<&_cxa_end_catch>},
    {"___cxa_rethrow", host_fn<&_cxa_rethrow>},
    {"___cxa_call_unexpected", host_fn<&_cxa_call_unexpected>},
    {"__ZSt9terminatev", host_fn<&std_terminate>},
    {"___cxa_pure_virtual", host_fn<&_cxa_pure_virtual>},
    {"___cxa_deleted_virtual", host_fn<&_cxa_deleted_virtual>},
    {"___cxa_current_exception_type", host_fn<&_cxa_current_exception_type>},
    {"___cxa_get_globals", host_fn<&_cxa_get_globals>},
    {"___cxa_get_globals_fast", host_fn<&_cxa_get_globals>},
    {"___gxx_personality_sj0", host_fn<&_gxx_personality_sj0>},
};

}  // namespace

std::span<const HostFunctionEntry> cxx_exception_functions() { return kExceptionFunctions; }

void cxx_install_objc_hooks(Environment& env) {
  ObjcHooks& h = objc_runtime(env).hooks;
  // An optional keeps a failed match apart from a successful one whose pointer is 0, as when a
  // null pointer was thrown and caught by its own type.
  h.cxx_catch = [](Environment& env, GuestAddr header, GuestAddr catch_type) -> std::optional<GuestAddr> {
    CxxCatchMatch m = cxx_catch_matches(env, header, catch_type);
    if (!m.matches) return std::nullopt;
    return m.pointer;
  };
  h.cxx_describe_uncaught = &cxx_describe_uncaught;
}

}  // namespace vh
