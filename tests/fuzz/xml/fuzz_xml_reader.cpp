// The XML pull reader over any bytes: events come in increasing offsets within the input, every
// tag's attributes and every text decode or fail with a message, and decoded text is never
// longer than its input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  XmlReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  XmlEvent ev;
  XmlReaderError err;
  std::vector<XmlAttribute> attrs;
  std::string out, message, target, pi_data;
  size_t last = 0;
  while (reader.next(ev, err)) {
    if (ev.offset < last || ev.offset > reader.data().size()) std::abort();
    last = ev.offset;
    if (ev.kind == XmlEventKind::End) return 0;
    if (reader.position() <= ev.offset) std::abort();
    switch (ev.kind) {
      case XmlEventKind::StartTag:
      case XmlEventKind::EmptyTag:
        if (xml_read_attributes(ev, attrs, message)) {
          for (const auto& a : attrs)
            if (!xml_unescape(a.value, 0, out, message) && message.empty()) std::abort();
        } else if (message.rfind("position ", 0) != 0) {
          std::abort();
        }
        break;
      case XmlEventKind::Text:
        if (xml_unescape(ev.body, ev.offset, out, message)) {
          if (out.size() > ev.body.size()) std::abort();
        } else if (message.empty()) {
          std::abort();
        }
        break;
      case XmlEventKind::Pi:
        xml_split_pi(ev.body, true, target, pi_data);
        break;
      default:
        break;
    }
  }
  if (err.message.empty() || err.offset > reader.data().size()) std::abort();
  return 0;
}
