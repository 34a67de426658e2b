#include "common/panic.h"

#include <atomic>

namespace vh {

namespace {
std::atomic<PanicHook> g_hook{nullptr};
}

void set_panic_hook(PanicHook hook) { g_hook.store(hook); }

void panic(std::string message, std::source_location where) {
  if (message.empty()) message = "unknown panic";
  Panic p(std::move(message), where.file_name(), where.line());
  if (auto hook = g_hook.load()) hook(p);
  throw p;
}

std::string panic_line(const Panic& p) {
  return "vornhaven: " + p.message + " (" + p.file + ":" + std::to_string(p.line) + ")";
}

}  // namespace vh
