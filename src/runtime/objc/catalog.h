// What each library offers the process: its modules' tables of host functions and data symbols
// (for the linker) and its host class tables and category lists (for the class registry). Each
// library answers its catalog from one file of its own (libc/catalog.cpp, cg/catalog.cpp, ...);
// the process floor declares and joins them (runtime/process/catalog.h) and hands the linker and
// the registry their parts, so neither reaches up for them.
#pragma once
#include <span>

#include "runtime/core/dyld.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct LibraryCatalog {
  std::span<const ModuleTables> modules;
  std::span<const HostClassTable> classes;  // in registration order
  std::span<const HostCategoryList> categories;
};

}  // namespace vh
