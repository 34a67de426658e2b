// The catalog of Foundation: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/foundation/archiver.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/attributed.h"
#include "runtime/foundation/bundle.h"
#include "runtime/foundation/cache.h"
#include "runtime/foundation/charset.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/data_base64.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dateformatter.h"
#include "runtime/foundation/decimal_number.h"
#include "runtime/foundation/descriptions.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/exception.h"
#include "runtime/foundation/file_urls.h"
#include "runtime/foundation/fileman.h"
#include "runtime/foundation/kvc_proxies.h"
#include "runtime/foundation/functions.h"
#include "runtime/foundation/index_set.h"
#include "runtime/foundation/invocation.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/json.h"
#include "runtime/foundation/kvc.h"
#include "runtime/foundation/kvo.h"
#include "runtime/foundation/locale.h"
#include "runtime/foundation/locale_members.h"
#include "runtime/foundation/lock.h"
#include "runtime/foundation/netobj.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/number_formatter.h"
#include "runtime/foundation/ops.h"
#include "runtime/foundation/ordered_set.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/predicate.h"
#include "runtime/foundation/process_info.h"
#include "runtime/foundation/regex.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/scanner.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/sort.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/tables.h"
#include "runtime/foundation/thread.h"
#include "runtime/foundation/timezone.h"
#include "runtime/foundation/url.h"
#include "runtime/foundation/url_request.h"
#include "runtime/foundation/url_response.h"
#include "runtime/foundation/urlcache.h"
#include "runtime/foundation/urlprotocol.h"
#include "runtime/foundation/user_defaults.h"
#include "runtime/foundation/value.h"
#include "runtime/foundation/xmlparser.h"

namespace vh {

namespace {

// Collects the tables that the Foundation modules publish into one LibraryCatalog. This array
// pairs a library name with the address of a function table and of a data symbol table, with
// nullptr where a module offers only one of the two. A name may repeat: four of the entries say
// "Foundation", so the name alone does not identify an entry. foundation_catalog() below adds the
// class tables and category lists, which it obtains by calling each module's accessor, and returns
// all three groups together.
constexpr ModuleTables kModules[] = {
    {"libobjc", &foundation_lock_functions, nullptr},
    {"Foundation", &foundation_functions, &foundation_data_symbols},
    {"Foundation", &foundation_decimal_functions, nullptr},
    {"Foundation", &foundation_table_functions, &foundation_table_data_symbols},
    {"Foundation", nullptr, &foundation_netobj_data_symbols},
};

}  // namespace

// The three arrays behind the result have static storage, this function's two and kModules above,
// so the catalog can refer to them after the call has returned. Turning one of the local arrays
// into an ordinary automatic variable would break that for any part of the catalog that holds a
// view rather than a copy. Calling the function again builds a new LibraryCatalog value over the
// same arrays.
LibraryCatalog foundation_catalog() {
  // The accessors run once, on the first call, from top to bottom; later calls reuse the stored
  // results. An element is a module's whole table, not one class: foundation_charset_classes()
  // brings in both NSCharacterSet and NSMutableCharacterSet with its single line. A class added to
  // a table that is already listed therefore needs no change here, while a new table stays out of
  // the catalog until its accessor is named.
  static const HostClassTable classes[] = {
      foundation_string_classes(),
      foundation_value_classes(),
      foundation_number_classes(),
      foundation_exception_classes(),
      foundation_invocation_classes(),
      foundation_notification_classes(),
      foundation_date_classes(),
      foundation_timezone_classes(),
      foundation_formatter_classes(),
      foundation_locale_classes(),
      foundation_number_formatter_classes(),
      foundation_runloop_classes(),
      foundation_lock_classes(),
      foundation_thread_classes(),
      foundation_array_classes(),
      foundation_dictionary_classes(),
      foundation_set_classes(),
      foundation_enumerator_classes(),
      foundation_data_classes(),
      foundation_error_classes(),
      foundation_url_classes(),
      foundation_url_request_classes(),
      foundation_url_response_classes(),
      foundation_urlcache_classes(),
      foundation_urlprotocol_classes(),
      foundation_netobj_classes(),
      foundation_credential_classes(),
      foundation_user_defaults_classes(),
      foundation_ops_classes(),
      foundation_charset_classes(),
      foundation_scanner_classes(),
      foundation_coder_classes(),
      foundation_plist_classes(),
      foundation_archiver_classes(),
      foundation_fileman_classes(),
      foundation_io_classes(),
      foundation_process_info_classes(),
      foundation_cache_classes(),
      foundation_sort_classes(),
      foundation_index_set_classes(),
      foundation_ordered_set_classes(),
      foundation_kvc_proxy_classes(),
      foundation_tables_classes(),
      foundation_predicate_classes(),
      foundation_json_classes(),
      foundation_regex_classes(),
      foundation_attributed_classes(),
      foundation_attributed_edit_classes(),
      foundation_bundle_classes(),
      foundation_xmlparser_classes(),
  };
  // Categories are listed apart from classes, and a module may appear in both arrays, in one, or
  // under several accessors. The coder, archiver and fileman modules have a line in each,
  // key-value observing has only categories, and the string module's categories are spread over
  // several lists. Adding a module's class line does not bring its categories along.
  static const HostCategoryList categories[] = {
      foundation_description_categories(),
      foundation_object_member_categories(),
      foundation_bundle_member_categories(),
      foundation_url_bookmark_categories(),
      foundation_kvc_categories(),
      foundation_kvo_categories(),
      foundation_kvc_proxy_categories(),
      foundation_thread_categories(),
      foundation_invocation_categories(),
      foundation_string_format_categories(),
      foundation_string_search_categories(),
      foundation_string_edit_categories(),
      foundation_string_path_categories(),
      foundation_coder_categories(),
      foundation_archiver_categories(),
      foundation_fileman_categories(),
      foundation_sort_categories(),
      foundation_predicate_categories(),
      foundation_string_encoding_categories(),
      foundation_string_member_categories(),
      foundation_data_base64_categories(),
      foundation_file_url_categories(),
      foundation_io_categories(),
      foundation_url_response_categories(),
      foundation_plist_categories(),
      foundation_decimal_number_categories(),
      foundation_locale_member_categories(),
  };
  // The values are matched by position: modules, classes, then categories. The array lengths come
  // from the initialisers above, so adding a line needs no count to be updated.
  return {kModules, classes, categories};
}

}  // namespace vh
