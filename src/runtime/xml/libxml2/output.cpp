// Output buffers over an xmlBuffer, a descriptor, a stream or a file, the save module (xmlSaveTo*,
// xmlSaveDoc, xmlSaveTree, flush and close), the save and dump entry points that name an
// encoding, and the character-encoding functions. The serialiser writes UTF-8, UTF-16, ISO-8859-1
// and ASCII (encoding.h): their names and the system's handlers for them are accepted everywhere,
// another encoding is refused the library's way (NULL, -1) and an encoder of the app's own stops
// the emulation as not implemented.
//
// Every output buffer made here is an ordinary one of the serialiser's table: its write and
// close callbacks are system functions (the C library's write for a descriptor, small host
// functions for an xmlBuffer, a stream and a file), so flushing and closing go one way for all.
// A file's bytes are kept until the buffer is closed and then replace the file at its mapped path.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/host_file.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/content.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/serialize.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

// Bytes gathered before an output buffer hands them to its write callback, as the library does.
constexpr size_t kFlushAt = 4000;

constexpr int32_t kSaveFormat = 1, kSaveNoDecl = 2, kSaveNoEmpty = 4;

struct SaveContext {
  GuestAddr out = 0;
  int32_t options = 0;
  std::optional<std::string> encoding;
};

struct FileSink {
  std::string host_path;
  std::string bytes;
};

struct OutputState {
  GuestAddr buffer_write = 0, stream_write = 0, file_write = 0, file_close = 0;
  GuestAddr handlers[6] = {};  // the system's encoding handlers by codec, 0 until made
  std::unordered_map<GuestAddr, SaveContext> saves;
  uint32_t next_sink = 1;
  std::unordered_map<uint32_t, FileSink> sinks;
  std::map<int32_t, GuestAddr> encoding_names;
};

OutputState& out_state(Environment& env) { return env_state<OutputState>(env); }

GuestAddr trampoline(Environment& env, GuestAddr& cell, const char* name, HostFn fn) {
  if (!cell) cell = dyld_trampoline_address(dyld_register_host_trampoline(env, name, fn));
  return cell;
}

// ---- the system's write and close callbacks ----
int32_t buffer_write(Environment& env, GuestAddr buffer, GuestAddr data, int32_t len) {
  if (len <= 0) return 0;
  auto span = env.mem().bytes(data, GuestSize(len));
  xml_buffer_append(env, buffer, std::string_view(reinterpret_cast<const char*>(span.data()), span.size()));
  return len;
}
int32_t stream_write(Environment& env, GuestAddr file, GuestAddr data, int32_t len) {
  if (len <= 0) return 0;
  GuestAddr fwrite = dyld_lookup_symbol(env, "_fwrite").value_or(0);
  if (!fwrite) return -1;
  return int32_t(env_call_guest(env, fwrite, {data, 1, uint32_t(len), file}));
}
int32_t file_write(Environment& env, GuestAddr sink, GuestAddr data, int32_t len) {
  auto& sinks = out_state(env).sinks;
  auto it = sinks.find(sink);
  if (it == sinks.end()) return -1;
  if (len <= 0) return 0;
  auto span = env.mem().bytes(data, GuestSize(len));
  it->second.bytes.append(span.begin(), span.end());
  return len;
}
int32_t file_close(Environment& env, GuestAddr sink) {
  auto& sinks = out_state(env).sinks;
  auto it = sinks.find(sink);
  if (it == sinks.end()) return -1;
  FileSink s = std::move(it->second);
  sinks.erase(it);
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(s.bytes.data()), s.bytes.size());
  return host_replace_file(s.host_path, bytes) ? 0 : -1;
}
// The handlers' input and output functions (out, &outlen, in, &inlen): whole characters from in
// while they fit in *outlen bytes, turned to UTF-8 (input) or from it (output); *outlen and
// *inlen become the bytes written and read, and the result is the bytes written, -2 when a
// character cannot be converted (the step stops before it) or -1 for a missing argument. The
// output of "UTF-16" called without input writes its byte-order mark, as it opens its text.
template <XmlCodec kCodec, bool kToUtf8>
int32_t codec_step(Environment& env, GuestAddr out, GuestAddr outlen, GuestAddr in, GuestAddr inlen) {
  const GuestMemory& mem = env.mem();
  if (!out || !outlen || !inlen) return -1;
  auto room = size_t(std::max(0, int32_t(mem.read_u32(outlen))));
  auto have = in ? size_t(std::max(0, int32_t(mem.read_u32(inlen)))) : 0;
  if (!in) {
    std::string mark = !kToUtf8 && kCodec == XmlCodec::utf16 && room >= 2 ? "\xFF\xFE" : "";
    mem.write_bytes(out, mark);
    mem.write_u32(outlen, uint32_t(mark.size()));
    mem.write_u32(inlen, 0);
    return int32_t(mark.size());
  }
  auto bytes = mem.bytes(in, GuestSize(have));
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  XmlCodecStep step = kToUtf8 ? xml_codec_to_utf8(text, kCodec, room) : xml_codec_from_utf8(text, kCodec, room);
  mem.write_bytes(out, step.out);
  mem.write_u32(outlen, uint32_t(step.out.size()));
  mem.write_u32(inlen, uint32_t(step.consumed));
  return step.result;
}

// ---- encodings ----
std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

// The system's handler of a codec, made once: {name, input, output, two iconv words}.
GuestAddr codec_handler(Environment& env, XmlCodec codec) {
  OutputState& s = out_state(env);
  if (GuestAddr h = s.handlers[size_t(codec)]) return h;
  struct Functions {
    HostFn in, out;
  };
  static constexpr Functions kFunctions[] = {
      {host_fn<&codec_step<XmlCodec::utf8, true>>, host_fn<&codec_step<XmlCodec::utf8, false>>},
      {host_fn<&codec_step<XmlCodec::utf16, true>>, host_fn<&codec_step<XmlCodec::utf16, false>>},
      {host_fn<&codec_step<XmlCodec::utf16le, true>>, host_fn<&codec_step<XmlCodec::utf16le, false>>},
      {host_fn<&codec_step<XmlCodec::utf16be, true>>, host_fn<&codec_step<XmlCodec::utf16be, false>>},
      {host_fn<&codec_step<XmlCodec::latin1, true>>, host_fn<&codec_step<XmlCodec::latin1, false>>},
      {host_fn<&codec_step<XmlCodec::ascii, true>>, host_fn<&codec_step<XmlCodec::ascii, false>>},
  };
  std::string_view name_text = xml_codec_name(codec);
  std::string label = "<libxml2 " + std::string(name_text);
  GuestAddr in = dyld_trampoline_address(dyld_register_host_trampoline(env, label + " input>", kFunctions[size_t(codec)].in));
  GuestAddr out =
      dyld_trampoline_address(dyld_register_host_trampoline(env, label + " output>", kFunctions[size_t(codec)].out));
  GuestAddr name = mem_static_alloc(env, GuestSize(name_text.size() + 1));
  GuestAddr h = mem_static_alloc(env, 20);
  const GuestMemory& mem = env.mem();
  mem.write_cstr(name, name_text);
  mem.fill(h, 0, 20);
  mem.write_u32(h, name);
  mem.write_u32(h + 4, in);
  mem.write_u32(h + 8, out);
  out_state(env).handlers[size_t(codec)] = h;
  xml_state(env).codec_handlers[h] = codec;
  return h;
}

// Whether an encoding name (0 for none) is one the serialiser writes.
bool writable_encoding(Environment& env, GuestAddr encoding) {
  return !encoding || xml_codec_named(env.mem().cstr_bytes(encoding));
}

// The encoding of a document's first bytes, by its byte-order mark or its first characters.
int32_t xmlDetectCharEncoding(Environment& env, GuestAddr in, int32_t len) {
  if (!in || len < 2) return 0;
  auto b = env.mem().bytes(in, GuestSize(std::min(len, 4)));
  auto starts = [&](std::initializer_list<uint8_t> p) {
    return b.size() >= p.size() && std::equal(p.begin(), p.end(), b.begin());
  };
  if (starts({0x00, 0x00, 0x00, 0x3C})) return 5;
  if (starts({0x3C, 0x00, 0x00, 0x00})) return 4;
  if (starts({0x00, 0x00, 0x3C, 0x00})) return 7;
  if (starts({0x00, 0x3C, 0x00, 0x00})) return 8;
  if (starts({0x4C, 0x6F, 0xA7, 0x94})) return 6;
  if (starts({0x3C, 0x3F, 0x78, 0x6D})) return 1;
  if (starts({0x3C, 0x00, 0x3F, 0x00})) return 2;
  if (starts({0x00, 0x3C, 0x00, 0x3F})) return 3;
  if (starts({0xEF, 0xBB, 0xBF})) return 1;
  if (starts({0xFE, 0xFF})) return 3;
  if (starts({0xFF, 0xFE})) return 2;
  return 0;
}

struct EncodingName {
  const char* name;
  int32_t value;
};
constexpr EncodingName kEncodingNames[] = {
    {"UTF-8", 1}, {"UTF8", 1}, {"UTF-16", 2}, {"UTF16", 2}, {"ISO-10646-UCS-2", 9}, {"UCS-2", 9}, {"UCS2", 9},
    {"ISO-10646-UCS-4", 4}, {"UCS-4", 4}, {"UCS4", 4}, {"ISO-8859-1", 10}, {"ISO-LATIN-1", 10}, {"ISO LATIN 1", 10},
    {"ISO-8859-2", 11}, {"ISO-LATIN-2", 11}, {"ISO LATIN 2", 11}, {"ISO-8859-3", 12}, {"ISO-8859-4", 13},
    {"ISO-8859-5", 14}, {"ISO-8859-6", 15}, {"ISO-8859-7", 16}, {"ISO-8859-8", 17}, {"ISO-8859-9", 18},
    {"ISO-2022-JP", 19}, {"SHIFT_JIS", 20}, {"EUC-JP", 21},
};
int32_t xmlParseCharEncoding(Environment& env, GuestAddr name) {
  if (!name) return 0;
  std::string u = upper(std::string(env.mem().cstr_bytes(name)));
  for (const EncodingName& e : kEncodingNames)
    if (u == e.name) return e.value;
  return -1;
}
GuestAddr xmlGetCharEncodingName(Environment& env, int32_t enc) {
  static constexpr std::pair<int32_t, const char*> kNames[] = {
      {1, "UTF-8"}, {2, "UTF-16"}, {3, "UTF-16"}, {4, "ISO-10646-UCS-4"}, {5, "ISO-10646-UCS-4"}, {6, "EBCDIC"},
      {9, "ISO-10646-UCS-2"}, {10, "ISO-8859-1"}, {11, "ISO-8859-2"}, {12, "ISO-8859-3"}, {13, "ISO-8859-4"},
      {14, "ISO-8859-5"}, {15, "ISO-8859-6"}, {16, "ISO-8859-7"}, {17, "ISO-8859-8"}, {18, "ISO-8859-9"},
      {19, "ISO-2022-JP"}, {20, "Shift-JIS"}, {21, "EUC-JP"},
  };
  for (auto [value, text] : kNames) {
    if (value != enc) continue;
    GuestAddr& cell = out_state(env).encoding_names[enc];
    if (!cell) {
      cell = mem_static_alloc(env, GuestSize(std::string_view(text).size() + 1));
      env.mem().write_cstr(cell, text);
    }
    return cell;
  }
  return 0;
}
// The handlers of the encodings the parser and serialiser work in: UTF-8, UTF-16 (either byte
// order), ISO-8859-1 and ASCII; NULL for another name.
GuestAddr xmlFindCharEncodingHandler(Environment& env, GuestAddr name) {
  auto codec = name ? xml_codec_named(env.mem().cstr_bytes(name)) : std::nullopt;
  return codec ? codec_handler(env, *codec) : 0;
}
// By xmlCharEncoding number: UTF-8 needs no handler (NULL, as for no encoding); UTF-16LE, UTF-16BE,
// ISO-8859-1 and ASCII have theirs; the rest are not handled.
GuestAddr xmlGetCharEncodingHandler(Environment& env, int32_t enc) {
  auto codec = xml_codec_of_number(enc);
  return codec && *codec != XmlCodec::utf8 ? codec_handler(env, *codec) : 0;
}

// ---- output buffers ----
GuestAddr with_encoder(Environment& env, GuestAddr buf, GuestAddr encoder, std::string_view who) {
  xml_output_set_encoder(env, buf, encoder, who);
  return buf;
}
// A buffer without callbacks: what is written gathers in its own xmlBuffer (the buffer field).
GuestAddr xmlAllocOutputBuffer(Environment& env, GuestAddr encoder) {
  GuestAddr buf = xml_new_output_buffer(env, 0, 0, 0);
  env.mem().write_u32(buf + xml_output_buffer::kBuffer, xml_buffer_new(env));
  return with_encoder(env, buf, encoder, "xmlAllocOutputBuffer");
}
GuestAddr xmlOutputBufferCreateBuffer(Environment& env, GuestAddr buffer, GuestAddr encoder) {
  if (!buffer) return 0;
  OutputState& s = out_state(env);
  GuestAddr write = trampoline(env, s.buffer_write, "<xmlOutputBuffer to xmlBuffer>", host_fn<&buffer_write>);
  return with_encoder(env, xml_new_output_buffer(env, write, 0, buffer), encoder, "xmlOutputBufferCreateBuffer");
}
GuestAddr xmlOutputBufferCreateFd(Environment& env, int32_t fd, GuestAddr encoder) {
  if (fd < 0) return 0;
  GuestAddr write = dyld_lookup_symbol(env, "_write").value_or(0);
  return with_encoder(env, xml_new_output_buffer(env, write, 0, uint32_t(fd)), encoder, "xmlOutputBufferCreateFd");
}
GuestAddr xmlOutputBufferCreateFile(Environment& env, GuestAddr file, GuestAddr encoder) {
  if (!file) return 0;
  OutputState& s = out_state(env);
  GuestAddr write = trampoline(env, s.stream_write, "<xmlOutputBuffer to FILE>", host_fn<&stream_write>);
  return with_encoder(env, xml_new_output_buffer(env, write, 0, file), encoder, "xmlOutputBufferCreateFile");
}
// "-" is standard output; any other name a file at its mapped path (NULL when it cannot be written).
GuestAddr xmlOutputBufferCreateFilename(Environment& env, GuestAddr uri, GuestAddr encoder, int32_t) {
  if (!uri) return 0;
  std::string name = xml_read_text(env, uri);
  if (name.starts_with("file://")) name.erase(0, 7);
  if (name == "-") {
    GuestAddr out_cell = dyld_lookup_symbol(env, "___stdoutp").value_or(0);
    return out_cell ? xmlOutputBufferCreateFile(env, env.mem().read_u32(out_cell), encoder) : 0;
  }
  auto mapped = fs_host_path(env.fs, name);
  if (!mapped || !mapped->writable) return 0;
  OutputState& s = out_state(env);
  uint32_t id = s.next_sink++;
  s.sinks[id] = {mapped->host, {}};
  GuestAddr write = trampoline(env, s.file_write, "<xmlOutputBuffer to file>", host_fn<&file_write>);
  GuestAddr close = trampoline(env, s.file_close, "<xmlOutputBuffer file close>", host_fn<&file_close>);
  return with_encoder(env, xml_new_output_buffer(env, write, close, id), encoder, "xmlOutputBufferCreateFilename");
}

// Adds bytes to the buffer's pending output, handing them on once enough have gathered.
int32_t output_add(Environment& env, GuestAddr out, std::string_view bytes) {
  auto& table = xml_state(env).output_buffers;
  auto it = table.find(out);
  if (it == table.end()) return -1;
  it->second.append(bytes);
  if (it->second.size() >= kFlushAt && xml_output_flush(env, out) < 0) return -1;
  return int32_t(bytes.size());
}
int32_t xmlOutputBufferWrite(Environment& env, GuestAddr out, int32_t len, GuestAddr data) {
  if (!out || len < 0) return -1;
  if (!len) return 0;
  auto span = env.mem().bytes(data, GuestSize(len));
  return output_add(env, out, std::string_view(reinterpret_cast<const char*>(span.data()), span.size()));
}
int32_t xmlOutputBufferWriteString(Environment& env, GuestAddr out, GuestAddr str) {
  if (!out || !str) return -1;
  return output_add(env, out, env.mem().cstr_bytes(str));
}
// Escapes the text with the app's escaping function (out, &outlen, in, &inlen), or the content
// escapes without one.
int32_t xmlOutputBufferWriteEscape(Environment& env, GuestAddr out, GuestAddr str, GuestAddr escaping) {
  if (!out || !str) return -1;
  std::string text(env.mem().cstr_bytes(str));
  if (!escaping) return output_add(env, out, xml_escape_text(text, false));
  constexpr uint32_t kRoom = 4096;
  const GuestMemory& mem = env.mem();
  GuestAddr in = xml_alloc_guest_cstr(env, text), block = env.heap.alloc(kRoom), lens = env.heap.alloc(8);
  std::string escaped;
  bool ok = true;
  for (size_t done = 0; done < text.size();) {
    mem.write_u32(lens, kRoom);
    mem.write_u32(lens + 4, uint32_t(text.size() - done));
    auto r = int32_t(env_call_guest(env, escaping, {block, lens, in + GuestAddr(done), lens + 4}));
    uint32_t made = std::min(mem.read_u32(lens), kRoom), used = mem.read_u32(lens + 4);
    if (r < 0 || used == 0 || used > text.size() - done) {
      ok = false;
      break;
    }
    auto span = mem.bytes(block, made);
    escaped.append(span.begin(), span.end());
    done += used;
  }
  env.heap.free(in);
  env.heap.free(block);
  env.heap.free(lens);
  if (!ok) return -1;
  return output_add(env, out, escaped);
}

// ---- the save module ----
// The document's text as the options ask: indentation, no declaration, no empty-element tags.
// A named encoding takes the declaration's place of the document's own; with `transcode` the
// text leaves in that encoding (or the document's own), else the output buffer's encoder sees to
// it.
std::string doc_text(Environment& env, GuestAddr doc, int32_t options, const std::optional<std::string>& encoding,
                     bool transcode) {
  xml_check_serializable(env, doc);
  std::string out;
  xml_serialize_node(env, doc, 0, options & kSaveFormat, out, options & kSaveNoEmpty);
  size_t eol = out.find('\n');
  std::optional<std::string> own;
  if (GuestAddr e = xml_records(env).doc_encoding(doc)) own = xml_read_text(env, e);
  if (options & kSaveNoDecl) {
    out.erase(0, eol == std::string::npos ? out.size() : eol + 1);
  } else if (encoding && eol != std::string::npos && eol >= 2) {
    size_t at = own ? out.rfind(" encoding=\"", eol) : std::string::npos;
    if (at != std::string::npos) out.erase(at, eol - 2 - at);
    else at = eol - 2;
    out.insert(at, " encoding=\"" + *encoding + "\"");
  }
  return transcode ? xml_encode_text(std::move(out), encoding ? encoding : own) : out;
}

SaveContext* save_of(Environment& env, GuestAddr ctxt) {
  auto& saves = out_state(env).saves;
  auto it = saves.find(ctxt);
  return it == saves.end() ? nullptr : &it->second;
}
GuestAddr new_save(Environment& env, GuestAddr out, GuestAddr encoding, int32_t options) {
  if (!out) return 0;
  GuestAddr ctxt = env.heap.alloc(16);
  env.mem().fill(ctxt, 0, 16);
  SaveContext s{out, options, std::nullopt};
  if (encoding) s.encoding = xml_read_text(env, encoding);
  out_state(env).saves[ctxt] = std::move(s);
  return ctxt;
}
GuestAddr xmlSaveToBuffer(Environment& env, GuestAddr buffer, GuestAddr encoding, int32_t options) {
  if (!buffer || !writable_encoding(env, encoding)) return 0;
  return new_save(env, xmlOutputBufferCreateBuffer(env, buffer, 0), encoding, options);
}
GuestAddr xmlSaveToFd(Environment& env, int32_t fd, GuestAddr encoding, int32_t options) {
  if (!writable_encoding(env, encoding)) return 0;
  return new_save(env, xmlOutputBufferCreateFd(env, fd, 0), encoding, options);
}
GuestAddr xmlSaveToFilename(Environment& env, GuestAddr filename, GuestAddr encoding, int32_t options) {
  if (!writable_encoding(env, encoding)) return 0;
  return new_save(env, xmlOutputBufferCreateFilename(env, filename, 0, 0), encoding, options);
}
GuestAddr xmlSaveToIO(Environment& env, GuestAddr write_cb, GuestAddr close_cb, GuestAddr ioctx, GuestAddr encoding,
                      int32_t options) {
  if (!write_cb || !writable_encoding(env, encoding)) return 0;
  return new_save(env, xml_new_output_buffer(env, write_cb, close_cb, ioctx), encoding, options);
}
// 0 once the document is written, -1 for a bad context or no document.
int32_t xmlSaveDoc(Environment& env, GuestAddr ctxt, GuestAddr doc) {
  SaveContext* s = save_of(env, ctxt);
  if (!s || !doc) return -1;
  SaveContext copy = *s;
  return output_add(env, copy.out, doc_text(env, doc, copy.options, copy.encoding, true)) < 0 ? -1 : 0;
}
int32_t xmlSaveTree(Environment& env, GuestAddr ctxt, GuestAddr node) {
  SaveContext* s = save_of(env, ctxt);
  if (!s || !node) return -1;
  SaveContext copy = *s;
  if (xml_records(env).type(node) == kXmlDocument) return xmlSaveDoc(env, ctxt, node);
  xml_check_serializable(env, node);
  std::string out;
  xml_serialize_node(env, node, 0, copy.options & kSaveFormat, out, copy.options & kSaveNoEmpty);
  return output_add(env, copy.out, out) < 0 ? -1 : 0;
}
int32_t xmlSaveFlush(Environment& env, GuestAddr ctxt) {
  SaveContext* s = save_of(env, ctxt);
  return s ? xml_output_flush(env, s->out) : -1;
}
// The flush's result; the output buffer is closed and the context freed.
int32_t xmlSaveClose(Environment& env, GuestAddr ctxt) {
  SaveContext* s = save_of(env, ctxt);
  if (!s) return -1;
  GuestAddr out = s->out;
  out_state(env).saves.erase(ctxt);
  env.heap.free(ctxt);
  int32_t flushed = xml_output_flush(env, out);
  xml_output_close(env, out);
  return flushed;
}
int32_t set_escape(Environment& env, GuestAddr ctxt, GuestAddr fn, std::string_view who) {
  if (!save_of(env, ctxt)) return -1;
  if (fn) env_guest_crash(env, std::string(who) + " with the app's escaping function is not implemented yet");
  return 0;
}
int32_t xmlSaveSetEscape(Environment& env, GuestAddr ctxt, GuestAddr fn) {
  return set_escape(env, ctxt, fn, "xmlSaveSetEscape");
}
int32_t xmlSaveSetAttrEscape(Environment& env, GuestAddr ctxt, GuestAddr fn) {
  return set_escape(env, ctxt, fn, "xmlSaveSetAttrEscape");
}

// Writes the document into the buffer and closes it: the bytes written, or -1.
int32_t save_to(Environment& env, GuestAddr out, GuestAddr doc, GuestAddr encoding, bool format) {
  if (!out) return -1;
  if (!doc || !writable_encoding(env, encoding)) {
    xml_output_close(env, out);
    return -1;
  }
  std::optional<std::string> enc;
  if (encoding) enc = xml_read_text(env, encoding);
  if (output_add(env, out, doc_text(env, doc, format ? kSaveFormat : 0, enc, false)) < 0) {
    xml_output_close(env, out);
    return -1;
  }
  return xml_output_close(env, out);
}
int32_t xmlSaveFileTo(Environment& env, GuestAddr out, GuestAddr doc, GuestAddr encoding) {
  return save_to(env, out, doc, encoding, false);
}
int32_t xmlSaveFormatFileTo(Environment& env, GuestAddr out, GuestAddr doc, GuestAddr encoding, int32_t format) {
  return save_to(env, out, doc, encoding, format != 0);
}
// The file's buffer gets the encoding's handler as its encoder, which writes the text in it.
int32_t xmlSaveFormatFileEnc(Environment& env, GuestAddr filename, GuestAddr doc, GuestAddr encoding, int32_t format) {
  if (!filename || !doc || !writable_encoding(env, encoding)) return -1;
  GuestAddr encoder = encoding ? xmlFindCharEncodingHandler(env, encoding) : 0;
  return save_to(env, xmlOutputBufferCreateFilename(env, filename, encoder, 0), doc, encoding, format != 0);
}
int32_t xmlSaveFileEnc(Environment& env, GuestAddr filename, GuestAddr doc, GuestAddr encoding) {
  return xmlSaveFormatFileEnc(env, filename, doc, encoding, 0);
}

void dump_memory(Environment& env, GuestAddr doc, GuestAddr text_ptr, GuestAddr size_ptr, GuestAddr encoding,
                 bool format) {
  const GuestMemory& mem = env.mem();
  if (text_ptr) mem.write_u32(text_ptr, 0);
  if (size_ptr) mem.write_u32(size_ptr, 0);
  if (!doc || !writable_encoding(env, encoding)) return;
  std::optional<std::string> enc;
  if (encoding) enc = xml_read_text(env, encoding);
  std::string out = doc_text(env, doc, format ? kSaveFormat : 0, enc, true);
  GuestAddr text = xml_alloc_guest_cstr(env, out);
  if (text_ptr) mem.write_u32(text_ptr, text);
  if (size_ptr) mem.write_u32(size_ptr, uint32_t(out.size()));
}
void xmlDocDumpMemoryEnc(Environment& env, GuestAddr doc, GuestAddr text_ptr, GuestAddr size_ptr, GuestAddr encoding) {
  dump_memory(env, doc, text_ptr, size_ptr, encoding, false);
}
void xmlDocDumpFormatMemoryEnc(Environment& env, GuestAddr doc, GuestAddr text_ptr, GuestAddr size_ptr,
                               GuestAddr encoding, int32_t format) {
  dump_memory(env, doc, text_ptr, size_ptr, encoding, format != 0);
}

constexpr HostFunctionEntry kOutputFunctions[] = {
    {"_xmlDetectCharEncoding", host_fn<&xmlDetectCharEncoding>},
    {"_xmlParseCharEncoding", host_fn<&xmlParseCharEncoding>},
    {"_xmlGetCharEncodingName", host_fn<&xmlGetCharEncodingName>},
    {"_xmlFindCharEncodingHandler", host_fn<&xmlFindCharEncodingHandler>},
    {"_xmlGetCharEncodingHandler", host_fn<&xmlGetCharEncodingHandler>},
    {"_xmlAllocOutputBuffer", host_fn<&xmlAllocOutputBuffer>},
    {"_xmlOutputBufferCreateBuffer", host_fn<&xmlOutputBufferCreateBuffer>},
    {"_xmlOutputBufferCreateFd", host_fn<&xmlOutputBufferCreateFd>},
    {"_xmlOutputBufferCreateFile", host_fn<&xmlOutputBufferCreateFile>},
    {"_xmlOutputBufferCreateFilename", host_fn<&xmlOutputBufferCreateFilename>},
    {"_xmlOutputBufferWrite", host_fn<&xmlOutputBufferWrite>},
    {"_xmlOutputBufferWriteString", host_fn<&xmlOutputBufferWriteString>},
    {"_xmlOutputBufferWriteEscape", host_fn<&xmlOutputBufferWriteEscape>},
    {"_xmlSaveToBuffer", host_fn<&xmlSaveToBuffer>},
    {"_xmlSaveToFd", host_fn<&xmlSaveToFd>},
    {"_xmlSaveToFilename", host_fn<&xmlSaveToFilename>},
    {"_xmlSaveToIO", host_fn<&xmlSaveToIO>},
    {"_xmlSaveDoc", host_fn<&xmlSaveDoc>},
    {"_xmlSaveTree", host_fn<&xmlSaveTree>},
    {"_xmlSaveFlush", host_fn<&xmlSaveFlush>},
    {"_xmlSaveClose", host_fn<&xmlSaveClose>},
    {"_xmlSaveSetEscape", host_fn<&xmlSaveSetEscape>},
    {"_xmlSaveSetAttrEscape", host_fn<&xmlSaveSetAttrEscape>},
    {"_xmlSaveFileTo", host_fn<&xmlSaveFileTo>},
    {"_xmlSaveFormatFileTo", host_fn<&xmlSaveFormatFileTo>},
    {"_xmlSaveFileEnc", host_fn<&xmlSaveFileEnc>},
    {"_xmlSaveFormatFileEnc", host_fn<&xmlSaveFormatFileEnc>},
    {"_xmlDocDumpMemoryEnc", host_fn<&xmlDocDumpMemoryEnc>},
    {"_xmlDocDumpFormatMemoryEnc", host_fn<&xmlDocDumpFormatMemoryEnc>},
};

}  // namespace

std::span<const HostFunctionEntry> libxml2_output_functions() { return kOutputFunctions; }

}  // namespace vh
