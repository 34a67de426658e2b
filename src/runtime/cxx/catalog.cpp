// The catalog of the C++ runtime and standard library: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/cxx/exception.h"
#include "runtime/cxx/libcxx.h"
#include "runtime/cxx/libcxx_io.h"
#include "runtime/cxx/stdexcept.h"
#include "runtime/cxx/stream.h"
#include "runtime/cxx/string.h"
#include "runtime/cxx/support.h"
#include "runtime/cxx/typeinfo.h"
#include "runtime/cxx/vec.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"libstdcxx", &cxx_exception_functions, nullptr},
    {"libstdcxx", &cxx_typeinfo_functions, &cxx_typeinfo_data_symbols},
    {"libstdcxx", &cxx_support_functions, &cxx_support_data_symbols},
    {"libstdcxx", &cxx_vec_functions, nullptr},
    {"libstdcxx", &cxx_stdexcept_functions, &cxx_stdexcept_data_symbols},
    {"libstdcxx", &cxx_string_functions, &cxx_string_data_symbols},
    {"libstdcxx", &cxx_stream_functions, &cxx_stream_data_symbols},
    {"libstdcxx", &cxx_stream_io_functions, nullptr},
    {"libstdcxx", &cxx_stream_file_functions, nullptr},
    {"libstdcxx", &cxx_locale_functions, &cxx_locale_data_symbols},
    {"libcxx", &cxx_libcxx_functions, &cxx_libcxx_data_symbols},
    {"libcxx", &cxx_libcxx_io_functions, &cxx_libcxx_io_data_symbols},
};

}  // namespace

LibraryCatalog cxx_catalog() {
  return {kModules, {}, {}};
}

}  // namespace vh
