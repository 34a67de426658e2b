#include "runtime/process/catalog.h"

namespace vh {

std::span<const ProcessLibrary> process_libraries() {
  static constexpr ProcessLibrary libraries[] = {
      {"objc", objc_catalog},       {"libc", libc_catalog},   {"cxx", cxx_catalog},   {"foundation", foundation_catalog},
      {"coredata", coredata_catalog},
      {"cf", cf_catalog},           {"cg", cg_catalog},       {"xml", xml_catalog},   {"data", data_catalog},
      {"audio", audio_catalog},     {"media", media_catalog}, {"ca", ca_catalog},     {"uikit", uikit_catalog}, {"gles", gles_catalog},
      {"offline", offline_catalog},
  };
  return libraries;
}

std::span<const LibraryCatalog> process_catalogs() {
  static const std::vector<LibraryCatalog> catalogs = [] {
    std::vector<LibraryCatalog> out;
    for (const ProcessLibrary& library : process_libraries()) out.push_back(library.catalog());
    return out;
  }();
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
