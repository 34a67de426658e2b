// The guest tree's records in the library's 32-bit layouts: the offsets of every field the
// system reads or writes, and typed field readers and writers over GuestMemory's checked
// accessors. Records are only ever read and written in guest memory, field by field; nothing on
// the host mirrors them.
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"
#include "cpu/memory.h"

namespace vh {

// Node type numbers.
inline constexpr uint32_t kXmlElement = 1, kXmlAttribute = 2, kXmlText = 3, kXmlCdata = 4, kXmlEntityRef = 5,
                          kXmlEntity = 6, kXmlPi = 7, kXmlComment = 8, kXmlDocument = 9, kXmlDtd = 14,
                          kXmlEntityDecl = 17, kXmlNamespaceDecl = 18;

// Text, CDATA, processing-instruction and comment nodes: the types whose own content is their text.
inline bool xml_is_character_type(uint32_t type) {
  return type == kXmlText || type == kXmlCdata || type == kXmlPi || type == kXmlComment;
}

// xmlNode, 60 bytes. xmlAttr (48) and xmlDoc (96) share the fields from type to doc.
namespace xml_node {
inline constexpr GuestSize kSize = 60;
inline constexpr GuestSize kPrivate = 0, kType = 4, kName = 8, kChildren = 12, kLast = 16, kParent = 20,
                           kNext = 24, kPrev = 28, kDoc = 32, kNs = 36, kContent = 40, kProperties = 44,
                           kNsDef = 48, kPsvi = 52, kLine = 56, kExtra = 58;
}  // namespace xml_node

// The flag of xmlNode's extra field for an element parsed from an empty-element tag.
inline constexpr uint16_t kXmlNodeIsEmpty = 1;

namespace xml_attr {
inline constexpr GuestSize kSize = 48;
inline constexpr GuestSize kNs = 36, kAtype = 40, kPsvi = 44;
}  // namespace xml_attr

namespace xml_doc {
inline constexpr GuestSize kSize = 96;
inline constexpr GuestSize kCompression = 36, kStandalone = 40, kIntSubset = 44, kExtSubset = 48, kOldNs = 52,
                           kVersion = 56, kEncoding = 60, kIds = 64, kRefs = 68, kUrl = 72, kCharset = 76,
                           kDict = 80, kPsvi = 84, kParseFlags = 88, kProperties = 92;
}  // namespace xml_doc

namespace xml_ns {
inline constexpr GuestSize kSize = 24;
inline constexpr GuestSize kNext = 0, kType = 4, kHref = 8, kPrefix = 12, kPrivate = 16, kContext = 20;
}  // namespace xml_ns

namespace xml_error {
inline constexpr GuestSize kSize = 52;
inline constexpr GuestSize kDomain = 0, kCode = 4, kMessage = 8, kLevel = 12, kFile = 16, kLine = 20, kStr1 = 24,
                           kStr2 = 28, kStr3 = 32, kInt1 = 36, kInt2 = 40, kCtxt = 44, kNode = 48;
}  // namespace xml_error

namespace xml_buffer {
inline constexpr GuestSize kSize = 20;
inline constexpr GuestSize kContent = 0, kUse = 4, kBufSize = 8, kAlloc = 12, kContentIo = 16;
}  // namespace xml_buffer

namespace xml_output_buffer {
inline constexpr GuestSize kSize = 40;
inline constexpr GuestSize kContext = 0, kWriteCallback = 4, kCloseCallback = 8, kEncoder = 12, kBuffer = 16,
                           kConv = 20, kWritten = 24, kError = 28;
}  // namespace xml_output_buffer

// Field access for one kind of record: XmlRecords r{mem}; r.children(node), r.set_next(a, b).
class XmlRecords {
 public:
  explicit XmlRecords(const GuestMemory& mem) : mem_(mem) {}

#define VH_XML_FIELD(getter, setter, offset)                                           \
  uint32_t getter(GuestAddr rec) const { return mem_.read_u32(rec + (offset)); }      \
  void setter(GuestAddr rec, uint32_t value) const { mem_.write_u32(rec + (offset), value); }
  // xmlNode, xmlAttr and xmlDoc
  VH_XML_FIELD(type, set_type, xml_node::kType)
  VH_XML_FIELD(name, set_name, xml_node::kName)
  VH_XML_FIELD(children, set_children, xml_node::kChildren)
  VH_XML_FIELD(last, set_last, xml_node::kLast)
  VH_XML_FIELD(parent, set_parent, xml_node::kParent)
  VH_XML_FIELD(next, set_next, xml_node::kNext)
  VH_XML_FIELD(prev, set_prev, xml_node::kPrev)
  VH_XML_FIELD(doc, set_doc, xml_node::kDoc)
  VH_XML_FIELD(ns, set_ns, xml_node::kNs)
  // xmlNode only
  VH_XML_FIELD(content, set_content, xml_node::kContent)
  VH_XML_FIELD(properties, set_properties, xml_node::kProperties)
  VH_XML_FIELD(ns_def, set_ns_def, xml_node::kNsDef)
  // xmlDoc only
  VH_XML_FIELD(doc_standalone, set_doc_standalone, xml_doc::kStandalone)
  VH_XML_FIELD(doc_old_ns, set_doc_old_ns, xml_doc::kOldNs)
  VH_XML_FIELD(doc_version, set_doc_version, xml_doc::kVersion)
  VH_XML_FIELD(doc_encoding, set_doc_encoding, xml_doc::kEncoding)
  VH_XML_FIELD(doc_url, set_doc_url, xml_doc::kUrl)
  VH_XML_FIELD(doc_charset, set_doc_charset, xml_doc::kCharset)
  // xmlNs
  VH_XML_FIELD(ns_next, set_ns_next, xml_ns::kNext)
  VH_XML_FIELD(ns_type, set_ns_type, xml_ns::kType)
  VH_XML_FIELD(ns_href, set_ns_href, xml_ns::kHref)
  VH_XML_FIELD(ns_prefix, set_ns_prefix, xml_ns::kPrefix)
  // xmlBuffer
  VH_XML_FIELD(buf_content, set_buf_content, xml_buffer::kContent)
  VH_XML_FIELD(buf_use, set_buf_use, xml_buffer::kUse)
  VH_XML_FIELD(buf_size, set_buf_size, xml_buffer::kBufSize)
  VH_XML_FIELD(buf_content_io, set_buf_content_io, xml_buffer::kContentIo)
  // xmlOutputBuffer
  VH_XML_FIELD(out_context, set_out_context, xml_output_buffer::kContext)
  VH_XML_FIELD(out_write_callback, set_out_write_callback, xml_output_buffer::kWriteCallback)
  VH_XML_FIELD(out_close_callback, set_out_close_callback, xml_output_buffer::kCloseCallback)
  VH_XML_FIELD(out_written, set_out_written, xml_output_buffer::kWritten)
  VH_XML_FIELD(out_error, set_out_error, xml_output_buffer::kError)
#undef VH_XML_FIELD

  const GuestMemory& mem() const { return mem_; }

 private:
  const GuestMemory& mem_;
};

}  // namespace vh
