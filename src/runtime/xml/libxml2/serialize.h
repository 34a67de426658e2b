// The serialiser's routines: one writer of XML text into a host string, used by every dump entry
// point, and the flush of an output buffer's pending bytes to the app's write callback.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Ends the emulation when the node, or an element's or document's descendant, has a type the
// serialiser does not write.
void xml_check_serializable(Environment& env, GuestAddr node);
// With no_empty, an element without children is written as a start and an end tag.
void xml_serialize_node(Environment& env, GuestAddr node, uint32_t depth, bool format, std::string& out,
                        bool no_empty = false);
// The declaration line, then each child of the document followed by a newline, in the document's
// own encoding when it is one the serialiser writes besides UTF-8.
void xml_serialize_doc(Environment& env, GuestAddr doc, bool format, std::string& out);
// The serialiser's UTF-8 text in the named encoding (unchanged for none, UTF-8 or one it does
// not write): "UTF-16" with its byte-order mark, characters an 8-bit encoding lacks as "&#N;".
std::string xml_encode_text(std::string text, std::optional<std::string_view> encoding);
// Hands the buffer's pending bytes to its write callback (or, for a buffer without one, to its
// own xmlBuffer); -1 for a buffer that is no output buffer.
int32_t xml_output_flush(Environment& env, GuestAddr buf);
// Flushes and closes an output buffer (its close callback, then its records): the bytes it
// wrote, or -1.
int32_t xml_output_close(Environment& env, GuestAddr buf);
// A new output buffer writing through the callbacks with the context (none: kept in its buffer).
GuestAddr xml_new_output_buffer(Environment& env, GuestAddr write_cb, GuestAddr close_cb, GuestAddr context);
// Gives the buffer its encoder: one of the system's encoding handlers (its text leaves in that
// encoding from the next flush) or 0 and the UTF-8 one (UTF-8 as written); the app's own handler
// stops the emulation as not implemented, naming `who`.
void xml_output_set_encoder(Environment& env, GuestAddr buf, GuestAddr encoder, std::string_view who);
// A new, empty xmlBuffer, and the freeing of one.
GuestAddr xml_buffer_new(Environment& env);
void xml_buffer_free(Environment& env, GuestAddr buf);
// Appends the bytes to an xmlBuffer as its fields stand, growing its content block when needed.
void xml_buffer_append(Environment& env, GuestAddr buf, std::string_view bytes);

}  // namespace vh
