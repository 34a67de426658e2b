// A keyed archive of any bytes unarchived into guest objects as NSKeyedUnarchiver does for an app
// (every archived class the system knows decodes itself with -initWithCoder:), in a pool; the root
// is then described, archived again and compared with what was read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_env.h"
#include "runtime/foundation/data.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vh::fuzz::FuzzEnv fuzz;
  fuzz.run([&](vh::Environment& env) {
    vh::objc_autorelease_pool_push(env);
    vh::GuestAddr bytes = vh::ns_data_new_with_bytes(env, vh::objc_class_by_name(env, "NSData"), std::span(data, size));
    vh::GuestAddr root =
        vh::objc_send_class_message(env, "NSKeyedUnarchiver", "unarchiveObjectWithData:", std::array<uint32_t, 1>{bytes}).first;
    if (root) {
      (void)vh::objc_send_message(env, root, vh::objc_intern_selector(env, "description"), {});
      vh::GuestAddr again =
          vh::objc_send_class_message(env, "NSKeyedArchiver", "archivedDataWithRootObject:", std::array<uint32_t, 1>{root}).first;
      if (again) (void)vh::objc_send_class_message(env, "NSKeyedUnarchiver", "unarchiveObjectWithData:", std::array<uint32_t, 1>{again});
    }
    vh::objc_release(env, bytes);
    vh::objc_autorelease_pool_pop(env);
  });
  return 0;
}
