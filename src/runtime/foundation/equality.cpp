/*
 * Answers equality, hash and description questions for collection members, and runs guest blocks
 * over their elements. Host strings, literals and numbers are answered on the host; other objects
 * are sent a message, which may run guest code. A hashed lookup takes ns_object_hash first and
 * then ns_object_is_equal along one chain, so whatever the second calls equal on the host must
 * also hash alike. Descriptions share a nesting count and a byte count in CollectionsState, kept
 * by NsDescribing and ns_description_append.
 */
#include "runtime/foundation/equality.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "cpu/cpu.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/run_loop.h"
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

namespace {

// Reads the class word at obj, so obj must not be nil. The class lookup is made once per
// environment, and a lookup that finds nothing is remembered too, as 0, which makes the answer
// false.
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
  // Two nils have already matched as identical, so a nil here means unequal. Past this point both
  // addresses can be read by is_literal.
  if (!a || !b) return false;
  ObjcRuntime& rt = objc_runtime(env);
  NsStringState* sa = ns_string_text_state(env, a);
  NsStringState* sb = ns_string_text_state(env, b);
  if (sa && sb) return sa->text == sb->text;
  bool la = sa || is_literal(env, a);
  bool lb = sb || is_literal(env, b);
  // At least one side is a literal without host text, so both are brought to UTF-8 before
  // comparing.
  if (la && lb) return ns_string_to_utf8(env, a) == ns_string_to_utf8(env, b);
  if (!la && !lb) {
    NumberValue* na = objc_host_object_get_nsnumber(rt, a);
    NumberValue* nb = objc_host_object_get_nsnumber(rt, b);
    if (na && nb) return ns_number_equal(*na, *nb);
  }
  // Mixed pairs, such as a string and a number, also arrive here. The receiver a decides, so
  // swapping the arguments may change the answer.
  auto r = objc_send_message(env, a, objc_intern_selector(env, "isEqual:"), {b});
  // BOOL fills only the low byte of r0; a result of 0x100 counts as NO.
  return (r.first & 0xFF) != 0;
}

uint32_t ns_object_hash(Environment& env, GuestAddr obj) {
  if (!obj) return 0;
  ObjcRuntime& rt = objc_runtime(env);
  if (NsStringState* s = ns_string_text_state(env, obj)) return ns_string_hash(s->text);
  if (NumberValue* n = objc_host_object_get_nsnumber(rt, obj)) return ns_number_hash(*n);
  // Uses the same hash function as host text, since a literal and a host string can be equal.
  if (is_literal(env, obj)) return ns_string_hash(ns_string_to_utf8(env, obj));
  return objc_send_message(env, obj, objc_intern_selector(env, "hash")).first;
}

bool ns_object_hash_is_fixed(Environment& env, GuestAddr obj) {
  if (!obj) return true;
  ObjcRuntime& rt = objc_runtime(env);
  // Mirrors the cases ns_object_hash answers without a send; the two lists have to change
  // together.
  return ns_string_text_state(env, obj) || objc_host_object_get_nsnumber(rt, obj) || is_literal(env, obj);
}

std::string ns_object_description_text(Environment& env, GuestAddr obj) {
  if (!obj) return "(null)";
  GuestAddr text = objc_send_message(env, obj, objc_intern_selector(env, "description")).first;
  return text ? ns_string_to_utf8(env, text) : std::string();
}

std::string ns_object_member_description_text(Environment& env, GuestAddr obj) {
  std::string text = ns_object_description_text(env, obj);
  // Testing obj first keeps the class check off nil and leaves "(null)" unquoted.
  return obj && objc_is_kind_of_class_named(env, obj, "NSString") ? ns_description_quote(text) : text;
}

NsDescribing::NsDescribing(Environment& env) : env_(env) { env_collections(env).describing++; }
NsDescribing::~NsDescribing() {
  CollectionsState& cs = env_collections(env_);
  // Only the outermost description clears the byte count. An array describing two dictionaries
  // takes the depth through 1, 2, 1, 2, 1, 0, so the bytes of both add up.
  if (--cs.describing == 0) cs.described_bytes = 0;
}

void ns_description_append(Environment& env, std::string& out, std::initializer_list<std::string_view> pieces) {
  CollectionsState& cs = env_collections(env);
  // Counted before appending, so the limit acts before the host text grows. An inner text passed
  // on as a piece of an outer one counts again there, because both strings exist.
  for (std::string_view p : pieces) cs.described_bytes += p.size();
  if (cs.described_bytes >= kGuestGrowthLimit) [[unlikely]] {
    uint64_t bytes = cs.described_bytes;
    env_crash_too_large(env, bytes, "description: a text");
  }
  ns_text_append(env, out, pieces);
}

void ns_check_hashed_size(Environment& env, uint64_t members, std::string_view owner) {
  // The estimate is compared and reported in bytes: 1,000,000 members count as 256,000,000.
  if (members * kHashedMemberHostBytes >= kGuestGrowthLimit) [[unlikely]]
    env_crash_too_large(env, members * kHashedMemberHostBytes, std::string(owner) + ": a collection");
}

// ---- blocks, classes ----

void ns_check_block(Environment& env, GuestAddr block, std::string_view method) {
  if (!block) env_guest_crash(env, std::string(method) + " called with a nil block");
}

uint64_t ns_call_block(Environment& env, GuestAddr block, std::initializer_list<uint32_t> words) {
  std::vector<uint32_t> args = {block};
  args.insert(args.end(), words.begin(), words.end());
  // The invoke pointer follows three 32-bit words (isa, flags, reserved), hence offset 12. Nil is
  // not checked here, so callers do that first.
  return env_call_guest(env, env_cpu(env).memory().read_u32(block + 12), args);
}

void ns_enumerate_with_block(Environment& env, GuestAddr block, std::string_view method, size_t n,
                             const std::function<std::pair<uint32_t, uint32_t>(size_t)>& args) {
  ns_call_block_with_stop(env, block, method, n, [&](uint64_t i) {
    auto [x, y] = args(size_t(i));
    return std::vector<uint32_t>{x, y};
  });
}

std::optional<uint64_t> ns_call_block_with_stop(Environment& env, GuestAddr block, std::string_view method, uint64_t n,
                                                const std::function<std::vector<uint32_t>(uint64_t)>& args,
                                                const std::function<bool(uint64_t)>& passed) {
  ns_check_block(env, block, method);
  GuestMemory& mem = env_cpu(env).memory();
  GuestAddr invoke = mem.read_u32(block + 12);
  // The cell lives in guest memory because the block writes to it through a guest address.
  GuestAddr stop = env_heap(env).alloc(4);
  mem.write_u32(stop, 0);
  // Frees the cell on every way out of the loop: an accepted result, a stop, or the end of the
  // list.
  struct FreeCell {
    Environment& env;
    GuestAddr cell;
    ~FreeCell() { env_heap(env).free(cell); }
  } free_cell{env, stop};
  for (uint64_t i = 0; i < n; i++) {
    std::vector<uint32_t> words = {block};
    std::vector<uint32_t> middle = args(i);
    words.insert(words.end(), middle.begin(), middle.end());
    words.push_back(stop);
    uint64_t result = env_call_guest(env, invoke, words);
    // Looked at before the stop cell, so an element that is accepted while the block also sets
    // stop is still reported.
    if (passed && passed(result)) return i;
    if (mem.read_u8(stop)) break;
  }
  return std::nullopt;
}

bool ns_is_kind_of(Environment& env, GuestAddr obj, std::string_view class_name) {
  return objc_is_kind_of_class_named(env, obj, class_name);
}

std::vector<GuestAddr> ns_copy_each(Environment& env, std::span<const GuestAddr> ids) {
  std::vector<GuestAddr> copies;
  // Nil keeps its place, so copies[i] belongs to ids[i].
  for (GuestAddr o : ids) copies.push_back(o ? objc_send_named(env, o, "copy") : 0);
  return copies;
}

}  // namespace vh
