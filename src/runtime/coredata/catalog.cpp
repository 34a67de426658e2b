// The catalog of Core Data: its string constants (the did-save notification, its user-info keys
// and the store types) and its class table.
#include "runtime/objc/catalog.h"

#include "runtime/coredata/coredata.h"
#include "runtime/foundation/string_constants.h"

namespace vh {

namespace {

constexpr StringConstant kStrings[] = {
    {"_NSManagedObjectContextDidSaveNotification", "NSManagedObjectContextDidSaveNotification"},
    {"_NSInsertedObjectsKey", "inserted"},
    {"_NSUpdatedObjectsKey", "updated"},
    {"_NSDeletedObjectsKey", "deleted"},
    {"_NSInMemoryStoreType", "InMemory"},
    {"_NSSQLiteStoreType", "SQLite"},
    {"_NSBinaryStoreType", "Binary"},
};
constexpr auto kDataSymbols = string_constant_symbols<kStrings>();

std::span<const DataSymbolEntry> coredata_data_symbols() { return kDataSymbols; }

constexpr ModuleTables kModules[] = {
    {"CoreData", nullptr, &coredata_data_symbols},
};

}  // namespace

LibraryCatalog coredata_catalog() {
  static const HostClassTable classes[] = {coredata_classes()};
  return {kModules, classes, {}};
}

}  // namespace vh
