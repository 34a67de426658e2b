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
    {"Accounts", nullptr, &accounts_data_symbols},
    {"CoreLocation", &devices_functions, &devices_data_symbols},
    {"GameKit", nullptr, &localnet_data_symbols},
    {"GameKit", nullptr, &gamekit_data_symbols},
    {"EventKit", nullptr, &eventkit_data_symbols},
    {"AddressBook", &addressbook_functions, &addressbook_data_symbols},
    {"iAd", nullptr, &iad_data_symbols},
    {"StoreKit", nullptr, &storekit_data_symbols},
    {"MessageUI", nullptr, &messageui_data_symbols},
};

}  // namespace

LibraryCatalog offline_catalog() {
  static const HostClassTable classes[] = {
      accounts_classes(),
      devices_classes(),
      coretelephony_classes(),
      localnet_classes(),
      gamekit_classes(),
      eventkit_classes(),
      addressbook_classes(),
      gamekit_screen_classes(),
      storekit_classes(),
      iad_classes(),
      messageui_classes(),
      twitter_classes(),
  };
  return {kModules, classes, {}};
}

}  // namespace vh
