// String comparison, search and case mapping over host text, in the platform's UTF-16 terms. Pure
// functions; the NSString methods that use them live in string_search_methods.cpp.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// NSStringCompareOptions bits that have an effect.
constexpr uint32_t kNsCaseInsensitive = 1;
constexpr uint32_t kNsBackwards = 4;
constexpr uint32_t kNsAnchored = 8;
constexpr uint32_t kNsNumeric = 64;
constexpr uint32_t kNsDiacriticInsensitive = 128;
constexpr uint32_t kNsWidthInsensitive = 256;
constexpr uint32_t kNsForcedOrdering = 512;

// -1, 0 or 1. Bit 1: both texts lowercased first (full mappings). Bit 64: runs of ASCII digits
// compare by value (a run too long for 128 bits counts as 0). Otherwise UTF-16 unit order.
// Bit 128 drops the marks of accented letters, bit 256 takes full- and half-width forms as
// their plain ones, before either comparison.
int ns_string_compare(std::string_view a, std::string_view b, uint32_t options);
// The device locale's (en_US) collation: "apple" before "Zebra". Bit 1 ignores case, bit 64 orders
// runs of digits by value, bits 128 and 256 fold as above, and bit 512 orders texts the collation
// finds equal by their units.
int ns_string_localized_compare(std::string_view a, std::string_view b, uint32_t options);
// The text as bits 128 and 256 see it (unchanged without them).
std::string ns_text_fold(std::string_view utf8, uint32_t options);
// The position of the needle within the units [start, end) of the haystack. Bit 1 folds A-Z only;
// bit 4 searches from the end; bit 8 tries only start (with 4: only end - needle length).
std::optional<uint32_t> ns_string_find_units(std::u16string_view haystack, std::u16string_view needle,
                                             uint32_t options, uint32_t start, uint32_t end);

// The match of the needle within [start, end) as a location and length in the haystack's units:
// ns_string_find_units, and with bits 128 or 256 the same search over the folded texts, a match
// mapped back to the units it folded from (the marks that follow it included).
struct NsUnitsMatch {
  uint32_t location = 0, length = 0;
};
std::optional<NsUnitsMatch> ns_string_find_range(std::u16string_view haystack, std::u16string_view needle,
                                                 uint32_t options, uint32_t start, uint32_t end);

// The units with every occurrence of the target in [location, min(length, location + count))
// replaced, found left to right with bit 1 folding only; the number of replacements. An empty
// target or a location beyond the units replaces nothing.
struct NsUnitsReplaced {
  std::u16string units;
  uint32_t count = 0;
  std::vector<uint32_t> at;  // where each replaced occurrence began in the original units
};
NsUnitsReplaced ns_units_replace_in_range(std::u16string_view units, std::u16string_view target,
                                          std::u16string_view replacement, uint32_t options, uint32_t location,
                                          uint32_t length);

// Full, language-independent case mappings (final sigma, ß to SS).
std::string ns_text_lowercase(std::string_view utf8);
std::string ns_text_uppercase(std::string_view utf8);
// The first alphanumeric of each run uppercased, the rest of the run lowercased.
std::string ns_text_capitalized(std::string_view utf8);

}  // namespace vh
