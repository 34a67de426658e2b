// The catalog of the media frameworks: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/media/mediaplayer/mediaplayer.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"MediaPlayer", nullptr, &frameworks_mediaplayer_data_symbols},
};

}  // namespace

LibraryCatalog media_catalog() {
  static const HostClassTable classes[] = {
      frameworks_mediaplayer_classes(),
  };
  static const HostCategoryList categories[] = {
      frameworks_mediaplayer_categories(),
  };
  return {kModules, classes, categories};
}

}  // namespace vh
