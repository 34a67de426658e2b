// CFCharacterSet on Foundation's NSCharacterSet and NSMutableCharacterSet objects: the functions
// read and replace the object's character-set tree, so a set made either way answers both.
// Membership spans the whole code space (the supplementary planes too); the bitmap form is the
// 8192-byte map of the basic plane, bit c & 7 of byte c >> 3, followed by a plane number byte and
// its own 8192 bytes for each supplementary plane that has members.

#include <array>
#include <optional>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/charset.h"
#include "runtime/foundation/charset_node.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"

namespace vh {

using namespace cf_detail;

namespace {

// The highest Unicode code point. range_tree clips to it, so a set built from a location and a
// length holds nothing above it.
constexpr uint32_t kLastScalar = 0x10FFFF;

// The predefined sets the app has asked for, by CFCharacterSetPredefinedSet number (1-15).
struct CfCharsetState {
  // The number is the index, so slot 0 stays unused. A zero address means that set has not been
  // built yet.
  std::array<GuestAddr, 16> predefined{};
};

// A null result covers both a NULL address and an object without host character-set state. tree_of
// and CFCharacterSetIsLongCharacterMember take it as the sign to ask the object itself.
NsCharacterSetState* charset_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nscharacterset(objc_runtime(env), obj) : nullptr;
}

// The object's tree; an object that is no host character set is asked per unit of the basic
// plane, once, and answers no supplementary character.
CharacterSetTree tree_of(Environment& env, GuestAddr obj) {
  // NULL stops the app here. The editing functions read the receiver's tree while building their
  // arguments, so for them a NULL set stops here, before set_tree runs.
  if (!obj) env_guest_crash(env, "CFCharacterSet function called with a NULL character set");
  if (NsCharacterSetState* s = charset_of(env, obj)) return s->tree;
  std::vector<CharacterRange> ranges;
  CharacterSetTester in(env, obj);
  // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (uint32_t u = 0; u <= 0xFFFF; u++) {
    if (!in.contains(uint16_t(u))) continue;
    // Units arrive in rising order, so a member either extends the last range or starts a new one.
    // Members 0x41, 0x42, 0x43 and 0x61 become {0x41, 0x43} and {0x61, 0x61}.
    if (!ranges.empty() && ranges.back().last + 1 == u) ranges.back().last = u;
    else ranges.push_back({u, u});
  }
  return ns_charset_characters(std::move(ranges));
}

// The flag picks only the class. Both kinds carry the same state, and it is the class that
// set_tree later tests to decide whether an edit is allowed.
GuestAddr new_set(Environment& env, bool is_mutable, CharacterSetTree tree) {
  GuestAddr obj = alloc_of(env, is_mutable ? "NSMutableCharacterSet" : "NSCharacterSet");
  objc_host_object_insert_nscharacterset(objc_runtime(env), obj, NsCharacterSetState{std::move(tree)});
  return obj;
}

// The receiver of an edit: a mutable set, or a stop (the predefined sets are shared by everyone).
void set_tree(Environment& env, GuestAddr obj, CharacterSetTree tree, std::string_view function) {
  // The class is tested and not the host state, since immutable sets made by new_set have that
  // state too.
  if (!obj || !objc_is_kind_of_class_named(env, obj, "NSMutableCharacterSet"))
    env_guest_crash(env, std::string(function) + " called on an immutable CFCharacterSet");
  // The object gets a whole new state. Nodes are not changed in place, because a copy made through
  // tree_of may refer to the same tree.
  objc_host_object_insert_nscharacterset(objc_runtime(env), obj, NsCharacterSetState{std::move(tree)});
}

// The range's values, clipped to the code space; a negative location or length is empty.
CharacterSetTree range_tree(int32_t location, int32_t length) {
  // The sign is tested before the casts: as an unsigned value, a negative length would look like a
  // huge one. A location past the last code point is empty too, which keeps the subtraction below
  // from wrapping.
  if (location < 0 || length <= 0 || uint32_t(location) > kLastScalar) return ns_charset_empty();
  // The second operand is the number of code points left from the location on. For location
  // 0x10FFF0 and length 100 that is 16, so the range ends exactly at 0x10FFFF.
  uint32_t n = std::min<uint32_t>(uint32_t(length), kLastScalar + 1 - uint32_t(location));
  return ns_charset_with_range(uint32_t(location), n);
}

// The string's characters, a surrogate pair as the one character it stands for.
std::vector<CharacterRange> ranges_of_string(Environment& env, GuestAddr str) {
  std::shared_ptr<const std::u16string> units = ns_string_units(env, str);
  std::vector<CharacterRange> out;
  for (size_t i = 0; i < units->size(); i++) {
    uint32_t c = (*units)[i];
    // The bounds test comes before the read of the next unit, so a high surrogate at the end of
    // the string is kept as its own value, as is any other unpaired one. For 0xD83D 0xDE00 the sum
    // is 0x10000 + 0xF400 + 0x200 = 0x1F600, and the increment skips the low half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units->size() && (*units)[i + 1] >= 0xDC00 && (*units)[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + ((*units)[++i] - 0xDC00);
    // One range per character, in string order and with repeats: "aba" gives three entries.
    // Whatever takes this list must not expect it sorted or free of duplicates.
    out.push_back({c, c});
  }
  return out;
}

// The tree of a predefined set: Foundation's set of that name where it has one, a Unicode
// property otherwise (made once per process run: the set object is kept); nothing for a number
// outside 1-15.
std::optional<CharacterSetTree> predefined_tree(Environment& env, int32_t which) {
  using Kind = CharacterSetKind;
  // Sends the selector to the NSCharacterSet class and reads the tree of the set it returns, so
  // the result follows whatever that class method answers.
  auto foundation = [&](std::string_view selector) {
    GuestAddr set = send(env, objc_class_by_name(env, "NSCharacterSet"), selector);
    return tree_of(env, set);
  };
  // Turns a Unicode set pattern into ranges and then a tree. Nothing is cached at this level;
  // CFCharacterSetGetPredefined keeps the finished object instead.
  auto property = [](const char* pattern) { return ns_charset_characters(ns_charset_property_ranges(pattern)); };
  switch (which) {
    case 1: return foundation("controlCharacterSet");
    case 2: return ns_charset_predefined(Kind::Whitespace);
    case 3: return ns_charset_predefined(Kind::WhitespaceAndNewline);
    case 4: return ns_charset_predefined(Kind::DecimalDigit);
    case 5: return ns_charset_predefined(Kind::Letter);
    case 6: return ns_charset_predefined(Kind::Lowercase);
    case 7: return ns_charset_predefined(Kind::Uppercase);
    // The union of the three mark categories: nonspacing, spacing combining and enclosing.
    case 8: return property("[[:Mn:][:Mc:][:Me:]]");
    // Characters that cannot appear in NFD text, that is, those that canonical decomposition
    // replaces, such as U+00E9.
    case 9: return property("[:NFD_QC=N:]");
    case 10: return ns_charset_predefined(Kind::Alphanumeric);
    case 11: return ns_charset_predefined(Kind::Punctuation);
    // Code points with no assigned character, so the members depend on the Unicode version of the
    // property data.
    case 12: return property("[:Cn:]");
    case 13: return property("[:Lt:]");
    // The one-letter category takes in its subcategories: math, currency, modifier and other
    // symbols.
    case 14: return property("[:S:]");
    case 15: return ns_charset_predefined(Kind::Newline);
    default: return std::nullopt;
  }
}

// ---- creation ----

GuestAddr CFCharacterSetGetPredefined(Environment& env, int32_t which) {
  CfCharsetState& st = env_state<CfCharsetState>(env);
  // An unknown number gives NULL and not a stop. This test also guarantees that the optional
  // dereferenced below holds a tree.
  if (which < 1 || which > 15) return 0;
  GuestAddr& cached = st.predefined[size_t(which)];
  if (!cached) {
    std::optional<CharacterSetTree> tree = predefined_tree(env, which);
    GuestAddr obj = new_set(env, false, *tree);
    // The cached address is handed out again on later calls, so the object must outlive any
    // release the app sends to it.
    objc_make_permanent(env, obj);
    // The slot is looked up again and not written through the reference taken above, so the store
    // does not depend on that reference staying valid while the build sends messages and
    // allocates.
    env_state<CfCharsetState>(env).predefined[size_t(which)] = obj;
    return obj;
  }
  return cached;
}

GuestAddr CFCharacterSetCreateWithCharactersInRange(Environment& env, GuestAddr, int32_t location, int32_t length) {
  // The unnamed parameter is the CF allocator, which is ignored in all the Create functions here.
  // A range that is empty after clipping gives an empty set, not NULL.
  return new_set(env, false, range_tree(location, length));
}
GuestAddr CFCharacterSetCreateWithCharactersInString(Environment& env, GuestAddr, GuestAddr str) {
  return new_set(env, false, ns_charset_characters(ranges_of_string(env, str)));
}
GuestAddr CFCharacterSetCreateMutable(Environment& env, GuestAddr) { return new_set(env, true, ns_charset_empty()); }
GuestAddr CFCharacterSetCreateCopy(Environment& env, GuestAddr, GuestAddr set) {
  // A new object is made even when the source is immutable, so the result never has the source's
  // address. The mutable copy differs only in the class.
  return new_set(env, false, tree_of(env, set));
}
GuestAddr CFCharacterSetCreateMutableCopy(Environment& env, GuestAddr, GuestAddr set) {
  return new_set(env, true, tree_of(env, set));
}
GuestAddr CFCharacterSetCreateInvertedSet(Environment& env, GuestAddr, GuestAddr set) {
  return new_set(env, false, ns_charset_invert(tree_of(env, set)));
}

GuestAddr CFCharacterSetCreateWithBitmapRepresentation(Environment& env, GuestAddr, GuestAddr data) {
  // NULL data is read as zero bytes, so the bitmap parser must accept an empty vector.
  return new_set(env, false, ns_charset_from_bitmap(data ? ns_data_bytes(env, data) : std::vector<uint8_t>{}));
}

// ---- reading ----

GuestAddr CFCharacterSetCreateBitmapRepresentation(Environment& env, GuestAddr, GuestAddr set) {
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), ns_charset_bitmap(*tree_of(env, set)));
}

bool CFCharacterSetIsCharacterMember(Environment& env, GuestAddr set, uint32_t unit) {
  if (!set) env_guest_crash(env, "CFCharacterSetIsCharacterMember called with a NULL character set");
  // The argument arrives as a 32-bit word but only its low 16 bits count: 0x10041 is tested as
  // 0x0041. Supplementary characters need CFCharacterSetIsLongCharacterMember.
  return ns_character_set_contains(env, set, uint16_t(unit));
}

bool CFCharacterSetIsLongCharacterMember(Environment& env, GuestAddr set, uint32_t c) {
  if (NsCharacterSetState* s = charset_of(env, set)) return ns_character_set_node_contains(*s->tree, c);
  // An object without host state can be asked only about 16-bit units. The limit must be tested
  // first, or the cast in the call would answer for a different character.
  return c <= 0xFFFF && CFCharacterSetIsCharacterMember(env, set, c);
}

bool CFCharacterSetHasMemberInPlane(Environment& env, GuestAddr set, int32_t plane) {
  // Tested while still signed, before the cast: the code space has planes 0 to 16.
  if (plane < 0 || plane > 16) return false;
  return ns_charset_plane_has_member(*tree_of(env, set), uint32_t(plane));
}

// Every member of the other set is one of this set's.
bool CFCharacterSetIsSupersetOfSet(Environment& env, GuestAddr set, GuestAddr other) {
  CharacterSetTree a = tree_of(env, set), b = tree_of(env, other);
  return ns_charset_is_superset(*a, *b);
}

// ---- editing ----

void CFCharacterSetAddCharactersInRange(Environment& env, GuestAddr set, int32_t location, int32_t length) {
  // The temporary tree lives until the end of the whole statement, so its ranges stay valid during
  // the call. An empty range adds nothing.
  set_tree(env, set, ns_charset_add(tree_of(env, set), range_tree(location, length)->ranges),
           "CFCharacterSetAddCharactersInRange");
}
void CFCharacterSetRemoveCharactersInRange(Environment& env, GuestAddr set, int32_t location, int32_t length) {
  // Removal is the intersection with everything outside the range. For an empty range the
  // complement is the whole code space, so the set keeps its members.
  set_tree(env, set, ns_charset_intersection(tree_of(env, set), ns_charset_invert(range_tree(location, length))),
           "CFCharacterSetRemoveCharactersInRange");
}
void CFCharacterSetAddCharactersInString(Environment& env, GuestAddr set, GuestAddr str) {
  set_tree(env, set, ns_charset_add(tree_of(env, set), ranges_of_string(env, str)), "CFCharacterSetAddCharactersInString");
}
void CFCharacterSetRemoveCharactersInString(Environment& env, GuestAddr set, GuestAddr str) {
  CharacterSetTree gone = ns_charset_characters(ranges_of_string(env, str));
  set_tree(env, set, ns_charset_intersection(tree_of(env, set), ns_charset_invert(gone)),
           "CFCharacterSetRemoveCharactersInString");
}
void CFCharacterSetUnion(Environment& env, GuestAddr set, GuestAddr other) {
  // Both trees are read before the receiver is written, so a set may be passed as its own operand.
  // The other set may be immutable, since only the receiver goes through the class test.
  set_tree(env, set, ns_charset_union(tree_of(env, set), tree_of(env, other)), "CFCharacterSetUnion");
}
void CFCharacterSetIntersect(Environment& env, GuestAddr set, GuestAddr other) {
  set_tree(env, set, ns_charset_intersection(tree_of(env, set), tree_of(env, other)), "CFCharacterSetIntersect");
}
void CFCharacterSetInvert(Environment& env, GuestAddr set) {
  set_tree(env, set, ns_charset_invert(tree_of(env, set)), "CFCharacterSetInvert");
}

// Each row pairs a symbol, with the leading underscore that C names carry on Apple platforms, with
// the adapter for its function.
constexpr HostFunctionEntry kCharsetFunctions[] = {
    {"_CFCharacterSetGetPredefined", host_fn<&CFCharacterSetGetPredefined>},
    {"_CFCharacterSetCreateWithCharactersInRange", host_fn<&CFCharacterSetCreateWithCharactersInRange>},
    {"_CFCharacterSetCreateWithCharactersInString", host_fn<&CFCharacterSetCreateWithCharactersInString>},
    {"_CFCharacterSetCreateWithBitmapRepresentation", host_fn<&CFCharacterSetCreateWithBitmapRepresentation>},
    {"_CFCharacterSetCreateMutable", host_fn<&CFCharacterSetCreateMutable>},
    {"_CFCharacterSetCreateCopy", host_fn<&CFCharacterSetCreateCopy>},
    {"_CFCharacterSetCreateMutableCopy", host_fn<&CFCharacterSetCreateMutableCopy>},
    {"_CFCharacterSetCreateInvertedSet", host_fn<&CFCharacterSetCreateInvertedSet>},
    {"_CFCharacterSetCreateBitmapRepresentation", host_fn<&CFCharacterSetCreateBitmapRepresentation>},
    {"_CFCharacterSetIsCharacterMember", host_fn<&CFCharacterSetIsCharacterMember>},
    {"_CFCharacterSetIsLongCharacterMember", host_fn<&CFCharacterSetIsLongCharacterMember>},
    {"_CFCharacterSetHasMemberInPlane", host_fn<&CFCharacterSetHasMemberInPlane>},
    {"_CFCharacterSetIsSupersetOfSet", host_fn<&CFCharacterSetIsSupersetOfSet>},
    {"_CFCharacterSetAddCharactersInRange", host_fn<&CFCharacterSetAddCharactersInRange>},
    {"_CFCharacterSetRemoveCharactersInRange", host_fn<&CFCharacterSetRemoveCharactersInRange>},
    {"_CFCharacterSetAddCharactersInString", host_fn<&CFCharacterSetAddCharactersInString>},
    {"_CFCharacterSetRemoveCharactersInString", host_fn<&CFCharacterSetRemoveCharactersInString>},
    {"_CFCharacterSetUnion", host_fn<&CFCharacterSetUnion>},
    {"_CFCharacterSetIntersect", host_fn<&CFCharacterSetIntersect>},
    {"_CFCharacterSetInvert", host_fn<&CFCharacterSetInvert>},
    {"_CFCharacterSetGetTypeID", host_fn<&cf_type_id<kCfCharacterSetTypeId>>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> cf_charset_functions() { return kCharsetFunctions; }

}  // namespace vh
