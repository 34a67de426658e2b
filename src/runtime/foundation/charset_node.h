// Character sets as expression trees over 32-bit values: predefined classes tested through Unicode
// properties on demand, explicit values held as sorted disjoint ranges (so a range of four billion
// values is one entry), and inversion, union and intersection over other trees. A node never
// changes once built, so trees share subtrees instead of copying them; evaluation and freeing walk
// with an explicit stack, so a tree of any depth neither recurses nor overflows the host stack.
// Pure host code: CoreFoundation's character sets use the same trees.
//
//   CharacterSetTree t = ns_charset_union(ns_charset_predefined(CharacterSetKind::Letter),
//                                         ns_charset_with_range(0x30, 10));
//   bool yes = ns_character_set_node_contains(*t, 'x');
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vh {

enum class CharacterSetKind : uint8_t {
  Whitespace,            // White_Space without the newline characters
  WhitespaceAndNewline,  // White_Space
  Newline,               // U+000A-U+000D, U+0085, U+2028, U+2029
  DecimalDigit,          // ASCII digits and the categories Nd, Nl, No
  Letter,                // ASCII letters and Alphabetic
  Alphanumeric,          // Letter or DecimalDigit
  Punctuation,           // the 32 ASCII punctuation characters only
  Uppercase,             // A-Z and Uppercase
  Lowercase,             // a-z and Lowercase
  Characters,            // exactly the values of `ranges`
  Inverted,              // every value children[0] does not contain
  Union,                 // values some child contains (none for no children)
  Intersection,          // values every child contains (all for no children)
};

// The values first to last, both included.
struct CharacterRange {
  uint32_t first = 0;
  uint32_t last = 0;
  bool operator==(const CharacterRange&) const = default;
};

struct CharacterSetNode;
using CharacterSetTree = std::shared_ptr<const CharacterSetNode>;

struct CharacterSetNode {
  CharacterSetKind kind = CharacterSetKind::Characters;
  std::vector<CharacterRange> ranges;      // Characters: ascending, disjoint, never adjacent
  std::vector<CharacterSetTree> children;  // Inverted: one; Union and Intersection: the operands
  CharacterSetNode() = default;
  CharacterSetNode(const CharacterSetNode&) = delete;
  CharacterSetNode& operator=(const CharacterSetNode&) = delete;
  ~CharacterSetNode();  // frees the subtrees nothing else shares, iteratively
};

// Trees of each kind. A predefined kind other than the nine classes gives the empty set.
CharacterSetTree ns_charset_predefined(CharacterSetKind kind);
CharacterSetTree ns_charset_empty();
// The values of the ranges (in any order, overlapping or not).
CharacterSetTree ns_charset_characters(std::vector<CharacterRange> ranges);
// The values location to location + length - 1 (clipped at 0xFFFFFFFF); length 0 is empty.
CharacterSetTree ns_charset_with_range(uint32_t location, uint32_t length);
// Every UTF-16 unit of the units (a surrogate pair adds both units).
CharacterSetTree ns_charset_with_units(std::u16string_view units);
// The ranges of units, sorted and merged.
std::vector<CharacterRange> ns_charset_ranges_of_units(std::u16string_view units);

// The tree with more values: merged into the ranges when the tree is a Characters node, otherwise
// a union of the tree and the values.
CharacterSetTree ns_charset_add(const CharacterSetTree& tree, std::vector<CharacterRange> ranges);
// The complement; the complement of a complement is its inner tree.
CharacterSetTree ns_charset_invert(const CharacterSetTree& tree);
// Union and intersection of two trees; an operand of the same kind lends its operands (up to a
// bound, past which the trees nest), so repeated unions stay one flat node.
CharacterSetTree ns_charset_union(const CharacterSetTree& a, const CharacterSetTree& b);
CharacterSetTree ns_charset_intersection(const CharacterSetTree& a, const CharacterSetTree& b);

// Whether the tree contains the value. Predefined kinds hold only Unicode scalar values (no
// surrogates, nothing above U+10FFFF) and test their ASCII answers before any property lookup.
bool ns_character_set_node_contains(const CharacterSetNode& node, uint32_t value);
// The values of a Unicode property pattern ("[:Lt:]", "[[:Mn:][:Mc:]]"); empty for a pattern the
// property library refuses.
std::vector<CharacterRange> ns_charset_property_ranges(const char* pattern);

// The bitmap form of a set: the basic plane's 8192 bytes (bit (c & 7) of byte (c >> 3)), then a
// (plane number, 8192 bytes) record for each supplementary plane with a member.
inline constexpr size_t kCharsetPlaneBytes = 8192;
std::vector<uint8_t> ns_charset_bitmap(const CharacterSetNode& tree);
// The set of a bitmap form: a shorter basic plane lacks the rest, which count as absent; a record
// of plane 0 or above 16, or cut short, ends the reading.
CharacterSetTree ns_charset_from_bitmap(const std::vector<uint8_t>& bytes);
// Whether the tree has a member in the plane (0-16; any other has none).
bool ns_charset_plane_has_member(const CharacterSetNode& tree, uint32_t plane);
// Every member of b is one of a's.
bool ns_charset_is_superset(const CharacterSetNode& a, const CharacterSetNode& b);

// Whitespace without newlines: U+0009, U+0020 and the White_Space characters above U+007F other
// than U+0085, U+2028 and U+2029.
bool ns_is_blank(uint32_t value);

}  // namespace vh
