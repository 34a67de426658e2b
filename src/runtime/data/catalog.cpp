// The catalog of the data and security libraries: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/data/commoncrypto/commoncrypto.h"
#include "runtime/data/security/security.h"
#include "runtime/data/sqlite/sqlite.h"
#include "runtime/data/zlib/gz.h"
#include "runtime/data/zlib/zlib.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"libsqlite3", &sqlite_functions, nullptr},
    {"libsqlite3", &sqlite_callback_functions, nullptr},
    {"libsqlite3", &sqlite_vtab_functions, nullptr},
    {"libsqlite3", &sqlite_library_functions, &sqlite_data_symbols},
    {"libz", &zlib_functions, nullptr},
    {"libz", &gzip_functions, nullptr},
    {"libSystem", &commoncrypto_functions, &commoncrypto_data_symbols},
    {"Security", &security_functions, &security_data_symbols},
    {"MobileCoreServices", &mobilecoreservices_functions, &mobilecoreservices_data_symbols},
};

}  // namespace

LibraryCatalog data_catalog() {
  return {kModules, {}, {}};
}

}  // namespace vh
