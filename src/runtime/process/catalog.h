// The process's catalog: every library's catalog (the shape is runtime/objc/catalog.h's) joined in
// a fixed order, from the lowest library up.
#pragma once
#include <span>
#include <vector>

#include "runtime/objc/catalog.h"

namespace vh {

// The catalogs it joins, each defined in its library's catalog file (<library>/catalog.cpp).
LibraryCatalog objc_catalog();
LibraryCatalog libc_catalog();
LibraryCatalog cxx_catalog();
LibraryCatalog foundation_catalog();
LibraryCatalog coredata_catalog();
LibraryCatalog cf_catalog();
LibraryCatalog cg_catalog();
LibraryCatalog audio_catalog();
LibraryCatalog media_catalog();
LibraryCatalog xml_catalog();
LibraryCatalog data_catalog();
LibraryCatalog offline_catalog();
LibraryCatalog ca_catalog();
LibraryCatalog uikit_catalog();
LibraryCatalog gles_catalog();

// A library of the process with its catalog: the library's folder under src/runtime/ (where its
// exports/ lists lie) and the catalog its catalog file defines.
struct ProcessLibrary {
  const char* folder;
  LibraryCatalog (*catalog)();
};

// The libraries the process is assembled from, lowest first: with the process's own declaration
// (its CMakeLists.txt), the one list of the libraries.
std::span<const ProcessLibrary> process_libraries();

// Every library's catalog, in process_libraries()'s order.
std::span<const LibraryCatalog> process_catalogs();

// The joined parts, in the groups' order: the module tables the linker is built over, the
// host class tables and the category lists the class registry registers.
std::vector<ModuleTables> process_module_tables();
std::vector<HostClassTable> process_class_tables();
std::vector<HostCategoryList> process_category_lists();

}  // namespace vh
