// Runs f and returns the message of the vh::Panic it throws ("" when it does not panic).
#pragma once
#include <string>

#include "common/panic.h"

namespace vh::test {

template <class F>
std::string panic_text(F&& f) {
  try {
    f();
  } catch (const Panic& p) {
    return p.message;
  }
  return "";
}

}  // namespace vh::test
