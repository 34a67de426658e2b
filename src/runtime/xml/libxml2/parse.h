// Document parsing: XML text becomes a guest xmlDoc, or 0 with the last error recorded.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

// Reads the whole input; the guest tree is built only when it ends cleanly. options: 256 drops
// blank text inside elements, 16384 turns CDATA into text; the word is kept in parseFlags. A
// document in UTF-16, ISO-8859-1 or ASCII (by its byte-order mark, its first characters or its
// declaration, or as `encoding` names when that is one of them) is read as its UTF-8 text.
GuestAddr xml_parse_document(Environment& env, std::string_view bytes, std::optional<std::string_view> url,
                             int32_t options, std::optional<std::string_view> encoding = std::nullopt);

// The inputs of the file, memory and I/O entry points: the bytes of a guest file (none when the
// path does not map or cannot be read), of an app buffer, and of the app's read callback until it
// gives 0 (none on its error, -1, or past 64 MiB), after which its close callback runs.
std::optional<std::string> xml_read_guest_file(Environment& env, GuestAddr path);
std::string xml_memory_bytes(Environment& env, GuestAddr buffer, int32_t size);
std::optional<std::string> xml_read_io(Environment& env, GuestAddr read_fn, GuestAddr close_fn, GuestAddr context);

// Parser input buffers (input.cpp): the bytes an input buffer still gives, read to its end (none
// on a read error or past 64 MiB); freeing one (its close callback, then its records); a new one
// holding the bytes.
std::optional<std::string> xml_input_drain(Environment& env, GuestAddr in);
void xml_input_free(Environment& env, GuestAddr in);
GuestAddr xml_input_from_bytes(Environment& env, std::string_view bytes);

std::span<const HostFunctionEntry> libxml2_parse_functions();
std::span<const HostFunctionEntry> libxml2_input_functions();

}  // namespace vh
