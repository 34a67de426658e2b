// The libxml2 interface's part of the process state: the interned node
// names, the one last-error record, the xmlFree cell and the pending bytes of output buffers.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "cpu/guest_addr.h"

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

struct XmlState {
  XmlInternedNames interned;
  XmlLastError last_error;
  GuestAddr free_cell = 0;  // the cell behind the data symbol xmlFree, 0 until first bound
  XmlOutputBufferTable output_buffers;
  XmlErrorHandler generic_error, structured_error;
};

}  // namespace vh
