#include "runtime/cxx/minimal_eh.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/unwind.h"

namespace vh {

namespace {

GuestMemory& memory(Environment& env) { return env_cpu(env).memory(); }
CxxTypeInfoState& type_state(Environment& env) { return unwind_state(env).cxx_types; }

enum TypeKind { kClass, kSiClass, kVmiClass, kPointer, kFundamental, kOther };

// A vtable of the ABI's shape: offset to top, type_info, then the slots; type_info objects point
// 8 bytes in. The slots are never called: the system answers every type_info question itself.
template <int Kind>
GuestAddr build_vtable(Environment& env) {
  if (!type_state(env).vtables[Kind]) {
    GuestAddr a = mem_static_alloc(env, 32);
    type_state(env).vtables[Kind] = a;
  }
  return type_state(env).vtables[Kind];
}

TypeKind kind_of(Environment& env, GuestAddr type_info) {
  GuestAddr vt = memory(env).read_u32(type_info) - 8;
  const CxxTypeInfoState& st = type_state(env);
  for (int k = 0; k < 5; k++)
    if (st.vtables[k] && st.vtables[k] == vt) return TypeKind(k);
  return kOther;
}

std::string type_name(Environment& env, GuestAddr type_info) {
  return memory(env).read_cstring(memory(env).read_u32(type_info + 4));
}

bool same_type(Environment& env, GuestAddr a, GuestAddr b) { return a == b || type_name(env, a) == type_name(env, b); }

// Whether `base` is `derived` or one of its public, non-virtual bases; the offset of that base.
bool find_public_base(Environment& env, GuestAddr derived, GuestAddr base, uint32_t& offset, int depth = 0) {
  if (depth > 64) return false;
  if (same_type(env, derived, base)) return true;
  const GuestMemory& mem = memory(env);
  switch (kind_of(env, derived)) {
    case kSiClass:
      return find_public_base(env, mem.read_u32(derived + 8), base, offset, depth + 1);
    case kVmiClass: {
      uint32_t n = mem.read_u32(derived + 12);
      mem.check(derived + 16, uint64_t(n) * 8);
      for (uint32_t i = 0; i < n; i++) {
        GuestAddr b = mem.read_u32(derived + 16 + 8 * i);
        uint32_t flags = mem.read_u32(derived + 20 + 8 * i);
        if (!(flags & 2) || (flags & 1)) continue;  // private, or virtual
        uint32_t sub = offset + (flags >> 8);
        if (find_public_base(env, b, base, sub, depth + 1)) {
          offset = sub;
          return true;
        }
      }
      return false;
    }
    default:
      return false;
  }
}

// std::exception is found by name: the app's type_info objects refer to the library's.
bool derives_from_std_exception(Environment& env, GuestAddr t, int depth = 0) {
  if (depth > 64) return false;
  if (type_name(env, t) == "St9exception") return true;
  const GuestMemory& mem = memory(env);
  switch (kind_of(env, t)) {
    case kSiClass:
      return derives_from_std_exception(env, mem.read_u32(t + 8), depth + 1);
    case kVmiClass: {
      uint32_t n = mem.read_u32(t + 12);
      mem.check(t + 16, uint64_t(n) * 8);
      for (uint32_t i = 0; i < n; i++)
        if (derives_from_std_exception(env, mem.read_u32(t + 16 + 8 * i), depth + 1)) return true;
      return false;
    }
    default:
      return false;
  }
}

GuestAddr _cxa_allocate_exception(Environment& env, uint32_t size) {
  GuestAddr p = env_heap(env).alloc(size);
  memory(env).fill(p, 0, size ? size : 1);
  return p;
}
void _cxa_free_exception(Environment& env, GuestAddr p) { env_heap(env).free(p); }
void _cxa_throw(Environment& env, GuestAddr object, GuestAddr type_info, GuestAddr destructor) {
  GuestAddr h = unwind_alloc_exception_header(env, true, object);
  const GuestMemory& mem = memory(env);
  mem.write_u32(h + kExcTypeInfo, type_info);
  mem.write_u32(h + kExcDestructor, destructor);
  mem.write_u32(h + kExcCatchPointer, object);
  unwind_raise(env, h);
}
void _cxa_rethrow(Environment& env) { unwind_rethrow_current(env, "__cxa_rethrow"); }
void _cxa_end_catch(Environment& env) { unwind_end_catch(env); }

constexpr HostFunctionEntry kFunctions[] = {
    {"___cxa_allocate_exception", host_fn<&_cxa_allocate_exception>},
    {"___cxa_free_exception", host_fn<&_cxa_free_exception>},
    {"___cxa_throw", host_fn<&_cxa_throw>},
    {"___cxa_rethrow", host_fn<&_cxa_rethrow>},
    {"___cxa_end_catch", host_fn<&_cxa_end_catch>},
};

// A fundamental type_info {vtable + 8, name}.
GuestAddr fundamental(Environment& env, std::string_view name) {
  GuestAddr vt = build_vtable<kFundamental>(env);
  GuestAddr ti = mem_static_alloc(env, 8);
  GuestAddr n = mem_static_alloc(env, GuestSize(name.size() + 1));
  memory(env).write_cstr(n, name);
  memory(env).write_u32(ti, vt + 8);
  memory(env).write_u32(ti + 4, n);
  return ti;
}
GuestAddr ti_int(Environment& env) { return fundamental(env, "i"); }
GuestAddr ti_char(Environment& env) {
  if (!type_state(env).char_type) {
    GuestAddr t = fundamental(env, "c");
    type_state(env).char_type = t;
  }
  return type_state(env).char_type;
}
GuestAddr ti_const_char_pointer(Environment& env) {
  GuestAddr vt = build_vtable<kPointer>(env);
  GuestAddr pointee = ti_char(env);
  GuestAddr ti = mem_static_alloc(env, 16);
  GuestAddr n = mem_static_alloc(env, 4);
  const GuestMemory& mem = memory(env);
  mem.write_cstr(n, "PKc");
  mem.write_u32(ti, vt + 8);
  mem.write_u32(ti + 4, n);
  mem.write_u32(ti + 8, 1);  // const
  mem.write_u32(ti + 12, pointee);
  return ti;
}

constexpr DataSymbolEntry kDataSymbols[] = {
    {"__ZTVN10__cxxabiv117__class_type_infoE", &build_vtable<kClass>},
    {"__ZTVN10__cxxabiv120__si_class_type_infoE", &build_vtable<kSiClass>},
    {"__ZTVN10__cxxabiv121__vmi_class_type_infoE", &build_vtable<kVmiClass>},
    {"__ZTVN10__cxxabiv119__pointer_type_infoE", &build_vtable<kPointer>},
    {"__ZTVN10__cxxabiv123__fundamental_type_infoE", &build_vtable<kFundamental>},
    {"__ZTIi", &ti_int},
    {"__ZTIc", &ti_char},
    {"__ZTIPKc", &ti_const_char_pointer},
};

}  // namespace

CxxCatchMatch cxx_catch_matches(Environment& env, GuestAddr header, GuestAddr catch_type) {
  const GuestMemory& mem = memory(env);
  GuestAddr object = mem.read_u32(header + kExcObject);
  if (catch_type == 0) return {true, object};
  GuestAddr thrown = mem.read_u32(header + kExcTypeInfo);
  if (thrown == 0) return {};
  // A pointer clause receives the thrown pointer's value, not the address it is stored at.
  if (kind_of(env, thrown) == kPointer && same_type(env, thrown, catch_type)) return {true, mem.read_u32(object)};
  if (same_type(env, thrown, catch_type)) return {true, object};
  if (kind_of(env, thrown) == kPointer && kind_of(env, catch_type) == kPointer) {
    uint32_t thrown_flags = mem.read_u32(thrown + 8), catch_flags = mem.read_u32(catch_type + 8);
    if ((thrown_flags & ~catch_flags) & 3) return {};  // a clause cannot drop const or volatile
    GuestAddr value = mem.read_u32(object);
    GuestAddr from = mem.read_u32(thrown + 12), to = mem.read_u32(catch_type + 12);
    if (type_name(env, to) == "v") return {true, value};
    if (same_type(env, from, to)) return {true, value};
    uint32_t offset = 0;
    if (find_public_base(env, from, to, offset)) return {true, value ? value + offset : 0};
    return {};
  }
  uint32_t offset = 0;
  if (find_public_base(env, thrown, catch_type, offset)) return {true, object + offset};
  return {};
}

std::string cxx_describe_uncaught(Environment& env, GuestAddr header) {
  const GuestMemory& mem = memory(env);
  GuestAddr type_info = header ? mem.read_u32(header + kExcTypeInfo) : 0;
  if (!type_info) return "unknown C++ exception";
  std::string mangled = type_name(env, type_info);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                    std::free);
  std::string text = "an instance of '" + std::string(status == 0 && demangled ? demangled.get() : mangled.c_str()) + "'";
  if (derives_from_std_exception(env, type_info)) {
    GuestAddr object = mem.read_u32(header + kExcObject);
    GuestAddr vptr = mem.read_u32(object);
    GuestAddr what = mem.read_u32(vptr + 8);
    GuestAddr s = GuestAddr(objc_call_guest(env, what, {object}));
    text += ": " + (s ? mem.read_cstring(s) : std::string());
  }
  return text;
}

std::span<const HostFunctionEntry> cxx_minimal_eh_functions() { return kFunctions; }
std::span<const DataSymbolEntry> cxx_minimal_eh_data_symbols() { return kDataSymbols; }

}  // namespace vh
