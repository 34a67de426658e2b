// Parser input buffers: bytes from memory, a descriptor, a stream, a file or the app's read
// callback, gathered in the record's own xmlBuffer as they are grown, pushed or read; and the
// static and allocation-scheme forms of xmlBuffer. The parser reads UTF-8: an input buffer for
// another encoding is refused (NULL).
#include <algorithm>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/parse.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/serialize.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

namespace xml_input_buffer {
// The record's fields sit at four-byte steps in guest memory, and the last one, at 32, ends at 36,
// which is the size. Offsets 20 and 24 have no name here; they are zeroed with the rest when
// new_input makes a record. These offsets must match what the app's own code expects when it reads
// the record.
inline constexpr GuestSize kSize = 36;
inline constexpr GuestSize kContext = 0, kRead = 4, kClose = 8, kEncoder = 12, kBuffer = 16, kError = 28,
                           kRawConsumed = 32;
}  // namespace xml_input_buffer
namespace ib = xml_input_buffer;

// A grow reads at least this much, and at most a mebibyte at a time.
constexpr uint32_t kLeastRead = 4000, kMostRead = 1u << 20;
// Draining an input for a reader stops past this, as the parser's I/O inputs do.
constexpr size_t kMostBytes = 64u << 20;

// The two encoding numbers new_input accepts: none given, and UTF-8, which is also number 1 in
// xml_codec_of_number.
constexpr int32_t kEncodingNone = 0, kEncodingUtf8 = 1;

// Kept per environment: the guest address through which stream_read can be called, zero until the
// first buffer over a stream is made.
struct InputState {
  GuestAddr stream_read = 0;
};

// Takes the arguments in the order of a read callback (context, buffer, length), so the stream
// arrives as the context. The element size passed to fread is 1, which makes its result a byte
// count.
int32_t stream_read(Environment& env, GuestAddr file, GuestAddr buffer, int32_t len) {
  if (len <= 0) return 0;
  GuestAddr fread = dyld_lookup_symbol(env, "_fread").value_or(0);
  if (!fread) return -1;
  return int32_t(env_call_guest(env, fread, {buffer, 1, uint32_t(len), file}));
}

// The shared maker behind the create functions. The encoding is checked before anything is
// allocated, so a refusal leaves nothing to free. Zeroing the record starts it with no error, no
// encoder and nothing consumed; its xmlBuffer belongs to it and goes with it in xml_input_free.
GuestAddr new_input(Environment& env, int32_t enc, GuestAddr read_cb, GuestAddr close_cb, GuestAddr context) {
  if (enc != kEncodingNone && enc != kEncodingUtf8) return 0;
  const GuestMemory& mem = env.mem();
  GuestAddr in = env.heap.alloc(ib::kSize);
  mem.fill(in, 0, ib::kSize);
  mem.write_u32(in + ib::kContext, context);
  mem.write_u32(in + ib::kRead, read_cb);
  mem.write_u32(in + ib::kClose, close_cb);
  mem.write_u32(in + ib::kBuffer, xml_buffer_new(env));
  return in;
}
// Adds bytes without touching kRawConsumed, so that count covers what a grow read and not what was
// pushed or given at creation.
void append(Environment& env, GuestAddr in, std::string_view bytes) {
  xml_buffer_append(env, env.mem().read_u32(in + ib::kBuffer), bytes);
}

GuestAddr xmlAllocParserInputBuffer(Environment& env, int32_t enc) { return new_input(env, enc, 0, 0, 0); }
// With no read callback, a later grow reports 0, the end, and the bytes copied here are the whole
// input. The table below registers this for the CreateStatic name as well, so that form copies
// too.
GuestAddr xmlParserInputBufferCreateMem(Environment& env, GuestAddr mem, int32_t size, int32_t enc) {
  if (!mem || size < 0) return 0;
  GuestAddr in = new_input(env, enc, 0, 0, 0);
  if (in) append(env, in, xml_memory_bytes(env, mem, size));
  return in;
}
// The guest's read takes (descriptor, block, length), just as a read callback takes its arguments,
// so it serves as the callback directly with the descriptor as context. There is no close
// callback: freeing the buffer leaves the descriptor open.
GuestAddr xmlParserInputBufferCreateFd(Environment& env, int32_t fd, int32_t enc) {
  if (fd < 0) return 0;
  return new_input(env, enc, dyld_lookup_symbol(env, "_read").value_or(0), 0, uint32_t(fd));
}
GuestAddr xmlParserInputBufferCreateFile(Environment& env, GuestAddr file, int32_t enc) {
  if (!file) return 0;
  // A reference into the state, so the address assigned below is kept and the trampoline is
  // registered once per environment.
  GuestAddr& cb = env_state<InputState>(env).stream_read;
  if (!cb) cb = dyld_trampoline_address(dyld_register_host_trampoline(env, "<xmlParserInputBuffer from FILE>",
                                                                       host_fn<&stream_read>));
  // No close callback here either, so the stream stays open and remains the caller's to close.
  return new_input(env, enc, cb, 0, file);
}
// The file's bytes, read whole from its mapped path; NULL when it cannot be read.
GuestAddr xmlParserInputBufferCreateFilename(Environment& env, GuestAddr uri, int32_t enc) {
  // The file is read before a record exists, so a failed read has nothing to undo.
  auto bytes = xml_read_guest_file(env, uri);
  if (!bytes) return 0;
  GuestAddr in = new_input(env, enc, 0, 0, 0);
  if (in) append(env, in, *bytes);
  return in;
}
GuestAddr xmlParserInputBufferCreateIO(Environment& env, GuestAddr read_cb, GuestAddr close_cb, GuestAddr context,
                                       int32_t enc) {
  // The read callback is required; close_cb may be 0, and xml_input_free then skips it.
  if (!read_cb) return 0;
  return new_input(env, enc, read_cb, close_cb, context);
}

// Reads more through the read callback: the bytes read, 0 at the end, -1 on an error.
int32_t xmlParserInputBufferGrow(Environment& env, GuestAddr in, int32_t len) {
  if (!in) return -1;
  const GuestMemory& mem = env.mem();
  // An error sticks: once a read has failed, later grows fail without calling the callback again.
  if (mem.read_u32(in + ib::kError)) return -1;
  GuestAddr read_cb = mem.read_u32(in + ib::kRead);
  if (!read_cb) return 0;
  // A length of 100 or a negative one becomes 4000, and five million becomes 1048576. The callback
  // may thus be asked for more than the caller named.
  uint32_t want = std::clamp<uint32_t>(len > 0 ? uint32_t(len) : 0, kLeastRead, kMostRead);
  GuestAddr block = env.heap.alloc(want);
  auto n = int32_t(env_call_guest(env, read_cb, {mem.read_u32(in + ib::kContext), block, want}));
  if (n > 0) {
    // The callback is app code and may claim more than it was offered; the cap keeps the copy
    // inside the block.
    auto span = mem.bytes(block, std::min(uint32_t(n), want));
    append(env, in, std::string_view(reinterpret_cast<const char*>(span.data()), span.size()));
    mem.write_u32(in + ib::kRawConsumed, mem.read_u32(in + ib::kRawConsumed) + uint32_t(span.size()));
  }
  // The block is freed before the error test, so the failing path releases it too.
  env.heap.free(block);
  if (n < 0) {
    mem.write_u32(in + ib::kError, 1);
    return -1;
  }
  // The same cap as for the copy, so the result equals the bytes really appended.
  return std::min(n, int32_t(want));
}
int32_t xmlParserInputBufferRead(Environment& env, GuestAddr in, int32_t len) {
  return xmlParserInputBufferGrow(env, in, len);
}
// Appends what the app hands over, without calling the read callback. A zero length succeeds
// before buf is looked at.
int32_t xmlParserInputBufferPush(Environment& env, GuestAddr in, int32_t len, GuestAddr buf) {
  if (!in || len < 0) return -1;
  if (len == 0) return 0;
  append(env, in, xml_memory_bytes(env, buf, len));
  return len;
}

// A copy of the bytes (the buffer never points into the app's memory), marked immutable.
GuestAddr xmlBufferCreateStatic(Environment& env, GuestAddr mem, uint32_t size) {
  if (!mem || !size || size > kGuestMemorySize) return 0;
  GuestAddr buf = xml_buffer_new(env);
  auto span = env.mem().bytes(mem, size);
  xml_buffer_append(env, buf, std::string_view(reinterpret_cast<const char*>(span.data()), span.size()));
  // 2 is the immutable scheme. It is set after the bytes are in, and xmlBufferSetAllocationScheme
  // will not change it back.
  env.mem().write_u32(buf + xml_buffer::kAlloc, 2);
  return buf;
}
// The scheme of a buffer that is not immutable becomes doubling, exact or immutable.
void xmlBufferSetAllocationScheme(Environment& env, GuestAddr buf, uint32_t scheme) {
  if (!buf || env.mem().read_u32(buf + xml_buffer::kAlloc) == 2 || scheme > 2) return;
  env.mem().write_u32(buf + xml_buffer::kAlloc, scheme);
}

void xmlFreeParserInputBuffer(Environment& env, GuestAddr in) { xml_input_free(env, in); }

constexpr HostFunctionEntry kInputFunctions[] = {
    {"_xmlAllocParserInputBuffer", host_fn<&xmlAllocParserInputBuffer>},
    {"_xmlParserInputBufferCreateMem", host_fn<&xmlParserInputBufferCreateMem>},
    {"_xmlParserInputBufferCreateStatic", host_fn<&xmlParserInputBufferCreateMem>},
    {"_xmlParserInputBufferCreateFd", host_fn<&xmlParserInputBufferCreateFd>},
    {"_xmlParserInputBufferCreateFile", host_fn<&xmlParserInputBufferCreateFile>},
    {"_xmlParserInputBufferCreateFilename", host_fn<&xmlParserInputBufferCreateFilename>},
    {"_xmlParserInputBufferCreateIO", host_fn<&xmlParserInputBufferCreateIO>},
    {"_xmlParserInputBufferGrow", host_fn<&xmlParserInputBufferGrow>},
    {"_xmlParserInputBufferRead", host_fn<&xmlParserInputBufferRead>},
    {"_xmlParserInputBufferPush", host_fn<&xmlParserInputBufferPush>},
    {"_xmlFreeParserInputBuffer", host_fn<&xmlFreeParserInputBuffer>},
    {"_xmlBufferCreateStatic", host_fn<&xmlBufferCreateStatic>},
    {"_xmlBufferSetAllocationScheme", host_fn<&xmlBufferSetAllocationScheme>},
};

}  // namespace

// The close callback runs first, while the record and its context can still be read; then the
// buffer goes, then the record that points to it. The callback's result is ignored.
void xml_input_free(Environment& env, GuestAddr in) {
  if (!in) return;
  const GuestMemory& mem = env.mem();
  if (GuestAddr close_cb = mem.read_u32(in + ib::kClose)) env_call_guest(env, close_cb, {mem.read_u32(in + ib::kContext)});
  if (GuestAddr buf = mem.read_u32(in + ib::kBuffer)) xml_buffer_free(env, buf);
  env.heap.free(in);
}

// Returns what the buffer already held plus all that the callback delivers, or nothing on a read
// error or past the limit. The input itself is not freed.
std::optional<std::string> xml_input_drain(Environment& env, GuestAddr in) {
  if (!in) return std::nullopt;
  const GuestMemory& mem = env.mem();
  while (true) {
    GuestAddr buf = mem.read_u32(in + ib::kBuffer);
    // Tested before each read, so a buffer holding exactly 64 MiB still gets one more read and can
    // reach 65 MiB before it is refused.
    if (buf && mem.read_u32(buf + xml_buffer::kUse) > kMostBytes) return std::nullopt;
    int32_t n = xmlParserInputBufferGrow(env, in, int32_t(kMostRead));
    if (n < 0) return std::nullopt;
    if (n == 0) break;
  }
  GuestAddr buf = mem.read_u32(in + ib::kBuffer);
  if (!buf) return std::string();
  GuestAddr content = mem.read_u32(buf + xml_buffer::kContent);
  uint32_t use = mem.read_u32(buf + xml_buffer::kUse);
  if (!content || !use) return std::string();
  auto span = mem.bytes(content, use);
  return std::string(span.begin(), span.end());
}

// No null check is needed, since new_input does not refuse kEncodingNone. With no callback set,
// xml_input_drain gives back just these bytes. The caller releases it with xml_input_free.
GuestAddr xml_input_from_bytes(Environment& env, std::string_view bytes) {
  GuestAddr in = new_input(env, kEncodingNone, 0, 0, 0);
  append(env, in, bytes);
  return in;
}

std::span<const HostFunctionEntry> libxml2_input_functions() { return kInputFunctions; }

}  // namespace vh
