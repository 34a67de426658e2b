// The catalog of the device and service frameworks: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/offline/accounts/accounts.h"
#include "runtime/offline/addressbook/addressbook.h"
#include "runtime/offline/coretelephony/telephony.h"
#include "runtime/offline/devices/devices.h"
#include "runtime/offline/eventkit/eventkit.h"
#include "runtime/offline/gamekit/gamekit.h"
#include "runtime/offline/iad/iad.h"
#include "runtime/offline/localnet/localnet.h"
#include "runtime/offline/messageui/messageui.h"
#include "runtime/offline/storekit/storekit.h"
#include "runtime/offline/twitter/twitter.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"Accounts", nullptr, &frameworks_accounts_data_symbols},
    {"CoreLocation", nullptr, &frameworks_devices_data_symbols},
    {"GameKit", nullptr, &frameworks_localnet_data_symbols},
    {"GameKit", nullptr, &frameworks_gamekit_data_symbols},
    {"EventKit", nullptr, &frameworks_eventkit_data_symbols},
    {"AddressBook", &frameworks_addressbook_functions, &frameworks_addressbook_data_symbols},
    {"iAd", nullptr, &frameworks_iad_data_symbols},
    {"StoreKit", nullptr, &frameworks_storekit_data_symbols},
};

}  // namespace

LibraryCatalog offline_catalog() {
  static const HostClassTable classes[] = {
      frameworks_accounts_classes(),
      frameworks_devices_classes(),
      frameworks_coretelephony_classes(),
      frameworks_localnet_classes(),
      frameworks_gamekit_classes(),
      frameworks_eventkit_classes(),
      frameworks_addressbook_classes(),
      frameworks_gamekit_screen_classes(),
      frameworks_storekit_classes(),
      frameworks_iad_classes(),
      frameworks_messageui_classes(),
      frameworks_twitter_classes(),
  };
  return {kModules, classes, {}};
}

}  // namespace vh
