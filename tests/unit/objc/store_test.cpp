#include "runtime/objc/store.h"

#include <gtest/gtest.h>

#include "runtime/objc/runtime.h"

namespace vh {
namespace {

// A state that counts its destructions, so replacement and removal can be observed.
struct CountedState {
  int value = 0;
  int* destroyed = nullptr;
  CountedState(int v, int* d) : value(v), destroyed(d) {}
  CountedState(CountedState&& o) noexcept : value(o.value), destroyed(std::exchange(o.destroyed, nullptr)) {}
  ~CountedState() {
    if (destroyed) (*destroyed)++;
  }
};
struct OtherState {
  std::string text;
};
struct EmptyMarker {};

VH_HOST_STATE_ACCESSORS(CountedState, counted)
VH_HOST_STATE_ACCESSORS(OtherState, other)
VH_HOST_STATE_ACCESSORS(EmptyMarker, marker)

constexpr GuestAddr kObj = 0x10000010;

TEST(HostObjectStore, GetOfNilOrUnknownObjectIsNone) {
  ObjcRuntime rt;
  EXPECT_EQ(objc_host_object_get_counted(rt, 0), nullptr);
  EXPECT_EQ(objc_host_object_get_counted(rt, kObj), nullptr);
  EXPECT_EQ(objc_host_object_take(rt, kObj), nullptr);
  EXPECT_EQ(rt.objects.size(), 0u);
}

TEST(HostObjectStore, GetOfAnotherTypeIsNoneAndKeepsTheState) {
  ObjcRuntime rt;
  objc_host_object_insert_other(rt, kObj, OtherState{"text"});
  EXPECT_EQ(objc_host_object_get_counted(rt, kObj), nullptr);
  ASSERT_NE(objc_host_object_get_other(rt, kObj), nullptr);
  EXPECT_EQ(objc_host_object_get_other(rt, kObj)->text, "text");
}

TEST(HostObjectStore, InsertReplacesAndDestroysTheEarlierState) {
  ObjcRuntime rt;
  int destroyed = 0;
  objc_host_object_insert_counted(rt, kObj, CountedState(1, &destroyed));
  objc_host_object_insert_counted(rt, kObj, CountedState(2, &destroyed));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(objc_host_object_get_counted(rt, kObj)->value, 2);

  // A state of another type replaces it as well.
  objc_host_object_insert_other(rt, kObj, OtherState{"b"});
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(objc_host_object_get_counted(rt, kObj), nullptr);
  EXPECT_EQ(objc_host_object_get_other(rt, kObj)->text, "b");
  EXPECT_EQ(rt.objects.size(), 1u);
}

TEST(HostObjectStore, TakeAndPutBack) {
  ObjcRuntime rt;
  int destroyed = 0;
  objc_host_object_insert_counted(rt, kObj, CountedState(5, &destroyed));
  std::unique_ptr<HostState> s = objc_host_object_take(rt, kObj);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(objc_host_object_get_counted(rt, kObj), nullptr);
  ASSERT_NE(host_state_cast<CountedState>(s.get()), nullptr);
  EXPECT_EQ(host_state_cast<OtherState>(s.get()), nullptr);
  host_state_cast<CountedState>(s.get())->value = 6;
  rt.objects.insert_state(kObj, std::move(s));
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(objc_host_object_get_counted(rt, kObj)->value, 6);
  // Taking and dropping destroys the value (the free path).
  objc_host_object_take(rt, kObj).reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(objc_host_object_get_counted(rt, kObj), nullptr);
}

TEST(HostObjectStore, EmptyMarkerIsAState) {
  ObjcRuntime rt;
  objc_host_object_insert_marker(rt, kObj, EmptyMarker{});
  EXPECT_NE(objc_host_object_get_marker(rt, kObj), nullptr);
  EXPECT_EQ(objc_host_object_get_other(rt, kObj), nullptr);
}

}  // namespace
}  // namespace vh
