/*
 * Compares, searches, replaces and case-maps text without keeping any state between calls. UTF-8
 * input becomes UTF-16 units, or whole scalars for numeric comparison, and text results go back to
 * UTF-8. Diacritic and width folding is a pass of its own that runs before a comparison or a
 * search. For a search it also records where each folded unit came from, so that a match in the
 * folded text can be reported in the caller's units. ICU does the folding and the case mapping of
 * text that is not plain ASCII.
 */
#include "runtime/foundation/string_search.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <vector>

#include "runtime/foundation/string_text.h"

namespace vh {

namespace {

// The scalar values of valid UTF-8 text.
std::u32string scalars(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint8_t b = uint8_t(utf8[i]);
    // The lead byte alone decides the length, and continuation bytes are not checked, so the input
    // must be valid. C3 A9 gives n = 2 and c = 3, then (3 << 6) | 0x29 = 0xE9.
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    // The bound on i + k keeps a sequence cut off at the end from reading past the text; i then
    // steps beyond the size and the outer loop stops.
    for (int k = 1; k < n && i + k < utf8.size(); k++) c = (c << 6) | (uint8_t(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// A run of ASCII digits from i as an unsigned 128-bit number; a value that does not fit is 0.
unsigned __int128 digit_run(const std::u32string& s, size_t& i) {
  constexpr unsigned __int128 kMax = ~(unsigned __int128)0;
  unsigned __int128 v = 0;
  bool overflow = false;
  for (; i < s.size() && ascii_digit(s[i]); i++) {
    unsigned d = unsigned(s[i] - '0');
    // Tests v * 10 + d > kMax without computing it, since the product itself could wrap. After an
    // overflow the loop still runs on, so that i ends up past the whole run and the caller does
    // not read its tail as a second number.
    if (v > (kMax - d) / 10) overflow = true;
    if (!overflow) v = v * 10 + d;
  }
  return overflow ? 0 : v;
}

// Walks both texts together, by code point where either side is not at a digit and by value where
// both are. "a10" against "a9" passes the equal letters, then reads 10 and 9 and returns 1.
// Leading zeros do not count, so "007" and "7" compare equal though the texts differ.
int numeric_compare(std::string_view a, std::string_view b) {
  std::u32string x = scalars(a), y = scalars(b);
  size_t i = 0, j = 0;
  for (;;) {
    // The shorter text sorts first when it is a prefix of the other; testing y first also settles
    // the case where both end together as 0.
    if (j == y.size()) return i < x.size() ? 1 : 0;
    if (i == x.size()) return -1;
    if (!(ascii_digit(x[i]) && ascii_digit(y[j]))) {
      if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
      i++, j++;
      continue;
    }
    unsigned __int128 m = digit_run(x, i), n = digit_run(y, j);
    if (m != n) return m < n ? -1 : 1;
  }
}

int unit_compare(std::string_view a, std::string_view b) {
  std::u16string x = ns_utf16_units(a), y = ns_utf16_units(b);
  int c = x.compare(y);  // char16_t compares as unsigned
  // The library promises only the sign of its result, while callers expect exactly -1, 0 or 1.
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

char16_t fold_ascii(char16_t u) { return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u; }

using IcuMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Runs an ICU mapping with a buffer that may prove too small. On overflow ICU returns the length
// it needs, and the second attempt uses that. Any other failure gives back the source unmapped.
std::u16string map_units(std::u16string_view src, IcuMap map) {
  if (src.empty()) return {};
  std::u16string out(src.size() * 3 + 4, u'\0');
  for (int attempt = 0; attempt < 2; attempt++) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = map(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                    reinterpret_cast<const UChar*>(src.data()), int32_t(src.size()), "", &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      // Exactly n units leave no room for a terminator; ICU reports that as a warning, which
      // U_FAILURE does not count, so the second attempt succeeds.
      out.assign(size_t(n), u'\0');
      continue;
    }
    if (U_FAILURE(err)) return std::u16string(src);
    out.resize(size_t(n));
    return out;
  }
  return std::u16string(src);
}

// ASCII text maps byte by byte (the full mappings change nothing there but the letters between
// `from` and `from` + 25); any other text goes through ICU.
std::string map_text(std::string_view utf8, IcuMap map, char from) {
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) < 0x80; })) {
    std::string out(utf8);
    // Upper and lower case ASCII letters differ in bit 0x20 alone ('A' is 0x41, 'a' is 0x61), so
    // the same flip serves both directions and `from` picks which letters it touches.
    for (char& c : out)
      if (c >= from && c <= from + 25) c ^= 0x20;
    return out;
  }
  return ns_text_from_units(map_units(ns_utf16_units(utf8), map));
}

bool alphanumeric(UChar32 c) {
  // Setting bit 0x20 brings 'A' to 'Z' onto 'a' to 'z', so one range test covers both cases.
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  int8_t t = u_charType(c);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

void append_scalar(std::u16string& out, UChar32 c) {
  UChar buf[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(buf, n, c);
  out.append(reinterpret_cast<const char16_t*>(buf), size_t(n));
}

// One character as the diacritic- and width-insensitive options see it: its canonical
// decomposition without its nonspacing marks, and a full- or half-width form as its plain one.
void fold_scalar(UChar32 c, uint32_t options, std::u16string& out) {
  UErrorCode err = U_ZERO_ERROR;
  // Width goes before diacritics: the plain form is found first, then each of its scalars passes
  // through this function again for the marks. U+FF21 becomes 'A'.
  if ((options & kNsWidthInsensitive) && (c == 0x3000 || (c >= 0xFF01 && c <= 0xFFEE))) {
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(err);
    icu::UnicodeString folded;
    if (U_SUCCESS(err)) folded = nfkc->normalize(icu::UnicodeString(c), err);
    if (U_SUCCESS(err) && folded.length() > 0) {
      for (int32_t i = 0; i < folded.length();) {
        UChar32 d = folded.char32At(i);
        // Clearing the width bit limits the recursion to one level, even if a result lies in the
        // tested range again.
        fold_scalar(d, options & ~kNsWidthInsensitive, out);
        i += U16_LENGTH(d);
      }
      return;
    }
  }
  if (options & kNsDiacriticInsensitive) {
    // A mark standing alone adds nothing to the output, so "e" followed by U+0301 folds to the
    // same single unit as the precomposed U+00E9.
    if (u_charType(c) == U_NON_SPACING_MARK) return;
    err = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
    icu::UnicodeString parts;
    if (U_SUCCESS(err)) parts = nfd->normalize(icu::UnicodeString(c), err);
    if (U_SUCCESS(err) && parts.length() > 0) {
      for (int32_t i = 0; i < parts.length();) {
        UChar32 d = parts.char32At(i);
        if (u_charType(d) != U_NON_SPACING_MARK) append_scalar(out, d);
        i += U16_LENGTH(d);
      }
      return;
    }
  }
  append_scalar(out, c);
}

// The units [start, end) folded, with the index of the unit each folded unit came from.
struct FoldedUnits {
  std::u16string units;
  std::vector<uint32_t> from;  // per folded unit, the index of its character's first unit
};
FoldedUnits fold_units(std::u16string_view src, uint32_t options, uint32_t start, uint32_t end) {
  FoldedUnits f;
  for (uint32_t i = start; i < end;) {
    const uint32_t at = i;
    UChar32 c;
    // Reading is bounded by end, so a surrogate pair that the range cuts in two is taken as a lone
    // surrogate.
    U16_NEXT(src.data(), i, end, c);
    const size_t before = f.units.size();
    fold_scalar(c, options, f.units);
    // Keeps `from` as long as `units`: a character that folds to several units repeats its index,
    // and one that folds to nothing adds no entry. With marks dropped, e, U+0301, x gives "ex" and
    // {0, 2}.
    f.from.insert(f.from.end(), f.units.size() - before, at);
  }
  return f;
}

constexpr uint32_t kFoldingOptions = kNsDiacriticInsensitive | kNsWidthInsensitive;

}  // namespace

std::string ns_text_fold(std::string_view utf8, uint32_t options) {
  if (!(options & kFoldingOptions)) return std::string(utf8);
  const std::u16string units = ns_utf16_units(utf8);
  return ns_text_from_units(fold_units(units, options, 0, uint32_t(units.size())).units);
}

int ns_string_compare(std::string_view a, std::string_view b, uint32_t options) {
  // These strings own the text that a and b are pointed at below, so they must live until the
  // final comparison and not just inside the if blocks.
  std::string fa, fb;
  if (options & kFoldingOptions) {
    fa = ns_text_fold(a, options), fb = ns_text_fold(b, options);
    a = fa, b = fb;
  }
  std::string la, lb;
  if (options & kNsCaseInsensitive) {
    la = ns_text_lowercase(a), lb = ns_text_lowercase(b);
    a = la, b = lb;
  }
  return (options & kNsNumeric) ? numeric_compare(a, b) : unit_compare(a, b);
}

std::optional<uint32_t> ns_string_find_units(std::u16string_view hay, std::u16string_view needle, uint32_t options,
                                             uint32_t start, uint32_t end) {
  // The order matters: end < start is ruled out before end - start is computed. Past this line the
  // needle fits in the range, so `last` cannot wrap and matches() stays inside the haystack.
  if (needle.empty() || end < start || needle.size() > end - start || end > hay.size()) return std::nullopt;
  bool fold = options & kNsCaseInsensitive;
  auto matches = [&](uint32_t p) {
    for (size_t k = 0; k < needle.size(); k++) {
      char16_t h = hay[p + k], n = needle[k];
      if (fold ? fold_ascii(h) != fold_ascii(n) : h != n) return false;
    }
    return true;
  };
  uint32_t last = end - uint32_t(needle.size());
  bool back = options & kNsBackwards, anchored = options & kNsAnchored;
  if (anchored) {
    uint32_t p = back ? last : start;
    return matches(p) ? std::optional<uint32_t>(p) : std::nullopt;
  }
  if (back) {
    // The test comes before the decrement, so the body sees last down to start and the loop also
    // ends when start is 0, where p >= start would hold forever.
    for (uint32_t p = last + 1; p-- > start;)
      if (matches(p)) return p;
    return std::nullopt;
  }
  if (!fold) {  // the library's search, over the units of the range only
    // Cutting only the tail keeps the found position relative to the whole haystack.
    size_t at = hay.substr(0, end).find(needle, start);
    return at == std::u16string_view::npos ? std::nullopt : std::optional<uint32_t>(uint32_t(at));
  }
  for (uint32_t p = start; p <= last; p++)
    if (matches(p)) return p;
  return std::nullopt;
}

std::optional<NsUnitsMatch> ns_string_find_range(std::u16string_view hay, std::u16string_view needle,
                                                 uint32_t options, uint32_t start, uint32_t end) {
  if (!(options & kFoldingOptions)) {
    std::optional<uint32_t> at = ns_string_find_units(hay, needle, options, start, end);
    return at ? std::optional<NsUnitsMatch>({*at, uint32_t(needle.size())}) : std::nullopt;
  }
  if (end < start || end > hay.size()) return std::nullopt;
  const FoldedUnits h = fold_units(hay, options, start, end);
  const FoldedUnits n = fold_units(needle, options, 0, uint32_t(needle.size()));
  // The folded haystack holds just the range, so it is searched from 0 to its own end. A needle
  // made only of marks folds to nothing and is not found.
  std::optional<uint32_t> at = ns_string_find_units(h.units, n.units, options, 0, uint32_t(h.units.size()));
  if (!at) return std::nullopt;
  const uint32_t last = *at + uint32_t(n.units.size());  // one past the match in the folded units
  // The match takes whole characters, and the marks after its last one, which fold to nothing.
  size_t k = last;
  while (k < h.from.size() && h.from[k] == h.from[last - 1]) k++;
  // For "e" in c, a, f, e, U+0301, s with marks dropped, `from` is {0, 1, 2, 3, 5}. The match is
  // at 3 and k stops at 4, so to = 5 and the result is {3, 2}, mark included.
  const uint32_t to = k < h.from.size() ? h.from[k] : end;
  const uint32_t from = h.from[*at];
  return NsUnitsMatch{from, to - from};
}

NsUnitsReplaced ns_units_replace_in_range(std::u16string_view all, std::u16string_view target,
                                          std::u16string_view replacement, uint32_t options, uint32_t location,
                                          uint32_t length) {
  uint32_t size = uint32_t(all.size());
  if (location > size || target.empty()) return {std::u16string(all), 0, {}};
  uint32_t end = std::max(location, std::min<uint32_t>(size, location + length));  // a wrapped sum is empty
  NsUnitsReplaced out{std::u16string(all.substr(0, location)), 0, {}};
  uint32_t j = location;
  while (j < end) {
    // Options other than case are masked off, because a backwards search would return the last
    // match first and the loop would copy the earlier ones unreplaced.
    std::optional<uint32_t> at = ns_string_find_units(all, target, options & kNsCaseInsensitive, j, end);
    if (!at) {
      out.units += all.substr(j, end - j);
      break;
    }
    out.units += all.substr(j, *at - j);
    out.units += replacement;
    out.count++;
    out.at.push_back(*at);
    // Continues after the match in the original text, so matches do not overlap and inserted text
    // is not searched: "aa" in "aaa" is replaced once.
    j = *at + uint32_t(target.size());
  }
  out.units += all.substr(end);
  return out;
}

std::string ns_text_lowercase(std::string_view utf8) { return map_text(utf8, &u_strToLower, 'A'); }
std::string ns_text_uppercase(std::string_view utf8) { return map_text(utf8, &u_strToUpper, 'a'); }

std::string ns_text_capitalized(std::string_view utf8) {
  std::u16string units = ns_utf16_units(utf8), out;
  out.reserve(units.size());
  size_t i = 0;
  while (i < units.size()) {
    size_t begin = i;
    UChar32 c;
    U16_NEXT(units.data(), i, units.size(), c);
    if (!alphanumeric(c)) {
      out.append(units, begin, i - begin);
      continue;
    }
    // The run's first character is mapped apart from the rest. A digit counts as that first
    // character, so "3RD" becomes "3rd".
    out += map_units(std::u16string_view(units).substr(begin, i - begin), &u_strToUpper);
    size_t rest = i;
    while (i < units.size()) {
      size_t at = i;
      U16_NEXT(units.data(), i, units.size(), c);
      if (!alphanumeric(c)) {
        // Steps back to the character that ended the run, so that the outer loop copies it
        // unchanged.
        i = at;
        break;
      }
    }
    out += map_units(std::u16string_view(units).substr(rest, i - rest), &u_strToLower);
  }
  return ns_text_from_units(out);
}

}  // namespace vh
