#include "common/panic.h"

#include <gtest/gtest.h>

namespace {
std::string g_seen;
void record(const vh::Panic& p) { g_seen = vh::panic_line(p); }
}  // namespace

TEST(Panic, HookSeesThePanicBeforeItUnwindsWithItsSourceLine) {
  vh::set_panic_hook(record);
  unsigned line = 0;
  try {
    line = __LINE__ + 1;
    vh::panic("guest heap exhausted");
  } catch (const vh::Panic& p) {
    EXPECT_EQ(p.message, "guest heap exhausted");
    EXPECT_EQ(g_seen, "vornhaven: guest heap exhausted (tests/unit/common/panic_test.cpp:" + std::to_string(line) + ")");
  }
  vh::set_panic_hook(nullptr);
}

TEST(Panic, EmptyMessageIsUnknownPanic) {
  try {
    vh::panic("");
  } catch (const vh::Panic& p) {
    EXPECT_EQ(p.message, "unknown panic");
  }
}
