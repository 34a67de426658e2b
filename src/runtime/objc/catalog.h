// What each library group offers the process: its modules' tables of host functions and data
// symbols (for the linker) and its host class tables and category lists (for the class
// registry). Each group answers its catalog from one file of its own (libc/catalog.cpp,
// cg/catalog.cpp, ...); the process floor joins them (runtime/process/catalog.h) and
// hands the linker and the registry their parts, so neither reaches up for them.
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

// The catalogs of the library groups, each defined in its group's catalog file.
LibraryCatalog objc_catalog();
LibraryCatalog libc_catalog();
LibraryCatalog cxx_catalog();
LibraryCatalog foundation_catalog();
LibraryCatalog cf_catalog();
LibraryCatalog cg_catalog();
LibraryCatalog audio_catalog();
LibraryCatalog media_catalog();
LibraryCatalog xml_catalog();
LibraryCatalog data_catalog();
LibraryCatalog offline_catalog();
LibraryCatalog uikit_catalog();
LibraryCatalog gles_catalog();

}  // namespace vh
