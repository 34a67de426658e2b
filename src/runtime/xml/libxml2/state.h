// The libxml2 interface's part of the process state: the interned node
// names, the one last-error record, the xmlFree cell and the pending bytes of output buffers.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "cpu/guest_addr.h"
#include "runtime/xml/libxml2/encoding.h"

namespace vh {

// Node names kept once in the static data region ("text", "cdata", "comment"), by their bytes.
using XmlInternedNames = std::map<std::string, GuestAddr, std::less<>>;

// The xmlError record (0 until the first error) and whether an error is recorded now.
struct XmlLastError {
  GuestAddr record = 0;
  bool set = false;
};

// Pending output of each xmlOutputBuffer made by xmlOutputBufferCreateIO, by its guest address.
using XmlOutputBufferTable = std::unordered_map<GuestAddr, std::string>;

// An error handler of the app's (xmlSetGenericErrorFunc, xmlSetStructuredErrorFunc) with its
// context; 0 when none is set.
struct XmlErrorHandler {
  GuestAddr fn = 0;
  GuestAddr ctx = 0;
};

// The encoder of an output buffer whose text leaves in an encoding other than UTF-8, and whether
// the byte-order mark "UTF-16" opens with is still to be written.
struct XmlOutputEncoder {
  XmlCodec codec = XmlCodec::utf8;
  bool bom_pending = false;
};

struct XmlState {
  XmlInternedNames interned;
  XmlLastError last_error;
  GuestAddr free_cell = 0;  // the cell behind the data symbol xmlFree, 0 until first bound
  XmlOutputBufferTable output_buffers;
  std::unordered_map<GuestAddr, XmlOutputEncoder> output_encoders;  // by output buffer
  std::unordered_map<GuestAddr, XmlCodec> codec_handlers;  // the system's encoding handlers, by address
  XmlErrorHandler generic_error, structured_error;
};

}  // namespace vh
