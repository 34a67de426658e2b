// CFPropertyList: object graphs of strings, numbers, booleans, data, dates, arrays and
// dictionaries to and from the XML and binary forms (the old text form is read, never written),
// over the system's one property-list reader and writer; the stream forms read from and write to
// the stream object with its own messages.
#include <algorithm>
#include <variant>

#include "common/plist.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"

namespace vh {

using namespace cf_detail;

namespace {

// CFPropertyListFormat.
constexpr uint32_t kOpenStepFormat = 1;
constexpr uint32_t kXmlFormat = 100;
constexpr uint32_t kBinaryFormat = 200;
// CFPropertyListMutabilityOptions: 0 immutable, 1 mutable containers, 2 containers and leaves.
constexpr uint32_t kCocoaReadCorrupt = 3840;
constexpr uint32_t kCocoaWriteInvalid = 3851;

// A stream gives up when the guest heap could not hold what it has read.
constexpr uint32_t kStreamChunk = 4096;

void write_word(Environment& env, GuestAddr out, uint32_t value) {
  if (out) mem(env).write_u32(out, value);
}
// An owned CFError in the Cocoa domain through the app's pointer.
void write_error(Environment& env, GuestAddr out, uint32_t code, std::string_view text) {
  if (out) mem(env).write_u32(out, objc_retain(env, ns_error_new(env, "NSCocoaErrorDomain", int32_t(code), text)));
}
// An owned error string through the app's pointer.
void write_error_string(Environment& env, GuestAddr out, std::string_view text) {
  if (out) mem(env).write_u32(out, ns_string_from_utf8(env, text));
}

// Only strings, data, arrays and dictionaries have a text form.
bool fits_text_form(const PlistValue& v) {
  switch (v.kind()) {
    case PlistKind::String:
    case PlistKind::Data: return true;
    case PlistKind::Array:
      return std::all_of(v.as_array()->begin(), v.as_array()->end(), [](const PlistValue& e) { return fits_text_form(e); });
    case PlistKind::Dictionary:
      for (const auto& e : *v.as_dict())
        if (!fits_text_form(e.second)) return false;
      return true;
    default: return false;
  }
}

// The bytes of the object in the format, or the reason it has none.
std::variant<std::vector<uint8_t>, std::string> encode(Environment& env, GuestAddr plist, uint32_t format) {
  if (format != kXmlFormat && format != kBinaryFormat)
    return std::string(format == kOpenStepFormat ? "Property list format kCFPropertyListOpenStepFormat not supported for writing"
                                                 : "Unknown format option");
  std::optional<PlistValue> tree = plist ? ns_object_to_plist_value(env, plist) : std::nullopt;
  if (!tree) return std::string("Property list invalid for format");
  PlistWriteResult w = format == kBinaryFormat ? plist_write_binary(*tree) : plist_write_xml(*tree);
  if (!w) return w.error;
  return std::move(w.bytes);
}

uint32_t format_of(PlistFormat f) {
  return f == PlistFormat::Binary ? kBinaryFormat : f == PlistFormat::Xml ? kXmlFormat : kOpenStepFormat;
}

// The object graph the bytes hold (+1), or 0 with the reader's message.
GuestAddr decode(Environment& env, std::span<const uint8_t> bytes, uint32_t options, GuestAddr format_out,
                 std::string& error) {
  PlistResult read = plist_parse(bytes);
  if (!read) {
    error = read.error;
    return 0;
  }
  write_word(env, format_out, format_of(read.format));
  return ns_object_from_plist_value(env, read.value, options != 0);
}

GuestAddr new_data(Environment& env, std::span<const uint8_t> bytes) {
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes);
}

GuestAddr CFPropertyListCreateData(Environment& env, GuestAddr, GuestAddr plist, uint32_t format, uint32_t,
                                   GuestAddr error_out) {
  auto bytes = encode(env, plist, format);
  if (auto* e = std::get_if<std::string>(&bytes)) {
    write_error(env, error_out, kCocoaWriteInvalid, *e);
    return 0;
  }
  return new_data(env, std::get<std::vector<uint8_t>>(bytes));
}

GuestAddr CFPropertyListCreateXMLData(Environment& env, GuestAddr, GuestAddr plist) {
  auto bytes = encode(env, plist, kXmlFormat);
  auto* b = std::get_if<std::vector<uint8_t>>(&bytes);
  return b ? new_data(env, *b) : 0;
}

GuestAddr CFPropertyListCreateWithData(Environment& env, GuestAddr, GuestAddr data, uint32_t options,
                                       GuestAddr format_out, GuestAddr error_out) {
  std::string error;
  GuestAddr obj = decode(env, data ? ns_data_bytes(env, data) : std::vector<uint8_t>{}, options, format_out, error);
  if (!obj) write_error(env, error_out, kCocoaReadCorrupt, error);
  return obj;
}

GuestAddr CFPropertyListCreateFromXMLData(Environment& env, GuestAddr, GuestAddr data, uint32_t options,
                                          GuestAddr error_string_out) {
  std::string error;
  GuestAddr obj = decode(env, data ? ns_data_bytes(env, data) : std::vector<uint8_t>{}, options, 0, error);
  if (!obj) write_error_string(env, error_string_out, error);
  return obj;
}

// A new graph of the same values; NULL for an object that is no property list.
GuestAddr CFPropertyListCreateDeepCopy(Environment& env, GuestAddr, GuestAddr plist, uint32_t options) {
  std::optional<PlistValue> tree = plist ? ns_object_to_plist_value(env, plist) : std::nullopt;
  return tree ? ns_object_from_plist_value(env, *tree, options != 0) : 0;
}

bool CFPropertyListIsValid(Environment& env, GuestAddr plist, uint32_t format) {
  if (format != kXmlFormat && format != kBinaryFormat && format != kOpenStepFormat) return false;
  std::optional<PlistValue> tree = plist ? ns_object_to_plist_value(env, plist) : std::nullopt;
  return tree && (format != kOpenStepFormat || fits_text_form(*tree));
}

// ---- streams ----

// Sends the bytes to the stream with write:maxLength: from a guest buffer; the count it took.
uint32_t write_to_stream(Environment& env, GuestAddr stream, std::span<const uint8_t> bytes) {
  if (!stream) env_guest_crash(env, "CFPropertyListWrite called with a NULL stream");
  GuestHeap& heap = env_heap(env);
  GuestAddr buffer = heap.alloc(kStreamChunk);
  uint32_t done = 0;
  while (done < bytes.size()) {
    uint32_t n = std::min<uint32_t>(kStreamChunk, uint32_t(bytes.size() - done));
    mem(env).write_bytes(buffer, bytes.subspan(done, n));
    int32_t took = int32_t(send(env, stream, "write:maxLength:", {buffer, n}));
    if (took <= 0) break;
    done += std::min<uint32_t>(uint32_t(took), n);
  }
  heap.free(buffer);
  return done;
}

// Reads up to `limit` bytes (0: to the end) with read:maxLength:, into a guest buffer first.
std::vector<uint8_t> read_from_stream(Environment& env, GuestAddr stream, int32_t limit) {
  if (!stream) env_guest_crash(env, "CFPropertyListCreateWithStream called with a NULL stream");
  GuestHeap& heap = env_heap(env);
  GuestAddr buffer = heap.alloc(kStreamChunk);
  std::vector<uint8_t> bytes;
  const uint64_t wanted = limit > 0 ? uint64_t(limit) : UINT64_MAX;
  while (bytes.size() < wanted) {
    uint32_t ask = uint32_t(std::min<uint64_t>(kStreamChunk, wanted - bytes.size()));
    int32_t got = int32_t(send(env, stream, "read:maxLength:", {buffer, ask}));
    if (got <= 0) break;
    std::span<const uint8_t> chunk = mem(env).bytes(buffer, std::min<uint32_t>(uint32_t(got), ask));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    // What is read must fit the guest heap as the graph's data: an endless stream stops with the
    // heap's own exhaustion text instead of growing host memory without bound.
    if (bytes.size() > 0xFFFFFFF0u || !heap.can_alloc(GuestSize(bytes.size())))
      heap.alloc(GuestSize(std::min<size_t>(bytes.size(), 0xFFFFFFF0u)));
  }
  heap.free(buffer);
  return bytes;
}

int32_t CFPropertyListWrite(Environment& env, GuestAddr plist, GuestAddr stream, uint32_t format, uint32_t,
                            GuestAddr error_out) {
  auto bytes = encode(env, plist, format);
  if (auto* e = std::get_if<std::string>(&bytes)) {
    write_error(env, error_out, kCocoaWriteInvalid, *e);
    return 0;
  }
  return int32_t(write_to_stream(env, stream, std::get<std::vector<uint8_t>>(bytes)));
}

int32_t CFPropertyListWriteToStream(Environment& env, GuestAddr plist, GuestAddr stream, uint32_t format,
                                    GuestAddr error_string_out) {
  auto bytes = encode(env, plist, format);
  if (auto* e = std::get_if<std::string>(&bytes)) {
    write_error_string(env, error_string_out, *e);
    return 0;
  }
  return int32_t(write_to_stream(env, stream, std::get<std::vector<uint8_t>>(bytes)));
}

GuestAddr CFPropertyListCreateWithStream(Environment& env, GuestAddr, GuestAddr stream, int32_t length,
                                         uint32_t options, GuestAddr format_out, GuestAddr error_out) {
  std::string error;
  GuestAddr obj = decode(env, read_from_stream(env, stream, length), options, format_out, error);
  if (!obj) write_error(env, error_out, kCocoaReadCorrupt, error);
  return obj;
}

GuestAddr CFPropertyListCreateFromStream(Environment& env, GuestAddr, GuestAddr stream, int32_t length,
                                         uint32_t options, GuestAddr format_out, GuestAddr error_string_out) {
  std::string error;
  GuestAddr obj = decode(env, read_from_stream(env, stream, length), options, format_out, error);
  if (!obj) write_error_string(env, error_string_out, error);
  return obj;
}

constexpr HostFunctionEntry kPlistFunctions[] = {
    {"_CFPropertyListCreateData", host_fn<&CFPropertyListCreateData>},
    {"_CFPropertyListCreateXMLData", host_fn<&CFPropertyListCreateXMLData>},
    {"_CFPropertyListCreateWithData", host_fn<&CFPropertyListCreateWithData>},
    {"_CFPropertyListCreateFromXMLData", host_fn<&CFPropertyListCreateFromXMLData>},
    {"_CFPropertyListCreateDeepCopy", host_fn<&CFPropertyListCreateDeepCopy>},
    {"_CFPropertyListIsValid", host_fn<&CFPropertyListIsValid>},
    {"_CFPropertyListWrite", host_fn<&CFPropertyListWrite>},
    {"_CFPropertyListWriteToStream", host_fn<&CFPropertyListWriteToStream>},
    {"_CFPropertyListCreateWithStream", host_fn<&CFPropertyListCreateWithStream>},
    {"_CFPropertyListCreateFromStream", host_fn<&CFPropertyListCreateFromStream>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_plist_functions() { return kPlistFunctions; }

}  // namespace vh
