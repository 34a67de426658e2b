// The catalog of the XML libraries: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/xml/libxml2/parse.h"
#include "runtime/xml/libxml2/tree.h"
#include "runtime/xml/xpath/objects.h"
#include "runtime/xml/xpath/xpath.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"libxml2", &libxml2_functions, &libxml2_data_symbols},
    {"libxml2", &libxml2_string_functions, &libxml2_string_data_symbols},
    {"libxml2", &libxml2_reader_functions, nullptr},
    {"libxml2", &libxml2_push_functions, nullptr},
    {"libxml2", &libxml2_node_functions, nullptr},
    {"libxml2", &libxml2_tree_extra_functions, nullptr},
    {"libxml2", &libxml2_uri_functions, nullptr},
    {"libxml2", &libxml2_output_functions, nullptr},
    {"libxml2", &libxml2_input_functions, nullptr},
    {"libxml2", &xpath_functions, nullptr},
    {"libxml2", &xpath_object_functions, &xpath_data_symbols},
};

}  // namespace

LibraryCatalog xml_catalog() {
  return {kModules, {}, {}};
}

}  // namespace vh
