// UIKit's member of FrameworkState: the interface orientation, the UIGraphics context stack and
// the per-object store. Included by UIKit's own modules only; other areas use the functions of
// screen.h, graphics.h and ext_store.h.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/flat_map.h"

namespace vh {

struct Environment;
struct UiExtTypeInfo;

// One stored record: its type and its own host allocation, so references stay put as the map
// grows.
struct UiExtEntry {
  const UiExtTypeInfo* type = nullptr;
  void* record = nullptr;
};

struct UiExtStore {
  UiExtStore() = default;
  UiExtStore(const UiExtStore&) = delete;
  UiExtStore& operator=(const UiExtStore&) = delete;
  ~UiExtStore();

  // (object << 32 | slot) -> entry; the slot is never 0, so neither is a key.
  FlatMap<uint64_t, UiExtEntry> entries;
  // (1 << 32 | object) -> the bits (1 << slot) of the object's record types.
  FlatMap<uint64_t, uint64_t> slots_of_object;
  // Whether the runtime's free observer that sweeps freed objects' records is registered.
  bool free_observer_added = false;
};

struct UiKitState {
  // 1 portrait, 2 upside down, 3 landscape right, 4 landscape left; written only through
  // ui_set_interface_orientation.
  uint32_t interface_orientation = 1;
  // CGContext ids, the last one current; entries may be 0. Entries pushed by
  // UIGraphicsPushContext hold one reference.
  std::vector<GuestAddr> graphics_contexts;
  UiExtStore ext;
  // +[UIImage imageNamed:]: the exact name text -> its image, made permanent; never emptied.
  std::map<std::string, GuestAddr> image_named_cache;
  // The image contexts, innermost last: (bitmap context or 0, scale); each entry holds the
  // context's only reference.
  struct ImageContextEntry {
    GuestAddr context = 0;
    float scale = 1.0f;
  };
  std::vector<ImageContextEntry> image_context_stack;
};

UiKitState& uikit_state(Environment& env);

}  // namespace vh
