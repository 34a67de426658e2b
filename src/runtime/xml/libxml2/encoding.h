// The character encodings libxml2 reads and writes besides UTF-8: UTF-16 in either byte order,
// ISO-8859-1 and ASCII. The parser turns a document in one of them into UTF-8 before it reads
// it; the serialiser writes its UTF-8 text out in one, a character the encoding cannot hold as a
// decimal character reference. Host-only: no guest memory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

enum class XmlCodec : uint8_t { utf8, utf16, utf16le, utf16be, latin1, ascii };

// The codec of an encoding name, compared without case ("UTF-16", "ISO-8859-1", "US-ASCII", ...).
std::optional<XmlCodec> xml_codec_named(std::string_view name);
// The codec of libxml2's xmlCharEncoding number (2 UTF-16LE, 3 UTF-16BE, 10 ISO-8859-1, 22 ASCII, 1 UTF-8).
std::optional<XmlCodec> xml_codec_of_number(int32_t number);
// The name the codec's handler carries.
std::string_view xml_codec_name(XmlCodec codec);

// The bytes as UTF-8: a UTF-16 byte-order mark is dropped ("UTF-16" reads the order from it,
// little-endian without one). Nothing for bytes the encoding cannot hold (an ASCII byte above
// 0x7F, an odd UTF-16 length or an unpaired surrogate).
std::optional<std::string> xml_decode(std::string_view bytes, XmlCodec codec);
// UTF-8 text in the codec; `bom`: "UTF-16" opens with its byte-order mark (little-endian).
std::string xml_encode(std::string_view utf8, XmlCodec codec, bool bom);

// A document's encoding as the parser finds it before reading: a UTF-16 byte-order mark or the
// UTF-16 form of "<?", else the encoding its declaration names when that is one of the codecs.
std::optional<XmlCodec> xml_detect_document_codec(std::string_view bytes);

// One step of a handler's conversion over bounded buffers, as libxml2's handler functions work:
// converts whole characters from `in` while they fit in `room` bytes. Returns the bytes written
// (or -2 when a character cannot be converted, which stops the step there) with the bytes read.
struct XmlCodecStep {
  int32_t result = 0;
  std::string out;
  size_t consumed = 0;
};
XmlCodecStep xml_codec_to_utf8(std::string_view in, XmlCodec codec, size_t room);
XmlCodecStep xml_codec_from_utf8(std::string_view in, XmlCodec codec, size_t room);

}  // namespace vh
