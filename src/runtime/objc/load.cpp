#include "runtime/objc/load.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "common/panic.h"
#include "common/text.h"
#include "cpu/cpu.h"
#include "macho/macho.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

struct MethodListEntry {
  GuestAddr sel;
  GuestAddr imp;
  GuestAddr entry;
};

// The entries of a method list: (word 0: entry size with two flag bits, word 1: count). The
// whole list is bounds-checked first, so a damaged count faults at once.
struct RawMethodList {
  GuestAddr first = 0;
  uint32_t entry_size = 12;
  uint32_t count = 0;
};

RawMethodList raw_method_list(const GuestMemory& mem, GuestAddr list) {
  if (!list) return {};
  RawMethodList l;
  l.entry_size = mem.read_u32(list) & ~3u;
  if (l.entry_size <= 12) l.entry_size = 12;
  l.count = mem.read_u32(list + 4);
  l.first = list + 8;
  mem.check(l.first, uint64_t(l.count) * l.entry_size);
  return l;
}

// Interns every entry's name with the app's own string as the candidate SEL and rewrites the
// name word to the canonical SEL.
std::vector<MethodListEntry> read_method_list(Environment& env, GuestAddr list) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  RawMethodList l = raw_method_list(mem, list);
  std::vector<MethodListEntry> out;
  out.reserve(l.count);
  for (uint32_t i = 0; i < l.count; i++) {
    GuestAddr e = l.first + i * l.entry_size;
    GuestAddr name = mem.read_u32(e);
    GuestAddr sel = objc_intern_selector_at(rt, mem.read_cstring(name), name);
    mem.write_u32(e, sel);
    out.push_back({sel, mem.read_u32(e + 8), e});
  }
  return out;
}

GuestAddr register_protocol(Environment& env, GuestAddr p);

std::vector<GuestAddr> read_protocol_list(Environment& env, GuestAddr list) {
  if (!list) return {};
  const GuestMemory& mem = env_cpu(env).memory();
  uint32_t n = mem.read_u32(list);
  mem.check(list + 4, uint64_t(n) * 4);
  std::vector<GuestAddr> out;
  out.reserve(n);
  for (uint32_t i = 0; i < n; i++) {
    GuestAddr slot = list + 4 + 4 * i;
    GuestAddr canonical = register_protocol(env, mem.read_u32(slot));
    mem.write_u32(slot, canonical);
    out.push_back(canonical);
  }
  return out;
}

GuestAddr register_protocol(Environment& env, GuestAddr p) {
  if (!p) return 0;
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  std::string name = mem.read_cstring(mem.read_u32(p + 4));
  if (auto it = rt.protocols_by_name.find(name); it != rt.protocols_by_name.end()) return it->second;
  // Entered before the nested lists are read, so a protocol that refers back to itself ends
  // the recursion here.
  rt.protocols_by_name.emplace(std::move(name), p);
  if (auto protocol_class = objc_find_class_by_name(rt, "Protocol")) mem.write_u32(p, *protocol_class);
  read_protocol_list(env, mem.read_u32(p + 8));
  for (uint32_t off : {12u, 16u, 20u, 24u})
    if (GuestAddr list = mem.read_u32(p + off)) read_method_list(env, list);
  return p;
}

// A class name must be text: not empty, no replacement characters, no control characters.
bool valid_class_name(const std::string& name) {
  if (name.empty() || name.find("\xEF\xBF\xBD") != std::string::npos) return false;
  for (size_t i = 0; i < name.size(); i++) {
    unsigned char b = static_cast<unsigned char>(name[i]);
    if (b < 0x20 || b == 0x7F) return false;
    // U+0080..U+009F are C2 80..C2 9F.
    if (b == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
  }
  return true;
}

struct ClassSets {
  std::unordered_set<GuestAddr> listed;
  std::unordered_set<GuestAddr> registering;
};

void register_guest_class(Environment& env, GuestAddr c, ClassSets& sets) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  if (rt.record(c)) return;
  if (!sets.registering.insert(c).second) return;  // a superclass cycle ends here

  GuestAddr s = mem.read_u32(c + 4);
  if (s) {
    if (sets.listed.count(s)) register_guest_class(env, s, sets);
    if (!rt.record(s))
      env_guest_crash(env, "class at " + hex_text(c) + " has unknown superclass " + hex_text(s));
  }
  GuestAddr m = mem.read_u32(c);
  GuestAddr ro = mem.read_u32(c + 16) & ~3u;
  GuestAddr mro = mem.read_u32(m + 16) & ~3u;

  std::string name = mem.read_cstring(mem.read_u32(ro + 16));
  if (!valid_class_name(name))
    env_guest_crash(env, "the app file is damaged: the Objective-C class at " + hex_text(c) +
                             " has no valid name, so the app's code does not match its own headers (the file was "
                             "probably modified or badly copied)");

  uint32_t start = mem.read_u32(ro + 4), size = mem.read_u32(ro + 8);
  uint32_t slide = 0;
  if (s) {
    uint32_t super_size = rt.record(s)->instance_size;
    if (super_size > start) slide = super_size - start;
  }

  auto rec = std::make_unique<ClassRecord>();
  if (GuestAddr ivars = mem.read_u32(ro + 28)) {
    uint32_t esize = mem.read_u32(ivars);
    if (esize <= 20) esize = 20;
    uint32_t count = mem.read_u32(ivars + 4);
    mem.check(ivars + 8, uint64_t(count) * esize);
    for (uint32_t i = 0; i < count; i++) {
      GuestAddr e = ivars + 8 + i * esize;
      GuestAddr offset_word = mem.read_u32(e);
      if (slide && offset_word) mem.write_u32(offset_word, mem.read_u32(offset_word) + slide);
      GuestAddr iname = mem.read_u32(e + 4);
      rec->ivars.push_back({iname ? mem.read_cstring(iname) : std::string(), offset_word, e});
    }
  }
  if (slide) {
    start += slide;
    size += slide;
    mem.write_u32(ro + 4, start);
    mem.write_u32(ro + 8, size);
  }

  for (const MethodListEntry& e : read_method_list(env, mem.read_u32(ro + 20)))
    rec->methods.insert_or_replace(e.sel, MethodEntry{e.imp, e.entry});
  auto mrec = std::make_unique<ClassRecord>();
  for (const MethodListEntry& e : read_method_list(env, mem.read_u32(mro + 20))) {
    mrec->methods.insert_or_replace(e.sel, MethodEntry{e.imp, e.entry});
    if (e.sel == rt.sel_load) rt.own_load_methods[c] = e.imp;
  }
  rec->protocols = read_protocol_list(env, mem.read_u32(ro + 24));

  GuestAddr meta_isa, meta_super;
  if (s) {
    ClassRecord* sr = rt.record(s);
    ClassRecord* smr = rt.record(sr->metaclass);
    if (!smr) panic("the metaclass of " + sr->name + " has no record");
    meta_super = sr->metaclass;
    meta_isa = smr->metaclass;
  } else {
    meta_isa = m;
    meta_super = c;
  }
  mem.write_u32(m + 0, meta_isa);
  mem.write_u32(m + 4, meta_super);
  mem.write_u32(c + 8, rt.empty_cache);
  mem.write_u32(m + 8, rt.empty_cache);

  rec->name = name;
  rec->superclass = s;
  rec->metaclass = m;
  rec->instance_size = size < 5 ? 4 : size;
  rec->ro = ro;
  mrec->name = name;
  mrec->superclass = meta_super;
  mrec->metaclass = meta_isa;
  mrec->instance_size = 20;
  mrec->ro = mro;
  mrec->is_metaclass = true;
  rt.classes.insert_or_replace(c, std::move(rec));
  rt.classes.insert_or_replace(m, std::move(mrec));
  rt.metaclass_to_class[m] = c;
  if (!rt.classes_by_name.emplace(name, c).second) env_guest_crash(env, "duplicate class definition " + name);
}

}  // namespace

std::vector<std::pair<GuestAddr, uint32_t>> objc_section_words(Environment& env, const char* sectname) {
  std::vector<std::pair<GuestAddr, uint32_t>> out;
  for (const MachOSection& s : env_app_image(env).sections) {
    if (s.sectname != sectname || (s.segname != "__DATA" && s.segname != "__OBJC")) continue;
    const GuestMemory& mem = env_cpu(env).memory();
    GuestAddr at = GuestAddr(s.addr);
    uint32_t n = uint32_t(s.size / 4);
    mem.check(at, uint64_t(n) * 4);
    out.reserve(n);
    for (uint32_t i = 0; i < n; i++) out.emplace_back(at + 4 * i, mem.read_u32(at + 4 * i));
    break;
  }
  return out;
}

namespace {

// A class or metaclass whose superclass chain comes back to itself would make every walk up the
// hierarchy (a method lookup, isKindOfClass:) endless: the executable's metadata is damaged.
void check_superclass_chains(Environment& env, const std::vector<GuestAddr>& classes) {
  ObjcRuntime& rt = objc_runtime(env);
  const auto up = [&](GuestAddr c) -> GuestAddr {
    ClassRecord* r = c ? rt.record(c) : nullptr;
    return r ? r->superclass : 0;
  };
  for (GuestAddr c : classes) {
    ClassRecord* r = rt.record(c);
    if (!r) continue;
    for (GuestAddr start : {c, r->metaclass}) {
      GuestAddr slow = start, fast = start;
      while ((fast = up(up(fast))) != 0) {
        slow = up(slow);
        if (slow == fast)
          panic("the executable's Objective-C metadata is damaged: the superclass chain of " +
                std::string(objc_class_name(rt, c)) + " loops");
      }
    }
  }
}

}  // namespace

void objc_load_image_metadata(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();

  for (auto [slot, name] : objc_section_words(env, "__objc_selrefs"))
    if (name) mem.write_u32(slot, objc_intern_selector_at(rt, mem.read_cstring(name), name));
  for (const char* sect : {"__objc_protolist", "__objc_protorefs"})
    for (auto [slot, p] : objc_section_words(env, sect)) mem.write_u32(slot, register_protocol(env, p));

  std::vector<GuestAddr> classes;
  ClassSets sets;
  for (auto [slot, c] : objc_section_words(env, "__objc_classlist"))
    if (sets.listed.insert(c).second) classes.push_back(c);
  for (auto [slot, c] : objc_section_words(env, "__objc_nlclslist"))
    if (sets.listed.insert(c).second) classes.push_back(c);
  for (GuestAddr c : classes) register_guest_class(env, c, sets);
  check_superclass_chains(env, classes);

  for (auto [slot, k] : objc_section_words(env, "__objc_catlist")) {
    GuestAddr cls = mem.read_u32(k + 4);
    ClassRecord* r = cls ? rt.record(cls) : nullptr;
    if (!r || r->is_metaclass) continue;
    auto instance = read_method_list(env, mem.read_u32(k + 8));
    auto klass = read_method_list(env, mem.read_u32(k + 12));
    auto protocols = read_protocol_list(env, mem.read_u32(k + 16));
    r = rt.record(cls);
    for (const MethodListEntry& e : instance) r->methods.insert_or_replace(e.sel, MethodEntry{e.imp, e.entry});
    r->protocols.insert(r->protocols.end(), protocols.begin(), protocols.end());
    ClassRecord* mr = rt.record(r->metaclass);
    if (mr)
      for (const MethodListEntry& e : klass) mr->methods.insert_or_replace(e.sel, MethodEntry{e.imp, e.entry});
  }
  objc_invalidate_method_cache(rt);
}

std::vector<std::string> objc_unanswered_selectors(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  std::unordered_set<uint32_t> answered;
  rt.classes.for_each([&](uint32_t, const std::unique_ptr<ClassRecord>& r) {
    r->methods.for_each([&](uint32_t sel, const MethodEntry&) { answered.insert(sel); });
  });
  std::vector<std::string> names;
  for (auto [slot, sel] : objc_section_words(env, "__objc_selrefs"))
    if (sel && !answered.count(sel)) names.push_back(objc_selector_name(env, sel));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void objc_call_load_methods(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr load = objc_intern_selector(env, "load");

  auto nl = objc_section_words(env, "__objc_nlclslist");
  std::unordered_set<GuestAddr> nonlazy, ordered;
  for (auto [slot, c] : nl) nonlazy.insert(c);
  std::vector<GuestAddr> order;
  for (auto it = nl.rbegin(); it != nl.rend(); ++it) {
    std::vector<GuestAddr> chain;
    for (GuestAddr x = it->second; x && !ordered.count(x);) {
      chain.push_back(x);
      ordered.insert(x);
      ClassRecord* r = rt.record(x);
      x = r ? r->superclass : 0;
    }
    order.insert(order.end(), chain.rbegin(), chain.rend());
  }
  for (GuestAddr c : order) {
    if (!nonlazy.count(c)) continue;
    ClassRecord* r = rt.record(c);
    if (!r || !rt.record(r->metaclass)) env_guest_crash(env, "non-lazy class " + hex_text(c) + " was not realized");
    if (const GuestAddr* imp = rt.own_load_methods.find(c)) objc_call_guest(env, *imp, {c, load});
  }

  for (auto [slot, k] : objc_section_words(env, "__objc_nlcatlist")) {
    GuestAddr cls = mem.read_u32(k + 4), list = mem.read_u32(k + 12);
    if (!cls || !list) continue;
    RawMethodList l = raw_method_list(mem, list);
    std::vector<GuestAddr> imps;
    for (uint32_t i = 0; i < l.count; i++) {
      GuestAddr e = l.first + i * l.entry_size;
      if (mem.read_u32(e) == load) imps.push_back(mem.read_u32(e + 8));
    }
    for (GuestAddr imp : imps) objc_call_guest(env, imp, {cls, load});
  }
}

}  // namespace vh
