// The Environment of a small guest app for the fuzz targets that turn outside bytes into guest
// objects or run the engines over guest memory. A malformed input may stop the app with a clear
// report (a panic, a guest exception that no handler takes, an exit): that is a right answer,
// and since it leaves the run half unwound the next input gets a fresh Environment. Anything else
// the host throws, and every crash, is a finding.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "app/app.h"
#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/process/env.h"
#include "../temp_folder.h"

namespace vh::fuzz {

[[noreturn]] inline void fail(const std::string& text) {
  std::fprintf(stderr, "fuzz: %s\n", text.c_str());
  std::abort();
}

// The host app's bundle and image as loaded once (VH_FUZZ_HOST_APP).
inline const LoadedApp& host_app() {
  static LoadedApp app = [] {
    const std::filesystem::path work = temp_folder("fuzz_env");
    auto loaded = app_load(VH_FUZZ_HOST_APP, work);
    if (auto* text = std::get_if<std::string>(&loaded)) fail(*text);
    return std::move(std::get<LoadedApp>(loaded));
  }();
  return app;
}

// A new Environment of the app with this image (the app's own unless given).
inline std::variant<std::unique_ptr<Environment>, EmulatorError> make_env(const MachOImage* image = nullptr) {
  const LoadedApp& app = host_app();
  auto built = env_new(app.bundle, image ? *image : app.image, EnvExtras{});
  if (auto* env = std::get_if<std::unique_ptr<Environment>>(&built)) env_write_start_block(**env);
  return built;
}

class FuzzEnv {
 public:
  Environment& get() {
    if (!env_) {
      auto built = make_env();
      if (auto* e = std::get_if<EmulatorError>(&built)) fail(e->display());
      env_ = std::move(std::get<std::unique_ptr<Environment>>(built));
    }
    return *env_;
  }
  // Runs f(env); a stop of the app drops the Environment.
  template <class F>
  void run(F f) {
    try {
      f(get());
    } catch (const Panic&) {
      env_.reset();
    } catch (const GuestUnwindSignal&) {
      env_.reset();
    } catch (const GuestProcessExit&) {
      env_.reset();
    }
  }

 private:
  std::unique_ptr<Environment> env_;
};

}  // namespace vh::fuzz
