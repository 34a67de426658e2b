// The catalog of the Objective-C runtime: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/objc/block_imps.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/runtime_api.h"
#include "runtime/objc/unwind.h"
#include "runtime/objc/weak.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"libobjc", &objc_msgsend_functions, nullptr},
    {"libobjc", &objc_lifecycle_functions, nullptr},
    {"libobjc", nullptr, &objc_data_symbols},
    {"libSystem", &objc_blocks_functions, &objc_blocks_data_symbols},
    {"libobjc", &objc_blocks_libobjc_functions, nullptr},
    {"libobjc", &objc_weak_functions, nullptr},
    {"libobjc", &objc_runtime_api_functions, nullptr},
    {"libobjc", &objc_unwind_functions, &objc_unwind_data_symbols},
    {"libobjc", &objc_block_imp_functions, nullptr},
};

}  // namespace

LibraryCatalog objc_catalog() {
  static const HostClassTable classes[] = {
      objc_root_classes(),
      objc_block_classes(),
  };
  return {kModules, classes, {}};
}

}  // namespace vh
