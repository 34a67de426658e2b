#include "libc_test_env.h"

#include <unistd.h>

#include "common/panic.h"
#include "runtime/libc/libc_env.h"

namespace vh {

Cpu& env_cpu(Environment& env) { return *env.cpu; }
StaticDataRegion& env_static_data(Environment& env) { return env.static_data; }
GuestCodeCache& env_guest_code(Environment& env) { return env.guest_code; }
GuestHeap& env_heap(Environment& env) { return env.heap; }
LibcState& env_libc(Environment& env) { return env.libc; }
GuestFileSystem& env_fs(Environment& env) { return env.fs; }
uint64_t env_call_guest(Environment& env, GuestAddr target, std::span<const uint32_t> args) {
  return env.call(target, std::vector<uint32_t>(args.begin(), args.end()));
}
void env_guest_crash(Environment&, std::string_view message) { panic(std::string(message)); }
void env_end_process(Environment&, uint32_t status) { throw TestExit{status}; }
bool env_trace_enabled(Environment& env) { return env.trace; }
GuestAddr env_start_envp(Environment& env) { return env.envp; }
GuestAddr env_app_header(Environment&) { return 0x1000; }
std::string env_app_display_name(Environment&) { return "TestApp"; }
double env_monotonic_seconds(Environment&) { return 1.25; }
bool env_ipad(Environment& env) { return env.ipad; }

Environment::Environment() {
  add_trampoline(nullptr);
  root = std::filesystem::temp_directory_path() / ("vh_libc_test_" + std::to_string(getpid()) + "_" +
                                                   std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(root / "Test.app");
  std::filesystem::create_directories(root / "sandbox");
  fs = fs_new(root / "Test.app", root / "sandbox", "Test.app", "Test");
}

Environment::~Environment() {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

GuestAddr Environment::scratch(GuestSize size) {
  scratch_top_ = (scratch_top_ - size) & ~15u;
  return scratch_top_;
}

GuestAddr Environment::put_string(std::string_view s) {
  GuestAddr a = scratch(GuestSize(s.size() + 1));
  mem().write_cstr(a, s);
  return a;
}

GuestVarArgs Environment::args(std::initializer_list<uint32_t> words) {
  GuestVarArgs c;
  c.mem = &mem();
  std::vector<uint32_t> w(words);
  for (size_t i = 0; i < 4 && i < w.size(); i++) c.r[i] = w[i];
  GuestSize stack_words = w.size() > 4 ? GuestSize(w.size() - 4) : 1;
  c.sp = scratch(4 * stack_words);
  for (size_t i = 4; i < w.size(); i++) mem().write_u32(GuestAddr(c.sp + 4 * (i - 4)), w[i]);
  c.next = 0;
  return c;
}

GuestAddr Environment::add_trampoline(HostFn fn) {
  uint32_t i = uint32_t(trampolines.size());
  GuestAddr at = kTrampolineBase + 8 * i;
  mem().write_u32(at, 0xEF000000 | i);
  mem().write_u32(at + 4, 0xE12FFF1E);
  cpu->mark_executable(at, 8);
  trampolines.push_back(fn);
  return at;
}

uint64_t Environment::call(GuestAddr target, std::vector<uint32_t> words) {
  CpuContext saved = cpu->save_context();
  GuestAddr sp = ((saved.sp ? saved.sp : 0x3FFF0000) & ~7u) - 64 - 4 * GuestSize(words.size());
  sp &= ~7u;
  for (size_t i = 0; i < words.size() && i < 4; i++) cpu->set_reg(unsigned(i), words[i]);
  for (size_t i = 4; i < words.size(); i++) mem().write_u32(GuestAddr(sp + 4 * (i - 4)), words[i]);
  cpu->set_sp(sp);
  cpu->set_lr(kTrampolineBase);
  cpu->set_pc(target);
  for (;;) {
    CpuRunResult r = cpu->run_unbounded();
    if (auto* e = std::get_if<CpuError>(&r)) panic("guest run failed: " + e->text);
    uint32_t n = std::get<CpuSvc>(r).number;
    if (n == 0) break;
    trampolines.at(n)(*this);
  }
  uint64_t result = cpu->get_reg(0) | (uint64_t(cpu->get_reg(1)) << 32);
  saved.r[0] = uint32_t(result);
  saved.r[1] = uint32_t(result >> 32);
  cpu->restore_context(saved);
  return result;
}

}  // namespace vh
