// The core's small test Environment with helpers that make objects and views of host classes, for the UIKit unit tests.
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/core_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/view.h"

namespace vh::test {

class UiKitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ImageSpec spec;
    spec.code = {0xE12FFF1E};
    auto r = make_env(build_image(spec), app);
    ASSERT_EQ(r.index(), 0u) << std::get<std::string>(r);
    env = std::move(std::get<0>(r));
  }
  GuestAddr object(const char* cls) { return objc_alloc_instance(*env, objc_class_by_name(*env, cls)); }
  GuestAddr view(const char* cls, CGRect frame) {
    GuestAddr v = object(cls);
    ui_view_create_layer(*env, v, frame);
    return v;
  }
  TempApp app;
  std::unique_ptr<Environment> env;
};

}  // namespace vh::test
