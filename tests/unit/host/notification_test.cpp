#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "host/notification.h"

namespace vh {
namespace {

TEST(Notification, ImagePathsAreMadeAbsoluteWithoutResolvingLinks) {
  EXPECT_EQ(host_notification_image_path(""), "");
  EXPECT_EQ(host_notification_image_path("/work/../icon.png"), "/work/../icon.png");
  EXPECT_EQ(host_notification_image_path("icons/icon.png"), (std::filesystem::current_path() / "icons/icon.png").string());
  EXPECT_EQ(host_notification_image_path("/tmp/\xFF.png"), "/tmp/\xEF\xBF\xBD.png");
}

TEST(Notification, BodyMarkupIsEscapedAndTextRepaired) {
  EXPECT_EQ(host_notification_body("<b>Lives</b> & \"more\""), "&lt;b&gt;Lives&lt;/b&gt; &amp; &quot;more&quot;");
  EXPECT_EQ(host_notification_body("plain text"), "plain text");
  EXPECT_EQ(host_notification_body("bad \xC3 byte"), "bad \xEF\xBF\xBD byte");
}

// With no notification service to talk to, showing fails quickly and silently: at once (a few
// milliseconds), not after a message bus timeout (25 s); the bounds leave room for a loaded machine.
TEST(Notification, WithoutAServiceItIsDroppedQuietly) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vornhaven-test-bus", 1);
  unsetenv("DISPLAY");
  auto start = std::chrono::steady_clock::now();
  host_show_notification("App", "Title", "Body", std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  host_notification_thread({"App \xFF", "<Title>", "Body & <i>more</i>", "/tmp/icon.png"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace vh
