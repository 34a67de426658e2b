/*
 * Keeps an array's elements as a host-side list of guest addresses attached to the array object,
 * with each element retained at creation and released at dealloc.
 */
#include "runtime/foundation/minimal_array.h"

#include "runtime/abi/adapter.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NsArrayState, nsarray)

namespace {

uint32_t NSArray_count(Environment& env, GuestAddr self, GuestAddr) {
  NsArrayState* s = objc_host_object_get_nsarray(objc_runtime(env), self);
  return s ? uint32_t(s->objects.size()) : 0;
}
GuestAddr NSArray_objectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  NsArrayState* s = objc_host_object_get_nsarray(objc_runtime(env), self);
  // An index past the end answers nil instead of raising an exception.
  if (!s || index >= s->objects.size()) return 0;
  return s->objects[index];
}
void NSArray_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> objects;
  // The list is copied out first, because releasing an element can run its dealloc, which may
  // reach other host records during the loop.
  if (NsArrayState* s = objc_host_object_get_nsarray(objc_runtime(env), self)) objects = s->objects;
  for (GuestAddr o : objects) objc_release(env, o);
  objc_free_object(env, self);
}

constexpr HostMethod kInstanceMethods[] = {
    {"count", host_fn<&NSArray_count>},
    {"objectAtIndex:", host_fn<&NSArray_objectAtIndex>},
    {"dealloc", host_fn<&NSArray_dealloc>},
};

constexpr HostClassDescriptor kClasses[] = {
    {"NSArray", {}, kInstanceMethods, "NSObject"},
};

}  // namespace

GuestAddr ns_array_new_with_objects(Environment& env, GuestAddr cls, std::span<const GuestAddr> objects) {
  GuestAddr array = objc_alloc_instance(env, cls);
  // An object that appears twice is retained twice, which matches dealloc's one release per entry.
  for (GuestAddr o : objects) objc_retain(env, o);
  objc_host_object_insert_nsarray(objc_runtime(env), array, NsArrayState{{objects.begin(), objects.end()}});
  return array;
}

std::span<const HostClassDescriptor> foundation_minimal_array_classes() { return kClasses; }

}  // namespace vh
