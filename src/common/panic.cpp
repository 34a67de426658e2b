#include "common/panic.h"

#include <atomic>

namespace vh {

namespace {
std::atomic<PanicHook> g_hook{nullptr};
std::atomic<bool> g_raised{false};
}

void set_panic_hook(PanicHook hook) { g_hook.store(hook); }

bool panic_raised() { return g_raised.load(); }

void panic(std::string message, std::source_location where) {
  if (message.empty()) message = "unknown panic";
  // Source files are named from the source root: a compiler (or compiler cache) that was given
  // the path relative to the build folder says "../src/...".
  std::string_view file = where.file_name();
  while (file.starts_with("../")) file.remove_prefix(3);
  Panic p(std::move(message), std::string(file), where.line());
  g_raised.store(true);
  if (auto hook = g_hook.load()) hook(p);
  throw p;
}

std::string panic_line(const Panic& p) {
  return "vornhaven: " + p.message + " (" + p.file + ":" + std::to_string(p.line) + ")";
}

}  // namespace vh
