// The catalog of the data and security libraries: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/frameworks/commoncrypto/commoncrypto.h"
#include "runtime/frameworks/security/security.h"
#include "runtime/frameworks/sqlite/sqlite.h"
#include "runtime/frameworks/zlib/zlib.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"frameworks/sqlite", &frameworks_sqlite_functions, nullptr},
    {"frameworks/zlib", &frameworks_zlib_functions, nullptr},
    {"frameworks/commoncrypto", &frameworks_commoncrypto_functions, nullptr},
    {"frameworks/security", &frameworks_security_functions, &frameworks_security_data_symbols},
};

}  // namespace

LibraryCatalog data_catalog() {
  return {kModules, {}, {}};
}

}  // namespace vh
