// The run module's side: its one exported entry, which hands the program the table of the
// module's host functions, and the module's fatal path, which is the program's (the imports the
// entry receives), so that the program's panic hook reports a panic raised in here.
#include <cstdlib>
#include <utility>

#include "common/panic.h"
#include "host/run_module.h"

namespace vh {

namespace {

const HostRunImports* imports = nullptr;

}  // namespace

[[noreturn]] void panic(std::string message, std::source_location where) {
  if (imports && imports->panic) imports->panic(std::move(message), where);
  std::abort();  // the program's panic throws; an entry without imports has no one to report to
}

bool panic_raised() { return imports && imports->panic_raised && imports->panic_raised(); }

}  // namespace vh

// Read from the file by the program before it loads the module (host_run_check).
extern "C" __attribute__((used)) const vh::HostRunModuleMark vornhaven_run_module_mark = vh::kHostRunModuleMark;

extern "C" __attribute__((visibility("default"))) const vh::HostRunModule* vornhaven_run_module(
    const vh::HostRunImports* given) {
  vh::imports = given;
  static const vh::HostRunModule table = [] {
    vh::HostRunModule t;
    t.version = vh::kHostRunModuleVersion;
    t.size = sizeof(vh::HostRunModule);
#define VH_HOST_RUN_FILL(name) t.name = &vh::name;
    VH_HOST_RUN_FUNCTIONS(VH_HOST_RUN_FILL)
#undef VH_HOST_RUN_FILL
    return t;
  }();
  return &table;
}
