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

// The first line of a text; of a fatal report, "guest crash: " + the message (the registers and
// the symbolized pc and lr follow).
inline std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace vh::test
