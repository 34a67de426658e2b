// Message sends with the engine's shortcuts on and off: each input is a short program for the
// guest interpreter of send_program.m (pairs of operation and operand bytes), run in two
// Environments of the same app, one with every shortcut and one with the plain engine. Both must
// log the same numbers, keep the same objects alive and leave the guest heap alike.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "runtime/core/run_loop.h"
#include "runtime/objc/runtime.h"
#include "runtime/process/env.h"
#include "../temp_folder.h"

namespace {

using vh::GuestAddr;

struct Side {
  std::unique_ptr<vh::Environment> env;
  GuestAddr run = 0, program = 0, log = 0;
};

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "message_sends: %s\n", text.c_str());
  std::abort();
}

Side load(bool plain) {
  const std::filesystem::path work = vh::fuzz::temp_folder(plain ? "message_sends_plain" : "message_sends_shortcuts");
  auto loaded = vh::app_load(VH_SEND_PROGRAM_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) fail(*text);
  vh::LoadedApp& app = std::get<vh::LoadedApp>(loaded);
  Side s;
  constexpr uint16_t kThumbDef = 0x0008;
  for (const vh::MachOSymbol& sym : app.image.symbols) {
    GuestAddr at = GuestAddr(sym.value) | ((sym.desc & kThumbDef) ? 1 : 0);
    if (sym.name == "_fuzz_run") s.run = at;
    if (sym.name == "_fuzz_program") s.program = GuestAddr(sym.value);
    if (sym.name == "_fuzz_log") s.log = GuestAddr(sym.value);
  }
  if (!s.run || !s.program || !s.log) fail("the guest program lacks fuzz_run, fuzz_program or fuzz_log");
  auto built = vh::env_new(std::move(app.bundle), std::move(app.image), vh::EnvExtras{{}, plain});
  if (auto* e = std::get_if<vh::EmulatorError>(&built)) fail(e->display());
  s.env = std::move(std::get<std::unique_ptr<vh::Environment>>(built));
  vh::env_write_start_block(*s.env);
  return s;
}

struct Outcome {
  std::vector<int32_t> log;
  size_t live_objects;
  std::vector<std::pair<GuestAddr, vh::GuestSize>> free_heap;
};

Outcome run(Side& s, const uint8_t* data, size_t size) {
  vh::Environment& env = *s.env;
  env.mem().fill(s.program, 0, 512);
  env.mem().write_bytes(s.program, {data, size});
  auto n = uint32_t(vh::env_call_guest(env, s.run, {uint32_t(size)}));
  Outcome o;
  for (uint32_t i = 0; i < n && i < 2048; i++) o.log.push_back(int32_t(env.mem().read_u32(s.log + 4 * i)));
  o.live_objects = vh::objc_runtime(env).retain_counts.size();
  o.free_heap = env.heap.free_ranges();
  return o;
}

std::string text(const std::vector<int32_t>& log) {
  std::string out;
  for (int32_t v : log) out += " " + std::to_string(v);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Side shortcuts = load(false), plain = load(true);
  if (size > 512) size = 512;
  Outcome a = run(shortcuts, data, size), b = run(plain, data, size);
  if (a.log != b.log) fail("logs differ:\n  shortcuts" + text(a.log) + "\n  plain    " + text(b.log));
  if (a.live_objects != b.live_objects)
    fail("live objects " + std::to_string(a.live_objects) + " with the shortcuts, " + std::to_string(b.live_objects) +
         " plain");
  if (a.free_heap != b.free_heap) fail("the guest heaps differ");
  return 0;
}
