// A session's peer ID comes from the process's one random generator: one draw per initialisation,
// shared with arc4random.
#include <gtest/gtest.h>

#include <string>

#include "../core/core_env.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdlib.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {
namespace {

using namespace vh::test;

// The generator written out: xorshift 13, 7, 17; the draw is bits 16 to 47.
uint32_t model_draw(uint64_t& x) {
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return uint32_t(x >> 16);
}

TEST(LocalnetPeer, SessionsAndArc4randomShareOneGenerator) {
  TempApp app;
  ImageSpec spec;
  spec.code = {0xE3A00000, 0xE12FFF1E};  // the entry: return 0
  auto r = make_env(build_image(spec), app);
  ASSERT_EQ(r.index(), 0u) << std::get<std::string>(r);
  Environment& e = *std::get<0>(r);
  e.cpu->set_sp(0x3FFF0004);
  objc_autorelease_pool_push(e);

  auto session_peer = [&] {
    GuestAddr s = objc_alloc_instance(e, objc_class_by_name(e, "GKSession"));
    objc_send_message(e, s, objc_intern_selector(e, "initWithSessionID:displayName:sessionMode:"),
                      {ns_string_intern(e, "game"), ns_string_intern(e, "Ann"), 2});
    return ns_string_to_utf8(e, objc_send_message(e, s, objc_intern_selector(e, "peerID"), {}).first);
  };

  uint64_t model = 0x0123456789ABCDEFull;
  env_libc(e).arc4random_state = model;
  const std::string first = session_peer();
  EXPECT_EQ(first, std::to_string(model_draw(model) % 1000000000u + 1));
  EXPECT_EQ(libc_arc4random_next(e), model_draw(model));
  EXPECT_EQ(session_peer(), std::to_string(model_draw(model) % 1000000000u + 1));
  EXPECT_EQ(env_libc(e).arc4random_state, model);
}

}  // namespace
}  // namespace vh
