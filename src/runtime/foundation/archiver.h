// NSKeyedArchiver: object graphs to keyed archives (binary or XML property lists) with shared and
// cyclic references kept, read back by NSKeyedUnarchiver (coder.h).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The archive of one root object, as a binary property list.
std::vector<uint8_t> ns_archiver_archive_root(Environment& env, GuestAddr root);
// A geometry number as the archiver writes it: whole values without a point ("-0" as "0"),
// others in the shortest plain decimal that reads back as the same 32-bit float, "NaN", "inf",
// "-inf".
std::string ns_archiver_number_text(float value);

std::span<const HostClassDescriptor> foundation_archiver_classes();
// encodeWithCoder: of the value classes the archiver writes itself.
HostCategoryList foundation_archiver_categories();

}  // namespace vh
