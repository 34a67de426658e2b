#include "runtime/xml/libxml2/encoding.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"

namespace vh {

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(uint8_t(c)));
  return u;
}

void append_unit(std::string& out, uint16_t unit, bool big_endian) {
  char lo = char(unit & 0xFF), hi = char(unit >> 8);
  out += big_endian ? hi : lo;
  out += big_endian ? lo : hi;
}

// One character in UTF-16, as one unit or a surrogate pair.
void append_utf16(std::string& out, uint32_t cp, bool big_endian) {
  if (cp < 0x10000) {
    append_unit(out, uint16_t(cp), big_endian);
    return;
  }
  cp -= 0x10000;
  append_unit(out, uint16_t(0xD800 + (cp >> 10)), big_endian);
  append_unit(out, uint16_t(0xDC00 + (cp & 0x3FF)), big_endian);
}

bool big_endian_of(XmlCodec codec) { return codec == XmlCodec::utf16be; }
bool is_utf16(XmlCodec codec) {
  return codec == XmlCodec::utf16 || codec == XmlCodec::utf16le || codec == XmlCodec::utf16be;
}
// The largest code point an 8-bit codec holds.
uint32_t byte_limit(XmlCodec codec) { return codec == XmlCodec::latin1 ? 0xFF : 0x7F; }

uint16_t unit_at(std::string_view b, size_t i, bool big_endian) {
  uint16_t lo = uint8_t(b[i]), hi = uint8_t(b[i + 1]);
  return big_endian ? uint16_t(lo << 8 | hi) : uint16_t(hi << 8 | lo);
}

// The character of UTF-16 at b[i] and the bytes it takes: 0 for an incomplete one at the end,
// nothing for an unpaired surrogate.
std::optional<std::pair<uint32_t, size_t>> utf16_char(std::string_view b, size_t i, bool big_endian) {
  if (b.size() - i < 2) return std::pair<uint32_t, size_t>{0, 0};
  uint16_t u = unit_at(b, i, big_endian);
  if (u < 0xD800 || u > 0xDFFF) return std::pair<uint32_t, size_t>{u, 2};
  if (u > 0xDBFF) return std::nullopt;
  if (b.size() - i < 4) return std::pair<uint32_t, size_t>{0, 0};
  uint16_t v = unit_at(b, i + 2, big_endian);
  if (v < 0xDC00 || v > 0xDFFF) return std::nullopt;
  return std::pair<uint32_t, size_t>{0x10000 + ((uint32_t(u) - 0xD800) << 10) + (v - 0xDC00), 4};
}

// A UTF-16 text's byte order and where its characters begin: "UTF-16" reads the order from its
// byte-order mark, little-endian without one; a mark of the codec's own order is dropped too.
std::pair<bool, size_t> utf16_start(std::string_view b, XmlCodec codec) {
  bool le_mark = b.size() >= 2 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xFE;
  bool be_mark = b.size() >= 2 && uint8_t(b[0]) == 0xFE && uint8_t(b[1]) == 0xFF;
  if (codec == XmlCodec::utf16) return {be_mark, le_mark || be_mark ? 2 : 0};
  bool big = big_endian_of(codec);
  return {big, (big ? be_mark : le_mark) ? 2 : 0};
}

}  // namespace

std::optional<XmlCodec> xml_codec_named(std::string_view name) {
  std::string u = upper(name);
  if (u == "UTF-8" || u == "UTF8") return XmlCodec::utf8;
  if (u == "UTF-16" || u == "UTF16") return XmlCodec::utf16;
  if (u == "UTF-16LE" || u == "UTF16LE") return XmlCodec::utf16le;
  if (u == "UTF-16BE" || u == "UTF16BE") return XmlCodec::utf16be;
  if (u == "ISO-8859-1" || u == "ISO-LATIN-1" || u == "ISO LATIN 1" || u == "LATIN1" || u == "ISO_8859-1" ||
      u == "L1")
    return XmlCodec::latin1;
  if (u == "ASCII" || u == "US-ASCII") return XmlCodec::ascii;
  return std::nullopt;
}

std::optional<XmlCodec> xml_codec_of_number(int32_t number) {
  switch (number) {
    case 1: return XmlCodec::utf8;
    case 2: return XmlCodec::utf16le;
    case 3: return XmlCodec::utf16be;
    case 10: return XmlCodec::latin1;
    case 22: return XmlCodec::ascii;
    default: return std::nullopt;
  }
}

std::string_view xml_codec_name(XmlCodec codec) {
  switch (codec) {
    case XmlCodec::utf8: return "UTF-8";
    case XmlCodec::utf16: return "UTF-16";
    case XmlCodec::utf16le: return "UTF-16LE";
    case XmlCodec::utf16be: return "UTF-16BE";
    case XmlCodec::latin1: return "ISO-8859-1";
    case XmlCodec::ascii: return "ASCII";
  }
  return "UTF-8";
}

std::optional<std::string> xml_decode(std::string_view bytes, XmlCodec codec) {
  std::string out;
  if (codec == XmlCodec::utf8) return std::string(bytes);
  if (is_utf16(codec)) {
    auto [big, i] = utf16_start(bytes, codec);
    if ((bytes.size() - i) % 2) return std::nullopt;
    while (i < bytes.size()) {
      auto c = utf16_char(bytes, i, big);
      if (!c || c->second == 0) return std::nullopt;
      utf8_append(out, c->first);
      i += c->second;
    }
    return out;
  }
  for (char ch : bytes) {
    if (uint8_t(ch) > byte_limit(codec)) return std::nullopt;
    utf8_append(out, uint8_t(ch));
  }
  return out;
}

std::string xml_encode(std::string_view utf8, XmlCodec codec, bool bom) {
  if (codec == XmlCodec::utf8) return std::string(utf8);
  std::string out;
  bool big = big_endian_of(codec);
  if (codec == XmlCodec::utf16 && bom) out += "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = utf8_next(utf8, i);
    if (is_utf16(codec)) append_utf16(out, cp, big);
    else if (cp <= byte_limit(codec)) out += char(cp);
    else out += "&#" + std::to_string(cp) + ";";
  }
  return out;
}

std::optional<XmlCodec> xml_detect_document_codec(std::string_view b) {
  auto starts = [&](std::string_view p) { return b.substr(0, p.size()) == p; };
  if (starts("\xFF\xFE") || starts(std::string_view("<\0?\0", 4))) return XmlCodec::utf16le;
  if (starts("\xFE\xFF") || starts(std::string_view("\0<\0?", 4))) return XmlCodec::utf16be;
  if (!starts("<?xml")) return std::nullopt;
  std::string_view decl = b.substr(0, std::min<size_t>(b.find("?>"), 512));
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  at = decl.find_first_of("\"'", at);
  if (at == std::string_view::npos) return std::nullopt;
  size_t end = decl.find(decl[at], at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  auto codec = xml_codec_named(decl.substr(at + 1, end - at - 1));
  // A declaration naming UTF-16 over 8-bit bytes is read as UTF-8, as the parser finds it.
  if (codec && (*codec == XmlCodec::latin1 || *codec == XmlCodec::ascii)) return codec;
  return std::nullopt;
}

namespace {

// UTF-8 to UTF-8 is a copy of what fits, as the library's own handler makes it.
XmlCodecStep copy_step(std::string_view in, size_t room) {
  XmlCodecStep s;
  s.out = std::string(in.substr(0, room));
  s.consumed = s.out.size();
  s.result = int32_t(s.out.size());
  return s;
}

// One character a step reads: its text in the target encoding and the input bytes it takes;
// none taken stops the step before it, an error ends the step with -2.
struct StepChar {
  std::string piece;
  size_t used = 0;
  bool error = false;
};

template <class Read>
XmlCodecStep run_step(std::string_view in, size_t room, Read&& read) {
  XmlCodecStep s;
  size_t i = 0;
  while (i < in.size()) {
    StepChar c = read(i);
    if (c.error) {
      s.result = -2;
      break;
    }
    if (c.used == 0 || s.out.size() + c.piece.size() > room) break;
    s.out += c.piece;
    i += c.used;
  }
  s.consumed = i;
  if (s.result == 0) s.result = int32_t(s.out.size());
  return s;
}

}  // namespace

XmlCodecStep xml_codec_to_utf8(std::string_view in, XmlCodec codec, size_t room) {
  if (codec == XmlCodec::utf8) return copy_step(in, room);
  bool big = big_endian_of(codec);
  return run_step(in, room, [&](size_t i) {
    StepChar c;
    if (is_utf16(codec)) {
      auto ch = utf16_char(in, i, big);
      if (!ch) return StepChar{{}, 0, true};
      if (ch->second) utf8_append(c.piece, ch->first);
      c.used = ch->second;
    } else if (uint8_t(in[i]) > byte_limit(codec)) {
      c.error = true;
    } else {
      utf8_append(c.piece, uint8_t(in[i]));
      c.used = 1;
    }
    return c;
  });
}

XmlCodecStep xml_codec_from_utf8(std::string_view in, XmlCodec codec, size_t room) {
  if (codec == XmlCodec::utf8) return copy_step(in, room);
  bool big = big_endian_of(codec);
  return run_step(in, room, [&](size_t i) {
    StepChar c;
    size_t k = i;
    uint32_t cp;
    if (!utf8_next_valid(in, k, cp)) {
      // A sequence cut at the end of the input waits for the rest; anything else is an error.
      size_t want = uint8_t(in[i]) >= 0xF0 ? 4 : uint8_t(in[i]) >= 0xE0 ? 3 : uint8_t(in[i]) >= 0xC0 ? 2 : 1;
      c.error = !(want > 1 && in.size() - i < want);
      return c;
    }
    if (is_utf16(codec)) append_utf16(c.piece, cp, big);
    else if (cp <= byte_limit(codec)) c.piece = char(cp);
    else return StepChar{{}, 0, true};
    c.used = k - i;
    return c;
  });
}

}  // namespace vh
