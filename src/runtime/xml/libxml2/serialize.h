// The serialiser's routines: one writer of XML text into a host string, used by every dump entry
// point, and the flush of an output buffer's pending bytes to the app's write callback.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Ends the emulation when the node, or an element's or document's descendant, has a type the
// serialiser does not write.
void xml_check_serializable(Environment& env, GuestAddr node);
void xml_serialize_node(Environment& env, GuestAddr node, uint32_t depth, bool format, std::string& out);
// The declaration line, then each child of the document followed by a newline.
void xml_serialize_doc(Environment& env, GuestAddr doc, bool format, std::string& out);
// Hands the buffer's pending bytes to its write callback; -1 for a buffer not made by
// xmlOutputBufferCreateIO.
int32_t xml_output_flush(Environment& env, GuestAddr buf);
// Appends the bytes to an xmlBuffer as its fields stand, growing its content block when needed.
void xml_buffer_append(Environment& env, GuestAddr buf, std::string_view bytes);

}  // namespace vh
