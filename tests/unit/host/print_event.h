// Readable HostEvents in test failure messages.
#pragma once
#include <gtest/gtest.h>

#include <ostream>

#include "host/window.h"

namespace vh {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostEvent.
inline void PrintTo(const HostEvent& e, std::ostream* os) {
  // Indexed by the numeric value of `kind`, so the names must keep the enum's order.
  static const char* const kinds[] = {"Touch", "Text", "Key", "RotateDevice", "Quit"};
  *os << kinds[static_cast<int>(e.kind)];
  if (e.kind == HostEvent::Kind::Touch)
    *os << "(" << e.x << ", " << e.y << ", " << int(e.phase) << ")";
  if (e.kind == HostEvent::Kind::Key)
    *os << "(" << int(e.key) << ")";
  if (e.kind == HostEvent::Kind::Text)
    *os << "(" << testing::PrintToString(e.text) << ")";
}

}  // namespace vh
