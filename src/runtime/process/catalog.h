// The process's catalog: every library group's catalog (runtime/objc/catalog.h) joined in a
// fixed order, from the lowest group up.
#pragma once
#include <span>
#include <vector>

#include "runtime/objc/catalog.h"

namespace vh {

// Every group's catalog, lowest first.
std::span<const LibraryCatalog> process_catalogs();

// The joined parts, in the groups' order: the module tables the linker is built over, the
// host class tables and the category lists the class registry registers.
std::vector<ModuleTables> process_module_tables();
std::vector<HostClassTable> process_class_tables();
std::vector<HostCategoryList> process_category_lists();

}  // namespace vh
