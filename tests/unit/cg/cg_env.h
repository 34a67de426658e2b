// The core's small Environment for the Core Graphics tests, with calls of the guest functions
// through their adapters (arguments as guest words) and guest-heap helpers.
#pragma once
#include <bit>
#include <initializer_list>
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "core/core_env.h"
#include "runtime/cg/context.h"

namespace vh::test {

inline uint32_t w(float f) { return std::bit_cast<uint32_t>(f); }
inline float f(uint32_t word) { return std::bit_cast<float>(word); }

class CgTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Runs the guest function with r0-r3 and the stack words; answers r0.
  uint32_t call(std::string_view name, std::initializer_list<uint32_t> words);
  // A new bitmap context over a bitmap of its own.
  GuestAddr context(uint32_t width, uint32_t height, GuestAddr space, uint32_t info);
  GuestAddr rgb_space();
  CgContextState& state(GuestAddr ctx) { return cg_context_state(*env, ctx); }
  GuestAddr floats(std::initializer_list<float> values);

  TempApp app;
  std::unique_ptr<Environment> env;
};

}  // namespace vh::test
