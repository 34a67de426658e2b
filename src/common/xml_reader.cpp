// The XML pull reader: markup scanning, the attribute iterator and text decoding.
#include "common/xml_reader.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "common/text.h"

namespace vh {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string end_tag(std::string_view name) { return "`</" + std::string(name) + ">`"; }

std::string syntax(std::string_view detail) { return "syntax error: " + std::string(detail); }

std::string range_text(size_t start, size_t end) { return std::to_string(start) + ".." + std::to_string(end); }

// XML 1.0's Char production.
bool is_xml_char(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_unicode_space(uint32_t c) {
  return (c >= 0x9 && c <= 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// One character reference body (between "&#" and ";"): the scalar or an error text.
bool char_reference(std::string_view body, std::string& out, std::string& error) {
  int radix = 10;
  if (!body.empty() && body[0] == 'x') {
    radix = 16;
    body.remove_prefix(1);
  }
  if (!body.empty() && body[0] == '#') {
    error = "invalid character reference: unexpected number sign";
    return false;
  }
  if (body.empty()) {
    error = "invalid character reference: cannot parse integer from empty string";
    return false;
  }
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, radix);
  if (ec == std::errc::result_out_of_range) {
    error = "invalid character reference: number too large to fit in target type";
    return false;
  }
  if (ec != std::errc() || end != body.data() + body.size()) {
    error = "invalid character reference: invalid digit found in string";
    return false;
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    error = "invalid character reference: `" + std::to_string(value) + "` is not a valid codepoint";
    return false;
  }
  if (!is_xml_char(value)) {
    error = "invalid character reference: " + hex_text(value) + " character is not permitted in XML";
    return false;
  }
  utf8_append(out, value);
  return true;
}

// The ">" that ends markup from `from` on, skipping quoted text (and, when brackets is set, a
// "[...]" internal subset with the comments and processing instructions in it); data.size() when
// there is none.
size_t markup_end(std::string_view data, size_t from, bool brackets) {
  char quote = 0;
  int open = 0;
  for (size_t i = from; i < data.size(); i++) {
    char c = data[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (open > 0 && c == '<' && (data.substr(i, 4) == "<!--" || data.substr(i, 2) == "<?")) {
      // A comment or processing instruction between the internal subset's declarations is
      // skipped whole: a quote inside it delimits nothing.
      bool comment = data[i + 1] == '!';
      size_t end = data.find(comment ? "-->" : "?>", i + (comment ? 4 : 2));
      if (end == std::string_view::npos) return data.size();
      i = end + (comment ? 2 : 1);
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (brackets && c == '[') {
      open++;
    } else if (brackets && c == ']') {
      if (open > 0) open--;
    } else if (c == '>' && open == 0) {
      return i;
    }
  }
  return data.size();
}

}  // namespace

XmlReader::XmlReader(std::string_view input) : data_(input) {
  if (data_.substr(0, 3) == "\xEF\xBB\xBF") data_.remove_prefix(3);
}

bool XmlReader::fail(XmlReaderError& error, size_t offset, std::string message) {
  error.message = std::move(message);
  error.offset = offset;
  return false;
}

bool XmlReader::next(XmlEvent& ev, XmlReaderError& error) {
  ev = XmlEvent{};
  ev.offset = pos_;
  const size_t n = data_.size();
  if (pos_ >= n) {
    ev.kind = XmlEventKind::End;
    return true;
  }
  const size_t start = pos_;
  std::string_view rest = data_.substr(start);
  if (rest[0] != '<') {
    size_t lt = data_.find('<', start);
    if (lt == std::string_view::npos) lt = n;
    ev.kind = XmlEventKind::Text;
    ev.body = data_.substr(start, lt - start);
    pos_ = lt;
    return true;
  }
  // Delimited markup: content between open and close, or the "not closed" error.
  auto delimited = [&](XmlEventKind kind, size_t open_len, std::string_view close, std::string_view what) {
    size_t end = data_.find(close, start + open_len);
    if (end == std::string_view::npos) return fail(error, start, syntax(what));
    ev.kind = kind;
    ev.body = data_.substr(start + open_len, end - start - open_len);
    pos_ = end + close.size();
    return true;
  };
  if (rest.starts_with("<?")) {
    if (!delimited(XmlEventKind::Pi, 2, "?>",
                   "processing instruction or xml declaration not closed: `?>` not found before end of input"))
      return false;
    if (ev.body.starts_with("xml") && (ev.body.size() == 3 || is_space(ev.body[3]))) {
      ev.kind = XmlEventKind::XmlDecl;
      ev.body.remove_prefix(3);
    }
    return true;
  }
  if (rest.starts_with("<!--"))
    return delimited(XmlEventKind::Comment, 4, "-->", "comment not closed: `-->` not found before end of input");
  if (rest.starts_with("<![CDATA["))
    return delimited(XmlEventKind::CData, 9, "]]>", "CDATA not closed: `]]>` not found before end of input");
  if (rest.starts_with("<!DOCTYPE")) {
    size_t i = markup_end(data_, start + 9, true);
    if (i >= n) return fail(error, start, syntax("DOCTYPE not closed: `>` not found before end of input"));
    size_t name = start + 9;
    while (name < i && is_space(data_[name])) name++;
    char c = name < i ? data_[name] : '>';
    if (c == '[' || c == '"' || c == '\'' || c == '>')
      return fail(error, start, "ill-formed document: `<!DOCTYPE>` declaration does not contain a name of a document type");
    ev.kind = XmlEventKind::Doctype;
    ev.body = data_.substr(start + 9, i - start - 9);
    pos_ = i + 1;
    return true;
  }
  if (rest.starts_with("<!")) return fail(error, start, syntax("unknown or missed symbol in markup"));
  if (rest.starts_with("</")) {
    size_t i = start + 2;
    while (i < n && !is_space(data_[i]) && data_[i] != '>') i++;
    std::string_view name = data_.substr(start + 2, i - start - 2);
    while (i < n && is_space(data_[i])) i++;
    if (i >= n) return fail(error, start, syntax("tag not closed: `>` not found before end of input"));
    if (data_[i] != '>' || name.empty()) return fail(error, start, syntax("unknown or missed symbol in markup"));
    if (open_.empty())
      return fail(error, start, "ill-formed document: close tag " + end_tag(name) + " does not match any open tag");
    if (open_.back() != name)
      return fail(error, start,
                  "ill-formed document: expected " + end_tag(open_.back()) + ", but " + end_tag(name) + " was found");
    open_.pop_back();
    ev.kind = XmlEventKind::EndTag;
    ev.name = name;
    pos_ = i + 1;
    return true;
  }
  size_t i = start + 1;
  while (i < n && !is_space(data_[i]) && data_[i] != '/' && data_[i] != '>') i++;
  if (i == start + 1) return fail(error, start, syntax("unknown or missed symbol in markup"));
  ev.name = data_.substr(start + 1, i - start - 1);
  ev.attr_start = i - start;
  i = markup_end(data_, i, false);
  if (i >= n) return fail(error, start, syntax("tag not closed: `>` not found before end of input"));
  ev.body = data_.substr(start, i + 1 - start);
  bool empty = data_[i - 1] == '/' && i - 1 >= start + ev.attr_start;
  ev.kind = empty ? XmlEventKind::EmptyTag : XmlEventKind::StartTag;
  ev.attr_end = i - start - (empty ? 1 : 0);
  if (!empty) open_.push_back(ev.name);
  pos_ = i + 1;
  return true;
}

bool xml_read_attributes(std::string_view tag, size_t attr_start, size_t end, std::vector<XmlAttribute>& out,
                         std::string& error) {
  out.clear();
  end = std::min(end, tag.size());
  std::unordered_map<std::string_view, size_t> seen;
  auto fail = [&](size_t pos, std::string_view detail) {
    error = "position " + std::to_string(pos) + ": " + std::string(detail);
    return false;
  };
  size_t i = attr_start;
  while (true) {
    while (i < end && is_space(tag[i])) i++;
    if (i >= end) return true;
    size_t name_start = i;
    while (i < end && !is_space(tag[i]) && tag[i] != '=') i++;
    std::string_view name = tag.substr(name_start, i - name_start);
    if (name.empty()) return fail(i, "attribute key must be directly followed by `=` or space");
    while (i < end && is_space(tag[i])) i++;
    if (i >= end || tag[i] != '=') return fail(i, "attribute key must be directly followed by `=` or space");
    i++;
    while (i < end && is_space(tag[i])) i++;
    if (i >= end) return fail(i, "`=` must be followed by an attribute value");
    char quote = tag[i];
    if (quote != '"' && quote != '\'') return fail(i, "attribute value must be enclosed in `\"` or `'`");
    size_t close = tag.find(quote, i + 1);
    if (close == std::string_view::npos || close >= end)
      return fail(i, std::string("missing closing quote `") + quote + "` in attribute value");
    auto [it, fresh] = seen.emplace(name, name_start);
    if (!fresh)
      return fail(name_start, "duplicated attribute, previous declaration at position " + std::to_string(it->second));
    out.push_back({name, tag.substr(i + 1, close - i - 1), i + 1});
    i = close + 1;
  }
}

std::optional<std::string> xml_check_utf8(std::string_view s) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    uint8_t c = uint8_t(s[i]);
    if (c < 0x80) {
      i++;
      continue;
    }
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return "cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
    }
    // The length of the bad sequence is the valid prefix plus the lead byte.
    for (size_t k = 1; k <= need; k++) {
      if (i + k >= n)
        return "cannot decode input using UTF-8: incomplete utf-8 byte sequence from index " + std::to_string(i);
      uint8_t b = uint8_t(s[i + k]);
      bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
      if (!ok)
        return "cannot decode input using UTF-8: invalid utf-8 sequence of " + std::to_string(k) +
               " bytes from index " + std::to_string(i);
    }
    i += need + 1;
  }
  return std::nullopt;
}

bool xml_unescape(std::string_view s, size_t base, std::string& out, std::string& error) {
  out.clear();
  if (auto bad = xml_check_utf8(s)) {
    error = std::move(*bad);
    return false;
  }
  size_t i = 0;
  const size_t n = s.size();
  out.reserve(n);
  while (i < n) {
    size_t amp = s.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, amp - i));
    size_t semi = s.find(';', amp + 1);
    if (semi == std::string_view::npos) {
      error = "Error while escaping character at range " + range_text(base + amp, base + n) +
              ": Cannot find ';' after '&'";
      return false;
    }
    std::string_view name = s.substr(amp + 1, semi - amp - 1);
    if (!name.empty() && name[0] == '#') {
      if (!char_reference(name.substr(1), out, error)) return false;
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "apos") {
      out += '\'';
    } else if (name == "quot") {
      out += '"';
    } else {
      error = "at " + range_text(base + amp, base + semi + 1) + ": unrecognized entity `" + std::string(name) + "`";
      return false;
    }
    i = semi + 1;
  }
  return true;
}

bool xml_is_blank(std::string_view bytes) {
  for (char c : bytes)
    if (!is_space(c)) return false;
  return true;
}

void xml_split_pi(std::string_view content, bool trim_end, std::string& target, std::string& data) {
  std::string text = utf8_lossy(content);
  std::string_view t = text;
  // Unicode white space: find the first, then skip the run that follows.
  auto space_at = [&](size_t i, size_t& len) {
    size_t j = i;
    uint32_t c = utf8_next(t, j);
    len = j - i;
    return is_unicode_space(c);
  };
  size_t i = 0, len = 0;
  while (i < t.size() && !space_at(i, len)) i += len;
  target.assign(t.substr(0, i));
  data.clear();
  if (i >= t.size()) return;
  while (i < t.size() && space_at(i, len)) i += len;
  size_t end = t.size();
  if (trim_end) {
    // Trailing white space: walk forward remembering where the last non-space ended.
    size_t j = i, last = i;
    while (j < t.size()) {
      bool sp = space_at(j, len);
      j += len;
      if (!sp) last = j;
    }
    end = last;
  }
  data.assign(t.substr(i, end - i));
}

}  // namespace vh
