/*
 * Cuts type strings into single types and measures them. type_end finds where one type stops, and
 * ns_signature_split_types repeats it along the string. measure turns one text into a size and an
 * alignment; for a structure or union it calls member_layouts, which splits the members and
 * measures them through measure again, so the two recurse into each other while depth counts the
 * levels. The public size and alignment functions start measure at depth 0 with whole set, and no
 * state is kept between calls.
 */
#include "runtime/foundation/signature_types.h"

#include <algorithm>
#include <cstring>

namespace vh {

namespace {

// The zero test is needed because strchr also finds the string's own terminator, which would make
// a NUL byte a qualifier.
bool is_qualifier(char c) { return c != 0 && std::strchr("NORVnor", c) != nullptr; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t skip_qualifiers(std::string_view s, size_t p) {
  while (p < s.size() && is_qualifier(s[p])) p++;
  return p;
}

// The end of the one type at p (after its qualifiers). A pointer takes the type it points to,
// walked in a loop rather than by recursion.
size_t type_end(std::string_view s, size_t p) {
  for (;;) {
    p = skip_qualifiers(s, p);
    if (p >= s.size()) return p;
    char c = s[p];
    if (c == '^') {
      if (++p >= s.size()) return p;
      continue;
    }
    if (c == '{' || c == '(' || c == '[') {
      char close = c == '{' ? '}' : c == '(' ? ')' : ']';
      // Only brackets of the opening kind are counted: in {a=(b=i)} the parentheses are passed
      // over and the brace decides the end.
      size_t depth = 0;
      for (size_t q = p; q < s.size(); q++) {
        if (s[q] == c) depth++;
        else if (s[q] == close && --depth == 0) return q + 1;
      }
      return s.size();
    }
    if (c == '@' && p + 1 < s.size() && s[p + 1] == '?') return p + 2;
    if (c == '@' && p + 1 < s.size() && s[p + 1] == '"') {
      size_t q = s.find('"', p + 2);
      return q == std::string_view::npos ? s.size() : q + 1;
    }
    if (c == 'b') {
      p++;
      while (p < s.size() && is_digit(s[p])) p++;
      return p;
    }
    return p + 1;
  }
}

struct Layout {
  uint64_t size = 0;
  uint64_t align = 4;
  uint64_t bits = 0;  // a structure member's bit-field width (size and align then do not count)
};

// Two values of up to 2^40 can be added, or one multiplied by ten, without overflowing 64 bits.
constexpr uint64_t kCap = uint64_t(1) << 40;  // sizes saturate here, far beyond any real type

uint64_t round_up(uint64_t v, uint64_t a) { return a <= 1 ? v : (v + a - 1) / a * a; }

// whole is true just for the text a caller asked about; members and elements pass false, so their
// arrays count in full.
Layout measure(std::string_view text, int depth, bool whole);

// The members' layouts of a compound text, or none past the nesting bound.
std::vector<Layout> member_layouts(std::string_view text, int depth) {
  std::vector<Layout> out;
  if (depth >= kSignatureMaxNesting) return out;
  for (const std::string& m : ns_signature_compound_members(text)) {
    size_t p = skip_qualifiers(m, 0);
    if (text[0] == '{' && p < m.size() && m[p] == 'b') {
      uint64_t width = 0;
      for (size_t q = p + 1; q < m.size() && is_digit(m[q]); q++) width = std::min(width * 10 + uint64_t(m[q] - '0'), kCap);
      // A width of 0 is stored as 1, since bits == 0 marks an ordinary member.
      out.push_back({0, 1, std::max<uint64_t>(width, 1)});
      continue;
    }
    out.push_back(measure(m, depth + 1, false));
  }
  return out;
}

Layout measure(std::string_view text, int depth, bool whole) {
  size_t p = skip_qualifiers(text, 0);
  if (p >= text.size()) return {0, 4};
  switch (text[p]) {
    case 'c': case 'C': case 'B': return {1, 1};
    case 's': case 'S': return {2, 2};
    case 'q': case 'Q': case 'd': return {8, 4};
    case 'v': return {0, 4};
    case '{': {
      // Consecutive bit-fields share bytes: their widths add up and the run takes whole bytes.
      uint64_t offset = 0, align = 1, bits = 0;
      // For {s=cib3b7}, c ends at 1, i is aligned to 4 and ends at 8, the 10 bits take 2 bytes,
      // and 10 rounds up to 12.
      for (const Layout& m : member_layouts(text.substr(p), depth)) {
        if (m.bits) {
          bits = std::min(bits + m.bits, kCap);
          continue;
        }
        offset = std::min(offset + (bits + 7) / 8, kCap);
        bits = 0;
        offset = std::min(round_up(offset, m.align) + m.size, kCap);
        align = std::max(align, m.align);
      }
      offset = std::min(offset + (bits + 7) / 8, kCap);
      return {std::min(round_up(offset, align), kCap), align};
    }
    case '(': {
      uint64_t size = 0;
      for (const Layout& m : member_layouts(text.substr(p), depth)) size = std::max(size, m.size);
      return {size, 4};
    }
    case '[': {
      if (whole) return {4, 4};
      // A member array: count times its element, aligned as the element.
      size_t q = p + 1;
      uint64_t count = 0;
      for (; q < text.size() && is_digit(text[q]); q++) count = std::min(count * 10 + uint64_t(text[q] - '0'), kCap);
      std::string_view rest = text.substr(q);
      if (!rest.empty() && rest.back() == ']') rest.remove_suffix(1);
      if (depth >= kSignatureMaxNesting) return {0, 1};
      // For [4s] as a member, count is 4 and the element measures 2, giving size 8 and alignment
      // 2.
      Layout e = measure(rest.substr(0, type_end(rest, 0)), depth + 1, false);
      // Dividing first avoids the product, which could overflow 64 bits.
      uint64_t size = e.size != 0 && count > kCap / e.size ? kCap : count * e.size;
      return {size, e.align};
    }
    default: return {4, 4};
  }
}

}  // namespace

std::vector<std::string> ns_signature_split_types(std::string_view s) {
  std::vector<std::string> out;
  size_t p = 0;
  // "v12@0:4@8" gives v, @, : and @; the digits after each type are skipped.
  while (p < s.size()) {
    size_t end = type_end(s, p);
    if (end == p) break;
    out.emplace_back(s.substr(p, end - p));
    p = end;
    while (p < s.size() && (is_digit(s[p]) || s[p] == '+' || s[p] == '-')) p++;
  }
  return out;
}

std::vector<std::string> ns_signature_compound_members(std::string_view text) {
  size_t eq = text.find('=');
  // The second test keeps the length below from wrapping when "=" is the last character.
  if (eq == std::string_view::npos || eq + 1 >= text.size()) return {};
  return ns_signature_split_types(text.substr(eq + 1, text.size() - 1 - (eq + 1)));
}

uint32_t ns_signature_type_size(std::string_view text) {
  return uint32_t(std::min<uint64_t>(measure(text, 0, true).size, 0xFFFFFFFFu));
}

uint32_t ns_signature_type_alignment(std::string_view text) { return uint32_t(measure(text, 0, true).align); }

bool ns_signature_returns_via_pointer(std::string_view text) {
  size_t p = skip_qualifiers(text, 0);
  return p < text.size() && (text[p] == '{' || text[p] == '(') && ns_signature_type_size(text) >= 5;
}

bool ns_signature_is_object_type(std::string_view text) {
  size_t p = skip_qualifiers(text, 0);
  return p < text.size() && text[p] == '@';
}

}  // namespace vh
