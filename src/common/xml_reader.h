// The XML pull reader behind xmlReadMemory/xmlParseDoc and NSXMLParser: events over an in-memory
// byte span, with no guest memory and no Environment, so tests and fuzz targets link it alone.
//
// Syntax accepted:
// - A UTF-8 byte-order mark at offset 0 is skipped; every offset the reader gives (events, error
//   offsets, ranges in messages) counts from the byte after it (data() is the span without it).
// - Markup: "<?...?>" (an XML declaration when the content is "xml" alone or "xml" followed by
//   white space, else a processing instruction), "<!--...-->" ("--" inside is allowed),
//   "<![CDATA[...]]>", "<!DOCTYPE ...>" (skipped to its ">" with quotes and "[...]" respected; it
//   must hold a name), end tags "</name>" (white space before ">" allowed), start and
//   empty-element tags. Quotes inside a start tag hide ">" from the end-of-tag search.
// - A tag name is every byte up to white space (space, tab, LF, CR), "/" or ">"; names are not
//   checked against XML's name rules, prefixes are not checked either.
// - Everything between markup is one text event (never empty); the reader does not decode it.
// - An end tag must name the innermost open element; end tags with no open element are errors.
//   Any number of top-level elements is accepted (the callers decide).
//
// Where several rules break at once the reader reports the first it meets reading left to right.
// Error offsets: the "<" of the broken markup. Positions quoted by attribute errors count from
// the "<" of their tag; ranges of reference errors are document offsets, end exclusive
// ("&" through ";"). UTF-8 error indexes count from the start of the decoded text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

enum class XmlEventKind : uint8_t { StartTag, EmptyTag, EndTag, Text, CData, Comment, Pi, XmlDecl, Doctype, End };

struct XmlEvent {
  XmlEventKind kind = XmlEventKind::End;
  size_t offset = 0;      // the "<" of the markup or the first byte of the text
  std::string_view name;  // tag name (start, empty-element and end tags)
  // Start and empty-element tags: the whole tag from "<" to ">"; attr_start is where the bytes
  // after the name begin within it. Text: the raw text. CDATA, comment, PI: the content between
  // the delimiters. XML declaration: the bytes after "xml".
  std::string_view body;
  // The attribute bytes of a start or empty-element tag: body[attr_start, attr_end), before
  // ">" or "/>".
  size_t attr_start = 0, attr_end = 0;
};

struct XmlReaderError {
  std::string message;
  size_t offset = 0;
};

class XmlReader {
 public:
  explicit XmlReader(std::string_view input);
  // The input without its byte-order mark; offsets index into it.
  std::string_view data() const { return data_; }
  // Where the next event begins.
  size_t position() const { return pos_; }
  // Reads one event; false with the error filled when the input is malformed. After an error or
  // the End event the reader stays where it is.
  bool next(XmlEvent& event, XmlReaderError& error);
  size_t depth() const { return open_.size(); }

 private:
  bool fail(XmlReaderError& error, size_t offset, std::string message);
  std::string_view data_;
  size_t pos_ = 0;
  std::vector<std::string_view> open_;
};

struct XmlAttribute {
  std::string_view name;
  std::string_view value;  // raw, between the quotes
  size_t value_offset = 0; // offset of the value within the tag
};

// The attributes of one tag in order. Every name is checked against the earlier ones through a
// hash set, so a tag with many attributes costs linear time. Errors read
// "position N: ..." with N counted from the tag's "<". The attributes are tag[start, end).
bool xml_read_attributes(std::string_view tag, size_t start, size_t end, std::vector<XmlAttribute>& out,
                         std::string& error);
// The attributes of a start or empty-element tag event.
inline bool xml_read_attributes(const XmlEvent& tag, std::vector<XmlAttribute>& out, std::string& error) {
  return xml_read_attributes(tag.body, tag.attr_start, tag.attr_end, out, error);
}

// Strict UTF-8 check: empty when valid, else the "cannot decode input using UTF-8: ..." text.
std::optional<std::string> xml_check_utf8(std::string_view bytes);

// Decodes text or an attribute value: strict UTF-8, then the five predefined entities and
// character references are replaced. base is the document offset of bytes (for the ranges in
// messages). False with the message in error on failure. The result is never longer than bytes.
bool xml_unescape(std::string_view bytes, size_t base, std::string& out, std::string& error);

// XML 1.0's white space (space, tab, LF, CR) only.
bool xml_is_blank(std::string_view bytes);

// The processing instruction split: target up to the first Unicode white space, data after it
// with leading white space removed (and trailing too when trim_end). Both lossy UTF-8.
void xml_split_pi(std::string_view content, bool trim_end, std::string& target, std::string& data);

}  // namespace vh
