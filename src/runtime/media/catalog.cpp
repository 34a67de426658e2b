// The catalog of the media frameworks: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/media/mediaplayer/mediaplayer.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"MediaPlayer", nullptr, &mediaplayer_data_symbols},
};

}  // namespace

LibraryCatalog media_catalog() {
  static const HostClassTable classes[] = {
      mediaplayer_classes(),
  };
  static const HostCategoryList categories[] = {
      mediaplayer_categories(),
  };
  return {kModules, classes, categories};
}

}  // namespace vh
