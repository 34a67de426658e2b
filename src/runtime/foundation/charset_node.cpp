/*
 * Answers whether a 32-bit value belongs to a set by walking an expression tree, and converts such
 * trees to and from bitmaps. The builders make fresh nodes that point at existing trees, so a set
 * derived from another costs a node and not a copy of its content. Each query goes through
 * ns_character_set_node_contains, which handles inversion and combination itself and leaves the
 * rest to leaf_contains. The bitmap, plane and superset functions are loops over that one query,
 * so their cost is the number of values tested times the cost of the tree.
 */
#include "runtime/foundation/charset_node.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>
#include <optional>
#include <string>

namespace vh {

namespace {

// How many operands a flat union or intersection takes before further operands nest instead
// (each new flat node copies its operand list).
constexpr size_t kFlatOperandLimit = 256;

using Kind = CharacterSetKind;

std::shared_ptr<CharacterSetNode> make(Kind kind) {
  auto n = std::make_shared<CharacterSetNode>();
  n->kind = kind;
  return n;
}

// Sorted, disjoint, non-adjacent ranges.
std::vector<CharacterRange> normalized(std::vector<CharacterRange> ranges) {
  // The merge below looks only at the last range written, which is enough only when the input
  // ascends by first value.
  std::sort(ranges.begin(), ranges.end(), [](const CharacterRange& a, const CharacterRange& b) {
    return a.first < b.first || (a.first == b.first && a.last < b.last);
  });
  std::vector<CharacterRange> out;
  for (const CharacterRange& r : ranges) {
    // Ranges that touch are joined as well as those that overlap: 0x30-0x35 and 0x36-0x39 become
    // 0x30-0x39. The sum is taken in 64 bits because a last value of 0xFFFFFFFF plus one would
    // wrap to 0 and leave a range inside it unmerged.
    if (!out.empty() && uint64_t(r.first) <= uint64_t(out.back().last) + 1)
      out.back().last = std::max(out.back().last, r.last);
    else
      out.push_back(r);
  }
  return out;
}

bool in_ranges(const std::vector<CharacterRange>& ranges, uint32_t c) {
  // Finds the first range that starts after c, so the one before it is the only range that can
  // hold c. This relies on the ranges being ascending and disjoint; begin() means every range
  // starts above c, or there are none.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](uint32_t v, const CharacterRange& r) { return v < r.first; });
  return it != ranges.begin() && c <= std::prev(it)->last;
}

bool is_scalar(uint32_t c) { return c < 0x110000 && (c < 0xD800 || c > 0xDFFF); }
// Setting bit 0x20 maps A-Z onto a-z, so one comparison serves both cases: 'Z' (0x5A) becomes 0x7A
// and passes, while '[' (0x5B) becomes 0x7B and fails.
bool ascii_letter(uint32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool ascii_digit(uint32_t c) { return c >= '0' && c <= '9'; }
bool numeric_category(uint32_t c) {
  int8_t t = u_charType(UChar32(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}
bool has(uint32_t c, UProperty p) { return u_hasBinaryProperty(UChar32(c), p); }

bool is_digit_class(uint32_t c) {
  if (ascii_digit(c)) return true;
  // U+00B2 is the first number character past ASCII, so the values between '9' and it are refused
  // without a property lookup. The other lower bounds in these class tests (0xAA, 0x85, 0xC0) work
  // the same way for their properties.
  return c >= 0xB2 && numeric_category(c);
}
bool is_letter_class(uint32_t c) {
  if (ascii_letter(c)) return true;
  return c >= 0xAA && has(c, UCHAR_ALPHABETIC);
}

// The answer of a node that is no combination.
bool leaf_contains(const CharacterSetNode& n, uint32_t c) {
  // Explicit values are answered before the scalar test, so a set built from UTF-16 units can hold
  // a lone surrogate or a value above U+10FFFF. The predefined classes never see either.
  if (n.kind == Kind::Characters) return in_ranges(n.ranges, c);
  if (!is_scalar(c)) return false;
  switch (n.kind) {
    case Kind::Whitespace: return ns_is_blank(c);
    case Kind::WhitespaceAndNewline:
      if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return true;
      return c >= 0x85 && has(c, UCHAR_WHITE_SPACE);
    case Kind::Newline: return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
    case Kind::DecimalDigit: return is_digit_class(c);
    case Kind::Letter: return is_letter_class(c);
    case Kind::Alphanumeric: return is_letter_class(c) || is_digit_class(c);
    case Kind::Punctuation:
      return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
             (c >= 0x7B && c <= 0x7E);
    case Kind::Uppercase:
      if (c >= 'A' && c <= 'Z') return true;
      return c >= 0xC0 && has(c, UCHAR_UPPERCASE);
    case Kind::Lowercase:
      if (c >= 'a' && c <= 'z') return true;
      return c >= 0xAA && has(c, UCHAR_LOWERCASE);
    default: return false;
  }
}

bool is_combination(Kind k) { return k == Kind::Union || k == Kind::Intersection; }

// The operands a new flat node of the kind takes from one side: its operands when it is a small
// node of the same kind, otherwise the tree itself.
void take_operands(std::vector<CharacterSetTree>& out, const CharacterSetTree& t, Kind kind) {
  // Flattening stops by the size of the operand, not of the result: a node with 255 operands is
  // still spread out, one with 256 becomes a single operand of the new node. Repeated unions
  // therefore copy a bounded list and add a level of depth only once the current node is full.
  if (t->kind == kind && t->children.size() < kFlatOperandLimit)
    out.insert(out.end(), t->children.begin(), t->children.end());
  else
    out.push_back(t);
}

CharacterSetTree combine(Kind kind, const CharacterSetTree& a, const CharacterSetTree& b) {
  auto n = make(kind);
  take_operands(n->children, a, kind);
  take_operands(n->children, b, kind);
  return n;
}

}  // namespace

CharacterSetNode::~CharacterSetNode() {
  // Default destruction would free each child inside its parent's destructor and recurse as deep
  // as the tree. Here the operands move to a worklist instead, and a subtree someone else still
  // holds merely loses this reference.
  std::vector<CharacterSetTree> pending = std::move(children);
  while (!pending.empty()) {
    CharacterSetTree t = std::move(pending.back());
    pending.pop_back();
    if (t.use_count() == 1) {
      // The last owner: take its operands before it dies, so its own destructor has none to free.
      auto& inner = const_cast<CharacterSetNode&>(*t).children;
      std::move(inner.begin(), inner.end(), std::back_inserter(pending));
      inner.clear();
    }
  }
}

CharacterSetTree ns_charset_predefined(CharacterSetKind kind) {
  // Relies on the enum listing the nine classes before Characters. Without the test, a childless
  // Inverted node could be made, and evaluation reads that node's first child unconditionally.
  if (kind >= Kind::Characters) return ns_charset_empty();
  return make(kind);
}

CharacterSetTree ns_charset_empty() { return make(Kind::Characters); }

CharacterSetTree ns_charset_characters(std::vector<CharacterRange> ranges) {
  auto n = make(Kind::Characters);
  n->ranges = normalized(std::move(ranges));
  return n;
}

CharacterSetTree ns_charset_with_range(uint32_t location, uint32_t length) {
  if (length == 0) return ns_charset_empty();
  // The sum needs 64 bits: location 0xFFFFFFF0 with length 0x20 ends at 0x10000000F and is clipped
  // to 0xFFFFFFFF. Length 0 has left already, so the subtraction cannot go below location.
  uint64_t last = std::min<uint64_t>(uint64_t(location) + length - 1, 0xFFFFFFFFu);
  return ns_charset_characters({{location, uint32_t(last)}});
}

std::vector<CharacterRange> ns_charset_ranges_of_units(std::u16string_view units) {
  std::vector<CharacterRange> ranges;
  ranges.reserve(units.size());
  for (char16_t u : units) ranges.push_back({u, u});
  return normalized(std::move(ranges));
}

CharacterSetTree ns_charset_with_units(std::u16string_view units) {
  return ns_charset_characters(ns_charset_ranges_of_units(units));
}

CharacterSetTree ns_charset_add(const CharacterSetTree& tree, std::vector<CharacterRange> ranges) {
  if (tree->kind == Kind::Characters) {
    // The old ranges are copied into the new list and the tree is left as it was, because other
    // sets may share it.
    ranges.insert(ranges.end(), tree->ranges.begin(), tree->ranges.end());
    return ns_charset_characters(std::move(ranges));
  }
  return ns_charset_union(tree, ns_charset_characters(std::move(ranges)));
}

CharacterSetTree ns_charset_invert(const CharacterSetTree& tree) {
  // Returning the inner tree keeps repeated inversion from growing a chain: inverting twice gives
  // back the very same node.
  if (tree->kind == Kind::Inverted) return tree->children.front();
  auto n = make(Kind::Inverted);
  n->children.push_back(tree);
  return n;
}

CharacterSetTree ns_charset_union(const CharacterSetTree& a, const CharacterSetTree& b) {
  return combine(Kind::Union, a, b);
}
CharacterSetTree ns_charset_intersection(const CharacterSetTree& a, const CharacterSetTree& b) {
  return combine(Kind::Intersection, a, b);
}

// Evaluates depth first and stops at the first operand that settles a combination. For the
// inversion of a union of Letter and DecimalDigit and the value '5', enter strips the inversion
// (flip is true) and opens a frame; Letter answers false, DecimalDigit answers true and decides
// the union, and true != flip gives false.
bool ns_character_set_node_contains(const CharacterSetNode& root, uint32_t c) {
  // One frame per open union or intersection: the node, the parity of the inversions above it
  // and the next operand to evaluate.
  struct Frame {
    const CharacterSetNode* node;
    bool flip;
    size_t next;
  };
  std::vector<Frame> stack;
  // Enters a subtree: a leaf answers at once, a combination opens a frame and answers later.
  auto enter = [&](const CharacterSetNode* n) -> std::optional<bool> {
    bool flip = false;
    while (n->kind == Kind::Inverted) {
      flip = !flip;
      n = n->children.front().get();
    }
    if (is_combination(n->kind)) {
      stack.push_back({n, flip, 0});
      // The empty answer matters: it replaces the previous sibling's result, which would otherwise
      // be taken as an operand of the frame just opened.
      return std::nullopt;
    }
    return leaf_contains(*n, c) != flip;
  };
  std::optional<bool> answer = enter(&root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    bool is_union = f.node->kind == Kind::Union;
    // A union is decided by its first member operand, an intersection by its first non-member;
    // when every operand has answered, the other way.
    bool decided = answer && *answer == is_union;
    // A combination without operands ends here on its first pass, a union with false and an
    // intersection with true, before flip is applied.
    if (decided || f.next == f.node->children.size()) {
      answer = (decided ? is_union : !is_union) != f.flip;
      stack.pop_back();
      continue;
    }
    // The operand is picked and next advanced before enter runs. enter may push a frame and move
    // the vector's storage, so f must not be used after this call.
    answer = enter(f.node->children[f.next++].get());
  }
  // Set by now: either the root was a leaf, or the last frame stored its result before it was
  // popped.
  return *answer;
}

bool ns_is_blank(uint32_t c) {
  if (c < 0x80) return c == 0x09 || c == 0x20;
  return c != 0x85 && c != 0x2028 && c != 0x2029 && is_scalar(c) && has(c, UCHAR_WHITE_SPACE);
}

std::vector<CharacterRange> ns_charset_property_ranges(const char* pattern) {
  std::vector<CharacterRange> out;
  UErrorCode status = U_ZERO_ERROR;
  // Widens the pattern one char to one unit, which is right for ASCII text only.
  std::u16string p(pattern, pattern + std::char_traits<char>::length(pattern));
  USet* set = uset_openPattern(reinterpret_cast<const UChar*>(p.data()), int32_t(p.size()), &status);
  if (U_FAILURE(status)) return out;
  for (int32_t i = 0, n = uset_getRangeCount(set); i < n; i++) {
    UChar32 first = 0, last = 0;
    status = U_ZERO_ERROR;
    uset_getItem(set, i, &first, &last, nullptr, 0, &status);
    if (U_SUCCESS(status)) out.push_back({uint32_t(first), uint32_t(last)});
  }
  uset_close(set);
  return out;
}

namespace {

constexpr uint32_t kLastScalar = 0x10FFFF;

std::vector<uint8_t> plane_bitmap(const CharacterSetNode& tree, uint32_t plane) {
  std::vector<uint8_t> map(kCharsetPlaneBytes, 0);
  // Value 0x41 sets bit 1 of byte 8, since 0x41 >> 3 is 8 and 0x41 & 7 is 1; the plane number is
  // not part of the position.
  for (uint32_t i = 0; i < 0x10000; i++)
    if (ns_character_set_node_contains(tree, (plane << 16) | i)) map[i >> 3] |= uint8_t(1u << (i & 7));
  return map;
}

}  // namespace

bool ns_charset_plane_has_member(const CharacterSetNode& tree, uint32_t plane) {
  if (plane > 16) return false;
  for (uint32_t c = plane << 16, end = c + 0x10000; c < end; c++)
    if (ns_character_set_node_contains(tree, c)) return true;
  return false;
}

std::vector<uint8_t> ns_charset_bitmap(const CharacterSetNode& tree) {
  // The basic plane is written even when it has no member, so the result is 8192 bytes plus 8193
  // for each further plane present.
  std::vector<uint8_t> out = plane_bitmap(tree, 0);
  for (uint32_t plane = 1; plane <= 16; plane++) {
    if (!ns_charset_plane_has_member(tree, plane)) continue;
    out.push_back(uint8_t(plane));
    std::vector<uint8_t> map = plane_bitmap(tree, plane);
    out.insert(out.end(), map.begin(), map.end());
  }
  return out;
}

CharacterSetTree ns_charset_from_bitmap(const std::vector<uint8_t>& bytes) {
  std::vector<CharacterRange> ranges;
  auto add_plane = [&](uint32_t base, const uint8_t* map, size_t size) {
    for (size_t i = 0; i < size * 8; i++) {
      if (!(map[i >> 3] & (1u << (i & 7)))) continue;
      uint32_t c = base + uint32_t(i);
      // Extends the run while bits follow one another, also from 0xFFFF into 0x10000 when plane 1
      // comes next. Records out of order or repeated leave the list unsorted, which
      // ns_charset_characters puts right at the end.
      if (!ranges.empty() && ranges.back().last + 1 == c) ranges.back().last = c;
      else ranges.push_back({c, c});
    }
  };
  add_plane(0, bytes.data(), std::min(bytes.size(), kCharsetPlaneBytes));
  for (size_t at = kCharsetPlaneBytes; at + 1 + kCharsetPlaneBytes <= bytes.size(); at += 1 + kCharsetPlaneBytes) {
    uint8_t plane = bytes[at];
    if (plane == 0 || plane > 16) break;
    add_plane(uint32_t(plane) << 16, bytes.data() + at + 1, kCharsetPlaneBytes);
  }
  return ns_charset_characters(std::move(ranges));
}

bool ns_charset_is_superset(const CharacterSetNode& a, const CharacterSetNode& b) {
  // Asks b first, so a is evaluated only for b's members, and the first one that a lacks ends the
  // walk.
  for (uint32_t c = 0; c <= kLastScalar; c++)
    if (ns_character_set_node_contains(b, c) && !ns_character_set_node_contains(a, c)) return false;
  return true;
}

}  // namespace vh
