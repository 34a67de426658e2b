// NSXMLParser: event-driven parsing of an in-memory document with delegate messages.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> foundation_xmlparser_classes();

}  // namespace vh
