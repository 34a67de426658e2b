// The XML property-list form: a small strict reader of the plist vocabulary (anything else, and
// anything XML does not allow, is an error) and the writer with tab indentation.
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/base64.h"
#include "common/civil.h"
#include "common/plist.h"
#include "common/plist_detail.h"

namespace vh {

namespace {

// XML's own four white space characters; unlike isspace, this leaves out form feed and vertical
// tab and does not depend on the locale.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters XML 1.0 allows: below U+0020 only tab, line feed and carriage return, no
// surrogates, and neither U+FFFE nor U+FFFF. Reader and writer share this test.
bool xml_char(uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The result is a narrower view of the same characters, so it is valid only as long as the buffer
// behind s.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The casts matter: tolower is undefined for most negative values, and bytes above 127 are
// negative where char is signed.
bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Base64 with white space anywhere and "=" padding only at the end, where it may be left out.
std::optional<PlistData> data_from_base64(std::string_view s) {
  return base64_decode({reinterpret_cast<const uint8_t*>(s.data()), s.size()}, Base64Skip::white_space, false);
}

// Reads an optional sign, then decimal or 0x-prefixed digits into an unsigned magnitude, and
// applies the sign last. That way both 18446744073709551615 and -9223372036854775808 fit, and
// anything beyond them is refused. A number without a minus is stored as unsigned.
bool parse_integer(std::string_view s, PlistValue& out) {
  s = trim(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // At least one character must follow the prefix; a bare 0x stays decimal and is refused at the
  // x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  uint64_t mag = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), mag, base);
  // from_chars stops quietly at the first character it cannot use, so p short of the end is what
  // refuses 12a.
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  if (negative) {
    // 2^63 itself is allowed: 0 - mag then wraps to the bit pattern of the lowest int64_t.
    if (mag > (uint64_t{1} << 63)) return false;
    out = PlistValue::integer(static_cast<int64_t>(0 - mag));
  } else {
    out = PlistValue::unsigned_integer(mag);
  }
  return true;
}

bool parse_real(std::string_view s, double& out) {
  s = trim(s);
  std::string_view body = s;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (equals_nocase(body, "nan")) {
    out = std::nan("");
    return true;
  }
  if (equals_nocase(body, "inf") || equals_nocase(body, "infinity")) {
    out = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  // from_chars takes a minus sign itself, so without this test a doubled sign such as +-1 would be
  // accepted.
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.')) return false;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), out);
  if (p != body.data() + body.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) return false;
  if (ec == std::errc::result_out_of_range) {
    // Overflow gives infinity, underflow zero, as strtod does.
    bool tiny = body.find_first_of("123456789") == std::string_view::npos ||
                body.find("e-") != std::string_view::npos || body.find("E-") != std::string_view::npos;
    out = tiny ? 0.0 : HUGE_VAL;
  }
  if (negative) out = -out;
  return true;
}

// Needs exactly n digits at pos and returns -1 otherwise, which no digits can produce. With the n
// of at most 4 that parse_date() passes, v cannot overflow.
int digits(std::string_view s, size_t pos, size_t n) {
  if (pos + n > s.size()) return -1;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// "YYYY-MM-DDTHH:MM:SSZ", optionally with a fraction of a second before the Z.
bool parse_date(std::string_view s, PlistDate& out) {
  s = trim(s);
  // The size test comes first because the fixed positions after it rely on it; 20 is the length
  // without a fraction.
  if (s.size() < 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s.back() != 'Z')
    return false;
  int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2), h = digits(s, 11, 2), mi = digits(s, 14, 2),
      se = digits(s, 17, 2);
  // A failed digits() gives -1, which these ranges catch as well. Seconds end at 59, so a leap
  // second is refused.
  if (y < 0 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return false;
  static constexpr int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is already known to be 1 to 12, so the index is in range. The table gives February
  // 29 days, and the second test takes the last one away: 1900-02-29 is refused, 2000-02-29
  // passes.
  if (d > month_days[mo - 1] || (mo == 2 && d == 29 && !leap)) return false;
  double fraction = 0;
  if (s.size() > 20) {
    // Cuts out what lies between the seconds and the Z. 2001-01-01T00:00:01.25Z has 23 characters,
    // so f is the 3 from position 19, .25, and the result is 1.25 seconds.
    std::string_view f = s.substr(19, s.size() - 20);
    if (f.size() < 2 || f[0] != '.') return false;
    double scale = 0.1;
    for (char c : f.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      fraction += (c - '0') * scale;
      scale /= 10;
    }
  }
  int64_t days = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  int64_t secs = days * 86400 + h * 3600 + mi * 60 + se - plist_detail::kReferenceEpochOffset;
  out.seconds = static_cast<double>(secs) + fraction;
  return true;
}

// document() handles what surrounds the one value, value() chooses by element name, and
// container() calls value() for its members. The start tag is read before value() is called, which
// then reads through the matching end tag unless the tag was empty. p_ is the next unread byte and
// must not pass the end, since substr() throws beyond it. A false return has set error_ and is
// passed up at once, so p_ keeps the place of the error.
class XmlReader {
 public:
  explicit XmlReader(std::string_view s) : s_(s) {}

  PlistResult run() {
    PlistResult r;
    r.format = PlistFormat::Xml;
    if (!document(r.value)) return plist_detail::failure(error_ + " (at byte " + std::to_string(p_) + ")", PlistFormat::Xml);
    return r;
  }

 private:
  bool fail(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

  // Near the end substr() gives a shorter piece, which compares unequal, so callers need no bounds
  // check.
  bool at(std::string_view t) const { return s_.substr(p_, t.size()) == t; }
  bool at_end() const { return p_ >= s_.size(); }
  void skip_space() {
    while (!at_end() && is_space(s_[p_])) ++p_;
  }

  // Leaves p_ just past t; when t is missing p_ stays where it was, and the error points at the
  // start of the unfinished part.
  bool skip_until(std::string_view t) {
    size_t q = s_.find(t, p_);
    if (q == std::string_view::npos) return fail("unterminated markup");
    p_ = q + t.size();
    return true;
  }

  // White space, comments and processing instructions between elements.
  bool misc() {
    for (;;) {
      skip_space();
      if (at("<!--")) {
        // Stepping over the opener first keeps its two dashes from counting as part of the closing
        // mark.
        p_ += 4;
        if (!skip_until("-->")) return false;
      } else if (at("<?")) {
        p_ += 2;
        if (!skip_until("?>")) return false;
      } else {
        return true;
      }
    }
  }

  // Checks only the encoding name; a declaration without one passes. The name selects no decoder:
  // chars() reads the bytes as UTF-8 whatever it says.
  bool declaration() {
    size_t end = s_.find("?>", p_);
    if (end == std::string_view::npos) return fail("unterminated XML declaration");
    std::string_view decl = s_.substr(p_, end - p_);
    size_t e = decl.find("encoding");
    if (e != std::string_view::npos) {
      size_t q = decl.find_first_of("\"'", e);
      if (q != std::string_view::npos) {
        size_t q2 = decl.find(decl[q], q + 1);
        // A missing closing quote makes the name empty, which the comparison below refuses.
        std::string_view enc = decl.substr(q + 1, q2 == std::string_view::npos ? 0 : q2 - q - 1);
        if (!equals_nocase(enc, "UTF-8") && !equals_nocase(enc, "UTF8") && !equals_nocase(enc, "UTF-16") &&
            !equals_nocase(enc, "US-ASCII") && !equals_nocase(enc, "ASCII"))
          return fail("unsupported XML encoding " + std::string(enc));
      }
    }
    p_ = end + 2;
    return true;
  }

  // <!DOCTYPE ...> with an optional internal subset in brackets.
  bool doctype() {
    // A '>' ends the DOCTYPE only outside quotes and brackets, so declarations in the internal
    // subset do not end it early. They are skipped and not remembered; entity() knows only its own
    // five names and numeric references.
    int brackets = 0;
    char quote = 0;
    for (; !at_end(); ++p_) {
      char c = s_[p_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        ++p_;
        return true;
      }
    }
    return fail("unterminated DOCTYPE");
  }

  bool document(PlistValue& out) {
    if (at("\xEF\xBB\xBF")) p_ += 3;
    // The white space test tells the declaration from instructions whose names merely begin with
    // xml, such as xml-stylesheet; those are left to misc().
    if (at("<?xml") && p_ + 5 < s_.size() && is_space(s_[p_ + 5]) && !declaration()) return false;
    // After a DOCTYPE misc() runs again, so comments and instructions may stand on either side of
    // it.
    for (;;) {
      if (!misc()) return false;
      if (at("<!DOCTYPE")) {
        p_ += 9;
        if (!doctype()) return false;
        continue;
      }
      break;
    }
    std::string name;
    // start_tag() sets this only when it succeeds, so it must not be read after a failure.
    bool empty;
    if (!start_tag(name, empty)) return false;
    // The plist wrapper is optional: any value element may be the root. Inside the wrapper exactly
    // one value is read, since a second one makes end_tag() fail.
    if (name == "plist") {
      if (empty) return fail("empty <plist>");
      if (!misc()) return false;
      if (!start_tag(name, empty)) return false;
      if (!value(name, empty, 0, out)) return false;
      if (!misc() || !end_tag("plist")) return false;
    } else if (!value(name, empty, 0, out)) {
      return false;
    }
    if (!misc()) return false;
    if (!at_end()) return fail("trailing garbage after the property list");
    return true;
  }

  static bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '.' || c == '-';
  }

  // "<name attributes...>" or "<name .../>"; attributes are read and ignored.
  bool start_tag(std::string& name, bool& empty) {
    if (at("</")) return fail("unexpected end tag");
    if (!at("<")) return fail(at_end() ? "unexpected end of document" : "text where an element was expected");
    ++p_;
    size_t start = p_;
    while (!at_end() && name_char(s_[p_])) ++p_;
    if (p_ == start) return fail("bad element name");
    name = std::string(s_.substr(start, p_ - start));
    for (;;) {
      // Has to be noted before the space is skipped: an attribute needs white space in front of
      // it, so a="1"b="2" is refused, while the end of the tag needs none.
      bool spaced = !at_end() && is_space(s_[p_]);
      skip_space();
      if (at("/>")) {
        p_ += 2;
        empty = true;
        return true;
      }
      if (at(">")) {
        ++p_;
        empty = false;
        return true;
      }
      if (!spaced) return fail("bad tag <" + name + ">");
      size_t a = p_;
      while (!at_end() && name_char(s_[p_])) ++p_;
      if (p_ == a) return fail("bad attribute in <" + name + ">");
      skip_space();
      if (!at("=")) return fail("bad attribute in <" + name + ">");
      ++p_;
      skip_space();
      if (at_end() || (s_[p_] != '"' && s_[p_] != '\'')) return fail("bad attribute in <" + name + ">");
      char q = s_[p_++];
      size_t e = s_.find(q, p_);
      // XML forbids a raw '<' in an attribute value. The test also catches a missing quote that
      // would otherwise pair with one in a later tag.
      if (e == std::string_view::npos || s_.substr(p_, e - p_).find('<') != std::string_view::npos)
        return fail("bad attribute in <" + name + ">");
      p_ = e + 1;
    }
  }

  bool end_tag(std::string_view name) {
    if (!at("</")) return fail("expected </" + std::string(name) + ">");
    p_ += 2;
    // This compares only a prefix; the '>' required below is what refuses dictx where dict is
    // expected.
    if (!at(name)) return fail("expected </" + std::string(name) + ">");
    p_ += name.size();
    skip_space();
    if (!at(">")) return fail("expected </" + std::string(name) + ">");
    ++p_;
    return true;
  }

  // Starts with p_ on the ampersand. The character is appended directly, not through chars(), so a
  // carriage return given as a numeric reference is not turned into a line feed.
  bool entity(std::string& out) {
    size_t semi = s_.find(';', p_);
    // The limit keeps a stray ampersand from pairing with a distant semicolon; in &#x10FFFF; the
    // distance is 9.
    if (semi == std::string_view::npos || semi - p_ > 12) return fail("bad entity reference");
    std::string_view e = s_.substr(p_ + 1, semi - p_ - 1);
    p_ = semi + 1;
    if (e == "lt") return out += '<', true;
    if (e == "gt") return out += '>', true;
    if (e == "amp") return out += '&', true;
    if (e == "quot") return out += '"', true;
    if (e == "apos") return out += '\'', true;
    if (e.size() >= 2 && e[0] == '#') {
      uint32_t cp = 0;
      std::string_view num = e.substr(1);
      int base = 10;
      // Only a lower-case x marks hexadecimal, as in XML: &#x41; and &#65; both give A.
      if (num[0] == 'x') {
        base = 16;
        num.remove_prefix(1);
      }
      auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), cp, base);
      // Part of a number is not enough, and the result must be a character XML allows, so &#0; and
      // &#xD800; are refused.
      if (!num.empty() && ec == std::errc() && p == num.data() + num.size() && xml_char(cp)) {
        utf8_append(out, cp);
        return true;
      }
    }
    return fail("bad entity reference &" + std::string(e) + ";");
  }

  // Character data up to the end tag of `name`, with entities, CDATA sections and comments;
  // line ends are normalised to line feeds as XML requires.
  bool text(std::string_view name, std::string& out) {
    for (;;) {
      if (at_end()) return fail("unterminated <" + std::string(name) + ">");
      char c = s_[p_];
      if (c == '<') {
        // The end tag is consumed here, so callers must not read it again.
        if (at("</")) return end_tag(name);
        if (at("<!--")) {
          p_ += 4;
          if (!skip_until("-->")) return false;
          continue;
        }
        if (at("<![CDATA[")) {
          p_ += 9;
          size_t e = s_.find("]]>", p_);
          if (e == std::string_view::npos) return fail("unterminated CDATA section");
          // The section goes straight to chars() and not through this loop, so ampersands and '<'
          // in it stay literal.
          if (!chars(s_.substr(p_, e - p_), out)) return false;
          p_ = e + 3;
          continue;
        }
        return fail("unexpected element inside <" + std::string(name) + ">");
      }
      if (c == '&') {
        if (!entity(out)) return false;
        continue;
      }
      size_t e = s_.find_first_of("<&", p_);
      if (e == std::string_view::npos) e = s_.size();
      if (!chars(s_.substr(p_, e - p_), out)) return false;
      p_ = e;
    }
  }

  bool chars(std::string_view run, std::string& out) {
    size_t i = 0;
    while (i < run.size()) {
      size_t at = i;
      uint32_t cp;
      if (!utf8_next_valid(run, i, cp)) return fail("invalid UTF-8");
      if (!xml_char(cp)) return fail("character not allowed in XML");
      if (cp == '\r') {
        out += '\n';
        // A carriage return and a following line feed make one line feed together; a lone carriage
        // return also becomes one.
        if (i < run.size() && run[i] == '\n') ++i;
        continue;
      }
      out.append(run.substr(at, i - at));
    }
    return true;
  }

  // An empty tag has no end tag to read and leaves out as the caller set it, an empty string. An
  // empty string element is therefore valid, while empty integer, real and date elements fail in
  // their parsers.
  bool scalar_text(const std::string& name, bool empty, std::string& out) {
    if (empty) return true;
    return text(name, out);
  }

  // Entered after the start tag and reads through the end tag. In a dictionary, keys and values
  // must alternate; tag and empty first describe the key and are then reused for the value's start
  // tag.
  bool container(const std::string& name, bool is_dict, int depth, PlistValue& out) {
    PlistArray array;
    PlistDict dict;
    for (;;) {
      if (!misc()) return false;
      if (at("</")) {
        if (!end_tag(name)) return false;
        break;
      }
      std::string tag;
      bool empty;
      if (!start_tag(tag, empty)) return false;
      if (is_dict) {
        if (tag != "key") return fail("expected <key> in <dict>, found <" + tag + ">");
        std::string key;
        if (!scalar_text(tag, empty, key)) return false;
        if (!misc()) return false;
        if (at("</")) return fail("key " + key + " has no value");
        PlistValue v;
        if (!start_tag(tag, empty) || !value(tag, empty, depth + 1, v)) return false;
        dict.set(std::move(key), std::move(v));
      } else {
        // The element is created first and filled in place. Nested calls append to arrays of their
        // own, so the reference from back() stays valid.
        array.emplace_back();
        if (!value(tag, empty, depth + 1, array.back())) return false;
      }
    }
    // A dictionary becomes a UID only when CF$UID is its single entry and holds an integer of 0 or
    // more; with a second key, another type or a negative number it stays a dictionary.
    if (!is_dict) {
      out = PlistValue(std::move(array));
    } else if (const PlistInteger* uid = dict.size() == 1 && dict.entries()[0].first == "CF$UID"
                                             ? dict.entries()[0].second.as_integer()
                                             : nullptr;
               uid && (uid->is_unsigned || uid->as_signed() >= 0)) {
      // Keyed archives written as XML carry their object references this way; a UID of any
      // unsigned 64-bit value (the binary form holds up to eight bytes) reads back as one.
      out = PlistValue(PlistUid{uid->bits});
    } else {
      out = PlistValue(std::move(dict));
    }
    return true;
  }

  bool value(const std::string& name, bool empty, int depth, PlistValue& out) {
    // Bounds the recursion through container(), and so the stack that deeply nested input can use.
    if (depth > kPlistMaxDepth) return fail("property list nests too deeply");
    if (name == "dict" || name == "array") {
      if (empty) {
        out = name == "dict" ? PlistValue(PlistDict()) : PlistValue(PlistArray());
        return true;
      }
      return container(name, name == "dict", depth, out);
    }
    if (name == "true" || name == "false") {
      // The long form with a separate end tag is accepted, but nothing may stand between the tags,
      // not even white space.
      if (!empty && !end_tag(name)) return false;
      out = PlistValue(name == "true");
      return true;
    }
    std::string body;
    if (name == "string") {
      // The text is kept with its white space; the number and date parsers trim theirs.
      if (!scalar_text(name, empty, body)) return false;
      out = PlistValue(std::move(body));
      return true;
    }
    if (name == "integer" || name == "real" || name == "date" || name == "data") {
      if (!scalar_text(name, empty, body)) return false;
      if (name == "integer") {
        if (!parse_integer(body, out)) return fail("bad <integer> " + body);
      } else if (name == "real") {
        double d;
        if (!parse_real(body, d)) return fail("bad <real> " + body);
        out = PlistValue(d);
      } else if (name == "date") {
        PlistDate d;
        if (!parse_date(body, d)) return fail("bad <date> " + body);
        out = PlistValue(d);
      } else {
        std::optional<PlistData> d = data_from_base64(body);
        if (!d) return fail("bad base64 in <data>");
        out = PlistValue(std::move(*d));
      }
      return true;
    }
    return fail("unknown tag <" + name + ">");
  }

  std::string_view s_;
  size_t p_ = 0;
  std::string error_;
};

// --- writer --------------------------------------------------------------------------------------

class XmlWriter {
 public:
  // Builds the whole text in out_ and copies it to the result only on success, so a failed write
  // gives an error and no partial output.
  PlistWriteResult run(const PlistValue& v) {
    out_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    PlistWriteResult r;
    if (!value(v, 0)) {
      r.error = error_;
      return r;
    }
    out_ += "</plist>\n";
    r.bytes.assign(out_.begin(), out_.end());
    return r;
  }

 private:
  // Overwrites, where the reader keeps the first message; callers return at once on false, so a
  // run sets at most one.
  bool fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  void indent(int depth) { out_.append(static_cast<size_t>(depth), '\t'); }

  // Quotes need no escape because this text goes only between tags, not into attributes. A
  // character outside xml_char() is an error, since XML does not allow it as a numeric reference
  // either.
  bool escaped(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      size_t at = i;
      uint32_t cp;
      if (!utf8_next_valid(s, i, cp)) return fail("string is not valid UTF-8");
      if (!xml_char(cp)) return fail("string holds a character that XML cannot carry");
      switch (cp) {
        case '&': out_ += "&amp;"; break;
        case '<': out_ += "&lt;"; break;
        // XML does not allow the sequence ]]> in plain text; escaping each '>' rules it out.
        case '>': out_ += "&gt;"; break;
        case '\r': out_ += "&#13;"; break;  // kept: a literal one would be read back as a line feed
        default: out_.append(s, at, i - at);
      }
    }
    return true;
  }

  // For text taken from the value, which needs escaping and may fail. A failure leaves an
  // unfinished element in out_, which run() does not hand out.
  bool element(const char* tag, const std::string& body, int depth) {
    indent(depth);
    out_ += '<';
    out_ += tag;
    out_ += '>';
    if (!escaped(body)) return false;
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
    return true;
  }

  // Writes body unescaped, so it is only for text built by the writer itself, such as digits and
  // dates, that holds no markup characters.
  void simple(const char* tag, const std::string& body, int depth) {
    indent(depth);
    out_ += std::string("<") + tag + ">" + body + "</" + tag + ">\n";
  }

  bool value(const PlistValue& v, int depth) {
    if (depth > kPlistMaxDepth) return fail("property list nests too deeply");
    switch (v.kind()) {
      case PlistKind::String: return element("string", *v.as_string(), depth);
      case PlistKind::Integer: {
        const PlistInteger& i = *v.as_integer();
        // The flag decides how the number is read: printed as signed, one above 2^63 - 1 would
        // come out negative.
        simple("integer", i.is_unsigned ? std::to_string(i.as_unsigned()) : std::to_string(i.as_signed()), depth);
        return true;
      }
      case PlistKind::Real: {
        double d = *v.as_real();
        std::string text;
        if (std::isnan(d)) {
          text = "nan";
        } else if (std::isinf(d)) {
          // parse_real() reads these spellings back, taking the sign off before it compares the
          // word.
          text = d > 0 ? "+infinity" : "-infinity";
        } else {
          char buf[64];
          // Without a precision to_chars gives the shortest text that reads back as the same
          // double, which fits easily in 64 characters. It writes no terminating zero, so res.ptr
          // marks the end.
          auto res = std::to_chars(buf, buf + sizeof buf, d);
          text.assign(buf, res.ptr);
        }
        simple("real", text, depth);
        return true;
      }
      case PlistKind::Boolean:
        indent(depth);
        out_ += *v.as_boolean() ? "<true/>\n" : "<false/>\n";
        return true;
      case PlistKind::Date: {
        // A fraction is dropped towards the past: -0.5 becomes -1, which is 2000-12-31T23:59:59Z.
        // The range test after it is worded so that NaN fails as well, before a cast that would be
        // undefined for it.
        double s = std::floor(v.as_date()->seconds);
        // Years 1 to 9999 are what the four-digit form can hold.
        if (!(s >= -63113904000.0 && s <= 252423993599.0)) return fail("date out of range for XML");
        int64_t unix = static_cast<int64_t>(s) + plist_detail::kReferenceEpochOffset;
        int64_t days = floor_div(unix, 86400);
        // The day must be rounded down, not towards zero, to keep rem within 0 to 86399 before
        // 1970: unix = -1 needs day -1 and rem 86399, printed as 23:59:59.
        int64_t rem = unix - days * 86400;
        CivilDate c = civil_from_days(days);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(c.year), c.month, c.day,
                      static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60));
        simple("date", buf, depth);
        return true;
      }
      case PlistKind::Data: {
        indent(depth);
        out_ += "<data>\n";
        // The line breaks and tabs this adds do no harm on reading, where white space in the data
        // is skipped.
        base64(*v.as_data(), depth);
        indent(depth);
        out_ += "</data>\n";
        return true;
      }
      case PlistKind::Uid: {
        // The XML vocabulary has no UID element, so one is written as the single-entry dictionary
        // that container() turns back into a UID.
        indent(depth);
        out_ += "<dict>\n";
        indent(depth + 1);
        out_ += "<key>CF$UID</key>\n";
        simple("integer", std::to_string(v.as_uid()->value), depth + 1);
        indent(depth);
        out_ += "</dict>\n";
        return true;
      }
      case PlistKind::Array: {
        const PlistArray& a = *v.as_array();
        indent(depth);
        if (a.empty()) {
          out_ += "<array/>\n";
          return true;
        }
        out_ += "<array>\n";
        for (const PlistValue& e : a)
          if (!value(e, depth + 1)) return false;
        indent(depth);
        out_ += "</array>\n";
        return true;
      }
      case PlistKind::Dictionary: {
        const PlistDict& d = *v.as_dict();
        indent(depth);
        if (d.empty()) {
          out_ += "<dict/>\n";
          return true;
        }
        out_ += "<dict>\n";
        // Keys go through element() like strings, so they are escaped and a key that XML cannot
        // carry stops the write.
        for (const auto& [k, e] : d)
          if (!element("key", k, depth + 1) || !value(e, depth + 1)) return false;
        indent(depth);
        out_ += "</dict>\n";
        return true;
      }
    }
    // Every case above returns, so only a kind without a case gets here.
    return fail("unknown value");
  }

  // Base64 in lines of 76 characters at the element's indentation.
  void base64(const PlistData& d, int depth) {
    const std::string text = base64_encode(d);
    // 76 is a multiple of 4, so no base64 group is split; a full line stands for 57 bytes.
    // append() stops at the end of text for a short last line, and empty data writes no line.
    for (size_t at = 0; at < text.size(); at += 76) {
      indent(depth);
      out_.append(text, at, 76);
      out_ += '\n';
    }
  }

  std::string out_;
  std::string error_;
};

}  // namespace

PlistResult plist_parse_xml(std::span<const uint8_t> bytes) {
  // The reader looks at the caller's bytes in place, so they must stay unchanged until run()
  // returns.
  return XmlReader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).run();
}

// Each call uses a new writer, so no text or error carries over from an earlier one.
PlistWriteResult plist_write_xml(const PlistValue& value) { return XmlWriter().run(value); }

}  // namespace vh
