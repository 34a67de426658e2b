// The keychain file reader: any bytes give a list of dictionaries, never a crash. The first input
// byte picks a key; protected values that do not restore under it lose their data and are
// reported in item order.
#include <cstdint>
#include <cstdlib>

#include "runtime/data/security/keychain_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  if (size < 1) return 0;
  KeychainKey key;
  key.fill(data[0]);
  size_t dropped = 0;
  auto items = keychain_read_items(std::span(data + 1, size - 1), [&] { return &key; }, [&](size_t i) {
    if (i < dropped) std::abort();  // indices come in order
    dropped = i + 1;
  });
  // Every data value left round-trips through the protection unchanged.
  for (const PlistDict& item : items) {
    const PlistValue* v = item.find("v_Data");
    if (!v) continue;
    auto back = keychain_unprotect(key, keychain_protect(key, *v));
    if (!back || plist_write_binary(*back).bytes != plist_write_binary(*v).bytes) std::abort();
  }
  return 0;
}
