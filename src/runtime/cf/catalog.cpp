// The catalog of CoreFoundation, CFNetwork and SystemConfiguration: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/cf/cf.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/cf/systemconfiguration/reachability.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"cf/bridge", &cf_bridge_functions, &cf_bridge_data_symbols},
    {"cf/string", &cf_string_functions, nullptr},
    {"cf/encoding", &cf_encoding_functions, nullptr},
    {"cf/number", &cf_number_functions, nullptr},
    {"cf/collections", &cf_collection_functions, nullptr},
    {"cf/constants", nullptr, &cf_constant_data_symbols},
    {"cf/runloop", &cf_runloop_functions, nullptr},
    {"cf/services", &cf_services_functions, nullptr},
    {"cf/transform_host", &cf_transform_host_functions, nullptr},
    {"cf/url_bundle", &cf_url_bundle_functions, nullptr},
    {"CFNetwork", &cf_url_bundle_proxy_functions, nullptr},
    {"cf/cfnetwork/http_message", &cfnetwork_http_message_functions, nullptr},
    {"cf/cfnetwork/http_auth", &cfnetwork_http_auth_functions, nullptr},
    {"cf/cfnetwork/read_stream", &cfnetwork_read_stream_functions, nullptr},
    {"CoreFoundation", &cfnetwork_read_stream_cf_functions, nullptr},
    {"cf/raw_array", &cf_raw_array_functions, nullptr},
    {"cf/values", &cf_value_functions, nullptr},
    {"cf/network_constants", nullptr, &cf_network_constant_data_symbols},
    {"cf/systemconfiguration", &frameworks_systemconfiguration_functions, nullptr},
};

}  // namespace

LibraryCatalog cf_catalog() {
  static const HostClassTable classes[] = {
      cf_classes(),
      cf_runloop_classes(),
      cf_services_classes(),
      cf_transform_host_classes(),
      cfnetwork_http_message_classes(),
      cfnetwork_http_auth_classes(),
      cfnetwork_read_stream_classes(),
      frameworks_systemconfiguration_classes(),
  };
  return {kModules, classes, {}};
}

}  // namespace vh
