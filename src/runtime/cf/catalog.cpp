// The catalog of CoreFoundation, CFNetwork and SystemConfiguration: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/cf/cf.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/cf/systemconfiguration/reachability.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"frameworks/cf/bridge", &cf_bridge_functions, &cf_bridge_data_symbols},
    {"frameworks/cf/string", &cf_string_functions, nullptr},
    {"frameworks/cf/encoding", &cf_encoding_functions, nullptr},
    {"frameworks/cf/number", &cf_number_functions, nullptr},
    {"frameworks/cf/collections", &cf_collection_functions, nullptr},
    {"frameworks/cf/constants", nullptr, &cf_constant_data_symbols},
    {"frameworks/cf/runloop", &cf_runloop_functions, nullptr},
    {"frameworks/cf/services", &cf_services_functions, nullptr},
    {"frameworks/cf/transform_host", &cf_transform_host_functions, nullptr},
    {"frameworks/cf/url_bundle", &cf_url_bundle_functions, nullptr},
    {"frameworks/cfnetwork/http_message", &cfnetwork_http_message_functions, nullptr},
    {"frameworks/cfnetwork/http_auth", &cfnetwork_http_auth_functions, nullptr},
    {"frameworks/cfnetwork/read_stream", &cfnetwork_read_stream_functions, nullptr},
    {"frameworks/cf3/raw_array", &cf3_raw_array_functions, nullptr},
    {"frameworks/cf3/values", &cf3_value_functions, nullptr},
    {"frameworks/cf3/constants", nullptr, &cf3_constant_data_symbols},
    {"frameworks/systemconfiguration", &frameworks_systemconfiguration_functions, nullptr},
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
