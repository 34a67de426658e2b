/*
 * Sets up a guest for one test: a CPU with its stack pointer set, the return trampoline, and a
 * file system over fresh temporary folders that the destructor removes. Test data is carved from a
 * scratch area that only moves down.
 */
#include "libc_test_env.h"

#include <unistd.h>

namespace vh {

LibcTestEnv::LibcTestEnv() {
  cpu = Cpu::create();
  cpu->set_sp(kMainStackTop);
  start_instant = std::chrono::steady_clock::now();
  dyld_register_host_trampoline(*this, "<return to host>", &dyld_return_trampoline_guard);
  // Process id and object address keep folders of simultaneous environments apart.
  root = std::filesystem::temp_directory_path() / ("vh_libc_test_" + std::to_string(getpid()) + "_" +
                                                   std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(root / "Test.app");
  std::filesystem::create_directories(root / "sandbox");
  fs = fs_new(root / "Test.app", root / "sandbox", "Test.app", "Test");
}

LibcTestEnv::~LibcTestEnv() {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

GuestAddr LibcTestEnv::scratch(GuestSize size) {
  // Rounds down to 16 bytes: 5 bytes from 0x3F000000 give 0x3EFFFFF0.
  scratch_top_ = (scratch_top_ - size) & ~15u;
  return scratch_top_;
}

GuestAddr LibcTestEnv::put_string(std::string_view s) {
  GuestAddr a = scratch(GuestSize(s.size() + 1));
  mem().write_cstr(a, s);
  return a;
}

GuestVarArgs LibcTestEnv::args(std::initializer_list<uint32_t> words) {
  GuestVarArgs c;
  c.mem = &mem();
  std::vector<uint32_t> w(words);
  for (size_t i = 0; i < 4 && i < w.size(); i++) c.r[i] = w[i];
  // One word is reserved even without stack arguments, so sp has memory of its own.
  GuestSize stack_words = w.size() > 4 ? GuestSize(w.size() - 4) : 1;
  c.sp = scratch(4 * stack_words);
  for (size_t i = 4; i < w.size(); i++) mem().write_u32(GuestAddr(c.sp + 4 * (i - 4)), w[i]);
  c.next = 0;
  return c;
}

}  // namespace vh
