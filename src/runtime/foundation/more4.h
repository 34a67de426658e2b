// The URL forms of NSFileManager, NSData and NSDictionary methods that took paths, and the
// file-manager methods for attributes, directory URLs and file-system representations. File URLs
// become paths through [url path]; the path methods they forward to do the file work.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostCategoryDescriptor> foundation_more4_categories();

}  // namespace vh
