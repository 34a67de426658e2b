#include "runtime/objc/registry.h"
#include "runtime/objc/class_memory.h"

#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "common/panic.h"
#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/objc/host_protocols.h"
#include "runtime/objc/objc_env.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// class_ro_t flags.
constexpr uint32_t kRoMeta = 1;
constexpr uint32_t kRoRoot = 2;
constexpr uint32_t kMetaclassSize = 20;

using DescriptorIndex = std::unordered_map<std::string_view, const HostClassDescriptor*>;

GuestAddr register_host_class(Environment& env, const HostClassDescriptor& d, const DescriptorIndex& index) {
  ObjcRuntime& rt = objc_runtime(env);
  if (auto it = rt.classes_by_name.find(d.name); it != rt.classes_by_name.end()) return it->second;

  GuestAddr super = 0;
  if (!d.superclass.empty()) {
    auto it = index.find(d.superclass);
    if (it == index.end())
      panic("host class " + std::string(d.name) + " has unknown superclass " + std::string(d.superclass));
    super = register_host_class(env, *it->second, index);
  }

  GuestAddr cls = mem_static_alloc(env, 20);
  GuestAddr meta = mem_static_alloc(env, 20);
  objc_build_class_pair(env, cls, meta, super, d.name, true);
  rt.classes_by_name.emplace(std::string(d.name), cls);

  objc_add_host_methods(env, cls, d.name, d.instance_methods, false);
  objc_add_host_methods(env, meta, d.name, d.class_methods, true);
  return cls;
}

void check_category_table(ObjcRuntime& rt, Environment& env, GuestAddr target, std::string_view class_name,
                          std::span<const HostMethod> methods, char sign) {
  ClassRecord* r = rt.record(target);
  for (const HostMethod& m : methods) {
    GuestAddr sel = objc_intern_selector(env, m.selector);
    if (r && r->methods.contains(sel))
      panic(std::string("host category redefines ") + sign + "[" + std::string(class_name) + " " +
            std::string(m.selector) + "]");
  }
}

// ---- the type encodings of host methods ----
//
// The adapter writes a 32-bit unsigned word as 'U' (object or integer, C++ cannot tell); the
// selector's keywords decide, by the platform's naming: counts, lengths, indices, masks, options
// and encodings are unsigned integers, tags signed ones, selectors and actions are SELs, byte and character
// buffers, contexts and error out-pointers are pointers, everything else is an object.

bool ends_with_word(std::string_view s, std::string_view lower_word) {
  if (s.size() < lower_word.size()) return false;
  std::string_view tail = s.substr(s.size() - lower_word.size());
  // The word starts the keyword or starts with a capital inside it ("count", "retainCount").
  if (tail[0] != lower_word[0] && tail[0] != char(lower_word[0] - 'a' + 'A')) return false;
  if (tail[0] == lower_word[0] && s.size() != lower_word.size()) return false;
  return tail.substr(1) == lower_word.substr(1);
}
bool ends_with_any(std::string_view s, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (ends_with_word(s, w)) return true;
  return false;
}
bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view p : prefixes)
    if (s.starts_with(p)) return true;
  return false;
}

std::string_view result_word_type(std::string_view selector) {
  std::string_view k = selector.substr(0, selector.find(':'));
  bool getter = selector.find(':') == std::string_view::npos;
  if (starts_with_any(k, {"indexOf", "countOf", "countBy", "lengthOf", "numberOf", "unsigned"})) return "I";
  if (getter) {
    if (ends_with_any(k, {"count", "length", "index", "hash", "mask", "options", "encoding"}) || k == "capacity")
      return "I";
    if (k == "tag") return "i";
    if (ends_with_any(k, {"selector", "action"})) return ":";
    if (k == "class" || k == "superclass" || ends_with_word(k, "class") || k.starts_with("classFor")) return "#";
    if (k == "bytes" || k == "mutableBytes" || k == "pointerValue") return "^v";
  }
  if (k == "UTF8String" || k == "cString" || k == "lossyCString" || k == "cStringUsingEncoding" ||
      k == "fileSystemRepresentation" || k == "objCType" || k == "methodReturnType" || k == "getArgumentTypeAtIndex")
    return "r*";
  return "@";
}

std::string_view argument_word_type(std::string_view keyword, bool first) {
  if (ends_with_any(keyword, {"selector", "action"})) return ":";
  if (ends_with_word(keyword, "tag")) return "i";
  if (ends_with_any(keyword, {"index", "count", "length", "capacity", "options", "mask", "encoding", "events",
                              "state", "int", "integer"}))
    return "I";
  if (ends_with_word(keyword, "error")) return "^@";
  if (ends_with_any(keyword, {"bytes", "characters", "buffer", "zone", "context", "pointer", "types"}) ||
      keyword == "setArgument" || keyword == "setReturnValue" || keyword.ends_with("CString") || keyword.ends_with("UTF8String") || keyword.ends_with("NoCopy") ||
      (first && keyword.starts_with("get")))
    return keyword.ends_with("String") || ends_with_word(keyword, "types") ? "r*" : "^v";
  return "@";
}

// The adapter's text with every 'U' decided. Types are one character, a '^' and its pointee, or
// a bracketed structure (which never holds a 'U'); digits are frame offsets.
std::string resolve_host_types(std::string_view raw, std::string_view selector) {
  std::vector<std::string_view> keywords;
  for (size_t start = 0, colon; (colon = selector.find(':', start)) != std::string_view::npos; start = colon + 1)
    keywords.push_back(selector.substr(start, colon - start));
  std::string out;
  out.reserve(raw.size() + 8);
  size_t position = 0;  // 0 the result, 1 self, 2 _cmd, then the arguments
  for (size_t i = 0; i < raw.size();) {
    char c = raw[i];
    if (c >= '0' && c <= '9') {
      out += c;
      i++;
      continue;
    }
    size_t end = i + 1;
    if (c == '^' && end < raw.size()) end++;
    if (c == '{')
      for (int depth = 0; end <= raw.size(); end++) {
        char d = raw[end - 1];
        depth += d == '{' ? 1 : d == '}' ? -1 : 0;
        if (depth == 0) break;
      }
    if (c == 'U') {
      if (position == 0) out += result_word_type(selector);
      else if (position >= 3 && position - 3 < keywords.size())
        out += argument_word_type(keywords[position - 3], position == 3);
      else out += '@';
    } else {
      out += raw.substr(i, end - i);
    }
    i = end;
    position++;
  }
  return out;
}

GuestAddr host_types_address(Environment& env, const HostMethod& m) {
  if (!m.types) return 0;
  ObjcRuntime& rt = objc_runtime(env);
  std::string text = resolve_host_types(m.types, m.selector);
  if (auto it = rt.host_method_types.find(text); it != rt.host_method_types.end()) return it->second;
  GuestAddr at = mem_static_alloc(env, GuestSize(text.size() + 1));
  env_cpu(env).memory().write_cstr(at, text);
  rt.host_method_types.emplace(std::move(text), at);
  return at;
}

}  // namespace

std::string objc_host_method_types(std::string_view raw, std::string_view selector) {
  return resolve_host_types(raw, selector);
}

namespace {

// The class_ro_t and the name take static data, or with heap_blocks zeroed blocks of the guest
// heap whose addresses go there.
GuestAddr write_class_structure(Environment& env, GuestAddr cls, GuestAddr isa, GuestAddr superclass,
                                std::string_view name, uint32_t flags, uint32_t instance_size,
                                std::vector<GuestAddr>* heap_blocks) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  auto take = [&](GuestSize size) {
    if (!heap_blocks) return mem_static_alloc(env, size);
    GuestAddr at = env_heap(env).alloc(size);
    mem.fill(at, 0, size);
    heap_blocks->push_back(at);
    return at;
  };
  GuestAddr ro = take(40);
  GuestAddr name_copy = take(GuestSize(name.size() + 1));
  mem.write_cstr(name_copy, name);
  mem.write_u32(cls + 0, isa);
  mem.write_u32(cls + 4, superclass);
  mem.write_u32(cls + 8, rt.empty_cache);
  mem.write_u32(cls + 12, rt.empty_vtable);
  mem.write_u32(cls + 16, ro);
  // The other class_ro_t words stay 0: the static data region is zero-filled and never reused,
  // and heap blocks are filled above.
  mem.write_u32(ro + 0, flags);
  mem.write_u32(ro + 4, instance_size);
  mem.write_u32(ro + 8, instance_size);
  mem.write_u32(ro + 16, name_copy);
  return ro;
}

void build_class_pair(Environment& env, GuestAddr cls, GuestAddr meta, GuestAddr super, std::string_view name,
                      bool host, std::vector<GuestAddr>* heap_blocks) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr meta_isa, meta_super;
  uint32_t size = 4;
  if (super) {
    ClassRecord* sr = rt.record(super);
    meta_isa = mem.read_u32(sr->metaclass);  // the root metaclass
    meta_super = sr->metaclass;
    size = sr->instance_size;
  } else {
    meta_isa = meta;
    meta_super = cls;
  }

  GuestAddr ro = write_class_structure(env, cls, meta, super, name, super ? 0 : kRoRoot, size, heap_blocks);
  GuestAddr mro = write_class_structure(env, meta, meta_isa, meta_super, name, super ? kRoMeta : kRoMeta | kRoRoot,
                                        kMetaclassSize, heap_blocks);

  auto rec = std::make_unique<ClassRecord>();
  rec->name = std::string(name);
  rec->superclass = super;
  rec->metaclass = meta;
  rec->instance_size = size;
  rec->ro = ro;
  rec->is_host = host;
  auto mrec = std::make_unique<ClassRecord>();
  mrec->name = rec->name;
  mrec->superclass = meta_super;
  mrec->metaclass = meta_isa;
  mrec->instance_size = kMetaclassSize;
  mrec->ro = mro;
  mrec->is_metaclass = true;
  mrec->is_host = host;
  rt.classes.insert_or_replace(cls, std::move(rec));
  rt.classes.insert_or_replace(meta, std::move(mrec));
  rt.metaclass_to_class[meta] = cls;
}

}  // namespace

GuestAddr objc_write_class_structure(Environment& env, GuestAddr cls, GuestAddr isa, GuestAddr superclass,
                                     std::string_view name, uint32_t flags, uint32_t instance_size) {
  return write_class_structure(env, cls, isa, superclass, name, flags, instance_size, nullptr);
}

void objc_build_class_pair(Environment& env, GuestAddr cls, GuestAddr meta, GuestAddr super, std::string_view name,
                           bool host) {
  build_class_pair(env, cls, meta, super, name, host, nullptr);
}

void objc_build_heap_class_pair(Environment& env, GuestAddr cls, GuestAddr meta, GuestAddr super, std::string_view name,
                                std::vector<GuestAddr>& blocks) {
  build_class_pair(env, cls, meta, super, name, false, &blocks);
}

void objc_add_host_methods(Environment& env, GuestAddr target, std::string_view class_name,
                           std::span<const HostMethod> methods, bool class_methods) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  for (const HostMethod& m : methods) {
    GuestAddr sel = objc_intern_selector(env, m.selector);
    std::string tname;
    tname.reserve(class_name.size() + m.selector.size() + 4);
    tname += class_methods ? "+[" : "-[";
    tname += class_name;
    tname += ' ';
    tname += m.selector;
    tname += ']';
    GuestAddr imp = kTrampolineBase + 8 * dyld_register_host_trampoline(env, tname, m.function, m.kind);
    GuestAddr method = mem_static_alloc(env, 12);
    mem.write_u32(method + 0, sel);
    mem.write_u32(method + 4, host_types_address(env, m));
    mem.write_u32(method + 8, imp);
    ClassRecord* r = rt.record(target);
    if (!r) panic("class registered");
    r->methods.insert_or_replace(sel, MethodEntry{imp, method});
  }
}

void objc_register_host_classes_from(Environment& env, std::span<const HostClassTable> tables,
                                     std::span<const HostCategoryList> categories) {
  ObjcRuntime& rt = objc_runtime(env);
  rt.empty_cache = mem_static_alloc(env, 16);
  rt.empty_vtable = mem_static_alloc(env, 64);

  DescriptorIndex index;
  for (const HostClassTable& t : tables)
    for (const HostClassDescriptor& d : t)
      if (!index.emplace(d.name, &d).second) panic("host class " + std::string(d.name) + " defined twice");
  for (const HostClassTable& t : tables)
    for (const HostClassDescriptor& d : t) register_host_class(env, d, index);

  for (const HostCategoryList& list : categories) {
    for (const HostCategoryDescriptor& c : list) {
      auto it = rt.classes_by_name.find(c.class_name);
      if (it == rt.classes_by_name.end()) panic("host category on unknown class " + std::string(c.class_name));
      GuestAddr cls = it->second;
      GuestAddr meta = rt.record(cls)->metaclass;
      check_category_table(rt, env, cls, c.class_name, c.instance_methods, '-');
      objc_add_host_methods(env, cls, c.class_name, c.instance_methods, false);
      check_category_table(rt, env, meta, c.class_name, c.class_methods, '+');
      objc_add_host_methods(env, meta, c.class_name, c.class_methods, true);
    }
  }

  // The selectors the hot paths send.
  rt.sel_initialize = objc_intern_selector(env, "initialize");
  rt.sel_retain = objc_intern_selector(env, "retain");
  rt.sel_release = objc_intern_selector(env, "release");
  rt.sel_autorelease = objc_intern_selector(env, "autorelease");
  rt.sel_dealloc = objc_intern_selector(env, "dealloc");
  rt.sel_forwarding_target = objc_intern_selector(env, "forwardingTargetForSelector:");
  rt.sel_method_signature = objc_intern_selector(env, "methodSignatureForSelector:");
  rt.sel_forward_invocation = objc_intern_selector(env, "forwardInvocation:");
  rt.sel_cxx_construct = objc_intern_selector(env, ".cxx_construct");
  rt.sel_cxx_destruct = objc_intern_selector(env, ".cxx_destruct");
  rt.sel_load = objc_intern_selector(env, "load");
  rt.sel_alloc_with_zone = objc_intern_selector(env, "allocWithZone:");
  rt.sel_alloc = objc_intern_selector(env, "alloc");
  rt.sel_init = objc_intern_selector(env, "init");

  objc_register_host_protocols(env);
  if (auto o = objc_find_class_by_name(rt, "NSObject")) {
    ClassRecord* r = rt.record(*o);
    rt.nsobject_metaclass = r->metaclass;
    if (const MethodEntry* m = r->methods.find(rt.sel_dealloc)) rt.root_dealloc_imp = m->imp;
    if (const MethodEntry* m = r->methods.find(rt.sel_init)) rt.root_init_imp = m->imp;
    if (const MethodEntry* m = r->methods.find(rt.sel_autorelease)) rt.root_autorelease_imp = m->imp;
    if (const MethodEntry* m = r->methods.find(rt.sel_forwarding_target)) rt.root_forwarding_target_imp = m->imp;
    if (const MethodEntry* m = r->methods.find(rt.sel_forward_invocation)) rt.root_forward_invocation_imp = m->imp;
  }
}

GuestAddr objc_class_by_name_or_placeholder(Environment& env, std::string_view name) {
  ObjcRuntime& rt = objc_runtime(env);
  if (auto it = rt.classes_by_name.find(name); it != rt.classes_by_name.end()) return it->second;
  HostClassDescriptor d{name, {}, {}, {}};
  GuestAddr cls = register_host_class(env, d, {});
  rt.placeholders.insert(cls);
  rt.placeholders.insert(rt.record(cls)->metaclass);
  return cls;
}

std::optional<GuestAddr> objc_find_class_by_name(ObjcRuntime& rt, std::string_view name) {
  auto it = rt.classes_by_name.find(name);
  if (it == rt.classes_by_name.end()) return std::nullopt;
  return it->second;
}

GuestAddr objc_class_by_name(Environment& env, std::string_view name) {
  if (auto c = objc_find_class_by_name(objc_runtime(env), name)) return *c;
  objc_fatal_missing_class(env, name);
}

std::optional<GuestAddr> objc_class_or_metaclass_by_name(ObjcRuntime& rt, std::string_view name,
                                                         bool want_metaclass) {
  auto c = objc_find_class_by_name(rt, name);
  if (!c || !want_metaclass) return c;
  ClassRecord* r = rt.record(*c);
  return r ? r->metaclass : 0;
}

std::string_view objc_class_name(ObjcRuntime& rt, GuestAddr cls) {
  ClassRecord* r = rt.record(cls);
  return r ? std::string_view(r->name) : std::string_view("?");
}

bool objc_class_inherits(ObjcRuntime& rt, GuestAddr c, GuestAddr ancestor) {
  if (c == 0) return false;
  if (c == ancestor) return true;
  for (;;) {
    ClassRecord* r = rt.record(c);
    if (!r) return false;
    c = r->superclass;
    if (c == 0) return false;
    if (c == ancestor) return true;
    // A root metaclass's superclass is its root class, whose superclass is 0: the walk ends.
  }
}

bool objc_is_kind_of_class_named(Environment& env, GuestAddr obj, std::string_view name) {
  ObjcRuntime& rt = objc_runtime(env);
  if (obj == 0) return false;
  auto target = objc_find_class_by_name(rt, name);
  if (!target) return false;
  return objc_class_inherits(rt, env_cpu(env).memory().read_u32(obj), *target);
}

GuestAddr objc_intern_selector(Environment& env, std::string_view name) {
  ObjcRuntime& rt = objc_runtime(env);
  if (auto it = rt.selectors_by_name.find(name); it != rt.selectors_by_name.end()) return it->second;
  GuestAddr at = mem_static_alloc(env, GuestSize(name.size() + 1));
  env_cpu(env).memory().write_cstr(at, name);
  return objc_intern_selector_at(rt, name, at);
}

GuestAddr objc_intern_selector_at(ObjcRuntime& rt, std::string_view name, GuestAddr at) {
  auto [it, made] = rt.selectors_by_name.emplace(std::string(name), at);
  if (made) rt.selector_names.insert_or_replace(at, &it->first);
  return it->second;
}

std::string objc_selector_name(Environment& env, GuestAddr sel) {
  ObjcRuntime& rt = objc_runtime(env);
  if (auto* n = rt.selector_names.find(sel)) return **n;
  const GuestMemory& mem = env_cpu(env).memory();
  if (sel >= kGuestLowLimit && sel < mem.size()) return mem.read_cstring(sel);
  return "<sel " + hex_text(sel) + ">";
}

void objc_fatal_missing_class(Environment& env, std::string_view name) {
  env_guest_crash(env, "host referenced missing class " + std::string(name));
}

void objc_fatal_alloc_unknown_class(Environment& env, GuestAddr cls) {
  env_guest_crash(env, "alloc of unknown class " + hex_text(cls));
}

}  // namespace vh
