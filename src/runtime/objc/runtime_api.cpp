#include "runtime/objc/runtime_api.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/objc/class_memory.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/load.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

ApiState& api(Environment& env) { return objc_runtime(env).api.get(); }

// The guest structures' fields.
constexpr GuestAddr kRoIvarLayout = 12, kRoName = 16, kRoProperties = 36;
constexpr GuestAddr kProtoName = 4, kProtoProtocols = 8, kProtoMethods = 12;

// A metadata list's entries: list + 8 + i * entry size, the size taken from the header word
// (masked and raised to its minimum). The whole list must lie in guest memory.
struct ListView {
  GuestAddr first = 0;
  uint32_t stride = 0;
  uint32_t count = 0;
  GuestAddr at(uint32_t i) const { return first + i * stride; }
};

ListView read_list(Environment& env, GuestAddr list, uint32_t size_mask, uint32_t min_size) {
  if (!list) return {};
  const GuestMemory& mem = env_memory(env);
  uint32_t stride = mem.read_u32(list) & size_mask;
  if (stride < min_size) stride = min_size;
  uint32_t count = mem.read_u32(list + 4);
  mem.check(list + 8, uint64_t(count) * stride);
  return {list + 8, stride, count};
}
ListView method_list(Environment& env, GuestAddr list) { return read_list(env, list, ~3u, 12); }
ListView property_list(Environment& env, GuestAddr list) { return read_list(env, list, 0xFFFF, 8); }

// A protocol list: a count word, then the protocol addresses.
std::vector<GuestAddr> protocol_list(Environment& env, GuestAddr list) {
  if (!list) return {};
  const GuestMemory& mem = env_memory(env);
  uint32_t n = mem.read_u32(list);
  mem.check(list + 4, uint64_t(n) * 4);
  std::vector<GuestAddr> out(n);
  for (uint32_t i = 0; i < n; i++) out[i] = mem.read_u32(list + 4 + 4 * i);
  return out;
}

// The copied-list rule: the count through the out-pointer, then nothing for an empty list or a
// 0-terminated block on the guest heap that the app frees.
GuestAddr copy_list(Environment& env, const std::vector<GuestAddr>& items, GuestAddr count_out) {
  const GuestMemory& mem = env_memory(env);
  uint32_t n = uint32_t(items.size());
  if (count_out) mem.write_u32(count_out, n);
  if (n == 0) return 0;
  GuestAddr block = env_heap(env).alloc(4 * (n + 1));
  for (uint32_t i = 0; i < n; i++) mem.write_u32(block + 4 * i, items[i]);
  mem.write_u32(block + 4 * n, 0);
  return block;
}

std::string read_name(Environment& env, GuestAddr s) { return s ? env_memory(env).read_cstring(s) : std::string(); }

// ---- classes ----

// The guest heap blocks each class made by objc_allocateClassPair owns until it is disposed: the
// class and metaclass, their class_ro_t records and names, and what was added to either.
struct RunTimeClassMemory {
  std::unordered_map<GuestAddr, std::vector<GuestAddr>> blocks;
};

// Guest memory for what belongs to a class: zeroed blocks of the guest heap for a class made at
// run time or its metaclass, which objc_disposeClassPair frees; static data for any other.
GuestAddr class_memory(Environment& env, GuestAddr cls, GuestSize size) {
  GuestAddr owner = cls;
  if (GuestAddr* c = objc_runtime(env).metaclass_to_class.find(cls)) owner = *c;
  auto& owned = env_state<RunTimeClassMemory>(env).blocks;
  auto it = owned.find(owner);
  if (it == owned.end()) return mem_static_alloc(env, size);
  GuestAddr block = env_heap(env).alloc(size);
  env_memory(env).fill(block, 0, size);
  it->second.push_back(block);
  return block;
}

GuestAddr class_text(Environment& env, GuestAddr cls, std::string_view text) {
  GuestAddr at = class_memory(env, cls, GuestSize(text.size() + 1));
  env_memory(env).write_cstr(at, text);
  return at;
}

GuestAddr _objc_getClass(Environment& env, GuestAddr name) {
  if (!name) return 0;
  return objc_find_class_by_name(objc_runtime(env), read_name(env, name)).value_or(0);
}
GuestAddr _objc_getMetaClass(Environment& env, GuestAddr name) {
  GuestAddr cls = _objc_getClass(env, name);
  ClassRecord* r = objc_runtime(env).record(cls);
  return r ? r->metaclass : 0;
}
GuestAddr _objc_getRequiredClass(Environment& env, GuestAddr name) {
  if (GuestAddr cls = _objc_getClass(env, name)) return cls;
  env_guest_crash(env, "objc_getRequiredClass: class " + read_name(env, name) + " does not exist");
}
GuestAddr _class_getName(Environment& env, GuestAddr cls) {
  ClassRecord* r = objc_runtime(env).record(cls);
  return r && r->ro ? env_memory(env).read_u32(r->ro + kRoName) : 0;
}
GuestAddr _object_getClassName(Environment& env, GuestAddr obj) {
  ApiState& st = api(env);
  if (!obj) {
    if (!st.nil_name) {
      st.nil_name = mem_static_alloc(env, 4);
      env_memory(env).write_cstr(st.nil_name, "nil");
    }
    return st.nil_name;
  }
  GuestAddr isa = env_memory(env).read_u32(obj);
  if (GuestAddr* hit = st.class_name_copies.find(isa)) return *hit;
  GuestAddr copy = class_text(env, isa, objc_class_name(objc_runtime(env), isa));
  api(env).class_name_copies[isa] = copy;
  return copy;
}
GuestAddr _class_getSuperclass(Environment& env, GuestAddr cls) {
  ClassRecord* r = objc_runtime(env).record(cls);
  return r ? r->superclass : 0;
}
bool _class_isMetaClass(Environment& env, GuestAddr cls) {
  ClassRecord* r = objc_runtime(env).record(cls);
  return r && r->is_metaclass;
}
uint32_t _class_getInstanceSize(Environment& env, GuestAddr cls) {
  ClassRecord* r = objc_runtime(env).record(cls);
  return r ? r->instance_size : 0;
}
GuestAddr _class_getIvarLayout(Environment& env, GuestAddr cls) {
  ClassRecord* r = objc_runtime(env).record(cls);
  return r && r->ro ? env_memory(env).read_u32(r->ro + kRoIvarLayout) : 0;
}
bool _class_respondsToSelector(Environment& env, GuestAddr cls, GuestAddr sel) {
  if (!cls || !sel) return false;
  return objc_cached_method_lookup(objc_runtime(env), cls, sel).has_value();
}
bool _class_conformsToProtocol(Environment& env, GuestAddr cls, GuestAddr protocol) {
  return cls && protocol && objc_class_conforms_to_protocol(env, cls, protocol);
}

std::vector<GuestAddr> all_classes(Environment& env) {
  std::vector<GuestAddr> out;
  objc_runtime(env).classes.for_each([&](uint32_t cls, const std::unique_ptr<ClassRecord>& r) {
    if (!r->is_metaclass) out.push_back(cls);
  });
  std::sort(out.begin(), out.end());
  return out;
}
int32_t _objc_getClassList(Environment& env, GuestAddr buffer, int32_t count) {
  std::vector<GuestAddr> classes = all_classes(env);
  if (buffer && count > 0) {
    size_t n = std::min(size_t(count), classes.size());
    for (size_t i = 0; i < n; i++) env_memory(env).write_u32(buffer + 4 * GuestAddr(i), classes[i]);
  }
  return int32_t(classes.size());
}
GuestAddr _objc_copyClassList(Environment& env, GuestAddr count_out) {
  return copy_list(env, all_classes(env), count_out);
}

// ---- objects and instance variables ----

GuestAddr _object_getClass(Environment& env, GuestAddr obj) { return obj ? env_memory(env).read_u32(obj) : 0; }
GuestAddr _object_setClass(Environment& env, GuestAddr obj, GuestAddr cls) {
  if (!obj) return 0;
  if (!objc_runtime(env).record(cls)) env_guest_crash(env, "object_setClass with invalid class " + hex_text(cls));
  GuestAddr old = env_memory(env).read_u32(obj);
  env_memory(env).write_u32(obj, cls);
  return old;
}
GuestAddr ivar_slot(Environment& env, GuestAddr obj, GuestAddr ivar) {
  GuestAddr offset_word = env_memory(env).read_u32(ivar);
  return obj + env_memory(env).read_u32(offset_word);
}
GuestAddr _object_getIvar(Environment& env, GuestAddr obj, GuestAddr ivar) {
  if (!obj || !ivar) return 0;
  return env_memory(env).read_u32(ivar_slot(env, obj, ivar));
}
void _object_setIvar(Environment& env, GuestAddr obj, GuestAddr ivar, GuestAddr value) {
  if (obj && ivar) env_memory(env).write_u32(ivar_slot(env, obj, ivar), value);
}
GuestAddr _object_getIndexedIvars(Environment& env, GuestAddr obj) {
  if (!obj) return 0;
  ClassRecord* r = objc_runtime(env).record(env_memory(env).read_u32(obj));
  return r ? obj + ((r->instance_size + 7) & ~7u) : obj + 8;
}
// The first non-zero answer of find(class) from the class up its superclass chain; 0 when none,
// and when the chain reaches a class without a record.
template <class F>
GuestAddr search_class_chain(Environment& env, GuestAddr cls, F&& find) {
  while (cls) {
    if (!objc_runtime(env).record(cls)) return 0;
    if (GuestAddr found = find(cls)) return found;
    cls = objc_runtime(env).record(cls)->superclass;
  }
  return 0;
}
GuestAddr _class_getInstanceVariable(Environment& env, GuestAddr cls, GuestAddr name) {
  std::string wanted = read_name(env, name);
  return search_class_chain(env, cls, [&](GuestAddr c) -> GuestAddr {
    for (const IvarRecord& iv : objc_runtime(env).record(c)->ivars)
      if (iv.name == wanted) return iv.entry;
    return 0;
  });
}
GuestAddr _class_copyIvarList(Environment& env, GuestAddr cls, GuestAddr count_out) {
  std::vector<GuestAddr> items;
  if (ClassRecord* r = objc_runtime(env).record(cls))
    for (const IvarRecord& iv : r->ivars) items.push_back(iv.entry);
  return copy_list(env, items, count_out);
}
// The second word of a metadata record: method types, ivar name, protocol name.
GuestAddr second_word(Environment& env, GuestAddr p) { return p ? env_memory(env).read_u32(p + 4) : 0; }
// The first word: method and property names, selectors' own names are themselves.
GuestAddr first_word(Environment& env, GuestAddr p) { return p ? env_memory(env).read_u32(p) : 0; }
int32_t _ivar_getOffset(Environment& env, GuestAddr ivar) {
  int32_t found = 0;
  bool done = false;
  objc_runtime(env).classes.for_each([&](uint32_t, const std::unique_ptr<ClassRecord>& r) {
    for (const IvarRecord& iv : r->ivars)
      if (!done && iv.entry == ivar) {
        done = true;
        found = iv.offset_word ? int32_t(env_memory(env).read_u32(iv.offset_word)) : 0;
      }
  });
  return found;
}

// ---- methods ----

GuestAddr _class_getInstanceMethod(Environment& env, GuestAddr cls, GuestAddr sel) {
  const MethodEntry* m = objc_find_method_in_class_chain(objc_runtime(env), cls, sel);
  return m ? m->method : 0;
}
GuestAddr _class_getClassMethod(Environment& env, GuestAddr cls, GuestAddr sel) {
  if (!cls) return 0;
  return _class_getInstanceMethod(env, env_memory(env).read_u32(cls), sel);
}
GuestAddr _class_getMethodImplementation(Environment& env, GuestAddr cls, GuestAddr sel) {
  if (auto imp = objc_cached_method_lookup(objc_runtime(env), cls, sel)) return *imp;
  // One shared forwarder, the address the linker gives _objc_msgForward: it is resolved once,
  // so asking for missing methods never takes another trampoline.
  ApiState& st = api(env);
  if (!st.msg_forward) st.msg_forward = dyld_lookup_symbol(env, "_objc_msgForward").value_or(0);
  return st.msg_forward;
}

GuestAddr new_method_record(Environment& env, GuestAddr cls, GuestAddr sel, GuestAddr imp) {
  GuestAddr m = class_memory(env, cls, 12);
  env_memory(env).write_u32(m, sel);
  env_memory(env).write_u32(m + 8, imp);
  return m;
}
bool _class_addMethod(Environment& env, GuestAddr cls, GuestAddr sel, GuestAddr imp, GuestAddr) {
  ObjcRuntime& rt = objc_runtime(env);
  ClassRecord* r = rt.record(cls);
  if (!r || r->methods.contains(sel)) return false;
  GuestAddr m = new_method_record(env, cls, sel, imp);
  rt.record(cls)->methods[sel] = MethodEntry{imp, m};
  objc_invalidate_method_cache(rt);
  return true;
}
GuestAddr _class_replaceMethod(Environment& env, GuestAddr cls, GuestAddr sel, GuestAddr imp, GuestAddr types) {
  ObjcRuntime& rt = objc_runtime(env);
  ClassRecord* r = rt.record(cls);
  if (!r) return 0;
  if (MethodEntry* e = r->methods.find(sel)) {
    GuestAddr old = e->imp;
    if (e->method) env_memory(env).write_u32(e->method + 8, imp);
    e->imp = imp;
    objc_invalidate_method_cache(rt);
    return old;
  }
  _class_addMethod(env, cls, sel, imp, types);
  return 0;
}
// Gives every method-map entry that refers to the record the IMP.
void retarget_entries(ObjcRuntime& rt, GuestAddr method, GuestAddr imp) {
  rt.classes.for_each([&](uint32_t, std::unique_ptr<ClassRecord>& r) {
    r->methods.for_each([&](uint32_t, MethodEntry& e) {
      if (e.method == method) e.imp = imp;
    });
  });
}
GuestAddr _method_setImplementation(Environment& env, GuestAddr method, GuestAddr imp) {
  if (!method) return 0;
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr old = env_memory(env).read_u32(method + 8);
  env_memory(env).write_u32(method + 8, imp);
  retarget_entries(rt, method, imp);
  objc_invalidate_method_cache(rt);
  return old;
}
void _method_exchangeImplementations(Environment& env, GuestAddr m1, GuestAddr m2) {
  if (!m1 || !m2) return;
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_memory(env);
  GuestAddr i1 = mem.read_u32(m1 + 8), i2 = mem.read_u32(m2 + 8);
  mem.write_u32(m1 + 8, i2);
  mem.write_u32(m2 + 8, i1);
  rt.classes.for_each([&](uint32_t, std::unique_ptr<ClassRecord>& r) {
    r->methods.for_each([&](uint32_t, MethodEntry& e) {
      if (e.method == m1)
        e.imp = i2;
      else if (e.method == m2)
        e.imp = i1;
    });
  });
  objc_invalidate_method_cache(rt);
}
GuestAddr _method_getImplementation(Environment& env, GuestAddr method) {
  return method ? env_memory(env).read_u32(method + 8) : 0;
}
GuestAddr _class_copyMethodList(Environment& env, GuestAddr cls, GuestAddr count_out) {
  std::vector<GuestAddr> items;
  if (ClassRecord* r = objc_runtime(env).record(cls))
    r->methods.for_each([&](uint32_t, const MethodEntry& e) { items.push_back(e.method); });
  std::sort(items.begin(), items.end());
  return copy_list(env, items, count_out);
}

// The class's own adopted protocols in order (its superclasses' not included).
GuestAddr _class_copyProtocolList(Environment& env, GuestAddr cls, GuestAddr count_out) {
  ClassRecord* r = cls ? objc_runtime(env).record(cls) : nullptr;
  return copy_list(env, r ? r->protocols : std::vector<GuestAddr>{}, count_out);
}

// ---- properties ----

GuestAddr _property_getName(Environment& env, GuestAddr p) { return env_memory(env).read_u32(p); }
GuestAddr _property_getAttributes(Environment& env, GuestAddr p) { return env_memory(env).read_u32(p + 4); }
GuestAddr _class_getProperty(Environment& env, GuestAddr cls, GuestAddr name) {
  std::string wanted = read_name(env, name);
  return search_class_chain(env, cls, [&](GuestAddr c) -> GuestAddr {
    for (GuestAddr p : objc_class_property_list(env, c))
      if (read_name(env, env_memory(env).read_u32(p)) == wanted) return p;
    return 0;
  });
}
GuestAddr _class_copyPropertyList(Environment& env, GuestAddr cls, GuestAddr count_out) {
  return copy_list(env, objc_class_property_list(env, cls), count_out);
}
GuestAddr _objc_getProperty(Environment& env, GuestAddr self, GuestAddr, int32_t offset, uint32_t atomic) {
  GuestAddr v = env_memory(env).read_u32(self + GuestAddr(offset));
  if (!atomic || !v) return v;
  GuestAddr r = objc_retain(env, v);
  return r ? objc_autorelease(env, r) : 0;
}
// Stores the new value, already retained or copied, then lets the old one go.
void store_property(Environment& env, GuestAddr self, int32_t offset, GuestAddr value) {
  GuestAddr slot = self + GuestAddr(offset);
  GuestAddr old = env_memory(env).read_u32(slot);
  env_memory(env).write_u32(slot, value);
  if (old) objc_release(env, old);
}
GuestAddr send0(Environment& env, GuestAddr obj, const char* sel) {
  return objc_send_message(env, obj, objc_intern_selector(env, sel)).first;
}
void _objc_setProperty(Environment& env, GuestAddr self, GuestAddr, int32_t offset, GuestAddr value, uint32_t,
                       uint32_t should_copy) {
  uint8_t mode = uint8_t(should_copy);
  GuestAddr stored = mode == 0 ? objc_retain(env, value) : send0(env, value, mode == 2 ? "mutableCopy" : "copy");
  store_property(env, self, offset, stored);
}
void _objc_setProperty_retain(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, int32_t offset) {
  store_property(env, self, offset, objc_retain(env, value));
}
void _objc_setProperty_copy(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, int32_t offset) {
  store_property(env, self, offset, send0(env, value, "copy"));
}
void _objc_copyStruct(Environment& env, GuestAddr dest, GuestAddr src, uint32_t size, uint32_t, uint32_t) {
  env_memory(env).copy_within(src, dest, size);
}
void _objc_copyCppObjectAtomic(Environment& env, GuestAddr dest, GuestAddr src, GuestAddr helper) {
  objc_call_guest(env, helper, {dest, src});
}


// ---- classes made at run time ----

// The most instance bytes class_addIvar lets a class reach.
constexpr uint64_t kMaxInstanceBytes = 1u << 24;

// A class and its metaclass below the superclass (a root class for Nil), with records but no
// name in the registry until objc_registerClassPair; Nil when the name is taken or the
// superclass is no class.
GuestAddr _objc_allocateClassPair(Environment& env, GuestAddr super, GuestAddr name_ptr, uint32_t extra) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!name_ptr) return 0;
  const std::string name = read_name(env, name_ptr);
  if (rt.classes_by_name.find(name) != rt.classes_by_name.end()) return 0;
  for (GuestAddr pending : api(env).unregistered)
    if (rt.record(pending) && rt.record(pending)->name == name) return 0;
  ClassRecord* sr = super ? rt.record(super) : nullptr;
  if (super && (!sr || sr->is_metaclass)) return 0;
  const GuestSize tail = GuestSize(std::min<uint32_t>(extra, 1u << 16));
  GuestHeap& heap = env_heap(env);
  GuestAddr cls = heap.alloc(20 + tail), meta = heap.alloc(20 + tail);
  env_memory(env).fill(cls, 0, 20 + tail);
  env_memory(env).fill(meta, 0, 20 + tail);
  std::vector<GuestAddr>& blocks = env_state<RunTimeClassMemory>(env).blocks[cls];
  blocks = {cls, meta};
  objc_build_heap_class_pair(env, cls, meta, super, name, blocks);
  api(env).unregistered.insert(cls);
  api(env).made_at_run_time.insert(cls);
  return cls;
}

// From now on the class is found by name (objc_getClass, NSClassFromString, ...).
void _objc_registerClassPair(Environment& env, GuestAddr cls) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!api(env).unregistered.erase(cls)) return;
  rt.classes_by_name.emplace(rt.record(cls)->name, cls);
}

// Forgets a class made at run time and its metaclass and gives their memory back to the guest
// heap; any other class is left alone.
void _objc_disposeClassPair(Environment& env, GuestAddr cls) {
  ObjcRuntime& rt = objc_runtime(env);
  ApiState& st = api(env);
  if (!st.made_at_run_time.erase(cls)) return;
  st.unregistered.erase(cls);
  st.added_properties.erase(cls);
  ClassRecord* r = rt.record(cls);
  if (auto it = rt.classes_by_name.find(r->name); it != rt.classes_by_name.end() && it->second == cls)
    rt.classes_by_name.erase(it);
  const GuestAddr meta = r->metaclass;
  rt.metaclass_to_class.erase(meta);
  rt.classes.erase(meta);
  rt.classes.erase(cls);
  rt.cxx_methods.erase(cls);
  st.class_name_copies.erase(cls);
  st.class_name_copies.erase(meta);
  objc_invalidate_method_cache(rt);
  // The addresses may come back for another class: nothing above remembers them.
  auto& owned = env_state<RunTimeClassMemory>(env).blocks;
  if (auto it = owned.find(cls); it != owned.end()) {
    for (GuestAddr block : it->second) env_heap(env).free(block);
    owned.erase(it);
  }
}

// An instance variable of `size` bytes at the next offset aligned to 2^alignment; only before the
// class is registered, and never twice under one name.
bool _class_addIvar(Environment& env, GuestAddr cls, GuestAddr name_ptr, uint32_t size, uint32_t alignment,
                    GuestAddr types) {
  ObjcRuntime& rt = objc_runtime(env);
  ClassRecord* r = rt.record(cls);
  if (!r || r->is_metaclass || !api(env).unregistered.count(cls) || !name_ptr || alignment > 12) return false;
  const std::string name = read_name(env, name_ptr);
  for (GuestAddr c = cls; c;) {
    ClassRecord* cr = rt.record(c);
    if (!cr) break;
    for (const IvarRecord& iv : cr->ivars)
      if (iv.name == name) return false;
    c = cr->superclass;
  }
  const uint64_t align = uint64_t(1) << alignment;
  const uint64_t offset = (uint64_t(r->instance_size) + align - 1) / align * align;
  if (offset + size > kMaxInstanceBytes) return false;
  const GuestMemory& mem = env_memory(env);
  GuestAddr offset_word = class_memory(env, cls, 4);
  mem.write_u32(offset_word, uint32_t(offset));
  GuestAddr entry = class_memory(env, cls, 20);
  const uint32_t words[5] = {offset_word, class_text(env, cls, name),
                             types ? class_text(env, cls, read_name(env, types)) : 0, alignment, size};
  for (GuestAddr i = 0; i < 5; i++) mem.write_u32(entry + 4 * i, words[i]);
  r = rt.record(cls);
  r->ivars.push_back(IvarRecord{name, offset_word, entry});
  r->instance_size = uint32_t(offset + size);
  mem.write_u32(r->ro + 8, r->instance_size);
  return true;
}

// An object of the class in memory the caller gives, zero-filled as the caller leaves it: its isa
// word is set and the C++ constructors of the class chain run.
GuestAddr _objc_constructInstance(Environment& env, GuestAddr cls, GuestAddr bytes) {
  if (!cls || !bytes || !objc_runtime(env).record(cls)) return 0;
  env_memory(env).write_u32(bytes, cls);
  objc_run_cxx_construct(env, bytes, cls);
  return bytes;
}

// Adds the protocol to the class's own list; NO when the class already adopts it.
bool _class_addProtocol(Environment& env, GuestAddr cls, GuestAddr protocol) {
  ClassRecord* r = cls ? objc_runtime(env).record(cls) : nullptr;
  if (!r || !protocol) return false;
  for (GuestAddr p : r->protocols)
    if (objc_protocol_conforms(env, p, protocol, 0)) return false;
  r->protocols.push_back(protocol);
  return true;
}

// The attribute text of count (name, value) pairs: each name followed by its value, joined by ",".
std::string attribute_text(Environment& env, GuestAddr attributes, uint32_t count) {
  const GuestMemory& mem = env_memory(env);
  mem.check(attributes, uint64_t(count) * 8);
  std::string text;
  for (uint32_t i = 0; i < count; i++) {
    if (i) text += ',';
    text += read_name(env, mem.read_u32(attributes + 8 * i));
    text += read_name(env, mem.read_u32(attributes + 8 * i + 4));
  }
  return text;
}

// A property_t for the class; NO when the class has a property of that name already.
bool _class_addProperty(Environment& env, GuestAddr cls, GuestAddr name_ptr, GuestAddr attributes, uint32_t count) {
  ClassRecord* r = cls ? objc_runtime(env).record(cls) : nullptr;
  if (!r || !name_ptr) return false;
  const std::string name = read_name(env, name_ptr);
  for (GuestAddr p : objc_class_property_list(env, cls))
    if (read_name(env, env_memory(env).read_u32(p)) == name) return false;
  GuestAddr property = class_memory(env, cls, 8);
  env_memory(env).write_u32(property, class_text(env, cls, name));
  env_memory(env).write_u32(property + 4, class_text(env, cls, attribute_text(env, attributes, count)));
  api(env).added_properties[cls].push_back(property);
  return true;
}

// The property's attributes as (name, value) pairs. Each attribute is its first character, its
// value the rest up to the next "," (a type's quoted class name included).
std::vector<std::pair<std::string, std::string>> property_attributes(Environment& env, GuestAddr property) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!property) return pairs;
  const std::string text = read_name(env, env_memory(env).read_u32(property + 4));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    bool quoted = false;
    while (end < text.size() && (quoted || text[end] != ',')) {
      if (text[end] == '"') quoted = !quoted;
      end++;
    }
    if (end > at) pairs.push_back({text.substr(at, 1), text.substr(at + 1, end - at - 1)});
    at = end + 1;
  }
  return pairs;
}

// The attributes in one heap block the app frees, the pairs first (a pair of NULLs after the
// last), then their texts.
GuestAddr _property_copyAttributeList(Environment& env, GuestAddr property, GuestAddr count_out) {
  const GuestMemory& mem = env_memory(env);
  const auto pairs = property_attributes(env, property);
  const uint32_t n = uint32_t(pairs.size());
  if (count_out) mem.write_u32(count_out, n);
  if (n == 0) return 0;
  uint64_t bytes = 8 * (uint64_t(n) + 1);
  for (const auto& [k, v] : pairs) bytes += k.size() + v.size() + 2;
  GuestAddr block = env_heap(env).alloc(GuestSize(bytes));
  GuestAddr text = block + 8 * (n + 1);
  for (uint32_t i = 0; i < n; i++) {
    mem.write_u32(block + 8 * i, text);
    mem.write_cstr(text, pairs[i].first);
    text += GuestAddr(pairs[i].first.size() + 1);
    mem.write_u32(block + 8 * i + 4, text);
    mem.write_cstr(text, pairs[i].second);
    text += GuestAddr(pairs[i].second.size() + 1);
  }
  mem.write_u32(block + 8 * n, 0);
  mem.write_u32(block + 8 * n + 4, 0);
  return block;
}

// The names of the classes an image defines: the app's executable (by the path the loader
// reports for it) lists the classes of its class list; any other image, none.
GuestAddr _objc_copyClassNamesForImage(Environment& env, GuestAddr image, GuestAddr count_out) {
  std::vector<GuestAddr> names;
  if (image && read_name(env, image) == env.fs.bundle_path + "/" + env.fs.executable_name) {
    ObjcRuntime& rt = objc_runtime(env);
    for (auto [slot, cls] : objc_section_words(env, "__objc_classlist"))
      if (ClassRecord* r = rt.record(env_memory(env).read_u32(slot)); r && !r->is_metaclass)
        names.push_back(_class_getName(env, env_memory(env).read_u32(slot)));
  }
  return copy_list(env, names, count_out);
}

// ---- protocols and selectors ----

GuestAddr _objc_getProtocol(Environment& env, GuestAddr name) {
  ObjcRuntime& rt = objc_runtime(env);
  auto it = rt.protocols_by_name.find(read_name(env, name));
  return it != rt.protocols_by_name.end() ? it->second : 0;
}
bool _protocol_conformsToProtocol(Environment& env, GuestAddr p, GuestAddr q) {
  return objc_protocol_conforms(env, p, q, 0);
}
GuestAddr _protocol_copyProtocolList(Environment& env, GuestAddr p, GuestAddr count_out) {
  std::vector<GuestAddr> items;
  if (p) items = protocol_list(env, env_memory(env).read_u32(p + kProtoProtocols));
  return copy_list(env, items, count_out);
}
GuestAddr description_list(Environment& env, GuestAddr p, uint32_t required, uint32_t instance) {
  if (!p) return 0;
  return env_memory(env).read_u32(p + kProtoMethods + (instance ? 0 : 4) + (required ? 0 : 8));
}
struct MethodDescription {
  static constexpr bool guest_words = true;
  GuestAddr name = 0;
  GuestAddr types = 0;
};
MethodDescription _protocol_getMethodDescription(Environment& env, GuestAddr p, GuestAddr sel, uint32_t required,
                                                 uint32_t instance) {
  ListView l = method_list(env, description_list(env, p, required, instance));
  for (uint32_t i = 0; i < l.count; i++)
    if (env_memory(env).read_u32(l.at(i)) == sel) return {sel, env_memory(env).read_u32(l.at(i) + 4)};
  return {};
}
GuestAddr _protocol_copyMethodDescriptionList(Environment& env, GuestAddr p, uint32_t required, uint32_t instance,
                                              GuestAddr count_out) {
  const GuestMemory& mem = env_memory(env);
  ListView l = method_list(env, description_list(env, p, required, instance));
  if (count_out) mem.write_u32(count_out, l.count);
  if (l.count == 0) return 0;
  GuestAddr block = env_heap(env).alloc(8 * l.count);
  for (uint32_t i = 0; i < l.count; i++) {
    mem.write_u32(block + 8 * i, mem.read_u32(l.at(i)));
    mem.write_u32(block + 8 * i + 4, mem.read_u32(l.at(i) + 4));
  }
  return block;
}
GuestAddr _sel_registerName(Environment& env, GuestAddr name) { return objc_intern_selector(env, read_name(env, name)); }
GuestAddr _sel_getName(Environment&, GuestAddr sel) { return sel; }
bool _sel_isEqual(Environment&, GuestAddr a, GuestAddr b) { return a == b; }
// The third word of an ivar_t: its type encoding.
GuestAddr _ivar_getTypeEncoding(Environment& env, GuestAddr ivar) { return ivar ? env_memory(env).read_u32(ivar + 8) : 0; }
void _objc_enumerationMutation(Environment& env, GuestAddr obj) {
  // An app's handler (objc_setEnumerationMutationHandler) decides; without one the exception.
  if (GuestAddr handler = api(env).mutation_handler) {
    env_call_guest(env, handler, {obj});
    return;
  }
  objc_raise_exception(env, "NSGenericException",
                       "Collection <" + hex_text(obj) + "> was mutated while being enumerated.");
}

// ---- the rest of the era's interface ----

constexpr GuestAddr kRoWeakIvarLayout = 32, kProtoInstanceProperties = 28;

int32_t _class_getVersion(Environment& env, GuestAddr cls) {
  auto& v = api(env).class_versions;
  auto it = v.find(cls);
  return it == v.end() ? 0 : it->second;
}
void _class_setVersion(Environment& env, GuestAddr cls, int32_t version) {
  if (cls) api(env).class_versions[cls] = version;
}
GuestAddr _class_getWeakIvarLayout(Environment& env, GuestAddr cls) {
  ClassRecord* r = objc_runtime(env).record(cls);
  return r && r->ro ? env_memory(env).read_u32(r->ro + kRoWeakIvarLayout) : 0;
}
// A layout is set on a class made at run time before it is registered, as a copy of the app's
// bytes; any other class keeps its own.
void set_layout(Environment& env, GuestAddr cls, GuestAddr layout, GuestAddr field) {
  ClassRecord* r = objc_runtime(env).record(cls);
  if (!r || !r->ro || !api(env).unregistered.contains(cls)) return;
  env_memory(env).write_u32(r->ro + field, layout ? class_text(env, cls, read_name(env, layout)) : 0);
}
void _class_setIvarLayout(Environment& env, GuestAddr cls, GuestAddr layout) {
  set_layout(env, cls, layout, kRoIvarLayout);
}
void _class_setWeakIvarLayout(Environment& env, GuestAddr cls, GuestAddr layout) {
  set_layout(env, cls, layout, kRoWeakIvarLayout);
}
// Ends the object's life (its C++ destructors, associations, weak references) and leaves its
// memory to the caller, as objc_constructInstance began it.
GuestAddr _objc_destructInstance(Environment& env, GuestAddr obj) {
  if (obj) objc_destruct_object(env, obj);
  return obj;
}
// A class variable is an instance variable of the metaclass.
GuestAddr _class_getClassVariable(Environment& env, GuestAddr cls, GuestAddr name) {
  return cls ? _class_getInstanceVariable(env, env_memory(env).read_u32(cls), name) : 0;
}
GuestAddr _class_getMethodImplementation_stret(Environment& env, GuestAddr cls, GuestAddr sel) {
  if (auto imp = objc_cached_method_lookup(objc_runtime(env), cls, sel)) return *imp;
  ApiState& st = api(env);
  if (!st.msg_forward_stret) st.msg_forward_stret = dyld_lookup_symbol(env, "_objc_msgForward_stret").value_or(0);
  return st.msg_forward_stret;
}

// Sends the message of a structure-returning call (r0 the result, r1 the receiver, r2 the
// selector) again through _objc_msgSend_stret, which takes the miss path.
void _objc_msgForward_stret(Environment& env) {
  if (GuestAddr handler = api(env).forward_handler_stret) return env_cpu(env).set_pc(handler);
  env_cpu(env).set_pc(dyld_lookup_symbol(env, "_objc_msgSend_stret").value_or(0));
}

// Calls the method's implementation with the method's selector in place of the method:
// method_invoke(receiver, method, ...) runs imp(receiver, name, ...) with every other argument
// where the app put it; method_invoke_stret does the same one register later.
template <unsigned kMethodReg>
void method_invoke_at(Environment& env) {
  Cpu& cpu = env_cpu(env);
  const GuestAddr method = cpu.get_reg(kMethodReg);
  if (!method) env_guest_crash(env, "method_invoke with a nil method");
  const GuestMemory& mem = env_memory(env);
  cpu.set_reg(kMethodReg, mem.read_u32(method));
  cpu.set_pc(mem.read_u32(method + 8));
}

// ---- type encodings ----

// The end of the type that starts at `at` in an encoding: its qualifiers, then one type (a
// structure, union or array to its matching close, a pointer with what it points to, a bit field
// with its width, an object with its quoted class or block mark).
size_t skip_type(const std::string& t, size_t at) {
  while (at < t.size() && std::strchr("rnNoORV", t[at])) at++;
  if (at >= t.size()) return at;
  const char c = t[at++];
  switch (c) {
    case '^': return skip_type(t, at);
    case 'b':
      while (at < t.size() && std::isdigit(static_cast<unsigned char>(t[at]))) at++;
      return at;
    case '@':
      if (at < t.size() && t[at] == '?') return at + 1;
      if (at < t.size() && t[at] == '"') {
        size_t end = t.find('"', at + 1);
        return end == std::string::npos ? t.size() : end + 1;
      }
      return at;
    case '{':
    case '(':
    case '[': {
      const char close = c == '{' ? '}' : c == '(' ? ')' : ']';
      int depth = 1;
      while (at < t.size() && depth) {
        if (t[at] == c) depth++;
        else if (t[at] == close) depth--;
        at++;
      }
      return at;
    }
    default: return at;
  }
}
size_t skip_offset(const std::string& t, size_t at) {
  if (at < t.size() && (t[at] == '+' || t[at] == '-')) at++;
  while (at < t.size() && std::isdigit(static_cast<unsigned char>(t[at]))) at++;
  return at;
}
// The method's return type (index -1) and argument types, without their offsets.
std::vector<std::string> method_types(Environment& env, GuestAddr method) {
  std::vector<std::string> out;
  if (!method) return out;
  const std::string t = read_name(env, env_memory(env).read_u32(method + 4));
  for (size_t at = 0; at < t.size();) {
    size_t end = skip_type(t, at);
    if (end == at) break;
    out.push_back(t.substr(at, end - at));
    at = skip_offset(t, end);
  }
  return out;
}
uint32_t _method_getNumberOfArguments(Environment& env, GuestAddr method) {
  auto types = method_types(env, method);
  return types.empty() ? 0 : uint32_t(types.size() - 1);
}
GuestAddr heap_text(Environment& env, const std::string& text) {
  GuestAddr at = env_heap(env).alloc(GuestSize(text.size() + 1));
  env_memory(env).write_cstr(at, text);
  return at;
}
GuestAddr _method_copyReturnType(Environment& env, GuestAddr method) {
  auto types = method_types(env, method);
  return heap_text(env, types.empty() ? "" : types[0]);
}
GuestAddr _method_copyArgumentType(Environment& env, GuestAddr method, uint32_t index) {
  auto types = method_types(env, method);
  return index + 1 < types.size() ? heap_text(env, types[index + 1]) : 0;
}
// strncpy of the type into dst, zero-filled to dst_len.
void copy_type(Environment& env, const std::string& type, GuestAddr dst, GuestSize dst_len) {
  if (!dst || !dst_len) return;
  auto out = env_memory(env).writable(dst, dst_len);
  std::fill(out.begin(), out.end(), uint8_t(0));
  std::copy_n(type.begin(), std::min<size_t>(type.size(), dst_len), out.begin());
}
void _method_getReturnType(Environment& env, GuestAddr method, GuestAddr dst, GuestSize dst_len) {
  auto types = method_types(env, method);
  copy_type(env, types.empty() ? "" : types[0], dst, dst_len);
}
void _method_getArgumentType(Environment& env, GuestAddr method, uint32_t index, GuestAddr dst, GuestSize dst_len) {
  auto types = method_types(env, method);
  copy_type(env, index + 1 < types.size() ? types[index + 1] : "", dst, dst_len);
}
// A method_t begins with its objc_method_description {name, types}.
GuestAddr _method_getDescription(Environment&, GuestAddr method) { return method; }

// ---- objects ----

GuestAddr _object_getInstanceVariable(Environment& env, GuestAddr obj, GuestAddr name, GuestAddr out_value) {
  // Without such a variable the out value is cleared, as the documented runtime does.
  GuestAddr ivar = obj && name ? _class_getInstanceVariable(env, env_memory(env).read_u32(obj), name) : 0;
  if (out_value) env_memory(env).write_u32(out_value, ivar ? _object_getIvar(env, obj, ivar) : 0);
  return ivar;
}
GuestAddr _object_setInstanceVariable(Environment& env, GuestAddr obj, GuestAddr name, GuestAddr value) {
  if (!obj || !name) return 0;
  GuestAddr ivar = _class_getInstanceVariable(env, env_memory(env).read_u32(obj), name);
  if (ivar) _object_setIvar(env, obj, ivar, value);
  return ivar;
}
GuestAddr _object_copy(Environment& env, GuestAddr obj, uint32_t extra) { return objc_object_copy(env, obj, extra); }
// Frees the object without sending it dealloc.
GuestAddr _object_dispose(Environment& env, GuestAddr obj) {
  if (obj) objc_free_object(env, obj);
  return 0;
}

// ---- properties and protocols ----

GuestAddr _property_copyAttributeValue(Environment& env, GuestAddr property, GuestAddr name) {
  if (!name) return 0;
  const std::string wanted = read_name(env, name);
  for (const auto& [k, v] : property_attributes(env, property))
    if (k == wanted) return heap_text(env, v);
  return 0;
}
std::vector<GuestAddr> protocol_properties(Environment& env, GuestAddr p) {
  std::vector<GuestAddr> out;
  if (!p) return out;
  ListView l = property_list(env, env_memory(env).read_u32(p + kProtoInstanceProperties));
  for (uint32_t i = 0; i < l.count; i++) out.push_back(l.at(i));
  return out;
}
GuestAddr _protocol_copyPropertyList(Environment& env, GuestAddr p, GuestAddr count_out) {
  return copy_list(env, protocol_properties(env, p), count_out);
}
// The protocols of this era declare required instance properties only.
GuestAddr _protocol_getProperty(Environment& env, GuestAddr p, GuestAddr name, uint32_t required, uint32_t instance) {
  if (!name || !required || !instance) return 0;
  const std::string wanted = read_name(env, name);
  for (GuestAddr prop : protocol_properties(env, p))
    if (read_name(env, env_memory(env).read_u32(prop)) == wanted) return prop;
  return 0;
}
bool _protocol_isEqual(Environment& env, GuestAddr p, GuestAddr q) {
  if (p == q) return true;
  return p && q && objc_protocol_conforms(env, p, q, 0) && objc_protocol_conforms(env, q, p, 0);
}
GuestAddr _objc_copyProtocolList(Environment& env, GuestAddr count_out) {
  std::vector<GuestAddr> all;
  for (const auto& [name, p] : objc_runtime(env).protocols_by_name) all.push_back(p);
  std::sort(all.begin(), all.end());
  return copy_list(env, all, count_out);
}
bool _sel_isMapped(Environment& env, GuestAddr sel) {
  return sel && objc_runtime(env).selector_names.find(sel) != nullptr;
}

// ---- the entry points later compilers call ----

GuestAddr send_with(Environment& env, GuestAddr obj, const char* sel, std::initializer_list<uint32_t> args) {
  return obj ? objc_send_message(env, obj, objc_intern_selector(env, sel), args).first : 0;
}
GuestAddr _objc_alloc(Environment& env, GuestAddr cls) { return send_with(env, cls, "alloc", {}); }
GuestAddr _objc_allocWithZone(Environment& env, GuestAddr cls) { return send_with(env, cls, "allocWithZone:", {0}); }
GuestAddr _objc_opt_class(Environment& env, GuestAddr obj) { return send_with(env, obj, "class", {}); }
bool _objc_opt_isKindOfClass(Environment& env, GuestAddr obj, GuestAddr cls) {
  return send_with(env, obj, "isKindOfClass:", {cls}) & 0xff;
}
bool _objc_opt_respondsToSelector(Environment& env, GuestAddr obj, GuestAddr sel) {
  return send_with(env, obj, "respondsToSelector:", {sel}) & 0xff;
}

void _objc_setEnumerationMutationHandler(Environment& env, GuestAddr handler) { api(env).mutation_handler = handler; }

// ---- images ----

std::string executable_path(Environment& env) { return env.fs.bundle_path + "/" + env.fs.executable_name; }

GuestAddr image_name_text(Environment& env, const std::string& name) {
  auto& texts = api(env).image_name_texts;
  if (auto it = texts.find(name); it != texts.end()) return it->second;
  GuestAddr at = mem_static_alloc(env, GuestSize(name.size() + 1));
  env_memory(env).write_cstr(at, name);
  api(env).image_name_texts.emplace(name, at);
  return at;
}

constexpr std::string_view kObjcImage = "/usr/lib/libobjc.A.dylib";

// The library a system class comes from: the one the app imports it from (its bind records or
// its symbol table name the library), else the framework its name's prefix belongs to.
std::string system_class_image(Environment& env, const std::string& name) {
  const MachOImage& image = env.linker.image;
  const std::string symbol = "_OBJC_CLASS_$_" + name;
  auto library = [&](int32_t ordinal) -> std::optional<std::string> {
    if (ordinal < 1 || size_t(ordinal) > image.dylibs.size()) return std::nullopt;
    return image.dylibs[size_t(ordinal) - 1].name;
  };
  for (const auto* binds : {&image.binds, &image.lazy_binds})
    for (const BindRecord& b : *binds)
      if (b.symbol_name == symbol)
        if (auto lib = library(b.library_ordinal)) return *lib;
  for (const MachOSymbol& sym : image.symbols)
    if (sym.is_import() && sym.name == symbol)
      if (auto lib = library((sym.desc >> 8) & 0xFF)) return *lib;
  if (name == "NSObject" || name == "Protocol" || name == "Object") return std::string(kObjcImage);
  struct Prefix {
    std::string_view prefix, framework;
  };
  static constexpr Prefix kPrefixes[] = {
      {"NSManaged", "CoreData"},      {"NSPersistent", "CoreData"},  {"NSFetch", "CoreData"},
      {"NSEntity", "CoreData"},       {"UI", "UIKit"},               {"CA", "QuartzCore"},
      {"CL", "CoreLocation"},         {"CM", "CoreMotion"},          {"EAGL", "OpenGLES"},
      {"GLK", "GLKit"},               {"AVAudio", "AVFoundation"},   {"MP", "MediaPlayer"},
      {"GK", "GameKit"},              {"SK", "StoreKit"},            {"ABPeople", "AddressBookUI"},
      {"ABNewPerson", "AddressBookUI"}, {"ABPerson", "AddressBookUI"}, {"ABUnknown", "AddressBookUI"},
      {"EKEvent", "EventKit"},        {"EK", "EventKit"},            {"ADBanner", "iAd"},
      {"MF", "MessageUI"},            {"TW", "Twitter"},             {"AC", "Accounts"},
      {"CT", "CoreTelephony"},        {"NS", "Foundation"},
  };
  std::string_view framework = "Foundation";
  for (const Prefix& p : kPrefixes)
    if (name.starts_with(p.prefix)) {
      framework = p.framework;
      break;
    }
  return "/System/Library/Frameworks/" + std::string(framework) + ".framework/" + std::string(framework);
}

// The path of the image that defines the class: the app's executable as the app sees it for its
// own classes, a system library's install name for the system's; NULL for a class made at run
// time and for an address that is no class.
GuestAddr _class_getImageName(Environment& env, GuestAddr cls) {
  ObjcRuntime& rt = objc_runtime(env);
  if (GuestAddr* c = rt.metaclass_to_class.find(cls)) cls = *c;
  ClassRecord* r = rt.record(cls);
  if (!r || rt.placeholders.count(cls) || api(env).made_at_run_time.count(cls)) return 0;
  return image_name_text(env, r->is_host ? system_class_image(env, r->name) : executable_path(env));
}

// The loaded images: the app's executable, then the libraries it loads (the runtime's own among
// them), in its load commands' order.
GuestAddr _objc_copyImageNames(Environment& env, GuestAddr count_out) {
  std::vector<std::string> names = {executable_path(env)};
  for (const MachODylib& d : env.linker.image.dylibs)
    if (std::find(names.begin(), names.end(), d.name) == names.end()) names.push_back(d.name);
  if (std::find(names.begin(), names.end(), kObjcImage) == names.end()) names.emplace_back(kObjcImage);
  std::vector<GuestAddr> texts;
  for (const std::string& n : names) texts.push_back(image_name_text(env, n));
  return copy_list(env, texts, count_out);
}

// ---- changing classes ----

// A property of that name gets the new attributes; without one the class gains it.
void _class_replaceProperty(Environment& env, GuestAddr cls, GuestAddr name_ptr, GuestAddr attributes,
                            uint32_t count) {
  if (!cls || !name_ptr || !objc_runtime(env).record(cls)) return;
  const std::string name = read_name(env, name_ptr);
  for (GuestAddr p : objc_class_property_list(env, cls))
    if (read_name(env, env_memory(env).read_u32(p)) == name) {
      env_system_memory(env).write_u32(p + 4, class_text(env, cls, attribute_text(env, attributes, count)));
      return;
    }
  _class_addProperty(env, cls, name_ptr, attributes, count);
}

// Puts the class below another superclass (Nil: a root class) and its metaclass below that
// class's metaclass; answers the old superclass. Lookups see the change at once.
GuestAddr _class_setSuperclass(Environment& env, GuestAddr cls, GuestAddr super) {
  ObjcRuntime& rt = objc_runtime(env);
  ClassRecord* r = rt.record(cls);
  ClassRecord* sr = super ? rt.record(super) : nullptr;
  if (!r || r->is_metaclass || (super && (!sr || sr->is_metaclass)) || super == cls) return 0;
  for (GuestAddr c = super; c;) {  // never below itself
    if (c == cls) return 0;
    ClassRecord* cr = rt.record(c);
    c = cr ? cr->superclass : 0;
  }
  const GuestAddr old = r->superclass, meta = r->metaclass;
  const GuestAddr meta_super = super ? sr->metaclass : cls;
  r->superclass = super;
  if (ClassRecord* mr = rt.record(meta)) mr->superclass = meta_super;
  const GuestMemory& sys = env_system_memory(env);
  sys.write_u32(cls + 4, super);
  sys.write_u32(meta + 4, meta_super);
  rt.cxx_methods.clear();
  objc_invalidate_method_cache(rt);
  return old;
}

// A new class of that name with the original's superclass, methods, instance variables,
// protocols and properties, registered at once.
GuestAddr _objc_duplicateClass(Environment& env, GuestAddr original, GuestAddr name_ptr, uint32_t extra) {
  ObjcRuntime& rt = objc_runtime(env);
  ClassRecord* o = rt.record(original);
  if (!o || o->is_metaclass || !name_ptr) return 0;
  const std::vector<GuestAddr> properties = objc_class_property_list(env, original);
  GuestAddr cls = _objc_allocateClassPair(env, o->superclass, name_ptr, extra);
  if (!cls) return 0;
  o = rt.record(original);
  ClassRecord* r = rt.record(cls);
  r->methods = o->methods;
  r->ivars = o->ivars;
  r->protocols = o->protocols;
  r->instance_size = o->instance_size;
  env_system_memory(env).write_u32(r->ro + 8, r->instance_size);
  if (ClassRecord* om = rt.record(o->metaclass); om && rt.record(r->metaclass))
    rt.record(r->metaclass)->methods = om->methods;
  if (!properties.empty()) api(env).added_properties[cls] = properties;
  _objc_registerClassPair(env, cls);
  objc_invalidate_method_cache(rt);
  return cls;
}

// No image loads after start-up: every class the app can name exists already, and a name
// without a class gets the placeholder the registry gives unknown names.
GuestAddr _objc_getFutureClass(Environment& env, GuestAddr name_ptr) {
  if (!name_ptr) return 0;
  return objc_class_by_name_or_placeholder(env, read_name(env, name_ptr));
}
void _objc_setFutureClass(Environment&, GuestAddr, GuestAddr) {}

// ---- protocols made at run time ----

constexpr GuestSize kProtocolRecordSize = 40;  // protocol_t with its size and flags words

GuestAddr _objc_allocateProtocol(Environment& env, GuestAddr name_ptr) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!name_ptr) return 0;
  const std::string name = read_name(env, name_ptr);
  if (rt.protocols_by_name.contains(name)) return 0;
  const GuestMemory& mem = env_memory(env);
  GuestAddr p = env_heap(env).alloc(kProtocolRecordSize);
  mem.fill(p, 0, kProtocolRecordSize);
  mem.write_u32(p, objc_find_class_by_name(rt, "Protocol").value_or(0));
  mem.write_u32(p + kProtoName, heap_text(env, name));
  mem.write_u32(p + 32, kProtocolRecordSize);
  api(env).protocols_under_construction.insert(p);
  return p;
}

// From now on the protocol is found by name and takes no more additions.
void _objc_registerProtocol(Environment& env, GuestAddr p) {
  if (!api(env).protocols_under_construction.erase(p)) return;
  objc_runtime(env).protocols_by_name.emplace(read_name(env, env_memory(env).read_u32(p + kProtoName)), p);
}

// A list of the protocol's one entry longer: a new heap block with the old entries and the new
// one, the old block freed. Method and property lists have a header of entry size and count, a
// protocol list a count word alone.
void append_to_list(Environment& env, GuestAddr slot, bool counted_header, GuestSize entry_size,
                    std::span<const uint32_t> entry) {
  const GuestMemory& mem = env_memory(env);
  const GuestAddr old = mem.read_u32(slot);
  const GuestSize header = counted_header ? 8 : 4;
  const uint32_t n = old ? mem.read_u32(old + header - 4) : 0;
  GuestAddr list = env_heap(env).alloc(header + entry_size * (n + 1));
  if (counted_header) mem.write_u32(list, entry_size);
  mem.write_u32(list + header - 4, n + 1);
  if (n) mem.copy_within(old + header, list + header, entry_size * n);
  for (size_t i = 0; i < entry.size(); i++) mem.write_u32(list + header + entry_size * n + 4 * GuestSize(i), entry[i]);
  mem.write_u32(slot, list);
  if (old) env_heap(env).free(old);
}

void _protocol_addMethodDescription(Environment& env, GuestAddr p, GuestAddr sel, GuestAddr types, uint32_t required,
                                    uint32_t instance) {
  if (!sel || !api(env).protocols_under_construction.count(p)) return;
  const GuestAddr slot = p + kProtoMethods + ((instance & 0xFF) ? 0 : 4) + ((required & 0xFF) ? 0 : 8);
  const uint32_t entry[3] = {sel, heap_text(env, types ? read_name(env, types) : std::string()), 0};
  append_to_list(env, slot, true, 12, entry);
}

void _protocol_addProtocol(Environment& env, GuestAddr p, GuestAddr addition) {
  if (!addition || !api(env).protocols_under_construction.count(p)) return;
  const uint32_t entry[1] = {addition};
  append_to_list(env, p + kProtoProtocols, false, 4, entry);
}

// The era's protocols hold required instance properties only; other kinds are ignored.
void _protocol_addProperty(Environment& env, GuestAddr p, GuestAddr name_ptr, GuestAddr attributes, uint32_t count,
                           uint32_t required, uint32_t instance) {
  if (!name_ptr || !(required & 0xFF) || !(instance & 0xFF) || !api(env).protocols_under_construction.count(p))
    return;
  const uint32_t entry[2] = {heap_text(env, read_name(env, name_ptr)),
                             heap_text(env, attribute_text(env, attributes, count))};
  append_to_list(env, p + kProtoInstanceProperties, true, 8, entry);
}

// ---- the app's forwarding ----

void _objc_setForwardHandler(Environment& env, GuestAddr handler, GuestAddr handler_stret) {
  api(env).forward_handler = handler;
  api(env).forward_handler_stret = handler_stret;
}

constexpr HostFunctionEntry kRuntimeApiFunctions[] = {
    {"_objc_getClass", host_fn<&_objc_getClass>},
    {"_objc_lookUpClass", host_fn<&_objc_getClass>},
    {"_objc_getMetaClass", host_fn<&_objc_getMetaClass>},
    {"_objc_getRequiredClass", host_fn<&_objc_getRequiredClass>},
    {"_class_getName", host_fn<&_class_getName>},
    {"_object_getClassName", host_fn<&_object_getClassName>},
    {"_class_getSuperclass", host_fn<&_class_getSuperclass>},
    {"_class_isMetaClass", host_fn<&_class_isMetaClass>},
    {"_class_getInstanceSize", host_fn<&_class_getInstanceSize>},
    {"_class_getIvarLayout", host_fn<&_class_getIvarLayout>},
    {"_class_respondsToSelector", host_fn<&_class_respondsToSelector>},
    {"_class_conformsToProtocol", host_fn<&_class_conformsToProtocol>},
    {"_objc_getClassList", host_fn<&_objc_getClassList>},
    {"_objc_copyClassList", host_fn<&_objc_copyClassList>},
    {"_object_getClass", host_fn<&_object_getClass>},
    {"_object_setClass", host_fn<&_object_setClass>},
    {"_object_getIvar", host_fn<&_object_getIvar>},
    {"_object_setIvar", host_fn<&_object_setIvar>},
    {"_object_getIndexedIvars", host_fn<&_object_getIndexedIvars>},
    {"_class_getInstanceVariable", host_fn<&_class_getInstanceVariable>},
    {"_class_copyIvarList", host_fn<&_class_copyIvarList>},
    {"_ivar_getName", host_fn<&second_word>},
    {"_ivar_getOffset", host_fn<&_ivar_getOffset>},
    {"_class_getInstanceMethod", host_fn<&_class_getInstanceMethod>},
    {"_class_getClassMethod", host_fn<&_class_getClassMethod>},
    {"_class_getMethodImplementation", host_fn<&_class_getMethodImplementation>},
    {"_class_addMethod", host_fn<&_class_addMethod>},
    {"_class_replaceMethod", host_fn<&_class_replaceMethod>},
    {"_method_getName", host_fn<&first_word>},
    {"_method_getTypeEncoding", host_fn<&second_word>},
    {"_method_getImplementation", host_fn<&_method_getImplementation>},
    {"_method_setImplementation", host_fn<&_method_setImplementation>},
    {"_method_exchangeImplementations", host_fn<&_method_exchangeImplementations>},
    {"_class_copyMethodList", host_fn<&_class_copyMethodList>},
    {"_class_copyProtocolList", host_fn<&_class_copyProtocolList>},
    {"_property_getName", host_fn<&_property_getName>},
    {"_property_getAttributes", host_fn<&_property_getAttributes>},
    {"_class_getProperty", host_fn<&_class_getProperty>},
    {"_class_copyPropertyList", host_fn<&_class_copyPropertyList>},
    {"_objc_getProperty", host_fn<&_objc_getProperty>},
    {"_objc_setProperty", host_fn<&_objc_setProperty>},
    {"_objc_setProperty_atomic", host_fn<&_objc_setProperty_retain>},
    {"_objc_setProperty_nonatomic", host_fn<&_objc_setProperty_retain>},
    {"_objc_setProperty_atomic_copy", host_fn<&_objc_setProperty_copy>},
    {"_objc_setProperty_nonatomic_copy", host_fn<&_objc_setProperty_copy>},
    {"_objc_copyStruct", host_fn<&_objc_copyStruct>},
    {"_objc_copyCppObjectAtomic", host_fn<&_objc_copyCppObjectAtomic>},
    {"_objc_getProtocol", host_fn<&_objc_getProtocol>},
    {"_protocol_getName", host_fn<&second_word>},
    {"_protocol_conformsToProtocol", host_fn<&_protocol_conformsToProtocol>},
    {"_protocol_copyProtocolList", host_fn<&_protocol_copyProtocolList>},
    {"_protocol_getMethodDescription", host_fn<&_protocol_getMethodDescription>},
    {"_protocol_copyMethodDescriptionList", host_fn<&_protocol_copyMethodDescriptionList>},
    {"_sel_registerName", host_fn<&_sel_registerName>},
    {"_sel_getUid", host_fn<&_sel_registerName>},
    {"_sel_getName", host_fn<&_sel_getName>},
    {"_sel_isEqual", host_fn<&_sel_isEqual>},
    {"_ivar_getTypeEncoding", host_fn<&_ivar_getTypeEncoding>},
    {"_objc_enumerationMutation", host_fn<&_objc_enumerationMutation>},
    {"_objc_allocateClassPair", host_fn<&_objc_allocateClassPair>},
    {"_objc_registerClassPair", host_fn<&_objc_registerClassPair>},
    {"_objc_disposeClassPair", host_fn<&_objc_disposeClassPair>},
    {"_class_addIvar", host_fn<&_class_addIvar>},
    {"_objc_constructInstance", host_fn<&_objc_constructInstance>},
    {"_class_addProtocol", host_fn<&_class_addProtocol>},
    {"_class_addProperty", host_fn<&_class_addProperty>},
    {"_property_copyAttributeList", host_fn<&_property_copyAttributeList>},
    {"_objc_copyClassNamesForImage", host_fn<&_objc_copyClassNamesForImage>},
    {"_class_getVersion", host_fn<&_class_getVersion>},
    {"_class_setVersion", host_fn<&_class_setVersion>},
    {"_class_getWeakIvarLayout", host_fn<&_class_getWeakIvarLayout>},
    {"_class_getClassVariable", host_fn<&_class_getClassVariable>},
    {"_class_setIvarLayout", host_fn<&_class_setIvarLayout>},
    {"_class_setWeakIvarLayout", host_fn<&_class_setWeakIvarLayout>},
    {"_objc_destructInstance", host_fn<&_objc_destructInstance>},
    {"_class_getMethodImplementation_stret", host_fn<&_class_getMethodImplementation_stret>},
    {"_class_lookupMethod", host_fn<&_class_getMethodImplementation>},
    {"_class_respondsToMethod", host_fn<&_class_respondsToSelector>},
    {"_objc_msgForward_stret", &_objc_msgForward_stret},
    {"_method_invoke", &method_invoke_at<1>},
    {"_method_invoke_stret", &method_invoke_at<2>},
    {"_method_getNumberOfArguments", host_fn<&_method_getNumberOfArguments>},
    {"_method_copyReturnType", host_fn<&_method_copyReturnType>},
    {"_method_copyArgumentType", host_fn<&_method_copyArgumentType>},
    {"_method_getReturnType", host_fn<&_method_getReturnType>},
    {"_method_getArgumentType", host_fn<&_method_getArgumentType>},
    {"_method_getDescription", host_fn<&_method_getDescription>},
    {"_object_getInstanceVariable", host_fn<&_object_getInstanceVariable>},
    {"_object_setInstanceVariable", host_fn<&_object_setInstanceVariable>},
    {"_object_copy", host_fn<&_object_copy>},
    {"_object_dispose", host_fn<&_object_dispose>},
    {"_property_copyAttributeValue", host_fn<&_property_copyAttributeValue>},
    {"_protocol_copyPropertyList", host_fn<&_protocol_copyPropertyList>},
    {"_protocol_getProperty", host_fn<&_protocol_getProperty>},
    {"_protocol_isEqual", host_fn<&_protocol_isEqual>},
    {"_objc_copyProtocolList", host_fn<&_objc_copyProtocolList>},
    {"_sel_isMapped", host_fn<&_sel_isMapped>},
    {"_objc_alloc", host_fn<&_objc_alloc>},
    {"_objc_allocWithZone", host_fn<&_objc_allocWithZone>},
    {"_objc_opt_class", host_fn<&_objc_opt_class>},
    {"_objc_opt_isKindOfClass", host_fn<&_objc_opt_isKindOfClass>},
    {"_objc_opt_respondsToSelector", host_fn<&_objc_opt_respondsToSelector>},
    {"_objc_setEnumerationMutationHandler", host_fn<&_objc_setEnumerationMutationHandler>},
    {"_class_getImageName", host_fn<&_class_getImageName>},
    {"_objc_copyImageNames", host_fn<&_objc_copyImageNames>},
    {"_class_replaceProperty", host_fn<&_class_replaceProperty>},
    {"_class_setSuperclass", host_fn<&_class_setSuperclass>},
    {"_objc_duplicateClass", host_fn<&_objc_duplicateClass>},
    {"_objc_getFutureClass", host_fn<&_objc_getFutureClass>},
    {"_objc_setFutureClass", host_fn<&_objc_setFutureClass>},
    {"_objc_allocateProtocol", host_fn<&_objc_allocateProtocol>},
    {"_objc_registerProtocol", host_fn<&_objc_registerProtocol>},
    {"_protocol_addMethodDescription", host_fn<&_protocol_addMethodDescription>},
    {"_protocol_addProtocol", host_fn<&_protocol_addProtocol>},
    {"_protocol_addProperty", host_fn<&_protocol_addProperty>},
    {"_objc_setForwardHandler", host_fn<&_objc_setForwardHandler>},
};

}  // namespace

bool objc_class_conforms_to_protocol(Environment& env, GuestAddr cls, GuestAddr protocol) {
  ObjcRuntime& rt = objc_runtime(env);
  while (cls) {
    ClassRecord* r = rt.record(cls);
    if (!r) return false;
    std::vector<GuestAddr> adopted = r->protocols;
    for (GuestAddr p : adopted)
      if (objc_protocol_conforms(env, p, protocol, 0)) return true;
    cls = rt.record(cls)->superclass;
  }
  return false;
}

bool objc_protocol_conforms(Environment& env, GuestAddr p, GuestAddr q, uint32_t depth) {
  if (depth >= 65 || !p || !q) return false;
  if (p == q) return true;
  const GuestMemory& mem = env_memory(env);
  GuestAddr pn = mem.read_u32(p + kProtoName), qn = mem.read_u32(q + kProtoName);
  if (pn && qn && mem.cstr_bytes(pn) == mem.cstr_bytes(qn)) return true;
  for (GuestAddr inherited : protocol_list(env, mem.read_u32(p + kProtoProtocols)))
    if (objc_protocol_conforms(env, inherited, q, depth + 1)) return true;
  return false;
}

std::vector<GuestAddr> objc_class_property_list(Environment& env, GuestAddr cls) {
  ClassRecord* r = objc_runtime(env).record(cls);
  if (!r || !r->ro) return {};
  std::vector<GuestAddr> out;
  if (!r->is_host) {
    ListView l = property_list(env, env_memory(env).read_u32(r->ro + kRoProperties));
    for (uint32_t i = 0; i < l.count; i++) out.push_back(l.at(i));
  }
  const ApiState& st = api(env);
  if (auto it = st.added_properties.find(cls); it != st.added_properties.end())
    out.insert(out.end(), it->second.begin(), it->second.end());
  return out;
}

GuestAddr objc_object_copy(Environment& env, GuestAddr obj, uint32_t extra) {
  if (!obj) return 0;
  const GuestMemory& mem = env_memory(env);
  const GuestAddr cls = mem.read_u32(obj);
  GuestAddr copy = objc_alloc_instance_extra(env, cls, extra);
  const uint32_t size = _class_getInstanceSize(env, cls);
  if (size > 4) mem.copy_within(obj + 4, copy + 4, size - 4);
  return copy;
}

std::span<const HostFunctionEntry> objc_runtime_api_functions() { return kRuntimeApiFunctions; }

}  // namespace vh
