// The events a stream's operations queue for the run loop, read from its state: opening,
// reading to the end, filling a buffer, failing, and closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "../objc/objc_test_env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/value.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"

namespace vh {
namespace {

namespace fsys = std::filesystem;

class StreamEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    const HostClassTable tables[] = {objc_root_classes(),          foundation_string_classes(),
                                     foundation_value_classes(),   foundation_number_classes(),
                                     foundation_array_classes(),   foundation_dictionary_classes(),
                                     foundation_data_classes(),    foundation_error_classes(),
                                     foundation_io_classes()};
    objc_register_host_classes_from(env, tables, {});
    env.cpu->set_sp(0x3FFF0000);
    char tmpl[] = "/tmp/vh-stream-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    work = tmpl;
    fsys::create_directories(work / "Game.app");
    env.fs = fs_new(work / "Game.app", work / "box", "Game.app", "Game");
  }
  void TearDown() override { fsys::remove_all(work); }

  uint32_t send(GuestAddr obj, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
    return objc_send_message(env, obj, objc_intern_selector(env, sel), args).first;
  }
  GuestAddr make(std::string_view cls, std::string_view init, std::initializer_list<uint32_t> args = {}) {
    return send(objc_alloc_instance(env, objc_class_by_name(env, cls)), init, args);
  }
  // The pending events, taken as the run loop's delivery takes them.
  uint32_t take_events(GuestAddr stream) {
    NsStreamState* s = objc_host_object_get_nsstream(objc_runtime(env), stream);
    return s ? std::exchange(s->pending_events, 0) : 0xFFFFFFFF;
  }
  uint32_t status(GuestAddr stream) { return send(stream, "streamStatus"); }

  ObjcTestEnv env;
  fsys::path work;
};

TEST_F(StreamEvents, EmptyDataOpensWithBytesThenEndsOnce) {
  GuestAddr empty = ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), {});
  GuestAddr in = make("NSInputStream", "initWithData:", {empty});
  EXPECT_EQ(take_events(in), 0u);
  send(in, "open");
  EXPECT_EQ(take_events(in), 1u | 2u);
  GuestAddr buf = env.heap.alloc(8);
  EXPECT_EQ(send(in, "read:maxLength:", {buf, 8}), 0u);
  EXPECT_EQ(status(in), 5u);
  EXPECT_EQ(take_events(in), 16u);
  EXPECT_EQ(send(in, "read:maxLength:", {buf, 8}), 0u);
  EXPECT_EQ(take_events(in), 0u);
  send(in, "open");  // a data stream past its first open stays as it is
  EXPECT_EQ(take_events(in), 0u);
}

TEST_F(StreamEvents, BytesLeftThenEnd) {
  const uint8_t three[] = {1, 2, 3};
  GuestAddr data = ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), three);
  GuestAddr in = make("NSInputStream", "initWithData:", {data});
  send(in, "open");
  take_events(in);
  GuestAddr buf = env.heap.alloc(8);
  EXPECT_EQ(send(in, "read:maxLength:", {buf, 2}), 2u);
  EXPECT_EQ(take_events(in), 2u);
  EXPECT_EQ(send(in, "read:maxLength:", {buf, 2}), 1u);
  EXPECT_EQ(take_events(in), 16u);
}

TEST_F(StreamEvents, BufferFillsOutputSpaceThenEnd) {
  GuestAddr buf = env.heap.alloc(8);
  GuestAddr src = env.heap.alloc(8);
  GuestAddr out = make("NSOutputStream", "initToBuffer:capacity:", {buf, 4});
  send(out, "open");
  EXPECT_EQ(take_events(out), 1u | 4u);
  EXPECT_EQ(send(out, "write:maxLength:", {src, 3}), 3u);
  EXPECT_EQ(take_events(out), 4u);
  EXPECT_EQ(send(out, "write:maxLength:", {src, 3}), 1u);
  EXPECT_EQ(take_events(out), 16u);
  EXPECT_EQ(int32_t(send(out, "write:maxLength:", {src, 1})), -1);
  EXPECT_EQ(take_events(out), 0u);
}

TEST_F(StreamEvents, FailuresQueueTheErrorAndCloseClears) {
  GuestAddr path = ns_string_from_utf8(env, env.fs.bundle_path + "/out");
  GuestAddr out = make("NSOutputStream", "initToFileAtPath:append:", {path, 0});
  send(out, "open");
  EXPECT_EQ(status(out), 7u);
  EXPECT_EQ(take_events(out), 8u);
  GuestAddr box = ns_string_from_utf8(env, env.fs.home_path + "/Documents/out");
  out = make("NSOutputStream", "initToFileAtPath:append:", {box, 0});
  send(out, "open");
  EXPECT_EQ(status(out), 2u);
  send(out, "close");
  EXPECT_EQ(status(out), 6u);
  EXPECT_EQ(take_events(out), 0u);
  send(out, "open");  // a file stream opens again after close
  EXPECT_EQ(take_events(out), 1u | 4u);
}

}  // namespace
}  // namespace vh
