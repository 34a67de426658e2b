// The object services' paths that an app built by our tools cannot reach: a registration made
// with a CoreFoundation callback (the CF observer functions come later) and the NSLog line of an
// app whose Info.plist names no executable.
#include <gtest/gtest.h>

#include "core_env.h"
#include "runtime/foundation/functions.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/services.h"
#include "runtime/foundation/string.h"
#include "runtime/core/fs.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {
namespace {

using namespace vh::test;

constexpr GuestAddr kRecord = kData + 0x100;
// The callback: stores its five argument words (r0-r3 and the first stack word) at kRecord.
const std::vector<uint32_t> kCode = {
    0xE92D4010,  // push {r4, lr}
    0xE59DC008,  // ldr r12, [sp, #8]
    0xE3084100,  // movw r4, #0x8100
    0xE884100F,  // stm r4, {r0-r3, r12}
    0xE8BD8010,  // pop {r4, pc}
    0xE3A00000, 0xE12FFF1E,  // the entry: return 0
};

class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    ImageSpec spec;
    spec.code = kCode;
    spec.entry_word = 5;
    spec.data = std::vector<uint32_t>(0x120 / 4, 0);
    auto r = make_env(build_image(spec), app);
    ASSERT_EQ(r.index(), 0u) << std::get<std::string>(r);
    env = std::move(std::get<0>(r));
    env->cpu->set_sp(0x3FFF0004);
  }
  TempApp app;
  std::unique_ptr<Environment> env;
};

TEST_F(Services, ACoreFoundationRegistrationReceivesCenterObserverNameObjectAndInfo) {
  Environment& e = *env;
  objc_autorelease_pool_push(e);
  GuestAddr name = ns_string_intern(e, "Ping"), other = ns_string_intern(e, "Pong");
  GuestAddr sender = ns_string_intern(e, "sender"), info = ns_string_intern(e, "info");
  GuestAddr callback = code_address({}, 0);
  GuestAddr center = objc_send_message(e, objc_class_by_name(e, "NSNotificationCenter"),
                                       objc_intern_selector(e, "defaultCenter"), {}).first;
  // A name-filtered CF registration and an unfiltered one; only the second sees "Pong".
  auto& list = env_foundation_services(e).notification_observers;
  list.add({0x1234, 0, 0, objc_retain(e, name), 0, callback});
  ns_notification_center_post(e, ns_notification_new_autoreleased(e, other, sender, info));
  EXPECT_EQ(e.cpu->memory().read_u32(kRecord + 4), 0u) << "the name filter let another name through";

  list.add({0x5678, 0, 0, 0, 0, callback});
  ns_notification_center_post(e, ns_notification_new_autoreleased(e, name, sender, info));
  // Both match "Ping"; the later registration is delivered last, so its words remain.
  const uint32_t want[5] = {center, 0x5678, name, sender, info};
  for (int i = 0; i < 5; i++) EXPECT_EQ(e.cpu->memory().read_u32(kRecord + 4 * i), want[i]) << "word " << i;

  ns_notification_center_remove_cf_observer(e, 0x1234);
  ASSERT_EQ(list.list().size(), 1u);
  EXPECT_EQ(list.list()[0].observer, 0x5678u);
}

TEST_F(Services, NSLogLinesBeginWithTheExecutableNameOrWithThePidAlone) {
  const std::pair<std::string, std::string> cases[] = {{"Game", "Game[4242] hello\n"}, {"", "[4242] hello\n"}};
  for (const auto& [exe, line] : cases) {
    env_fs(*env).executable_name = exe;
    testing::internal::CaptureStderr();
    ns_log_write(*env, "hello");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
  }
}

}  // namespace
}  // namespace vh
