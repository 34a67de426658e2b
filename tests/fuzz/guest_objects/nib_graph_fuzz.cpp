// A nib of any bytes turned into guest objects as UINib and the main nib do, in a UIKit
// Environment: the archive read, its objects made and decoded (views, controls, navigation and
// tab-bar controllers with their items), connected and awoken; then each top-level object is
// asked for its description and released within a pool.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/nib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vh::fuzz::FuzzEnv fuzz;
  fuzz.run([&](vh::Environment& env) {
    vh::objc_autorelease_pool_push(env);
    std::vector<vh::GuestAddr> top = vh::ui_nib_instantiate(env, std::span(data, size), 0, {}, "Fuzz");
    for (vh::GuestAddr o : top) {
      (void)vh::objc_send_message(env, o, vh::objc_intern_selector(env, "description"), {});
      vh::objc_release(env, o);
    }
    vh::objc_autorelease_pool_pop(env);
  });
  return 0;
}
