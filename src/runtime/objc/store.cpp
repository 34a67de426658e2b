#include "runtime/objc/store.h"

#include "runtime/objc/runtime.h"

namespace vh {

void HostObjectStore::insert_state(GuestAddr obj, std::unique_ptr<HostState> state) {
  // The replaced state (if any) is destroyed when the returned value goes out of scope, after
  // the map already holds the new one, so a destructor never sees a half-changed store.
  if (state && state->shown) ++screen_version_;
  auto old = map_.insert_or_replace(obj, std::move(state));
  if (old && *old && (*old)->shown) ++screen_version_;
  old.reset();
}

std::unique_ptr<HostState> HostObjectStore::take(GuestAddr obj) {
  auto v = map_.take(obj);
  if (!v) return nullptr;
  if (*v && (*v)->shown) ++screen_version_;
  return std::move(*v);
}

HostObjectStore& objc_host_objects(ObjcRuntime& rt) { return rt.objects; }

std::unique_ptr<HostState> objc_host_object_take(ObjcRuntime& rt, GuestAddr obj) { return rt.objects.take(obj); }

}  // namespace vh
