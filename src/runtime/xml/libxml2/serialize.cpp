// The serialiser: trees written back out as XML text into a new string, an xmlBuffer or an
// output buffer whose bytes go to the app's callbacks.
#include "runtime/xml/libxml2/serialize.h"

#include <algorithm>
#include <cctype>

#include "common/panic.h"
#include "common/text.h"
#include "runtime/xml/libxml2/encoding.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/content.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

// The accepted numbers are 1 to 5, 7 to 9 and 14, the same nine types that the switch in
// xml_serialize_node has cases for. A type added here needs a case there too, since that switch's
// default writes nothing.
bool serializable_type(uint32_t type) {
  return (type >= kXmlElement && type <= kXmlEntityRef) || (type >= kXmlPi && type <= kXmlDocument) || type == kXmlDtd;
}

// The prefix of the record's namespace, ":" and its name when the namespace has a prefix.
std::string xml_qualified_name(Environment& env, GuestAddr node) {
  // Elements and attributes both work here because their records keep the namespace pointer at the
  // same offset, 36. A name "a" in a namespace with prefix "x" gives "x:a".
  std::optional<std::string> prefix = xml_ns_prefix_opt(env, xml_records(env).ns(node));
  return prefix ? *prefix + ":" + xml_node_name(env, node) : xml_node_name(env, node);
}

std::string content_text(Environment& env, GuestAddr node) {
  GuestAddr c = xml_records(env).content(node);
  return c ? xml_read_text(env, c) : std::string();
}

// Starts with its own separating space, so callers add none. The true flag asks for the escaping
// of a quoted value; text nodes pass false.
void write_attribute(Environment& env, GuestAddr attr, std::string& out) {
  out += ' ';
  out += xml_qualified_name(env, attr);
  out += "=\"";
  out += xml_escape_text(xml_node_text_content(env, attr), true);
  out += '"';
}

}  // namespace

// Walks the tree with an explicit stack before a dump starts, so an unsupported node stops the
// call before text has been produced or guest memory changed. The siblings of the starting node
// are not looked at.
void xml_check_serializable(Environment& env, GuestAddr node) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  std::vector<GuestAddr> pending{node};
  seen.visit(node);
  while (!pending.empty()) {
    GuestAddr n = pending.back();
    pending.pop_back();
    uint32_t type = r.type(n);
    if (!serializable_type(type))
      env_guest_crash(env, "libxml2 serialization of node type " + std::to_string(type) + " is not implemented yet");
    // Children are followed for the same two types whose children xml_serialize_node writes. An
    // entity reference or a DTD may have children of other types, which must not count here.
    if (type != kXmlElement && type != kXmlDocument) continue;
    for (GuestAddr c = r.children(n); c; c = r.next(c)) {
      seen.visit(c);
      pending.push_back(c);
    }
  }
}

// Keeps open elements on a heap-allocated stack instead of recursing, so deep nesting cannot
// exhaust the host stack. Callers run xml_check_serializable first. The depth indents the children
// and the closing tag but not the node's own first line: at depth 1 with format set, an element a
// holding an empty b gives a's tag, b after four spaces, then a's closing tag after two.
void xml_serialize_node(Environment& env, GuestAddr node, uint32_t depth, bool format, std::string& out,
                        bool no_empty) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  // An element or document whose children are being written.
  struct Open {
    GuestAddr node;
    // Zero once the last child has been started; the loop then writes the closing tag and pops the
    // entry.
    GuestAddr next_child;
    uint32_t depth;
    bool is_doc;
    bool format;         // indentation around an element's children; a document's flag for its own
    bool child_written;  // the child before next_child still needs its trailing newline
  };
  std::vector<Open> open;
  auto spaces = [&](uint32_t n) { out.append(size_t(n) * 2, ' '); };
  // Writes a node up to its children; an element or document with children stays open.
  auto start = [&](GuestAddr n, uint32_t d, bool f) {
    seen.visit(n);
    switch (r.type(n)) {
      case kXmlElement: {
        out += '<';
        out += xml_qualified_name(env, n);
        // Namespace records form a list of their own, linked through their next field at offset 0,
        // so they are tracked apart from the tree's nodes.
        XmlVisited defs(env);
        for (GuestAddr ns = r.ns_def(n); ns; ns = r.ns_next(ns)) {
          defs.visit(ns);
          std::optional<std::string> prefix = xml_ns_prefix_opt(env, ns);
          out += prefix ? " xmlns:" + *prefix + "=\"" : std::string(" xmlns=\"");
          // A namespace's href lies at offset 8, the same as a node's name, so the name reader
          // fetches it. A missing href is written as an empty value.
          out += xml_escape_text(xml_node_name_opt(env, ns).value_or(""), true);
          out += '"';
        }
        for (GuestAddr a : xml_node_attribute_list(env, n)) write_attribute(env, a, out);
        GuestAddr first = r.children(n);
        // A childless element is finished here and not pushed, so the loop adds no second closing
        // tag. Passing no_empty gives a start tag and an end tag in place of the short form.
        if (!first) {
          out += no_empty ? "></" + xml_qualified_name(env, n) + ">" : std::string("/>");
          return;
        }
        out += '>';
        // Added line breaks and spaces would become part of mixed content, so one text, CDATA or
        // entity reference child turns indentation off for this element. Children inherit the
        // result, so the whole subtree below stays on one line, even elements in it that hold no
        // text.
        bool indent = f;
        XmlVisited kinds(env);
        for (GuestAddr c = first; c && indent; c = r.next(c)) {
          kinds.visit(c);
          uint32_t t = r.type(c);
          if (t == kXmlText || t == kXmlCdata || t == kXmlEntityRef) indent = false;
        }
        if (indent) out += '\n';
        open.push_back({n, first, d, false, indent, false});
        return;
      }
      case kXmlDocument: {
        out += "<?xml version=\"";
        GuestAddr version = r.doc_version(n);
        out += version ? xml_read_text(env, version) : std::string("1.0");
        out += '"';
        if (GuestAddr enc = r.doc_encoding(n)) out += " encoding=\"" + xml_read_text(env, enc) + "\"";
        out += "?>\n";
        // The internal subset, held in its field rather than among the children.
        if (GuestAddr dtd = env.mem().read_u32(n + xml_doc::kIntSubset)) {
          bool linked = false;
          XmlVisited kids(env);
          for (GuestAddr c = r.children(n); c && !linked; c = r.next(c)) {
            kids.visit(c);
            linked = c == dtd;
          }
          if (!linked) out += xml_dtd_text(env, dtd) + "\n";
        }
        // The depth of 0 and the lack of indentation apply to the document's direct children; the
        // format flag is kept just to be handed on to them.
        if (GuestAddr first = r.children(n)) open.push_back({n, first, 0, true, f, false});
        return;
      }
      case kXmlDtd: out += xml_dtd_text(env, n); return;
      case kXmlEntityRef: out += "&" + xml_node_name(env, n) + ";"; return;
      case kXmlAttribute: write_attribute(env, n, out); return;
      case kXmlText:
        // Text is escaped, while CDATA, processing instructions and comments below are written
        // with their content as it stands.
        if (r.content(n)) out += xml_escape_text(content_text(env, n), false);
        return;
      case kXmlCdata: out += "<![CDATA[" + content_text(env, n) + "]]>"; return;
      case kXmlPi:
        out += "<?" + xml_node_name(env, n);
        if (r.content(n)) out += " " + content_text(env, n);
        out += "?>";
        return;
      case kXmlComment: out += "<!--" + content_text(env, n) + "-->"; return;
      default: return;
    }
  };
  // A node without children leaves the stack empty, and the loop below does not run.
  start(node, depth, format);
  while (!open.empty()) {
    Open& o = open.back();
    // Control returns to this entry only after the child's whole subtree has been written and
    // popped, so the newline lands after the child's closing tag. A document gets one after each
    // child even when format is off.
    if (o.child_written && (o.is_doc || o.format)) out += '\n';
    o.child_written = false;
    if (!o.next_child) {
      if (!o.is_doc) {
        if (o.format) spaces(o.depth);
        out += "</" + xml_qualified_name(env, o.node) + ">";
      }
      open.pop_back();
      continue;
    }
    GuestAddr child = o.next_child;
    // The position is advanced and the flag set before the child starts, because start may push
    // onto the vector and move its entries.
    o.next_child = r.next(child);
    o.child_written = true;
    uint32_t d = o.is_doc ? 0 : o.depth + 1;
    bool f = o.format;
    if (!o.is_doc && o.format) spaces(o.depth + 1);
    start(child, d, f);  // may grow `open`: o is not used past this point
  }
}

// With no encoding, an unrecognised name or UTF-8, the text comes back unchanged. Otherwise the
// whole text is converted in one call.
std::string xml_encode_text(std::string text, std::optional<std::string_view> encoding) {
  auto codec = encoding ? xml_codec_named(*encoding) : std::nullopt;
  if (!codec || *codec == XmlCodec::utf8) return text;
  return xml_encode(text, *codec, true);
}

// Serialises into a separate string first, so the conversion covers this document alone and not
// what the caller already had in out. The encoding is the one that the XML declaration names.
void xml_serialize_doc(Environment& env, GuestAddr doc, bool format, std::string& out) {
  std::string text;
  xml_serialize_node(env, doc, 0, format, text);
  std::optional<std::string> encoding;
  if (GuestAddr e = xml_records(env).doc_encoding(doc)) encoding = xml_read_text(env, e);
  out += xml_encode_text(std::move(text), encoding);
}

// Appends the bytes to an xmlBuffer as its fields stand, growing its content block when needed.
void xml_buffer_append(Environment& env, GuestAddr buf, std::string_view bytes) {
  XmlRecords r = xml_records(env);
  GuestMemory& mem = env.mem();
  uint64_t use = r.buf_use(buf), size = r.buf_size(buf);
  // One byte more than the text, for the terminator. The sums are 64-bit so that fields near the
  // 32-bit limit cannot wrap.
  uint64_t needed = use + bytes.size() + 1;
  GuestAddr content = r.buf_content(buf);
  if (size < needed) {
    // Doubling keeps repeated small appends from copying each time. With size 64, use 60 and 10
    // new bytes, needed is 71 and the new block is 128 bytes.
    uint64_t new_size = std::max({needed, size * 2, uint64_t(64)});
    if (new_size > UINT32_MAX) panic("guest heap exhausted allocating " + std::to_string(new_size) + " bytes");
    GuestAddr block = env.heap.alloc(GuestSize(new_size));
    if (content) {
      // The old terminator is not copied, as the write below ends the text again. The old block is
      // freed only after its bytes have been moved.
      mem.copy_within(content, block, GuestSize(use));
      env.heap.free(content);
    }
    content = block;
    r.set_buf_content(buf, content);
    // Both pointers must follow the move, or this one would still refer to the freed block.
    r.set_buf_content_io(buf, content);
    r.set_buf_size(buf, GuestSize(new_size));
  }
  uint64_t at = uint64_t(content) + use;
  // The fields live in guest memory and may hold any values, so the end is checked in 64 bits
  // before the address is narrowed.
  if (at + bytes.size() + 1 > kGuestMemorySize)
    panic("guest memory fault: access of " + std::to_string(bytes.size() + 1) + " bytes at " + hex_text(uint32_t(at), 8) +
          " past the end of guest memory");
  mem.write_cstr(GuestAddr(at), bytes);
  // The use count leaves out the terminator, so the next append overwrites it.
  r.set_buf_use(buf, GuestSize(use + bytes.size()));
}

namespace {

void xml_doc_dump_memory(Environment& env, GuestAddr doc, GuestAddr text_ptr, GuestAddr size_ptr, bool format) {
  GuestMemory& mem = env.mem();
  // A null document yields a null text and a size of 0. Either result pointer may itself be null
  // and is then skipped.
  if (!doc) {
    if (text_ptr) mem.write_u32(text_ptr, 0);
    if (size_ptr) mem.write_u32(size_ptr, 0);
    return;
  }
  xml_check_serializable(env, doc);
  std::string out;
  xml_serialize_doc(env, doc, format, out);
  GuestAddr text = xml_alloc_guest_cstr(env, out);
  if (text_ptr) mem.write_u32(text_ptr, text);
  // Counts the bytes after encoding, without a terminator. UTF-16 text contains zero bytes, so its
  // length cannot be found by searching for one.
  if (size_ptr) mem.write_u32(size_ptr, uint32_t(out.size()));
}

void xmlDocDumpMemory(Environment& env, GuestAddr doc, GuestAddr text_ptr, GuestAddr size_ptr) {
  xml_doc_dump_memory(env, doc, text_ptr, size_ptr, false);
}

void xmlDocDumpFormatMemory(Environment& env, GuestAddr doc, GuestAddr text_ptr, GuestAddr size_ptr, int32_t format) {
  xml_doc_dump_memory(env, doc, text_ptr, size_ptr, format != 0);
}

// Returns the number of bytes appended, or -1 for a null buffer or node. A negative level counts
// as 0. The text stays UTF-8, since no conversion is applied on this path.
int32_t xmlNodeDump(Environment& env, GuestAddr buf, GuestAddr, GuestAddr node, int32_t level, int32_t format) {
  if (!buf || !node) return -1;
  xml_check_serializable(env, node);
  std::string out;
  xml_serialize_node(env, node, uint32_t(std::max(level, 0)), format != 0, out);
  xml_buffer_append(env, buf, out);
  return int32_t(out.size());
}

GuestAddr xmlBufferCreate(Environment& env) { return xml_buffer_new(env); }

}  // namespace

GuestAddr xml_buffer_new(Environment& env) {
  XmlRecords r = xml_records(env);
  GuestAddr buf = env.heap.alloc(xml_buffer::kSize);
  // Clearing the record sets its use count to 0, and the zero byte written below makes the content
  // an empty string from the start. The 64-byte block takes 63 bytes of text before the first
  // growth.
  env.mem().fill(buf, 0, xml_buffer::kSize);
  GuestAddr content = env.heap.alloc(64);
  env.mem().write_u8(content, 0);
  r.set_buf_content(buf, content);
  r.set_buf_content_io(buf, content);
  r.set_buf_size(buf, 64);
  return buf;
}

void xml_buffer_free(Environment& env, GuestAddr buf) {
  if (!buf) return;
  // The content goes first because its address is read from the record, which is freed next.
  if (GuestAddr content = xml_records(env).buf_content(buf)) env.heap.free(content);
  env.heap.free(buf);
}

GuestAddr xml_new_output_buffer(Environment& env, GuestAddr write_cb, GuestAddr close_cb, GuestAddr context) {
  XmlRecords r = xml_records(env);
  GuestAddr buf = env.heap.alloc(xml_output_buffer::kSize);
  env.mem().fill(buf, 0, xml_output_buffer::kSize);
  r.set_out_context(buf, context);
  r.set_out_write_callback(buf, write_cb);
  r.set_out_close_callback(buf, close_cb);
  // Pending text is held on the host, keyed by the record's address. The entry also marks the
  // buffer as open: flush and close return -1 when it is absent.
  xml_state(env).output_buffers[buf] = std::string();
  return buf;
}

namespace {

void xmlBufferFree(Environment& env, GuestAddr buf) { xml_buffer_free(env, buf); }

GuestAddr xmlBufferContent(Environment& env, GuestAddr buf) { return buf ? xml_records(env).buf_content(buf) : 0; }

uint32_t xmlBufferLength(Environment& env, GuestAddr buf) { return buf ? xml_records(env).buf_use(buf) : 0; }

GuestAddr xmlOutputBufferCreateIO(Environment& env, GuestAddr write_cb, GuestAddr close_cb, GuestAddr context,
                                  GuestAddr encoder) {
  GuestAddr buf = xml_new_output_buffer(env, write_cb, close_cb, context);
  xml_output_set_encoder(env, buf, encoder, "xmlOutputBufferCreateIO");
  return buf;
}

// The encoding named is the buffer's encoder's business: the text goes in as UTF-8.
void xmlNodeDumpOutput(Environment& env, GuestAddr buf, GuestAddr, GuestAddr node, int32_t level, int32_t format,
                       GuestAddr) {
  if (!node) return;
  xml_check_serializable(env, node);
  std::string out;
  xml_serialize_node(env, node, uint32_t(std::max(level, 0)), format != 0, out);
  XmlOutputBufferTable& table = xml_state(env).output_buffers;
  if (auto it = table.find(buf); it != table.end()) it->second += out;
}

}  // namespace

// A null encoder leaves the buffer writing UTF-8. Handlers are recognised by address in
// codec_handlers, and an unknown one stops the guest.
void xml_output_set_encoder(Environment& env, GuestAddr buf, GuestAddr encoder, std::string_view who) {
  if (!buf || !encoder) return;
  XmlState& st = xml_state(env);
  auto known = st.codec_handlers.find(encoder);
  if (known == st.codec_handlers.end())
    env_guest_crash(env, std::string(who) + " with the app's own character encoder is not implemented yet");
  env.mem().write_u32(buf + xml_output_buffer::kEncoder, encoder);
  // UTF-8 gets no entry, so the flush passes its bytes through unconverted. Only UTF-16 starts
  // with a byte-order mark due.
  if (known->second != XmlCodec::utf8) st.output_encoders[buf] = {known->second, known->second == XmlCodec::utf16};
}

namespace {

// The pending text up to its last whole UTF-8 character in the buffer's encoding; a character
// cut at the end waits for the next flush.
std::string encode_pending(XmlOutputEncoder& e, std::string& pending) {
  size_t whole = pending.size();
  // Three bytes back is far enough, as a lead byte found four back already has its longest
  // sequence complete. If the text ends in E2 82, the second step finds E2, which wants 3 bytes
  // and has 2, so both wait. If it ends in C3 A9, the character is whole and nothing is held back.
  for (size_t back = 1; back <= 3 && back <= pending.size(); back++) {
    uint8_t b = uint8_t(pending[pending.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    size_t want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (want > back) whole = pending.size() - back;
    break;
  }
  std::string text = pending.substr(0, whole);
  pending.erase(0, whole);
  std::string out = xml_encode(text, e.codec, e.bom_pending);
  // The mark stays due until a call has produced output, so a flush holding just part of a
  // character does not use it up.
  e.bom_pending = e.bom_pending && out.empty();
  return out;
}

}  // namespace

int32_t xml_output_flush(Environment& env, GuestAddr buf) {
  XmlOutputBufferTable& table = xml_state(env).output_buffers;
  auto it = table.find(buf);
  if (it == table.end()) return -1;
  // The text is taken out before the callback runs, so anything the callback adds to this buffer
  // waits for the next flush and these bytes are not sent twice.
  std::string bytes = std::exchange(it->second, std::string());
  auto& encoders = xml_state(env).output_encoders;
  if (auto e = encoders.find(buf); e != encoders.end()) {
    std::string rest = std::move(bytes);
    bytes = encode_pending(e->second, rest);
    // The cut character goes back before the callback is called, because the iterator may no
    // longer be valid afterwards.
    it->second = std::move(rest);
  }
  if (bytes.empty()) return 0;
  XmlRecords r = xml_records(env);
  GuestAddr write_cb = r.out_write_callback(buf);
  if (!write_cb) {
    // Without a callback the bytes go to the buffer's own xmlBuffer when it has one. The written
    // count is not changed on this path.
    if (GuestAddr own = env.mem().read_u32(buf + xml_output_buffer::kBuffer)) xml_buffer_append(env, own, bytes);
    return int32_t(bytes.size());
  }
  // The callback is guest code and needs a guest address, so the bytes are lent to it in a
  // temporary block that is freed when it returns.
  GuestAddr block = env.heap.alloc(GuestSize(bytes.size()));
  env.mem().write_bytes(block, bytes);
  auto result = int32_t(uint32_t(env_call_guest(env, write_cb, {r.out_context(buf), block, uint32_t(bytes.size())})));
  env.heap.free(block);
  // The callback may have closed this very buffer: its record is gone then.
  if (!xml_state(env).output_buffers.contains(buf)) return result;
  // A failure is recorded in the buffer, so a later close returns -1 even if its own flush
  // succeeds. On success the total grows by what the callback reported, not by the number of bytes
  // offered.
  if (result < 0)
    r.set_out_error(buf, 1);
  else
    r.set_out_written(buf, r.out_written(buf) + uint32_t(result));
  return result;
}

namespace {

int32_t xmlOutputBufferFlush(Environment& env, GuestAddr buf) { return xml_output_flush(env, buf); }

}  // namespace

// Flushes, calls the close callback, then releases everything. Both steps can run guest code that
// closes this same buffer, so the table is checked again after each before the record is touched
// or freed.
int32_t xml_output_close(Environment& env, GuestAddr buf) {
  if (!xml_state(env).output_buffers.contains(buf)) return -1;
  XmlRecords r = xml_records(env);
  int32_t flushed = xml_output_flush(env, buf);
  if (!xml_state(env).output_buffers.contains(buf)) return -1;  // closed by its own write callback
  if (GuestAddr close_cb = r.out_close_callback(buf)) {
    env_call_guest(env, close_cb, {r.out_context(buf)});
    if (!xml_state(env).output_buffers.contains(buf)) return -1;  // closed by its own close callback
  }
  // Both values are read out now because the record is freed before the return.
  auto written = int32_t(r.out_written(buf));
  uint32_t error = r.out_error(buf);
  // The host entries go before the record is freed, so a later allocation at the same address does
  // not inherit them.
  xml_state(env).output_buffers.erase(buf);
  xml_state(env).output_encoders.erase(buf);
  // The buffer owns its attached xmlBuffer, which is released together with it.
  if (GuestAddr own = env.mem().read_u32(buf + xml_output_buffer::kBuffer)) xml_buffer_free(env, own);
  env.heap.free(buf);
  return (error || flushed < 0) ? -1 : written;
}

namespace {

int32_t xmlOutputBufferClose(Environment& env, GuestAddr buf) { return xml_output_close(env, buf); }

constexpr HostFunctionEntry kSerializeFunctions[] = {
    {"_xmlDocDumpMemory", host_fn<&xmlDocDumpMemory>},
    {"_xmlDocDumpFormatMemory", host_fn<&xmlDocDumpFormatMemory>},
    {"_xmlNodeDump", host_fn<&xmlNodeDump>},
    {"_xmlNodeDumpOutput", host_fn<&xmlNodeDumpOutput>},
    {"_xmlBufferCreate", host_fn<&xmlBufferCreate>},
    {"_xmlBufferFree", host_fn<&xmlBufferFree>},
    {"_xmlBufferContent", host_fn<&xmlBufferContent>},
    {"_xmlBufferLength", host_fn<&xmlBufferLength>},
    {"_xmlOutputBufferCreateIO", host_fn<&xmlOutputBufferCreateIO>},
    {"_xmlOutputBufferFlush", host_fn<&xmlOutputBufferFlush>},
    {"_xmlOutputBufferClose", host_fn<&xmlOutputBufferClose>},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the life of the program.
std::span<const HostFunctionEntry> libxml2_serialize_functions() { return kSerializeFunctions; }

}  // namespace vh
