// The catalog of CoreFoundation, CFNetwork and SystemConfiguration: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/cf/cf.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/cf/systemconfiguration/reachability.h"

namespace vh {

namespace {

// Gathers the tables of three libraries into the one catalog that cf_catalog returns. Each row
// names a library and points at the functions that supply its host functions and its data symbols,
// with nullptr where a module has none of that kind. A library may own many rows, and the name in
// the row decides the library, not the prefix of the function: cf_transform_host_functions is
// listed under CFNetwork, and cfnetwork_read_stream_cf_functions under CoreFoundation. The rows
// hold only addresses, so building this table calls none of them.
constexpr ModuleTables kModules[] = {
    {"CoreFoundation", &cf_bridge_functions, &cf_bridge_data_symbols},
    {"CoreFoundation", &cf_string_functions, nullptr},
    {"CoreFoundation", &cf_string_member_functions, nullptr},
    {"CoreFoundation", &cf_encoding_functions, nullptr},
    {"CoreFoundation", &cf_number_functions, nullptr},
    {"CoreFoundation", &cf_formatter_functions, &cf_formatter_data_symbols},
    {"CoreFoundation", &cf_collection_functions, nullptr},
    {"CoreFoundation", nullptr, &cf_constant_data_symbols},
    {"CoreFoundation", &cf_runloop_functions, nullptr},
    {"CoreFoundation", &cf_services_functions, nullptr},
    {"CFNetwork", &cf_transform_host_functions, nullptr},
    {"CoreFoundation", &cf_url_bundle_functions, nullptr},
    {"CoreFoundation", &cf_bundle_functions, nullptr},
    {"CoreFoundation", &cf_url_member_functions, nullptr},
    {"CoreFoundation", &cf_object_member_functions, nullptr},
    {"CoreFoundation", &cf_allocator_functions, &cf_allocator_data_symbols},
    {"CFNetwork", &cf_url_bundle_proxy_functions, nullptr},
    {"CFNetwork", &cfnetwork_http_message_functions, nullptr},
    {"CFNetwork", &cfnetwork_http_auth_functions, nullptr},
    {"CFNetwork", &cfnetwork_read_stream_functions, nullptr},
    {"CFNetwork", &cfnetwork_net_service_functions, nullptr},
    {"CFNetwork", &cfnetwork_stream_functions, nullptr},
    {"CFNetwork", &cfnetwork_ftp_listing_functions, nullptr},
    {"CFNetwork", &cfnetwork_proxy_functions, nullptr},
    {"CoreFoundation", &cfnetwork_read_stream_cf_functions, nullptr},
    {"CoreFoundation", &cf_raw_array_functions, nullptr},
    {"CoreFoundation", &cf_value_functions, nullptr},
    {"CoreFoundation", &cf_set_bag_functions, &cf_callback_data_symbols},
    {"CoreFoundation", &cf_heap_tree_functions, nullptr},
    {"CoreFoundation", &cf_charset_functions, nullptr},
    {"CoreFoundation", &cf_attributed_functions, nullptr},
    {"CoreFoundation", &cf_plist_functions, nullptr},
    {"CoreFoundation", &cf_tokenizer_functions, nullptr},
    {"CoreFoundation", &cf_time_functions, nullptr},
    {"CoreFoundation", &cf_locale_functions, nullptr},
    {"CoreFoundation", &cf_stream_functions, nullptr},
    {"CoreFoundation", &cf_port_functions, nullptr},
    {"CoreFoundation", &cf_url_resource_functions, nullptr},
    {"CFNetwork", nullptr, &cf_network_constant_data_symbols},
    {"SystemConfiguration", &systemconfiguration_functions, &systemconfiguration_data_symbols},
};

}  // namespace

// Host classes are listed apart from the module rows, so a module that brings classes needs an
// entry in both places. Unlike the rows, these entries are calls: they run once, when the first
// call initialises the static array, and later calls reuse the results.
LibraryCatalog cf_catalog() {
  static const HostClassTable classes[] = {
      cf_classes(),
      cf_runloop_classes(),
      cf_allocator_classes(),
      cf_set_bag_classes(),
      cf_heap_tree_classes(),
      cf_tokenizer_classes(),
      cf_services_classes(),
      cf_stream_classes(),
      cf_port_classes(),
      cf_transform_host_classes(),
      cfnetwork_http_message_classes(),
      cfnetwork_http_auth_classes(),
      cfnetwork_read_stream_classes(),
      cfnetwork_net_service_classes(),
      cfnetwork_proxy_classes(),
      systemconfiguration_classes(),
  };
  // Both arrays have static storage, so views of them outlive this call; a plain local array would
  // be gone on return. The empty last member means this group contributes no category lists.
  return {kModules, classes, {}};
}

}  // namespace vh
