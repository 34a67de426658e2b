// The core's Environment for the C library's unit tests: the CPU and its memory, the trampoline of
// the return to the host, and a guest file system over temporary folders, with helpers that put
// test data in guest memory. Fatal paths throw vh::Panic; process exit throws GuestProcessExit.
#pragma once
#include <bit>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/panic_text.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/core/env.h"
#include "runtime/libc/state.h"

namespace vh {

struct LibcTestEnv : Environment {
  std::filesystem::path root;  // temporary folder holding the app folder and the sandbox

  LibcTestEnv();
  ~LibcTestEnv();

  // Scratch guest memory for test data, from the top of the heap's range down.
  GuestAddr scratch(GuestSize size);
  GuestAddr put_string(std::string_view s);
  // A cursor whose words are exactly these (r0-r3, then the stack).
  GuestVarArgs args(std::initializer_list<uint32_t> words);

 private:
  GuestAddr scratch_top_ = 0x3F000000;
};

// Two words of a double, low first.
inline uint32_t lo_word(double d) { return uint32_t(std::bit_cast<uint64_t>(d)); }
inline uint32_t hi_word(double d) { return uint32_t(std::bit_cast<uint64_t>(d) >> 32); }

using test::first_line;
using test::panic_text;

}  // namespace vh
