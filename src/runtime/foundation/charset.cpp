// The guest classes NSCharacterSet and NSMutableCharacterSet over character-set trees. Class
// methods make a new autoreleased instance of the receiving class for every call; mutations put a
// new tree in the receiver's state (the old tree stays intact for the sets that share it).
#include "runtime/foundation/charset.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/charset_node.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/core/run_loop.h"

namespace vh {

namespace {

using Kind = CharacterSetKind;

// Null means "not one of our sets", either because the object is nil or because the runtime holds
// no character-set state for it. Callers rely on that difference: membership tests answer false,
// isEqual: answers false for such an argument, and ns_character_set_contains falls back to a guest
// message.
NsCharacterSetState* state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nscharacterset(objc_runtime(env), obj) : nullptr;
}
// The tree of a set argument or receiver; objects without a set's state are the empty set.
CharacterSetTree tree_of(Environment& env, GuestAddr obj) {
  NsCharacterSetState* s = state_of(env, obj);
  return s ? s->tree : ns_charset_empty();
}
// Replaces the whole state instead of editing the tree in it. Copies made by copyWithZone: and
// mutableCopyWithZone: hold the same tree, so an edit in place would show through in them.
void set_tree(Environment& env, GuestAddr obj, CharacterSetTree tree) {
  objc_host_object_insert_nscharacterset(objc_runtime(env), obj, NsCharacterSetState{std::move(tree)});
}
// The caller owns the result. The two copy methods hand it on as it is, as the Cocoa copy rule
// demands; everyone else must autorelease it.
GuestAddr new_set(Environment& env, GuestAddr cls, CharacterSetTree tree) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  set_tree(env, obj, std::move(tree));
  return obj;
}
// The class comes from the receiver, so whitespaceCharacterSet sent to NSMutableCharacterSet gives
// an instance that also accepts the mutating methods.
GuestAddr new_autoreleased(Environment& env, GuestAddr receiver, CharacterSetTree tree) {
  return objc_autorelease(env, new_set(env, ns_receiver_class(env, receiver), std::move(tree)));
}

// ---- class methods ----

template <Kind kind>
GuestAddr NSCharacterSet_class_predefined(Environment& env, GuestAddr self, GuestAddr) {
  // The kind is a template parameter because the method table needs one function per selector with
  // the plain guest signature; there is no argument through which a kind could arrive.
  return new_autoreleased(env, self, ns_charset_predefined(kind));
}
GuestAddr NSCharacterSet_class_characterSetWithCharactersInString(Environment& env, GuestAddr self, GuestAddr,
                                                                  GuestAddr string) {
  return new_autoreleased(env, self, ns_charset_with_units(*ns_string_units(env, string)));
}
GuestAddr NSCharacterSet_class_characterSetWithRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  return new_autoreleased(env, self, ns_charset_with_range(range.location, range.length));
}

// The sets of a Unicode property, by the property's pattern.
template <const char* Pattern>
GuestAddr NSCharacterSet_class_property(Environment& env, GuestAddr self, GuestAddr) {
  return new_autoreleased(env, self, ns_charset_characters(ns_charset_property_ranges(Pattern)));
}
// Named arrays, since a string literal cannot itself be the argument of a `const char*` template
// parameter. The patterns are in Unicode set notation.
constexpr char kCapitalized[] = "[:Lt:]";
constexpr char kDecomposable[] = "[:NFD_QC=N:]";
constexpr char kIllegal[] = "[:Cn:]";
// The outer brackets form the union of the three mark categories: nonspacing, spacing and
// enclosing.
constexpr char kNonBase[] = "[[:Mn:][:Mc:][:Me:]]";
constexpr char kSymbol[] = "[:S:]";

GuestAddr NSCharacterSet_class_characterSetWithBitmapRepresentation(Environment& env, GuestAddr self, GuestAddr,
                                                                    GuestAddr data) {
  // A nil data object is read as a bitmap of no bytes, so the caller still receives a set object,
  // unlike the file variant below, which answers nil.
  return new_autoreleased(env, self, ns_charset_from_bitmap(data ? ns_data_bytes(env, data) : std::vector<uint8_t>{}));
}
// A file holding a bitmap form; nil when it cannot be read.
GuestAddr NSCharacterSet_class_characterSetWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr,
                                                              GuestAddr path) {
  if (!path) return 0;
  std::optional<std::vector<uint8_t>> bytes = ns_data_read_file(env, path);
  if (!bytes) return 0;
  return new_autoreleased(env, self, ns_charset_from_bitmap(*bytes));
}

// ---- instance methods ----

GuestAddr NSCharacterSet_init(Environment& env, GuestAddr self, GuestAddr) {
  // Reads through tree_of would see an empty set even without this state, but isEqual: and
  // formIntersectionWithCharacterSet: tell an object with an empty tree from one with no state at
  // all.
  set_tree(env, self, ns_charset_empty());
  return self;
}
// The guest's argument is a 16-bit unit that arrives in a 32-bit value, so the upper half is
// dropped: 0x10041 is tested as 0x41. longCharacterIsMember: below keeps all the bits and can
// reach the higher planes.
bool NSCharacterSet_characterIsMember(Environment& env, GuestAddr self, GuestAddr, uint32_t unit) {
  NsCharacterSetState* s = state_of(env, self);
  return s && ns_character_set_node_contains(*s->tree, unit & 0xFFFF);
}
bool NSCharacterSet_longCharacterIsMember(Environment& env, GuestAddr self, GuestAddr, uint32_t c) {
  NsCharacterSetState* s = state_of(env, self);
  return s && ns_character_set_node_contains(*s->tree, c);
}
// Only the low 8 bits of the plane count, so 0x101 asks about plane 1.
bool NSCharacterSet_hasMemberInPlane(Environment& env, GuestAddr self, GuestAddr, uint32_t plane) {
  return ns_charset_plane_has_member(*tree_of(env, self), plane & 0xFF);
}
bool NSCharacterSet_isSupersetOfSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_charset_is_superset(*tree_of(env, self), *tree_of(env, other));
}
GuestAddr NSCharacterSet_bitmapRepresentation(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<uint8_t> bitmap = ns_charset_bitmap(*tree_of(env, self));
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bitmap));
}
// The members as ascending runs [first, last] of UTF-16 units: one text for equality and hashing,
// whatever tree shape built the set.
std::vector<std::pair<uint32_t, uint32_t>> member_runs(Environment& env, GuestAddr obj) {
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  // The tester looks the set's state up once; asking through ns_character_set_contains would
  // repeat the lookup for each of the 65536 units.
  CharacterSetTester in(env, obj);
  // The counter is wider than a unit on purpose: a 16-bit one would wrap from 0xFFFF to 0 and the
  // loop would never end.
  for (uint32_t u = 0; u <= 0xFFFF; u++) {
    if (!in.contains(uint16_t(u))) continue;
    // Extending the last run whenever the unit is adjacent keeps runs as long as possible, which
    // makes the list unique for a given membership. Members 0x41, 0x42 and 0x61 give {0x41, 0x42}
    // and {0x61, 0x61}.
    if (!runs.empty() && runs.back().second + 1 == u) runs.back().second = u;
    else runs.emplace_back(u, u);
  }
  return runs;
}
bool NSCharacterSet_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Saves two scans of the whole unit range when a set is compared with itself.
  if (other == self) return true;
  if (!state_of(env, other)) return false;
  return member_runs(env, self) == member_runs(env, other);
}
// Built from the same runs that isEqual: compares, so equal sets have equal hashes, as hashed
// collections require. Both ends of a run are mixed in, in order, and the unsigned product simply
// wraps. A set without runs returns the starting value.
uint32_t NSCharacterSet_hash(Environment& env, GuestAddr self, GuestAddr) {
  uint32_t h = 2166136261u;
  for (auto [first, last] : member_runs(env, self))
    for (uint32_t w : {first, last}) h = (h ^ w) * 16777619u;
  return h;
}
// The result is an NSCharacterSet even when the receiver is mutable; invert further down is the
// variant that changes the receiver itself.
GuestAddr NSCharacterSet_invertedSet(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr cls = objc_class_by_name(env, "NSCharacterSet");
  return objc_autorelease(env, new_set(env, cls, ns_charset_invert(tree_of(env, self))));
}
// Copying costs no scan, because the new object takes the receiver's present tree. Later mutations
// of the receiver give it another tree and leave the copy as it was.
GuestAddr NSCharacterSet_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_set(env, objc_class_by_name(env, "NSCharacterSet"), tree_of(env, self));
}
GuestAddr NSCharacterSet_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_set(env, objc_class_by_name(env, "NSMutableCharacterSet"), tree_of(env, self));
}

// ---- mutation ----

void NSMutableCharacterSet_addCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  // A tree is built only to take its ranges, so the location and length are interpreted exactly as
  // in characterSetWithRange:.
  CharacterSetTree more = ns_charset_with_range(range.location, range.length);
  set_tree(env, self, ns_charset_add(tree_of(env, self), more->ranges));
}
void NSMutableCharacterSet_addCharactersInString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  std::vector<CharacterRange> more = ns_charset_ranges_of_units(*ns_string_units(env, string));
  set_tree(env, self, ns_charset_add(tree_of(env, self), std::move(more)));
}
// Removal is intersection with the complement of what has to go. Removing location 0x63, length 2
// from the set a to e intersects it with everything except c and d, which leaves a, b and e.
void NSMutableCharacterSet_removeCharactersInRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  CharacterSetTree gone = ns_charset_with_range(range.location, range.length);
  set_tree(env, self, ns_charset_intersection(tree_of(env, self), ns_charset_invert(gone)));
}
void NSMutableCharacterSet_removeCharactersInString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  CharacterSetTree gone = ns_charset_with_units(*ns_string_units(env, string));
  set_tree(env, self, ns_charset_intersection(tree_of(env, self), ns_charset_invert(gone)));
}
// An argument without a set's state counts as the empty set here, which adds no members.
void NSMutableCharacterSet_formUnionWithCharacterSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  set_tree(env, self, ns_charset_union(tree_of(env, self), tree_of(env, other)));
}
void NSMutableCharacterSet_formIntersectionWithCharacterSet(Environment& env, GuestAddr self, GuestAddr,
                                                            GuestAddr other) {
  // tree_of would turn such an argument, nil included, into the empty set, and the intersection
  // would then silently clear the receiver. The guest is stopped with a message instead.
  if (!state_of(env, other))
    env_guest_crash(env, "formIntersectionWithCharacterSet: with a character set " + hex_text(other) +
                             " that is not an NSCharacterSet");
  set_tree(env, self, ns_charset_intersection(tree_of(env, self), tree_of(env, other)));
}
void NSMutableCharacterSet_invert(Environment& env, GuestAddr self, GuestAddr) {
  set_tree(env, self, ns_charset_invert(tree_of(env, self)));
}

GuestAddr NSCharacterSet_class_controlCharacterSet(Environment& env, GuestAddr self, GuestAddr) {
  // Both ends of a range belong to it, so a single character is written twice, as in {0x00AD,
  // 0x00AD}, and {0x0000, 0x001F} covers 32 characters.
  static const CharacterRange kControls[] = {{0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x200B, 0x200F},
                                             {0x2028, 0x2029}, {0xFEFF, 0xFEFF}};
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_nscharacterset(
      objc_runtime(env), obj,
      NsCharacterSetState{ns_charset_characters(std::vector<CharacterRange>(std::begin(kControls), std::end(kControls)))});
  return objc_autorelease(env, obj);
}

// Each key is the full selector, with a colon per argument, and must match the guest's spelling.
// The function is a template argument of host_fn, so its C++ signature is known when the adapter
// is made.
constexpr HostMethod kCharsetClassMethods[] = {
    {"whitespaceCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::Whitespace>>},
    {"whitespaceAndNewlineCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::WhitespaceAndNewline>>},
    {"newlineCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::Newline>>},
    {"decimalDigitCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::DecimalDigit>>},
    {"letterCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::Letter>>},
    {"alphanumericCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::Alphanumeric>>},
    {"punctuationCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::Punctuation>>},
    {"uppercaseLetterCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::Uppercase>>},
    {"lowercaseLetterCharacterSet", host_fn<&NSCharacterSet_class_predefined<Kind::Lowercase>>},
    {"characterSetWithCharactersInString:", host_fn<&NSCharacterSet_class_characterSetWithCharactersInString>},
    {"characterSetWithRange:", host_fn<&NSCharacterSet_class_characterSetWithRange>},
    {"controlCharacterSet", host_fn<&NSCharacterSet_class_controlCharacterSet>},
    {"capitalizedLetterCharacterSet", host_fn<&NSCharacterSet_class_property<kCapitalized>>},
    {"decomposableCharacterSet", host_fn<&NSCharacterSet_class_property<kDecomposable>>},
    {"illegalCharacterSet", host_fn<&NSCharacterSet_class_property<kIllegal>>},
    {"nonBaseCharacterSet", host_fn<&NSCharacterSet_class_property<kNonBase>>},
    {"symbolCharacterSet", host_fn<&NSCharacterSet_class_property<kSymbol>>},
    {"characterSetWithBitmapRepresentation:", host_fn<&NSCharacterSet_class_characterSetWithBitmapRepresentation>},
    {"characterSetWithContentsOfFile:", host_fn<&NSCharacterSet_class_characterSetWithContentsOfFile>},
};
// Keyed coding: the set's members among the 65536 UTF-16 units (all a set is asked about) as a
// bitmap, bit (u & 7) of byte (u >> 3), under the platform's key.
constexpr uint32_t kUnits = 0x10000;
void NSCharacterSet_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  CharacterSetTree tree = tree_of(env, self);
  // 65536 bits take 8192 bytes, which start at zero, so only members need a write. The letter A,
  // 0x41, sets bit 1 of byte 8.
  std::vector<uint8_t> bitmap(kUnits / 8);
  for (uint32_t u = 0; u < kUnits; u++)
    if (ns_character_set_node_contains(*tree, u)) bitmap[u >> 3] |= uint8_t(1u << (u & 7));
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bitmap));
  objc_send_named(env, coder, "encodeObject:forKey:", {data, ns_string_intern(env, "NSBitmap")});
}
// The counterpart of encodeWithCoder:. An archive without the key yields no data, hence no ranges
// and an empty set. The receiver itself is filled and returned, so a mutable instance stays
// mutable.
GuestAddr NSCharacterSet_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr data = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSBitmap")});
  std::vector<uint8_t> bitmap = data ? ns_data_bytes(env, data) : std::vector<uint8_t>{};
  std::vector<CharacterRange> ranges;
  // Bytes beyond 8192 are ignored, and units past the end of a shorter bitmap are not members: 2
  // bytes describe only units 0 to 15. The limit is applied before the multiplication, which keeps
  // the bit count within 32 bits.
  const uint32_t bits = uint32_t(std::min<size_t>(bitmap.size(), kUnits / 8)) * 8;
  for (uint32_t u = 0; u < bits; u++) {
    // Neighbouring bits are merged into one range, so the tree does not get an entry per unit. If
    // byte 8 is 0x06, units 0x41 and 0x42 become the single range {0x41, 0x42}.
    if (!(bitmap[u >> 3] >> (u & 7) & 1)) continue;
    if (!ranges.empty() && ranges.back().last + 1 == u) ranges.back().last = u;
    else ranges.push_back({u, u});
  }
  set_tree(env, self, ns_charset_characters(std::move(ranges)));
  return self;
}

// The two membership tests are marked leaf: their bodies only read the state and walk the tree,
// and send no guest message. encodeWithCoder: and initWithCoder: call into the coder and so must
// not carry that mark.
constexpr HostMethod kCharsetMethods[] = {
    {"init", host_fn<&NSCharacterSet_init>},
    {"characterIsMember:", host_fn<&NSCharacterSet_characterIsMember>, HostCallKind::leaf},
    {"longCharacterIsMember:", host_fn<&NSCharacterSet_longCharacterIsMember>, HostCallKind::leaf},
    {"hasMemberInPlane:", host_fn<&NSCharacterSet_hasMemberInPlane>},
    {"isSupersetOfSet:", host_fn<&NSCharacterSet_isSupersetOfSet>},
    {"bitmapRepresentation", host_fn<&NSCharacterSet_bitmapRepresentation>},
    {"invertedSet", host_fn<&NSCharacterSet_invertedSet>},
    {"isEqual:", host_fn<&NSCharacterSet_isEqual>},
    {"hash", host_fn<&NSCharacterSet_hash>},
    {"copyWithZone:", host_fn<&NSCharacterSet_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSCharacterSet_mutableCopyWithZone>},
    {"encodeWithCoder:", host_fn<&NSCharacterSet_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSCharacterSet_initWithCoder>},
};
constexpr HostMethod kCharsetMutableMethods[] = {
    {"addCharactersInRange:", host_fn<&NSMutableCharacterSet_addCharactersInRange>},
    {"addCharactersInString:", host_fn<&NSMutableCharacterSet_addCharactersInString>},
    {"removeCharactersInRange:", host_fn<&NSMutableCharacterSet_removeCharactersInRange>},
    {"removeCharactersInString:", host_fn<&NSMutableCharacterSet_removeCharactersInString>},
    {"formUnionWithCharacterSet:", host_fn<&NSMutableCharacterSet_formUnionWithCharacterSet>},
    {"formIntersectionWithCharacterSet:", host_fn<&NSMutableCharacterSet_formIntersectionWithCharacterSet>},
    {"invert", host_fn<&NSMutableCharacterSet_invert>},
};
// The mutable class lists no class methods and only its mutators, and inherits the rest from
// NSCharacterSet through the superclass named last. The inherited factories still produce mutable
// sets because they ask for the receiver's class.
constexpr HostClassDescriptor kCharsetClasses[] = {
    {"NSCharacterSet", kCharsetClassMethods, kCharsetMethods, "NSObject"},
    {"NSMutableCharacterSet", {}, kCharsetMutableMethods, "NSCharacterSet"},
};

}  // namespace

// The entry point for other host code holding a guest object. A nil set has no members. An object
// without host state, such as an app's own class that implements characterIsMember:, is asked by
// message.
bool ns_character_set_contains(Environment& env, GuestAddr set, uint16_t unit) {
  if (!set) return false;
  if (NsCharacterSetState* s = state_of(env, set)) return ns_character_set_node_contains(*s->tree, unit);
  GuestWords r = objc_send_message(env, set, objc_intern_selector(env, "characterIsMember:"), {uint32_t(unit)});
  // The guest's answer is a BOOL in the low byte of the result register, so the bits above it are
  // masked off before the test.
  return (r.first & 0xFF) != 0;
}

// Takes hold of the tree once, for callers that test many units. Such a tester keeps answering
// from that tree even if the set is mutated afterwards. It does not retain the set, which matters
// for objects without a tree, since those are still messaged on each test.
CharacterSetTester::CharacterSetTester(Environment& env, GuestAddr set) : env_(env), set_(set) {
  if (NsCharacterSetState* s = state_of(env, set)) tree_ = s->tree;
}

bool CharacterSetTester::contains(uint16_t unit) {
  if (tree_) return ns_character_set_node_contains(*tree_, unit);
  return ns_character_set_contains(env_, set_, unit);
}

// The span points at a constant array with static storage, so it stays valid for as long as the
// program runs.
std::span<const HostClassDescriptor> foundation_charset_classes() { return kCharsetClasses; }

}  // namespace vh
