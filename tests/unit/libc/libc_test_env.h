// A small Environment for the C library's unit tests: the CPU and its memory, the static data
// region, the guest heap, the C library's state and a guest file system over temporary folders.
// Fatal paths throw vh::Panic; process exit throws TestExit.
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
#include "runtime/abi/host_fn.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/fs.h"
#include "runtime/guestcode/guest_code.h"
#include "runtime/libc/state.h"

namespace vh {

struct TestExit {
  uint32_t status;
};

struct Environment {
  std::unique_ptr<Cpu> cpu = Cpu::create();
  StaticDataRegion static_data;
  GuestCodeCache guest_code;
  GuestHeap heap;
  LibcState libc;
  GuestFileSystem fs;
  std::vector<HostFn> trampolines;
  std::filesystem::path root;  // temporary folder holding the app folder and the sandbox
  bool trace = false;
  bool ipad = false;
  GuestAddr envp = 0;

  Environment();
  ~Environment();
  GuestMemory& mem() { return cpu->memory(); }

  // Scratch guest memory for test data, from the top of the heap's range down.
  GuestAddr scratch(GuestSize size);
  GuestAddr put_string(std::string_view s);
  // A cursor whose words are exactly these (r0-r3, then the stack).
  GuestVarArgs args(std::initializer_list<uint32_t> words);
  // Registers a host function as a trampoline and returns its guest address.
  GuestAddr add_trampoline(HostFn fn);
  // Calls guest code with the words, as env_call_guest does.
  uint64_t call(GuestAddr target, std::vector<uint32_t> words);

 private:
  GuestAddr scratch_top_ = 0x3F000000;
};

// Two words of a double, low first.
inline uint32_t lo_word(double d) { return uint32_t(std::bit_cast<uint64_t>(d)); }
inline uint32_t hi_word(double d) { return uint32_t(std::bit_cast<uint64_t>(d) >> 32); }

using test::panic_text;

}  // namespace vh
