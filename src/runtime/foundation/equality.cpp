#include "runtime/foundation/equality.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "cpu/cpu.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

CollectionsState& env_collections(Environment& env) { return env.frameworks.collections.get(); }

namespace {

constexpr uint32_t kMaxNesting = 1000;

bool is_literal(Environment& env, GuestAddr obj) {
  CollectionsState& cs = env_collections(env);
  if (!cs.literal_class_known) {
    cs.literal_class = objc_find_class_by_name(objc_runtime(env), "__NSCFConstantString").value_or(0);
    cs.literal_class_known = true;
  }
  return cs.literal_class && env_cpu(env).memory().read_u32(obj) == cs.literal_class;
}

}  // namespace

bool ns_object_is_equal(Environment& env, GuestAddr a, GuestAddr b) {
  if (a == b) return true;
  if (!a || !b) return false;
  ObjcRuntime& rt = objc_runtime(env);
  NsStringState* sa = objc_host_object_get_nsstring(rt, a);
  NsStringState* sb = objc_host_object_get_nsstring(rt, b);
  if (sa && sb) return sa->text == sb->text;
  bool la = sa || is_literal(env, a);
  bool lb = sb || is_literal(env, b);
  if (la && lb) return ns_string_to_utf8(env, a) == ns_string_to_utf8(env, b);
  if (!la && !lb) {
    NumberValue* na = objc_host_object_get_nsnumber(rt, a);
    NumberValue* nb = objc_host_object_get_nsnumber(rt, b);
    if (na && nb) return ns_number_equal(*na, *nb);
  }
  auto r = objc_send_message(env, a, objc_intern_selector(env, "isEqual:"), {b});
  return (r.first & 0xFF) != 0;
}

uint32_t ns_object_hash(Environment& env, GuestAddr obj) {
  if (!obj) return 0;
  ObjcRuntime& rt = objc_runtime(env);
  if (NsStringState* s = objc_host_object_get_nsstring(rt, obj)) return ns_string_hash(s->text);
  if (NumberValue* n = objc_host_object_get_nsnumber(rt, obj)) return ns_number_hash(*n);
  if (is_literal(env, obj)) return ns_string_hash(ns_string_to_utf8(env, obj));
  return objc_send_message(env, obj, objc_intern_selector(env, "hash")).first;
}

bool ns_object_hash_is_fixed(Environment& env, GuestAddr obj) {
  if (!obj) return true;
  ObjcRuntime& rt = objc_runtime(env);
  return objc_host_object_get_nsstring(rt, obj) || objc_host_object_get_nsnumber(rt, obj) || is_literal(env, obj);
}

std::string ns_object_description_text(Environment& env, GuestAddr obj) {
  if (!obj) return "(null)";
  GuestAddr text = objc_send_message(env, obj, objc_intern_selector(env, "description")).first;
  return text ? ns_string_to_utf8(env, text) : std::string();
}

std::vector<std::string> ns_object_descriptions(Environment& env, std::span<const GuestAddr> objs) {
  std::vector<std::string> out;
  out.reserve(objs.size());
  for (GuestAddr o : objs) out.push_back(ns_object_description_text(env, o));
  return out;
}

std::string ns_description_quote(std::string_view text) {
  bool bare = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
  if (bare) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// ---- the hash index ----

namespace {
// Spreads the 32-bit hashes over the table (string hashes differ mostly in their low bits).
uint32_t mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  return h;
}
}  // namespace

const NsHashIndex::Slot* NsHashIndex::find_slot(uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  size_t mask = slots_.size() - 1;
  for (size_t i = mix(hash) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.first == kNone) return nullptr;
    if (s.hash == hash) return &s;
  }
}
NsHashIndex::Slot* NsHashIndex::find_slot(uint32_t hash) {
  return const_cast<Slot*>(static_cast<const NsHashIndex*>(this)->find_slot(hash));
}

NsHashIndex::Slot& NsHashIndex::slot_for_insert(uint32_t hash) {
  if ((used_ + 1) * 2 > slots_.size()) {
    slots_.assign(std::max<size_t>(16, slots_.size() * 2), Slot{});
    rebuild();
  }
  size_t mask = slots_.size() - 1;
  for (size_t i = mix(hash) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.first == kNone) {
      s.hash = hash;
      used_++;
      return s;
    }
    if (s.hash == hash) return s;
  }
}

// Files every position again under its hash, in ascending order (the table already sized).
void NsHashIndex::rebuild() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  used_ = 0;
  size_t mask = slots_.size() - 1;
  for (uint32_t pos = 0; pos < hashes_.size(); pos++) {
    uint32_t hash = hashes_[pos];
    next_[pos] = kNone;
    for (size_t i = mix(hash) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.first == kNone) {
        s = Slot{hash, pos, pos};
        used_++;
        break;
      }
      if (s.hash == hash) {
        next_[s.last] = pos;
        s.last = pos;
        break;
      }
    }
  }
}

uint32_t NsHashIndex::first(uint32_t hash) const {
  const Slot* s = find_slot(hash);
  return s ? s->first : kNone;
}

std::vector<uint32_t> NsHashIndex::positions(uint32_t hash) const {
  std::vector<uint32_t> out;
  for (uint32_t p = first(hash); p != kNone; p = next_[p]) out.push_back(p);
  return out;
}

void NsHashIndex::append(uint32_t hash) {
  uint32_t pos = uint32_t(hashes_.size());
  Slot& s = slot_for_insert(hash);  // may grow and refile the table: before pos exists
  hashes_.push_back(hash);
  next_.push_back(kNone);
  if (s.first == kNone) {
    s.first = s.last = pos;
  } else {
    next_[s.last] = pos;
    s.last = pos;
  }
}

// Removals are linear: the positions after pos move down, and the table is filed again.
void NsHashIndex::erase(uint32_t pos) {
  hashes_.erase(hashes_.begin() + pos);
  next_.pop_back();
  rebuild();
}

void NsHashIndex::rehash(uint32_t pos, uint32_t hash) {
  if (hashes_[pos] == hash) return;
  hashes_[pos] = hash;
  if ((used_ + 1) * 2 > slots_.size()) slots_.assign(slots_.size() * 2, Slot{});
  rebuild();
}

void NsHashIndex::refile(std::vector<uint32_t> hashes) {
  hashes_ = std::move(hashes);
  next_.assign(hashes_.size(), kNone);
  rebuild();
}

void NsHashIndex::clear() {
  hashes_.clear();
  next_.clear();
  slots_.clear();
  used_ = 0;
}

// ---- nesting, blocks, classes ----

NsNestingGuard::NsNestingGuard(Environment& env, std::string_view method) : env_(env) {
  CollectionsState& cs = env_collections(env);
  if (cs.nesting >= kMaxNesting) {
    cs.nesting = 0;
    env_guest_crash(env, std::string(method) + ": more than 1000 nested collections (a collection contains itself?)");
  }
  cs.nesting++;
}

NsNestingGuard::~NsNestingGuard() {
  CollectionsState& cs = env_collections(env_);
  if (cs.nesting) cs.nesting--;
}

void ns_check_block(Environment& env, GuestAddr block, std::string_view method) {
  if (!block) env_guest_crash(env, std::string(method) + " called with a nil block");
}

void ns_enumerate_with_block(Environment& env, GuestAddr block, std::string_view method, size_t n,
                             const std::function<std::pair<uint32_t, uint32_t>(size_t)>& args) {
  ns_check_block(env, block, method);
  GuestMemory& mem = env_cpu(env).memory();
  GuestAddr invoke = mem.read_u32(block + 12);
  GuestAddr stop = env_heap(env).alloc(4);
  mem.write_u32(stop, 0);
  struct FreeCell {
    Environment& env;
    GuestAddr cell;
    ~FreeCell() { env_heap(env).free(cell); }
  } free_cell{env, stop};
  for (size_t i = 0; i < n; i++) {
    auto [x, y] = args(i);
    uint32_t words[4] = {block, x, y, stop};
    env_call_guest(env, invoke, words);
    if (mem.read_u8(stop)) break;
  }
}

bool ns_is_kind_of(Environment& env, GuestAddr obj, std::string_view class_name) {
  return objc_is_kind_of_class_named(env, obj, class_name);
}

}  // namespace vh
