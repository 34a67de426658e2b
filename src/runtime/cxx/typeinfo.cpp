/*
 * Lays out type_info objects and their kind vtables in guest memory on demand, and walks type_info
 * graphs for catch matching and dynamic_cast. A data symbol's builder ends in
 * cxx_typeinfo_for_name, which takes the shape from spec_for, makes the bases first and then
 * writes the object. Vtables and objects are cached in the environment's CxxRuntimeState, so a
 * repeated request gives the same address, which the kind tests rely on. Both walks decode vmi
 * bases through public_vmi_base and stop at a depth limit or when the caller's visit budget runs
 * out.
 */
#include "runtime/cxx/typeinfo.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/cxx/demangle.h"
#include "runtime/cxx/state.h"
#include "runtime/libc/libc_env.h"

namespace vh {

namespace {

// These three kinds have a cell of their own in the state, where 0 means not made yet; for other
// kinds the null result sends the caller to the names map.
GuestAddr* kind_cell(CxxRuntimeState& st, std::string_view kind) {
  if (kind == "class") return &st.class_vtable;
  if (kind == "si") return &st.si_vtable;
  if (kind == "vmi") return &st.vmi_vtable;
  return nullptr;
}

// Looks up without creating, so a mere kind test never allocates guest memory.
std::optional<GuestAddr> existing_kind_vtable(Environment& env, std::string_view kind) {
  CxxRuntimeState& st = env_cxx(env);
  if (GuestAddr* cell = kind_cell(st, kind)) return *cell ? std::optional<GuestAddr>(*cell) : std::nullopt;
  auto it = st.names.find(kind);
  if (it == st.names.end()) return std::nullopt;
  return it->second;
}

// The name's bytes with one leading '*' dropped.
std::string_view stripped_name(Environment& env, GuestAddr type_info) {
  std::string_view n = env_memory(env).cstr_bytes(env_memory(env).read_u32(type_info + kTiName));
  if (!n.empty() && n[0] == '*') n.remove_prefix(1);
  return n;
}

// One vmi base entry: its type_info and the adjusted address of the base within the object.
struct VmiBase {
  GuestAddr type;
  GuestAddr address;
};

std::optional<VmiBase> public_vmi_base(Environment& env, GuestAddr type, uint32_t index, GuestAddr object,
                                       bool adjust) {
  const GuestMemory& mem = env_memory(env);
  // Entries are two words each, so entry 1 starts at type + 24.
  GuestAddr entry = type + kTiVmiBases + 8 * index;
  GuestAddr base = mem.read_u32(entry);
  uint32_t offset_flags = mem.read_u32(entry + 4);
  // Dropping non-public bases here keeps them out of both walks, along with everything reachable
  // only through them.
  if (!(offset_flags & kTiBasePublic)) return std::nullopt;
  // Without an object there is no vptr to read a virtual base's offset from, so a null pointer
  // stays null on its way to the base.
  if (!adjust) return VmiBase{base, 0};
  // The low 8 bits are flags and the upper 24 a signed offset, so the shift must be arithmetic:
  // 0x00000802 gives 8, and 0xFFFFF403 gives -12.
  int32_t offset = int32_t(offset_flags) >> 8;
  // For a virtual base the decoded number is a position relative to the object's vptr, and the
  // word stored there is the real offset. With -12 the word at vptr - 12 is read.
  if (offset_flags & kTiBaseVirtual) offset = int32_t(mem.read_u32(mem.read_u32(object) + uint32_t(offset)));
  return VmiBase{base, object + uint32_t(offset)};
}

// The system's type_info table: kind and extra words of each name it makes.
struct BaseSpec {
  std::string_view name;
  uint32_t offset_flags;
};
struct TypeSpec {
  std::string_view kind = "fundamental";
  uint32_t flags = 0;                // vmi flags or pointer qualifiers
  std::string_view base;             // si base or pointee
  BaseSpec vmi[2] = {};
  uint32_t vmi_count = 0;
};

// Matches exact mangled names. A class missing here would fall through to a "fundamental"
// type_info without bases, so a new class symbol needs its entry here as well as in the data
// symbol table.
TypeSpec spec_for(std::string_view n) {
  auto make = [](std::string_view kind, uint32_t flags, std::string_view base) {
    TypeSpec t;
    t.kind = kind;
    t.flags = flags;
    t.base = base;
    return t;
  };
  auto si = [&](std::string_view base) { return make("si", 0, base); };
  // 0xFFFFF403 is flags 3 (virtual and public) with offset -12: the vtable slot just before
  // offset-to-top (-8) and the type_info pointer (-4).
  auto one_virtual = [&](std::string_view base) {
    TypeSpec t = make("vmi", 0, {});
    t.vmi[0] = {base, 0xFFFFF403u};
    t.vmi_count = 1;
    return t;
  };
  // Both bases are public and non-virtual, at bytes 0 and 8. The vmi flags value 2 marks a
  // diamond, since the two share one virtual base.
  auto two = [&](std::string_view a, std::string_view b) {
    TypeSpec t = make("vmi", 2, {});
    t.vmi[0] = {a, 0x00000002u};
    t.vmi[1] = {b, 0x00000802u};
    t.vmi_count = 2;
    return t;
  };
  if (n == "St9exception" || n == "St8ios_base" || n == "St15basic_streambufIcSt11char_traitsIcEE" ||
      n == "NSt3__18ios_baseE" || n == "NSt3__115basic_streambufIcNS_11char_traitsIcEEEE" ||
      n == "NSt3__114__shared_countE")
    return make("class", 0, {});
  if (n == "St8bad_cast" || n == "St9bad_alloc" || n == "St10bad_typeid" || n == "St11logic_error" ||
      n == "St13runtime_error" || n == "NSt3__112bad_weak_ptrE")
    return si("St9exception");
  if (n == "St12out_of_range" || n == "St12length_error" || n == "St12domain_error" || n == "St16invalid_argument")
    return si("St11logic_error");
  if (n == "St14overflow_error") return si("St13runtime_error");
  if (n == "St9basic_iosIcSt11char_traitsIcEE") return si("St8ios_base");
  if (n == "Si" || n == "So") return one_virtual("St9basic_iosIcSt11char_traitsIcEE");
  if (n == "Sd") return two("Si", "So");
  if (n == "NSt3__19basic_iosIcNS_11char_traitsIcEEEE") return si("NSt3__18ios_baseE");
  if (n == "NSt3__113basic_istreamIcNS_11char_traitsIcEEEE" || n == "NSt3__113basic_ostreamIcNS_11char_traitsIcEEEE")
    return one_virtual("NSt3__19basic_iosIcNS_11char_traitsIcEEEE");
  if (n == "NSt3__114basic_iostreamIcNS_11char_traitsIcEEEE")
    return two("NSt3__113basic_istreamIcNS_11char_traitsIcEEEE", "NSt3__113basic_ostreamIcNS_11char_traitsIcEEEE");
  if (n == "NSt3__111__stdoutbufIcEE") return si("NSt3__115basic_streambufIcNS_11char_traitsIcEEEE");
  if (n == "NSt3__119__shared_weak_countE") return si("NSt3__114__shared_countE");
  if (n == "Pc") return make("pointer", 0, "c");
  // Qualifier flag 1 is const; it belongs to the pointer's record, so the pointee is plain "c".
  if (n == "PKc") return make("pointer", 1, "c");
  if (n == "Pv") return make("pointer", 0, "v");
  if (n == "PKv") return make("pointer", 1, "v");
  return TypeSpec{};
}

}  // namespace

GuestAddr cxx_typeinfo_kind_vtable(Environment& env, std::string_view kind) {
  if (auto existing = existing_kind_vtable(env, kind)) return *existing;
  GuestAddr vt = mem_static_alloc(env, 32);
  env_memory(env).fill(vt, 0, 32);
  CxxRuntimeState& st = env_cxx(env);
  st.names.emplace(std::string(kind), vt);
  // Lookups of these kinds read only the cell. Were it left at 0, each request would allocate
  // another vtable, and type_infos made earlier would no longer test as their kind.
  if (GuestAddr* cell = kind_cell(st, kind)) *cell = vt;
  return vt;
}

// The 8 bytes skipped are the offset-to-top and type_info words that precede a vtable's address
// point: for a vtable at 0x1000 the type_info's first word is 0x1008.
bool cxx_typeinfo_is_kind(Environment& env, GuestAddr type_info, std::string_view kind) {
  auto vt = existing_kind_vtable(env, kind);
  return vt && env_memory(env).read_u32(type_info) == *vt + 8;
}

// Names decide when addresses differ, because separately linked images can each carry their own
// copy of one type's type_info.
bool cxx_typeinfo_equal(Environment& env, GuestAddr a, GuestAddr b) {
  return a == b || stripped_name(env, a) == stripped_name(env, b);
}

std::string cxx_typeinfo_name(Environment& env, GuestAddr type_info) {
  std::string n = env_memory(env).read_cstring(env_memory(env).read_u32(type_info + kTiName));
  if (!n.empty() && n[0] == '*') n.erase(0, 1);
  return n;
}

// Recurses into bases and pointees, which ends because the entries of spec_for form no cycle:
// "St12out_of_range" first makes "St11logic_error", which first makes "St9exception".
GuestAddr cxx_typeinfo_for_name(Environment& env, std::string_view name) {
  if (auto it = env_cxx(env).type_infos.find(name); it != env_cxx(env).type_infos.end()) return it->second;
  TypeSpec spec = spec_for(name);
  std::vector<uint32_t> extra;
  if (spec.kind == "si") {
    extra = {cxx_typeinfo_for_name(env, spec.base)};
  } else if (spec.kind == "pointer") {
    extra = {spec.flags, cxx_typeinfo_for_name(env, spec.base)};
  } else if (spec.kind == "vmi") {
    extra = {spec.flags, spec.vmi_count};
    for (uint32_t i = 0; i < spec.vmi_count; i++) {
      extra.push_back(cxx_typeinfo_for_name(env, spec.vmi[i].name));
      extra.push_back(spec.vmi[i].offset_flags);
    }
  }
  GuestAddr vt = cxx_typeinfo_kind_vtable(env, spec.kind);
  const GuestMemory& mem = env_memory(env);
  GuestAddr name_copy = mem_static_alloc(env, GuestSize(name.size() + 1));
  mem.write_cstr(name_copy, name);
  // Two header words plus the extra ones: 8 bytes for "class", 12 for "si", 16 for "pointer", and
  // 32 for a "vmi" with two bases.
  GuestAddr ti = mem_static_alloc(env, GuestSize(8 + 4 * extra.size()));
  mem.write_u32(ti, vt + 8);
  mem.write_u32(ti + kTiName, name_copy);
  for (size_t i = 0; i < extra.size(); i++) mem.write_u32(ti + 8 + GuestAddr(4 * i), extra[i]);
  // The key is an own copy, as the caller's view need not outlive the call.
  env_cxx(env).type_infos.emplace(std::string(name), ti);
  return ti;
}

// Goes depth first in base order and returns the first match, so an ambiguous base is not noticed
// here, unlike in the dynamic_cast walk. An "si" base shares the object's address, so the pointer
// passes through unchanged.
CxxCatchMatch cxx_find_public_base(Environment& env, GuestAddr type, GuestAddr pointer, GuestAddr target,
                                   uint32_t depth, CxxWalkBudget& budget) {
  // Depth bounds one path, while the budget is shared by all branches; depth alone would still let
  // a branching cyclic graph grow exponentially.
  if (depth > kCxxMaxBaseDepth || budget.left == 0) return {};
  budget.left--;
  if (cxx_typeinfo_equal(env, type, target)) return {true, pointer};
  const GuestMemory& mem = env_memory(env);
  if (cxx_typeinfo_is_kind(env, type, "si"))
    return cxx_find_public_base(env, mem.read_u32(type + kTiSiBase), pointer, target, depth + 1, budget);
  if (!cxx_typeinfo_is_kind(env, type, "vmi")) return {};
  uint32_t n = mem.read_u32(type + kTiVmiCount);
  for (uint32_t i = 0; i < n && budget.left; i++) {
    auto base = public_vmi_base(env, type, i, pointer, pointer != 0);
    if (!base) continue;
    if (CxxCatchMatch m = cxx_find_public_base(env, base->type, base->address, target, depth + 1, budget); m.matches)
      return m;
  }
  return {};
}

// Searches on after a hit so that a second, different address can show the cast to be ambiguous. A
// virtual base reached along two paths has the same address both times and counts once.
void cxx_dynamic_cast_collect(Environment& env, GuestAddr type, GuestAddr address, GuestAddr dest, uint32_t depth,
                              CxxCastFinds& found, CxxWalkBudget& budget) {
  if (depth > kCxxMaxBaseDepth || budget.left == 0) return;
  budget.left--;
  const GuestMemory& mem = env_memory(env);
  // A hit ends only this branch. Unlike in cxx_typeinfo_equal, a leading '*' counts in the name
  // comparison.
  if (type == dest || mem.cstr_bytes(mem.read_u32(type + kTiName)) == mem.cstr_bytes(mem.read_u32(dest + kTiName))) {
    found.add(address);
    return;
  }
  cxx_typeinfo_kind_vtable(env, "si");
  cxx_typeinfo_kind_vtable(env, "vmi");
  if (cxx_typeinfo_is_kind(env, type, "si")) {
    cxx_dynamic_cast_collect(env, mem.read_u32(type + kTiSiBase), address, dest, depth + 1, found, budget);
    return;
  }
  if (!cxx_typeinfo_is_kind(env, type, "vmi")) return;
  uint32_t n = mem.read_u32(type + kTiVmiCount);
  for (uint32_t i = 0; i < n && budget.left; i++)
    if (auto base = public_vmi_base(env, type, i, address, true))
      cxx_dynamic_cast_collect(env, base->type, base->address, dest, depth + 1, found, budget);
}

namespace {

// Starts from the complete object rather than from the source sub-object, so one walk serves casts
// down to a derived class and across to a sibling base.
GuestAddr _dynamic_cast(Environment& env, GuestAddr source, GuestAddr /*source_type*/, GuestAddr dest,
                        int32_t /*hint*/) {
  if (source == 0) return 0;
  const GuestMemory& mem = env_memory(env);
  GuestAddr vptr = mem.read_u32(source);
  // The two words before the vtable's address point lead to the complete object and its type: a
  // sub-object at 0x2008 with offset -8 belongs to an object at 0x2000.
  int32_t offset_to_top = int32_t(mem.read_u32(vptr - 8));
  GuestAddr dynamic_type = mem.read_u32(vptr - 4);
  CxxCastFinds found;
  CxxWalkBudget budget;
  cxx_dynamic_cast_collect(env, dynamic_type, source + uint32_t(offset_to_top), dest, 0, found, budget);
  // A target that is absent and one found at several addresses both give null.
  return found.any && !found.ambiguous ? found.first : 0;
}

// Status is 0 for success, -2 for a name that does not demangle and -3 for bad arguments. A passed
// buffer must come from the guest heap, since it is freed when too small, and the caller must go
// on with the returned address.
GuestAddr _cxa_demangle(Environment& env, GuestAddr name, GuestAddr buffer, GuestAddr length, GuestAddr status) {
  const GuestMemory& mem = env_memory(env);
  auto report = [&](int32_t s) {
    if (status) mem.write_u32(status, uint32_t(s));
  };
  if (name == 0 || (buffer && !length)) {
    report(-3);
    return 0;
  }
  std::optional<std::string> text = cxx_demangle(mem.cstr_bytes(name));
  if (!text) {
    report(-2);
    return 0;
  }
  GuestSize need = GuestSize(text->size() + 1);
  GuestSize previous = 0;
  if (buffer) {
    previous = mem.read_u32(length);
    if (previous < need) {
      env_heap(env).free(buffer);
      buffer = env_heap(env).alloc(need);
    }
  } else {
    buffer = env_heap(env).alloc(need);
  }
  mem.write_cstr(buffer, *text);
  // Reports the capacity, not the text length: a 64-byte buffer that needs 10 stays 64, while a
  // 4-byte one replaced for 10 becomes 10.
  if (length) mem.write_u32(length, std::max(need, previous));
  report(0);
  return buffer;
}

constexpr HostFunctionEntry kTypeinfoFunctions[] = {
    {"___dynamic_cast", host_fn<&_dynamic_cast>},
    {"___cxa_demangle", host_fn<&_cxa_demangle>},
};

// Each name gets its own instantiation, giving the constant table a plain function pointer;
// nothing is allocated until that builder is called.
template <CxxFixedName K>
GuestAddr kind_vtable(Environment& env) {
  return cxx_typeinfo_kind_vtable(env, K.view());
}
template <CxxFixedName N>
GuestAddr type_info(Environment& env) {
  return cxx_typeinfo_for_name(env, N.view());
}

// Symbols carry the platform's extra leading underscore, and the template argument is the part
// after "__ZTI". Order does not matter, because a builder makes the bases it needs itself. The
// kind strings must match those spec_for uses, or its objects would point to a different vtable.
constexpr DataSymbolEntry kTypeinfoDataSymbols[] = {
    {"__ZTVN10__cxxabiv117__class_type_infoE", &kind_vtable<"class">},
    {"__ZTVN10__cxxabiv120__si_class_type_infoE", &kind_vtable<"si">},
    {"__ZTVN10__cxxabiv121__vmi_class_type_infoE", &kind_vtable<"vmi">},
    {"__ZTVN10__cxxabiv119__pointer_type_infoE", &kind_vtable<"pointer">},
    {"__ZTVN10__cxxabiv120__function_type_infoE", &kind_vtable<"function">},
    {"__ZTVN10__cxxabiv123__fundamental_type_infoE", &kind_vtable<"fundamental">},
    {"__ZTVN10__cxxabiv116__enum_type_infoE", &kind_vtable<"enum">},
    {"__ZTISt9exception", &type_info<"St9exception">},
    {"__ZTISt8bad_cast", &type_info<"St8bad_cast">},
    {"__ZTISt9bad_alloc", &type_info<"St9bad_alloc">},
    {"__ZTISt10bad_typeid", &type_info<"St10bad_typeid">},
    {"__ZTISt11logic_error", &type_info<"St11logic_error">},
    {"__ZTISt13runtime_error", &type_info<"St13runtime_error">},
    {"__ZTISt12out_of_range", &type_info<"St12out_of_range">},
    {"__ZTISt12length_error", &type_info<"St12length_error">},
    {"__ZTISt16invalid_argument", &type_info<"St16invalid_argument">},
    {"__ZTIb", &type_info<"b">},
    {"__ZTIc", &type_info<"c">},
    {"__ZTId", &type_info<"d">},
    {"__ZTIf", &type_info<"f">},
    {"__ZTIi", &type_info<"i">},
    {"__ZTIj", &type_info<"j">},
    {"__ZTIl", &type_info<"l">},
    {"__ZTIm", &type_info<"m">},
    {"__ZTIs", &type_info<"s">},
    {"__ZTIt", &type_info<"t">},
    {"__ZTIv", &type_info<"v">},
    {"__ZTIx", &type_info<"x">},
    {"__ZTIy", &type_info<"y">},
    {"__ZTIPc", &type_info<"Pc">},
    {"__ZTIPKc", &type_info<"PKc">},
    {"__ZTIPv", &type_info<"Pv">},
    {"__ZTIPKv", &type_info<"PKv">},
};

}  // namespace

std::span<const HostFunctionEntry> cxx_typeinfo_functions() { return kTypeinfoFunctions; }
std::span<const DataSymbolEntry> cxx_typeinfo_data_symbols() { return kTypeinfoDataSymbols; }

}  // namespace vh
