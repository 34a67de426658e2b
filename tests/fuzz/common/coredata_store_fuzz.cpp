// Core Data store files of any content: the reader gives entity entries or no store, never a crash,
// and every entry it gives holds only dictionaries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/coredata/coredata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto store = vh::coredata_store_read(std::span<const uint8_t>(data, size));
  if (!store) return 0;
  for (const vh::CoreDataStoreEntity& e : *store)
    for (const vh::PlistDict& d : e.objects)
      if (d.size() > size) std::abort();
  return 0;
}
