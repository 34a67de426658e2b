// The catalog of Core Data: its string constants (the did-save notification, its user-info keys
// and the store types) and its class table.
#include "runtime/objc/catalog.h"

#include "runtime/coredata/coredata.h"
#include "runtime/foundation/string_constants.h"

namespace vh {

namespace {

// Builds the tables through which the runtime finds Core Data's exported data symbols and classes.
// Each row pairs a symbol, with its leading underscore, with the text of the string it points to;
// the two often differ, as _NSInsertedObjectsKey is "inserted". The rows become symbol entries at
// compile time, the version number joins them as one more entry, and coredata_catalog hands them
// out with the class table. The context code interns the same texts by literal when it posts
// notifications and builds user info, so a text changed here must change there too.
constexpr StringConstant kStrings[] = {
    {"_NSManagedObjectContextDidSaveNotification", "NSManagedObjectContextDidSaveNotification"},
    {"_NSInsertedObjectsKey", "inserted"},
    {"_NSUpdatedObjectsKey", "updated"},
    {"_NSDeletedObjectsKey", "deleted"},
    {"_NSInMemoryStoreType", "InMemory"},
    {"_NSSQLiteStoreType", "SQLite"},
    {"_NSBinaryStoreType", "Binary"},
    {"_NSManagedObjectContextObjectsDidChangeNotification", "NSManagedObjectContextObjectsDidChangeNotification"},
    {"_NSManagedObjectContextWillSaveNotification", "NSManagedObjectContextWillSaveNotification"},
    {"_NSPersistentStoreCoordinatorStoresDidChangeNotification", "NSPersistentStoreCoordinatorStoresDidChangeNotification"},
    {"_NSPersistentStoreCoordinatorWillRemoveStoreNotification", "NSPersistentStoreCoordinatorWillRemoveStoreNotification"},
    {"_NSPersistentStoreDidImportUbiquitousContentChangesNotification",
     "com.apple.coredata.ubiquity.importer.didfinishimport"},
    {"_NSRefreshedObjectsKey", "refreshed"},
    {"_NSInvalidatedObjectsKey", "invalidated"},
    {"_NSInvalidatedAllObjectsKey", "invalidatedAll"},
    {"_NSAddedPersistentStoresKey", "added"},
    {"_NSRemovedPersistentStoresKey", "removed"},
    {"_NSUUIDChangedPersistentStoresKey", "UUIDChangedPersistentStoresKey"},
    {"_NSDetailedErrorsKey", "NSDetailedErrors"},
    {"_NSValidationObjectErrorKey", "NSValidationErrorObject"},
    {"_NSValidationKeyErrorKey", "NSValidationErrorKey"},
    {"_NSValidationPredicateErrorKey", "NSValidationErrorPredicate"},
    {"_NSValidationValueErrorKey", "NSValidationErrorValue"},
    {"_NSAffectedStoresErrorKey", "NSAffectedStoresErrorKey"},
    {"_NSAffectedObjectsErrorKey", "NSAffectedObjectsErrorKey"},
    {"_NSPersistentStoreSaveConflictsErrorKey", "conflictList"},
    {"_NSSQLiteErrorDomain", "NSSQLiteErrorDomain"},
    {"_NSStoreTypeKey", "NSStoreType"},
    {"_NSStoreUUIDKey", "NSStoreUUID"},
    {"_NSStoreModelVersionHashesKey", "NSStoreModelVersionHashes"},
    {"_NSStoreModelVersionIdentifiersKey", "NSStoreModelVersionIdentifiers"},
    {"_NSPersistentStoreOSCompatibility", "NSPersistentStoreOSCompatibility"},
    {"_NSReadOnlyPersistentStoreOption", "NSReadOnlyPersistentStoreOption"},
    {"_NSPersistentStoreTimeoutOption", "NSPersistentStoreTimeoutOption"},
    {"_NSSQLitePragmasOption", "NSSQLitePragmasOption"},
    {"_NSSQLiteAnalyzeOption", "NSSQLiteAnalyzeOption"},
    {"_NSSQLiteManualVacuumOption", "NSSQLiteManualVacuumOption"},
    {"_NSIgnorePersistentStoreVersioningOption", "NSIgnorePersistentStoreVersioningOption"},
    {"_NSMigratePersistentStoresAutomaticallyOption", "NSMigratePersistentStoresAutomaticallyOption"},
    {"_NSInferMappingModelAutomaticallyOption", "NSInferMappingModelAutomaticallyOption"},
    {"_NSPersistentStoreFileProtectionKey", "NSPersistentStoreFileProtectionKey"},
    {"_NSPersistentStoreUbiquitousContentNameKey", "NSPersistentStoreUbiquitousContentNameKey"},
    {"_NSPersistentStoreUbiquitousContentURLKey", "NSPersistentStoreUbiquitousContentURLKey"},
    // The merge policies are opaque objects an app only hands back to a context; each is a
    // distinct interned string, so comparing a context's policy with one of them by address holds.
    {"_NSErrorMergePolicy", "NSErrorMergePolicy"},
    {"_NSMergeByPropertyStoreTrumpMergePolicy", "NSMergeByPropertyStoreTrumpMergePolicy"},
    {"_NSMergeByPropertyObjectTrumpMergePolicy", "NSMergeByPropertyObjectTrumpMergePolicy"},
    {"_NSOverwriteMergePolicy", "NSOverwriteMergePolicy"},
    {"_NSRollbackMergePolicy", "NSRollbackMergePolicy"},
};

// The version of Core Data that iPhone OS 5.1 reports, a double.
GuestAddr build_version_number(Environment& env) {
  // The symbol names a variable, so what is returned is the address of a cell holding the number,
  // not the number itself. Eight bytes are the size of the double written next.
  GuestAddr cell = mem_static_alloc(env, 8);
  env_memory(env).write_f64(cell, 386.5);
  return cell;
}

// The index pack exists only to expand the string entries one by one into a braced list; an array
// cannot be copied into a longer one directly in a constant initializer.
template <size_t... I>
constexpr auto make_data_symbols(std::index_sequence<I...>) {
  constexpr auto strings = string_constant_symbols<kStrings>();
  // The size is the string count plus one for the version number, which has no text and so cannot
  // be a row of kStrings. Its entry carries a function that makes the cell instead. Another symbol
  // that is not a string needs its own entry here and a larger count.
  return std::array<DataSymbolEntry, sizeof...(I) + 1>{{strings[I]..., {"_NSCoreDataVersionNumber", &build_version_number}}};
}
// The index sequence is sized from kStrings, so a row added to that table reaches the symbols with
// no other edit.
constexpr auto kDataSymbols = make_data_symbols(std::make_index_sequence<std::size(kStrings)>());

// The span points into the constant array above, which lives as long as the program, so the caller
// may keep it.
std::span<const DataSymbolEntry> coredata_data_symbols() { return kDataSymbols; }

// The module gives its data symbols through a function and leaves the other table slot null.
constexpr ModuleTables kModules[] = {
    {"CoreData", nullptr, &coredata_data_symbols},
};

}  // namespace

LibraryCatalog coredata_catalog() {
  // Static, so the table outlives the call that returns the catalog. It is filled on the first
  // call and not at compile time, because coredata_classes puts its list together at run time.
  static const HostClassTable classes[] = {coredata_classes()};
  return {kModules, classes, {}};
}

}  // namespace vh
