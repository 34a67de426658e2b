// The rest of the xmlStr and xmlUTF8 string functions, qualified-name helpers and name checks,
// and the allocator cells (xmlMalloc, xmlRealloc, xmlMallocAtomic, xmlMemStrdup beside xmlFree).
// Strings handed out are new guest-heap blocks the app frees with xmlFree; strings the app passes
// are read with the checked accessors, byte for byte, as the library reads them.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/libc/format.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/stdlib.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

// Implements string, UTF-8, qualified-name and allocator calls on strings that live in the
// emulated process, addressed by GuestAddr. A call typically views its input through text, which
// stops before the NUL, works on that view in host code, and returns either the original address
// plus an offset or a new block from xml_alloc_guest_cstr. Name validation decodes to code points
// first and then applies one rule set chosen by a NameForm. The allocator part keeps one pointer
// cell per function in static guest memory, made on first use and rewritten by xmlMemSetup. The
// two tables at the end bind symbol names to these functions and cell builders.
std::string_view text(Environment& env, GuestAddr s) { return env.mem().cstr_bytes(s); }

// ---- copies and joins

GuestAddr xmlStrndup(Environment& env, GuestAddr s, int32_t len) {
  // A negative length is refused here because GuestSize(len) below would turn it into a huge
  // unsigned count.
  if (!s || len < 0) return 0;
  // Takes exactly len bytes without looking for a NUL, so the whole range from s must be readable
  // even when the string ends earlier.
  auto bytes = env.mem().bytes(s, GuestSize(len));
  return xml_alloc_guest_cstr(env, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

GuestAddr xmlCharStrdup(Environment& env, GuestAddr s) { return s ? xml_alloc_guest_cstr(env, text(env, s)) : 0; }

// cur grows in place (a guest-heap block of the app's) to hold the added bytes.
GuestAddr append(Environment& env, GuestAddr cur, std::string_view add) {
  // The offset of the old NUL: with "abc" in cur and "de" added, 6 bytes are requested and "de" is
  // written from offset 3, over that NUL.
  size_t size = text(env, cur).size();
  GuestAddr grown = libc_realloc_block(env, cur, GuestSize(size + add.size() + 1));
  // The result replaces cur, since the reallocation may move the block; the app must go on with
  // the returned address.
  if (!grown) return 0;
  env.mem().write_cstr(GuestAddr(grown + size), add);
  return grown;
}

GuestAddr xmlStrncat(Environment& env, GuestAddr cur, GuestAddr add, int32_t len) {
  // Tested before the sign of len, so a null add gives cur back even with a negative length.
  if (!add || len == 0) return cur;
  if (len < 0) return 0;
  // With nothing to extend, the result is a new block holding the first len bytes of add.
  if (!cur) return xmlStrndup(env, add, len);
  auto bytes = env.mem().bytes(add, GuestSize(len));
  return append(env, cur, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

GuestAddr xmlStrcat(Environment& env, GuestAddr cur, GuestAddr add) {
  if (!add) return cur;
  if (!cur) return xmlCharStrdup(env, add);
  // The added text is copied to the host before append reallocates cur, so joining a string to
  // itself does not read a block that has moved.
  return append(env, cur, std::string(text(env, add)));
}

GuestAddr xmlStrncatNew(Environment& env, GuestAddr a, GuestAddr b, int32_t len) {
  // A negative length means the whole of b, so its size is measured here; the later steps then see
  // a length of 0 or more.
  if (len < 0) {
    if (!b) return xmlCharStrdup(env, a);
    len = int32_t(text(env, b).size());
  }
  // Even with nothing to join, the result is a copy of a and not a itself, so the app can free it
  // separately; a null a gives 0.
  if (!b || len == 0) return xmlCharStrdup(env, a);
  if (!a) return xmlStrndup(env, b, len);
  auto bytes = env.mem().bytes(b, GuestSize(len));
  std::string joined(text(env, a));
  joined.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return xml_alloc_guest_cstr(env, joined);
}

// ---- comparisons and searches (ASCII case folding, as the library's own table)

int fold(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The library's comparison: NULL before everything; at most n bytes when n is given.
int32_t compare(Environment& env, GuestAddr a, GuestAddr b, bool fold_case, int64_t n) {
  // A negative n means no limit, and 0 compares nothing. Equal addresses cover two nulls, so the
  // next two lines deal with a single null.
  if (n == 0 || a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  std::string_view x = text(env, a), y = text(env, b);
  for (size_t i = 0;; i++) {
    if (n > 0 && int64_t(i) >= n) return 0;
    // Past its end a text reads as 0, standing in for the NUL, so a shorter string sorts first:
    // "ab" against "abc" gives 0 - 99 = -99. The bytes are taken unsigned, so 0xC3 counts as 195
    // and sorts after ASCII.
    int cx = i < x.size() ? uint8_t(x[i]) : 0, cy = i < y.size() ? uint8_t(y[i]) : 0;
    if (fold_case) {
      cx = fold(cx);
      cy = fold(cy);
    }
    if (cx != cy) return cx - cy;
    // Both bytes are equal here, so a 0 means both texts have ended; without this return the loop
    // would go on comparing zeros.
    if (cx == 0) return 0;
  }
}

int32_t xmlStrncmp(Environment& env, GuestAddr a, GuestAddr b, int32_t n) {
  // The guard is needed because compare takes a negative n as unlimited.
  return n <= 0 ? 0 : compare(env, a, b, false, n);
}
int32_t xmlStrcasecmp(Environment& env, GuestAddr a, GuestAddr b) { return compare(env, a, b, true, -1); }
int32_t xmlStrncasecmp(Environment& env, GuestAddr a, GuestAddr b, int32_t n) {
  return n <= 0 ? 0 : compare(env, a, b, true, n);
}

int32_t xmlStrQEqual(Environment& env, GuestAddr prefix, GuestAddr name, GuestAddr s) {
  // Without a prefix the whole of s must equal name; two nulls count as equal through the address
  // comparison.
  if (!prefix) return name == s || (name && s && text(env, name) == text(env, s)) ? 1 : 0;
  if (!name || !s) return 0;
  // Builds the joined form for one comparison: prefix "a" and name "b" match s only when it is
  // "a:b".
  std::string q(text(env, prefix));
  q += ':';
  q += text(env, name);
  return text(env, s) == q ? 1 : 0;
}

GuestAddr xmlStrchr(Environment& env, GuestAddr s, uint8_t c) {
  if (!s) return 0;
  std::string_view t = text(env, s);
  size_t at = t.find(char(c));
  // The offset found in the view is added to s, so the result points into the app's own string. A
  // search for the NUL itself gives 0, as the view ends before it.
  return at == std::string_view::npos ? 0 : GuestAddr(s + at);
}

GuestAddr find(Environment& env, GuestAddr s, GuestAddr value, bool fold_case) {
  if (!s || !value) return 0;
  std::string_view t = text(env, s), v = text(env, value);
  // An empty value is found at the start. Left to std::search, an empty value in an empty text
  // would return t.end() and be taken for not found.
  if (v.empty()) return s;
  auto eq = [&](char a, char b) { return fold_case ? fold(uint8_t(a)) == fold(uint8_t(b)) : a == b; };
  auto it = std::search(t.begin(), t.end(), v.begin(), v.end(), eq);
  return it == t.end() ? 0 : GuestAddr(s + (it - t.begin()));
}
GuestAddr xmlStrstr(Environment& env, GuestAddr s, GuestAddr v) { return find(env, s, v, false); }
GuestAddr xmlStrcasestr(Environment& env, GuestAddr s, GuestAddr v) { return find(env, s, v, true); }

// At most len - 1 bytes and a NUL; the result is the formatted length, -1 without a buffer.
int32_t str_printf(Environment& env, GuestAddr buffer, int32_t len, GuestAddr fmt, GuestVarArgs& args) {
  // Rejecting len below 1 also keeps size_t(len) - 1 from wrapping below.
  if (!buffer || !fmt || len <= 0) return -1;
  std::string out = libc_format_printf(env, text(env, fmt), args);
  // Measured before the cut: 10 formatted bytes with len 4 store 3 bytes and a NUL, and the result
  // is still 10.
  int32_t full = int32_t(std::min<size_t>(out.size(), INT32_MAX));
  if (out.size() >= size_t(len)) out.resize(size_t(len) - 1);
  env.mem().write_cstr(buffer, out);
  return full;
}
int32_t xmlStrPrintf(Environment& env, GuestAddr buffer, int32_t len, GuestAddr fmt, GuestVarArgs args) {
  return str_printf(env, buffer, len, fmt, args);
}
int32_t xmlStrVPrintf(Environment& env, GuestAddr buffer, int32_t len, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return str_printf(env, buffer, len, fmt, args);
}

// ---- UTF-8

// The bytes of the UTF-8 sequence a lead byte opens (1 to 4), 0 for a byte that opens none.
int lead_size(uint8_t c) {
  // Decided by the high bits alone: 0xC3 gives 2 and 0xE2 gives 3, while a continuation byte such
  // as 0xA9 gives 0. Whether the following bytes fit is left to the callers.
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 0;
}

int32_t xmlUTF8Size(Environment& env, GuestAddr s) {
  if (!s) return -1;
  // Reads just the first byte, so an empty string gives 1: its NUL counts as a one-byte character.
  int n = lead_size(env.mem().read_u8(s));
  return n ? n : -1;
}

// The characters of a text by the lead bytes, as the library counts them; -1 for a broken one.
int32_t xmlUTF8Strlen(Environment& env, GuestAddr s) {
  if (!s) return -1;
  std::string_view t = text(env, s);
  int32_t count = 0;
  for (size_t i = 0; i < t.size(); count++) {
    int n = lead_size(uint8_t(t[i]));
    if (!n) return -1;
    // Checks that the continuation bytes exist and have the form 10xxxxxx, so a sequence cut off
    // by the end gives -1. For the bytes C3 A9 61, i goes 0, 2, 3 and the count is 2.
    for (int k = 1; k < n; k++)
      if (i + size_t(k) >= t.size() || (uint8_t(t[i + size_t(k)]) & 0xC0) != 0x80) return -1;
    i += size_t(n);
  }
  return count;
}

int32_t xmlUTF8Charcmp(Environment& env, GuestAddr a, GuestAddr b) {
  if (!a) return b ? -1 : 0;
  // The comparison covers as many bytes as a's first character has; a null b reaches compare and
  // gives 1.
  return xmlStrncmp(env, a, b, xmlUTF8Size(env, a));
}

// The bytes of the first len characters (fewer at the text's end).
size_t prefix_bytes(std::string_view t, int64_t len) {
  size_t i = 0;
  while (len-- > 0 && i < t.size()) {
    uint8_t c = uint8_t(t[i++]);
    // Each left shift exposes the next length bit of the lead byte, one for each continuation
    // byte: 0xE2 (11100010) stays above 0x7F for two shifts, so two more bytes are taken. A stray
    // continuation byte drops out at the first shift and counts as one character.
    if (c & 0x80)
      while ((c <<= 1) & 0x80) {
        // Keeps i within the text when its last sequence is cut short, so callers can use the
        // result as a length.
        if (i >= t.size()) break;
        i++;
      }
  }
  return i;
}

int32_t xmlUTF8Strsize(Environment& env, GuestAddr s, int32_t len) {
  if (!s || len <= 0) return 0;
  return int32_t(prefix_bytes(text(env, s), len));
}

GuestAddr xmlUTF8Strndup(Environment& env, GuestAddr s, int32_t len) {
  if (!s || len < 0) return 0;
  std::string_view t = text(env, s);
  // A len beyond the text's characters copies the whole text.
  return xml_alloc_guest_cstr(env, t.substr(0, prefix_bytes(t, len)));
}

// The address of character pos, or 0 past the end or in a broken sequence.
GuestAddr xmlUTF8Strpos(Environment& env, GuestAddr s, int32_t pos) {
  if (!s || pos < 0) return 0;
  std::string_view t = text(env, s);
  size_t i = 0;
  // Steps over pos characters. In "ab" position 2 is the address of the NUL, and position 3 gives
  // 0.
  while (pos--) {
    if (i >= t.size()) return 0;
    uint8_t c = uint8_t(t[i++]);
    if (c & 0x80) {
      // A continuation byte where a lead byte is due means a broken sequence; unlike prefix_bytes,
      // this walk refuses it.
      if ((c & 0xC0) != 0xC0) return 0;
      while ((c <<= 1) & 0x80)
        if (i >= t.size() || (uint8_t(t[i++]) & 0xC0) != 0x80) return 0;
    }
  }
  return GuestAddr(s + i);
}

int32_t xmlUTF8Strloc(Environment& env, GuestAddr s, GuestAddr c) {
  if (!s || !c) return -1;
  int32_t size = xmlUTF8Size(env, c);
  if (size < 1) return -1;
  std::string_view t = text(env, s);
  // Just the first character of c is searched for; what follows it in c is ignored.
  std::string_view want = text(env, c).substr(0, size_t(size));
  for (int32_t index = 0; !t.empty(); index++) {
    // The result counts characters, not bytes: looking for "b" in "éb" gives 1 although it lies at
    // byte 2. Stepping by whole characters also keeps a match from starting inside one.
    if (t.substr(0, want.size()) == want) return index;
    int n = lead_size(uint8_t(t[0]));
    if (!n || size_t(n) > t.size()) return -1;
    t.remove_prefix(size_t(n));
  }
  return -1;
}

GuestAddr xmlUTF8Strsub(Environment& env, GuestAddr s, int32_t start, int32_t len) {
  if (!s || start < 0 || len < 0) return 0;
  GuestAddr at = xmlUTF8Strpos(env, s, start);
  // A start exactly at the text's end still has an address and gives a new empty string; a later
  // start gives 0.
  if (!at) return 0;
  return xmlUTF8Strndup(env, at, len);
}

int32_t xmlCheckUTF8(Environment& env, GuestAddr s) {
  if (!s) return 0;
  return utf8_is_valid(text(env, s)) ? 1 : 0;
}

// The character at s within len bytes; *len becomes its size. -1 (and *len 0) when broken.
int32_t xmlGetUTF8Char(Environment& env, GuestAddr s, GuestAddr len_ptr) {
  if (!s || !len_ptr) return -1;
  GuestMemory& mem = env.mem();
  int32_t avail = int32_t(mem.read_u32(len_ptr));
  // The byte at s is read only when the app says at least one is available.
  uint8_t c = avail > 0 ? mem.read_u8(s) : 0;
  int n = lead_size(c);
  if (avail < 1 || !n || n > avail) {
    mem.write_u32(len_ptr, 0);
    return -1;
  }
  // The mask keeps the lead byte's payload: 5 bits for two bytes, 4 for three, 3 for four. E2 82
  // AC starts as 2, becomes 0x82 after the second byte and 0x20AC after the third.
  uint32_t cp = n == 1 ? c : uint32_t(c & (0x7F >> n));
  for (int k = 1; k < n; k++) {
    uint8_t b = mem.read_u8(GuestAddr(s + k));
    if ((b & 0xC0) != 0x80) {
      mem.write_u32(len_ptr, 0);
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  mem.write_u32(len_ptr, uint32_t(n));
  return int32_t(cp);
}

// ---- qualified names

// "prefix:ncname" in the app's buffer when it fits, else in a new block; ncname itself without
// a prefix.
GuestAddr xmlBuildQName(Environment& env, GuestAddr ncname, GuestAddr prefix, GuestAddr memory, int32_t len) {
  if (!ncname) return 0;
  // The result may be ncname, memory or a new block, so the app has to compare addresses before it
  // frees the result.
  if (!prefix) return ncname;
  std::string q(text(env, prefix));
  q += ':';
  q += text(env, ncname);
  // The extra 1 is for the NUL: "a:b" needs a len of at least 4 to go into the app's buffer.
  if (memory && len > 0 && q.size() + 1 <= size_t(len)) {
    env.mem().write_cstr(memory, q);
    return memory;
  }
  return xml_alloc_guest_cstr(env, q);
}

// The local part of "prefix:local" as a new string, with the prefix's copy written; 0 (and no
// prefix) for a name without one.
GuestAddr xmlSplitQName2(Environment& env, GuestAddr name, GuestAddr prefix_out) {
  if (!prefix_out) return 0;
  // Cleared first, so the later returns of 0 leave the app with a null prefix and not an old
  // value.
  env.mem().write_u32(prefix_out, 0);
  if (!name) return 0;
  std::string_view t = text(env, name);
  size_t colon = t.find(':');
  // The split is at the first colon, so "a:b:c" gives "a" and "b:c"; a leading colon counts as no
  // prefix.
  if (t.empty() || t[0] == ':' || colon == std::string_view::npos) return 0;
  env.mem().write_u32(prefix_out, xml_alloc_guest_cstr(env, t.substr(0, colon)));
  return xml_alloc_guest_cstr(env, t.substr(colon + 1));
}

// The address of the local part inside name, with the prefix's length written; 0 without one.
GuestAddr xmlSplitQName3(Environment& env, GuestAddr name, GuestAddr len_out) {
  if (!name || !len_out) return 0;
  std::string_view t = text(env, name);
  size_t colon = t.find(':');
  if (t.empty() || t[0] == ':' || colon == std::string_view::npos) return 0;
  // Written only on success; on the returns of 0 the app's value stays as it was. For "svg:rect"
  // it is 3, and the result is name + 4, inside the app's string.
  env.mem().write_u32(len_out, uint32_t(colon));
  return GuestAddr(name + colon + 1);
}

// ---- name checks (XML 1.0 names; 0 when valid)

bool name_start(uint32_t c) {
  // The colon counts as a start character here; valid_name decides where one is allowed. The gaps
  // at 0xD7, 0xF7 and 0x37E are deliberate exclusions of the XML name grammar.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool name_char(uint32_t c) {
  return name_start(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
bool blank(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The forms differ in colons and in the first character: "a:b" passes as all but ncname, "a:b:c"
// as name and nmtoken, and "1a" as nmtoken alone.
enum class NameForm { ncname, qname, name, nmtoken };

bool valid_name(std::u32string_view s, NameForm form) {
  if (s.empty()) return false;
  auto part_ok = [&](std::u32string_view p, bool allow_colon) {
    if (p.empty()) return false;
    // Just the first character has the stricter rule, and nmtoken drops it; the loop below still
    // tests that character with name_char.
    if (form != NameForm::nmtoken && !name_start(p[0])) return false;
    for (char32_t c : p) {
      if (!name_char(c)) return false;
      if (c == ':' && !allow_colon) return false;
    }
    return true;
  };
  switch (form) {
    case NameForm::ncname: return part_ok(s, false);
    case NameForm::name:
    case NameForm::nmtoken: return part_ok(s, true);
    case NameForm::qname: {
      size_t colon = s.find(U':');
      if (colon == std::u32string_view::npos) return part_ok(s, false);
      // Both sides of the first colon must be names without one, so ":a", "a:" and "a:b:c" all
      // fail.
      return part_ok(s.substr(0, colon), false) && part_ok(s.substr(colon + 1), false);
    }
  }
  return false;
}

// The form is a template argument so that every form has its own function address for the table.
// The result is 0 for a valid name, 1 for an invalid one and -1 for null.
template <NameForm kForm>
int32_t validate(Environment& env, GuestAddr value, int32_t space) {
  if (!value) return -1;
  std::string_view t = text(env, value);
  if (!utf8_is_valid(t)) return 1;
  std::vector<uint32_t> cps = utf8_decode(t);
  std::u32string s(cps.begin(), cps.end());
  // A nonzero space strips blanks at the ends only: " a " is valid, "a b" is not, and a text of
  // blanks becomes empty and fails.
  if (space) {
    while (!s.empty() && blank(s.front())) s.erase(s.begin());
    while (!s.empty() && blank(s.back())) s.pop_back();
  }
  return valid_name(s, kForm) ? 0 : 1;
}

// ---- the allocator

// Each allocator function's cell holds the C library's function of that name until the app's
// xmlMemSetup gives its own; the library reads its calls through the cells.
struct XmlAllocatorCells {
  // These are the guest addresses of the cells, not of the allocator functions stored in them; 0
  // means the cell is not made yet.
  GuestAddr malloc = 0, realloc = 0, malloc_atomic = 0, strdup = 0;
};

GuestAddr cell(Environment& env, GuestAddr XmlAllocatorCells::*slot, const char* symbol) {
  auto& cells = env_state<XmlAllocatorCells>(env);
  // Made once and then kept, so the address an app has bound stays right, and a function stored by
  // xmlMemSetup is not overwritten by a later lookup.
  if (!(cells.*slot)) {
    cells.*slot = mem_static_alloc(env, 4);
    env.mem().write_u32(cells.*slot, dyld_lookup_symbol(env, symbol).value_or(0));
  }
  return cells.*slot;
}
GuestAddr build_malloc(Environment& env) { return cell(env, &XmlAllocatorCells::malloc, "_malloc"); }
// Starts with the same function as xmlMalloc but has its own cell, because the two are separate
// variables to the app.
GuestAddr build_malloc_atomic(Environment& env) {
  return cell(env, &XmlAllocatorCells::malloc_atomic, "_malloc");
}
GuestAddr build_realloc(Environment& env) { return cell(env, &XmlAllocatorCells::realloc, "_realloc"); }
GuestAddr build_strdup(Environment& env) { return cell(env, &XmlAllocatorCells::strdup, "_strdup"); }

// xmlMemSetup: the app's four functions take the cells' places (all four are needed).
int32_t xmlMemSetup(Environment& env, GuestAddr free_fn, GuestAddr malloc_fn, GuestAddr realloc_fn,
                    GuestAddr strdup_fn) {
  // Tested before the first write, so an incomplete set changes none of the cells.
  if (!free_fn || !malloc_fn || !realloc_fn || !strdup_fn) return -1;
  GuestMemory& mem = env.mem();
  mem.write_u32(xml_free_cell(env), free_fn);
  // The builder makes the cell if it does not exist yet, filled with the C library's function, and
  // the write then replaces that.
  mem.write_u32(build_malloc(env), malloc_fn);
  mem.write_u32(build_malloc_atomic(env), malloc_fn);
  mem.write_u32(build_realloc(env), realloc_fn);
  mem.write_u32(build_strdup(env), strdup_fn);
  return 0;
}

int32_t xmlMemGet(Environment& env, GuestAddr free_out, GuestAddr malloc_out, GuestAddr realloc_out,
                  GuestAddr strdup_out) {
  GuestMemory& mem = env.mem();
  // A null output is skipped, so the app can ask for some of the functions.
  if (free_out) mem.write_u32(free_out, mem.read_u32(xml_free_cell(env)));
  if (malloc_out) mem.write_u32(malloc_out, mem.read_u32(build_malloc(env)));
  if (realloc_out) mem.write_u32(realloc_out, mem.read_u32(build_realloc(env)));
  if (strdup_out) mem.write_u32(strdup_out, mem.read_u32(build_strdup(env)));
  return 0;
}

// Goes straight to the guest heap and not through the xmlMalloc cell, so a function given to
// xmlMemSetup does not change this call.
GuestAddr xmlMemMalloc(Environment& env, GuestSize size) { return env.heap.alloc(size); }
GuestAddr xmlMemRealloc(Environment& env, GuestAddr p, GuestSize size) { return libc_realloc_block(env, p, size); }
void xmlMemFree(Environment& env, GuestAddr p) {
  if (p) env.heap.free(p);
}

// The version the phone has: 2.7.3.
GuestAddr build_parser_version(Environment& env) {
  // Six bytes hold the five digits and the NUL.
  GuestAddr text_at = mem_static_alloc(env, 6);
  env.mem().write_cstr(text_at, "20703");
  // The symbol is a pointer variable, so what is bound is the address of a word that holds the
  // text's address.
  return mem_static_word(env, text_at);
}
void xmlCheckVersion(Environment&, int32_t) {}

// xmlCharStrndup shares xmlStrndup, as the two differ only in the C type of their argument.
constexpr HostFunctionEntry kStringFunctions[] = {
    {"_xmlStrndup", host_fn<&xmlStrndup>},
    {"_xmlCharStrdup", host_fn<&xmlCharStrdup>},
    {"_xmlCharStrndup", host_fn<&xmlStrndup>},
    {"_xmlStrcat", host_fn<&xmlStrcat>},
    {"_xmlStrncat", host_fn<&xmlStrncat>},
    {"_xmlStrncatNew", host_fn<&xmlStrncatNew>},
    {"_xmlStrncmp", host_fn<&xmlStrncmp>},
    {"_xmlStrcasecmp", host_fn<&xmlStrcasecmp>},
    {"_xmlStrncasecmp", host_fn<&xmlStrncasecmp>},
    {"_xmlStrQEqual", host_fn<&xmlStrQEqual>},
    {"_xmlStrchr", host_fn<&xmlStrchr>},
    {"_xmlStrstr", host_fn<&xmlStrstr>},
    {"_xmlStrcasestr", host_fn<&xmlStrcasestr>},
    {"_xmlStrPrintf", host_fn<&xmlStrPrintf>},
    {"_xmlStrVPrintf", host_fn<&xmlStrVPrintf>},
    {"_xmlUTF8Size", host_fn<&xmlUTF8Size>},
    {"_xmlUTF8Strlen", host_fn<&xmlUTF8Strlen>},
    {"_xmlUTF8Charcmp", host_fn<&xmlUTF8Charcmp>},
    {"_xmlUTF8Strsize", host_fn<&xmlUTF8Strsize>},
    {"_xmlUTF8Strndup", host_fn<&xmlUTF8Strndup>},
    {"_xmlUTF8Strpos", host_fn<&xmlUTF8Strpos>},
    {"_xmlUTF8Strloc", host_fn<&xmlUTF8Strloc>},
    {"_xmlUTF8Strsub", host_fn<&xmlUTF8Strsub>},
    {"_xmlCheckUTF8", host_fn<&xmlCheckUTF8>},
    {"_xmlGetUTF8Char", host_fn<&xmlGetUTF8Char>},
    {"_xmlBuildQName", host_fn<&xmlBuildQName>},
    {"_xmlSplitQName2", host_fn<&xmlSplitQName2>},
    {"_xmlSplitQName3", host_fn<&xmlSplitQName3>},
    {"_xmlValidateNCName", host_fn<&validate<NameForm::ncname>>},
    {"_xmlValidateQName", host_fn<&validate<NameForm::qname>>},
    {"_xmlValidateName", host_fn<&validate<NameForm::name>>},
    {"_xmlValidateNMToken", host_fn<&validate<NameForm::nmtoken>>},
    {"_xmlMemSetup", host_fn<&xmlMemSetup>},
    {"_xmlMemGet", host_fn<&xmlMemGet>},
    {"_xmlMemMalloc", host_fn<&xmlMemMalloc>},
    {"_xmlMemRealloc", host_fn<&xmlMemRealloc>},
    {"_xmlMemFree", host_fn<&xmlMemFree>},
    {"_xmlCheckVersion", host_fn<&xmlCheckVersion>},
};

// Entries name builders and not addresses, because the cells have to be made in each environment's
// memory.
constexpr DataSymbolEntry kStringDataSymbols[] = {
    {"_xmlMalloc", &build_malloc},
    {"_xmlMallocAtomic", &build_malloc_atomic},
    {"_xmlRealloc", &build_realloc},
    {"_xmlMemStrdup", &build_strdup},
    {"_xmlParserVersion", &build_parser_version},
};

}  // namespace

std::span<const HostFunctionEntry> libxml2_string_functions() { return kStringFunctions; }
std::span<const DataSymbolEntry> libxml2_string_data_symbols() { return kStringDataSymbols; }

}  // namespace vh
