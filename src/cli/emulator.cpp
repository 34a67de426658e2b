#include "cli/emulator.h"

#include "cli/options.h"
#include "common/app.h"

namespace vh {

namespace {
// Until the emulator core exists, both commands stop after loading the app and say so:
// a load that got this far must never pass for a run.
constexpr const char* kNotBuilt = "running apps is not built yet";
}  // namespace

std::optional<std::string> cli_check_app(LoadedApp app, std::ostream& out) {
  (void)app;
  (void)out;
  return std::string(kNotBuilt);
}

std::optional<std::string> cli_run_app(LoadedApp app, const CliOptions& options) {
  (void)app;
  (void)options;
  return std::string(kNotBuilt);
}

}  // namespace vh
