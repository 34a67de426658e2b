// The libraries' state slots: a state is made on its first use and only then, keeps its value
// between lookups, is made afresh by an emplace, belongs to its own set, and is destroyed with
// the set, the last made first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/state_slots.h"

namespace vh {
namespace {

std::vector<std::string>* g_destroyed = nullptr;

struct Tracked {
  std::string name;
  explicit Tracked(std::string n = "default") : name(std::move(n)) {}
  Tracked(const Tracked&) = delete;
  ~Tracked() {
    if (g_destroyed) g_destroyed->push_back(name);
  }
};
struct First : Tracked {
  First() : Tracked("first") {}
};
struct Second : Tracked {
  Second() : Tracked("second") {}
};
struct Counter {
  int value = 0;
};

TEST(StateSlots, MadeOnFirstUseKeptAndOwnedBySet) {
  StateSlots a, b;
  EXPECT_EQ(a.find<Counter>(), nullptr);
  a.get<Counter>().value = 7;
  EXPECT_EQ(a.get<Counter>().value, 7);
  EXPECT_EQ(a.find<Counter>(), &a.get<Counter>());
  EXPECT_EQ(b.find<Counter>(), nullptr);  // another Environment's set has none yet
  EXPECT_EQ(b.get<Counter>().value, 0);
  EXPECT_EQ(state_slot<Counter>(), state_slot<Counter>());
  EXPECT_NE(state_slot<Counter>(), state_slot<First>());
}

TEST(StateSlots, EmplaceReplacesAndDestructionIsLastMadeFirst) {
  std::vector<std::string> destroyed;
  g_destroyed = &destroyed;
  {
    StateSlots s;
    s.get<Second>();
    s.get<First>();
    s.emplace<Tracked>("old");
    s.emplace<Tracked>("new");  // the old one goes at once
    EXPECT_EQ(destroyed, (std::vector<std::string>{"old"}));
    EXPECT_EQ(s.get<Tracked>().name, "new");
  }
  EXPECT_EQ(destroyed, (std::vector<std::string>{"old", "new", "first", "second"}));
  g_destroyed = nullptr;
}

}  // namespace
}  // namespace vh
