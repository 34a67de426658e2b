// The guest struct stat made from host metadata, the fixed statfs record, and the sysctl table's
// MIBs answering as their names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "libc_test_env.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/paths.h"
#include "runtime/libc/sysctl.h"

namespace vh {
namespace {

// The record mixes host facts (size and modification time) with fixed ones such as owner 501 and
// link count 1, so the expected values hold on any machine.
TEST(PosixStat, FillsTheGuestLayoutFromAHostFileAndFolder) {
  LibcTestEnv env;
  const std::filesystem::path file = env.root / "sandbox" / "data.bin";
  std::ofstream(file) << std::string(1000, 'x');
  struct ::stat host;
  ASSERT_EQ(::stat(file.c_str(), &host), 0);

  // Four bytes beyond the record keep the fill pattern, which shows a write past its end. The same
  // pattern inside the record exposes any field left unset.
  GuestAddr at = env.scratch(kStatSize + 4);
  env.mem().fill(at, 0xAB, kStatSize + 4);
  auto meta = libc_host_metadata_path(file.c_str());
  ASSERT_TRUE(meta);
  libc_fill_stat(env.mem(), at, *meta);
  const GuestMemory& m = env.mem();
  EXPECT_EQ(m.read_u32(at), 1u);
  EXPECT_EQ(m.read_u16(at + 4), 0100644);
  EXPECT_EQ(m.read_u16(at + 6), 1);
  EXPECT_EQ(m.read_u64(at + 8), 1u);
  EXPECT_EQ(m.read_u32(at + 16), 501u);
  EXPECT_EQ(m.read_u32(at + 20), 501u);
  EXPECT_EQ(m.read_u32(at + 24), 0u);
  // Four pairs of seconds and nanoseconds, at offsets 28, 36, 44 and 52, all carry the host's
  // modification time with the nanoseconds at zero.
  for (GuestAddr t = 28; t <= 52; t += 8) {
    EXPECT_EQ(m.read_u32(at + t), uint32_t(host.st_mtime)) << t;
    EXPECT_EQ(m.read_u32(at + t + 4), 0u) << t;
  }
  EXPECT_EQ(m.read_u64(at + 60), 1000u);
  // Blocks are 512 bytes, rounded up: 1000 bytes take 2.
  EXPECT_EQ(m.read_u64(at + 68), 2u);
  EXPECT_EQ(m.read_u32(at + 76), 4096u);
  for (GuestAddr i = 80; i < kStatSize; i++) EXPECT_EQ(m.read_u8(at + i), 0) << i;
  EXPECT_EQ(m.read_u32(at + kStatSize), 0xABABABABu) << "wrote past the 108 bytes";

  // The folder's record is written over the file's, so the mode read next can only come from the
  // second call.
  meta = libc_host_metadata_path((env.root / "sandbox").c_str());
  ASSERT_TRUE(meta);
  libc_fill_stat(env.mem(), at, *meta);
  EXPECT_EQ(m.read_u16(at + 4), 040755);
}

TEST(PosixStat, TimesBefore1970AreZeroAndLaterOnesTruncateTo32Bits) {
  LibcTestEnv env;
  GuestAddr at = env.scratch(kStatSize);
  // A time of -5 must not wrap to a huge unsigned number, and an empty file takes no blocks.
  libc_fill_stat(env.mem(), at, HostFileMetadata{false, 0, -5});
  EXPECT_EQ(env.mem().read_u32(at + 36), 0u);
  EXPECT_EQ(env.mem().read_u64(at + 68), 0u);
  // 2^32 + 7 seconds keep their low 32 bits, 7. A size of 513, one byte over a block, needs 2
  // blocks.
  libc_fill_stat(env.mem(), at, HostFileMetadata{false, 513, (int64_t(1) << 32) + 7});
  EXPECT_EQ(env.mem().read_u32(at + 36), 7u);
  EXPECT_EQ(env.mem().read_u64(at + 68), 2u);
}

// Uses the same guard as the stat test: a pattern fills the record and the four bytes after it,
// and those four must survive.
TEST(PosixStatfs, FixedRecordFieldsAndExtent) {
  LibcTestEnv env;
  GuestAddr at = env.scratch(kStatfsSize + 4);
  env.mem().fill(at, 0xCD, kStatfsSize + 4);
  libc_write_statfs(env.mem(), at);
  const GuestMemory& m = env.mem();
  EXPECT_EQ(m.read_u32(at), 4096u);
  EXPECT_EQ(m.read_u32(at + 4), 1048576u);
  EXPECT_EQ(m.read_u64(at + 8), 3906250u);
  EXPECT_EQ(m.read_u64(at + 24), 1953125u);
  EXPECT_EQ(m.read_u64(at + 40), 2097152u);
  EXPECT_EQ(m.read_u32(at + 48), 0x1000004u);
  EXPECT_EQ(m.read_u32(at + 52), 17u);
  EXPECT_EQ(m.read_u32(at + 64), 0x1000u);
  EXPECT_EQ(m.cstr_bytes(at + 72), "hfs");
  EXPECT_EQ(m.cstr_bytes(at + 88), "/private/var");
  // The two path fields are 1024 bytes each (88 + 1024 = 1112, and 1112 + 1024 = 2136), so the
  // zero check below starts right behind the second.
  EXPECT_EQ(m.cstr_bytes(at + 1112), "/dev/disk0s2s1");
  for (GuestAddr i = 2136; i < kStatfsSize; i++) EXPECT_EQ(m.read_u8(at + i), 0) << i;
  EXPECT_EQ(m.read_u32(at + kStatfsSize), 0xCDCDCDCDu);
}

// Goes through the whole table in both device modes, since a value may depend on the mode. A new
// entry is covered without touching the test, unless it answers by MIB only or changes between two
// reads.
TEST(PosixSysctl, EveryMibAnswersAsItsName) {
  LibcTestEnv env;
  for (bool pad : {false, true}) {
    env.ipad = pad;
    for (const SysctlMib& mib : libc_sysctl_mibs()) {
      const uint32_t words[2] = {mib.top, mib.second};
      SysctlValue by_mib = libc_sysctl_value_by_mib(env, words);
      SysctlValue by_name = libc_sysctl_value_by_name(env, mib.name);
      ASSERT_NE(by_mib.kind, SysctlValue::Kind::Unknown) << mib.name;
      if (mib.name == "hw.availcpu") {
        EXPECT_EQ(by_name.kind, SysctlValue::Kind::Unknown) << "reachable by MIB only";
        continue;
      }
      EXPECT_EQ(by_mib.kind, by_name.kind) << mib.name;
      // Two requests may see different clock readings, so only the kind is compared for this name.
      if (mib.name == "kern.boottime") continue;  // read from the wall clock at each request
      EXPECT_EQ(by_mib.bytes, by_name.bytes) << mib.name;
    }
  }
}

TEST(PosixSysctl, DeviceModeAndLongMibs) {
  LibcTestEnv env;
  auto text = [&](std::string_view name) {
    auto v = libc_sysctl_value_by_name(env, name);
    // Keeps every byte of the answer, including the terminating NUL. That is why "iPad2,1", 7
    // characters long, is expected with length 8.
    return std::string(v.bytes.begin(), v.bytes.end());
  };
  env.ipad = true;
  EXPECT_EQ(text("hw.machine"), std::string("iPad2,1", 8));
  EXPECT_EQ(text("kern.hostname"), std::string("iPad", 5));
  env.ipad = false;
  EXPECT_EQ(text("hw.machine"), std::string("iPhone3,1", 10));
  EXPECT_EQ(text("hw.model"), std::string("N90AP", 6));

  // MIBs longer than the two words of the table are answered too, here with a 492-byte value.
  const uint32_t proc[4] = {1, 14, 1, 99};
  EXPECT_EQ(libc_sysctl_value_by_mib(env, proc).bytes.size(), 492u);
  const uint32_t route[6] = {4, 17, 0, 18, 3, 1};
  auto lo0 = libc_sysctl_value_by_mib(env, route);
  ASSERT_EQ(lo0.bytes.size(), 132u);
  EXPECT_EQ(lo0.bytes[16], 24);
  // Differs from the route above in its last word alone, which is enough to make it unknown.
  const uint32_t unknown_route[6] = {4, 17, 0, 18, 3, 4};
  EXPECT_EQ(libc_sysctl_value_by_mib(env, unknown_route).kind, SysctlValue::Kind::Unknown);
  const uint32_t three[3] = {6, 1, 0};
  EXPECT_EQ(libc_sysctl_value_by_mib(env, three).kind, SysctlValue::Kind::Unknown);
}

}  // namespace
}  // namespace vh
