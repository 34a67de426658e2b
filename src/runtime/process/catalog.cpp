#include "runtime/process/catalog.h"

namespace vh {

std::span<const LibraryCatalog> process_catalogs() {
  static const LibraryCatalog catalogs[] = {
      objc_catalog(),  libc_catalog(),  cxx_catalog(),     foundation_catalog(), cf_catalog(),
      cg_catalog(),    xml_catalog(),   data_catalog(),    audio_catalog(),      media_catalog(),
      uikit_catalog(), gles_catalog(),  offline_catalog(),
  };
  return catalogs;
}

namespace {

template <class T, class Part>
std::vector<T> joined(Part part) {
  std::vector<T> all;
  for (const LibraryCatalog& c : process_catalogs()) all.insert(all.end(), (c.*part).begin(), (c.*part).end());
  return all;
}

}  // namespace

std::vector<ModuleTables> process_module_tables() { return joined<ModuleTables>(&LibraryCatalog::modules); }
std::vector<HostClassTable> process_class_tables() { return joined<HostClassTable>(&LibraryCatalog::classes); }
std::vector<HostCategoryList> process_category_lists() {
  return joined<HostCategoryList>(&LibraryCatalog::categories);
}

}  // namespace vh
