/*
 * Pins down the observable behaviour of guest memory: which ranges fault and with what text, how
 * values lie in bytes, and how copies and strings treat their limits. Faults are compared as text
 * through panic_text, where an empty string means that nothing was thrown. The last test runs
 * guest instructions to show that engine and host see the same bytes.
 */
#include "cpu/memory.h"

#include <gtest/gtest.h>

#include <vector>

#include "cpu/cpu.h"
#include "cpu/panic_text.h"

namespace vh {
namespace {

using test::panic_text;

class Memory : public ::testing::Test {
 protected:
  // Must stay declared before mem: members initialise in declaration order, and mem is bound by
  // dereferencing cpu.
  std::unique_ptr<Cpu> cpu = Cpu::create();
  GuestMemory& mem = cpu->memory();
};

TEST_F(Memory, BoundsOfWordAccess) {
  // The two accepted addresses are the edges: 0x3FFFFFFC + 4 ends exactly at 0x40000000, while one
  // byte higher would end at 0x40000001.
  struct Case {
    GuestAddr addr;
    std::string fault;
  } cases[] = {
      {0x00000FFC, "guest memory fault: access of 4 bytes at 0x00000ffc"},
      {0x00001000, ""},
      {0x3FFFFFFC, ""},
      {0x3FFFFFFD, "guest memory fault: access of 4 bytes at 0x3ffffffd"},
      {0xFFFFFFFE, "guest memory fault: access of 4 bytes at 0xfffffffe"},  // no 32-bit wrap-around
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panic_text([&] { mem.read_u32(c.addr); }), c.fault) << std::hex << c.addr;
    EXPECT_EQ(panic_text([&] { mem.write_u32(c.addr, 1); }), c.fault) << std::hex << c.addr;
  }
  EXPECT_EQ(panic_text([&] { mem.read_u8(0x3FFFFFFF); }), "");
  EXPECT_EQ(panic_text([&] { mem.read_u64(0x3FFFFFF9); }), "guest memory fault: access of 8 bytes at 0x3ffffff9");
}

TEST_F(Memory, ValuesAreLittleEndianAndUnaligned) {
  mem.write_u64(0x2001, 0x1122334455667788ull);
  EXPECT_EQ(mem.read_u8(0x2001), 0x88);
  // Stored from 0x2001 upwards the bytes are 88 77 66 55 44 33 22 11, so 0x2002 holds 77 66 and
  // reads as 0x6677.
  EXPECT_EQ(mem.read_u16(0x2002), 0x6677);
  EXPECT_EQ(mem.read_u32(0x2005), 0x11223344u);
  mem.write_f64(0x3003, -2.5);
  EXPECT_EQ(mem.read_f64(0x3003), -2.5);
  // -2.5 is 0xC004000000000000 as a double; its high word lies four bytes after the start, at
  // 0x3007.
  EXPECT_EQ(mem.read_u32(0x3007), 0xC0040000u);
  mem.write_f32(0x4001, 1.5f);
  EXPECT_EQ(mem.read_u32(0x4001), 0x3FC00000u);
  EXPECT_EQ(mem.read(GuestPtr<float>(0x4001)), 1.5f);
}

TEST_F(Memory, ZeroLengthOperationsAreNeverChecked) {
  EXPECT_TRUE(mem.bytes(0, 0).empty());
  EXPECT_EQ(panic_text([&] { mem.bytes(0, 1); }), "guest memory fault: access of 1 bytes at 0x00000000");
  EXPECT_EQ(panic_text([&] {
              mem.fill(0, 0xAA, 0);
              mem.copy_within(0, 0x10, 0);
              mem.write_bytes(0, std::string_view());
            }),
            "");
  // A range that ends past guest memory is refused even though its 32-bit end would wrap.
  EXPECT_EQ(panic_text([&] { mem.bytes(0x3FFFF000, 0xFFFFFFFF); }),
            "guest memory fault: access of 4294967295 bytes at 0x3ffff000");
}

TEST_F(Memory, CopyWithinIsMemmoveAndReportsTheSourceFirst) {
  mem.write_bytes(0x5000, "abcdef");
  // Source and destination overlap by four bytes; a plain forward byte copy would repeat "ab"
  // instead.
  mem.copy_within(0x5000, 0x5002, 6);
  EXPECT_EQ(mem.read_cstring(0x5000), "ababcdef");
  mem.copy_within(0x5002, 0x5000, 6);
  EXPECT_EQ(mem.read_cstring(0x5000), "abcdefef");
  // Both ranges are invalid here, so the address in the message shows which was checked first.
  EXPECT_EQ(panic_text([&] { mem.copy_within(0x800, 0x10, 16); }),
            "guest memory fault: access of 16 bytes at 0x00000800");
  EXPECT_EQ(panic_text([&] { mem.copy_within(0x5000, 0x3FFFFFF8, 16); }),
            "guest memory fault: access of 16 bytes at 0x3ffffff8");
}

TEST_F(Memory, Strings) {
  mem.write_cstr(0x6000, "hello");
  EXPECT_EQ(mem.strlen(0x6000), 5u);
  EXPECT_EQ(mem.cstr_bytes(0x6000), "hello");
  // The literal is split because b is a hex digit and would extend the \xFF escape.
  mem.write_bytes(0x6100, std::string_view("a\xFF" "b\xE2\x82", 5));
  EXPECT_EQ(mem.read_cstring(0x6100), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(panic_text([&] { mem.strlen(0x10); }), "guest memory fault: access of 1 bytes at 0x00000010");

  // Fills guest memory up to its last byte, so the scan meets no NUL before the end.
  mem.fill(0x3FFFFFF0, 'x', 16);
  EXPECT_EQ(panic_text([&] { mem.cstr_bytes(0x3FFFFFF0); }), "guest memory fault: unterminated string at 0x3ffffff0");
  // The bytes fit, the NUL after them does not: the whole string is checked first, nothing written.
  EXPECT_EQ(panic_text([&] { mem.write_cstr(0x3FFFFFFC, "abcd"); }), "guest memory fault: access of 5 bytes at 0x3ffffffc");
  // Still four 'x' bytes (0x78) from the fill above.
  EXPECT_EQ(mem.read_u32(0x3FFFFFFC), 0x78787878u);
}

TEST_F(Memory, HostAndEngineShareTheBytes) {
  // str r1, [r0]; ldr r2, [r0, #4]; svc #1
  const uint32_t code[] = {0xE5801000, 0xE5902004, 0xEF000001};
  for (int i = 0; i < 3; i++) mem.write_u32(0x8000 + 4 * i, code[i]);
  mem.write_u32(0x20000004, 0xCAFEF00D);
  cpu->set_reg(0, 0x20000000);
  cpu->set_reg(1, 0x12345678);
  cpu->set_pc(0x8000);
  // The run has to stop at the svc, since the checks below rely on both earlier instructions
  // having executed.
  ASSERT_TRUE(std::holds_alternative<CpuSvc>(cpu->run_unbounded()));
  EXPECT_EQ(mem.read_u32(0x20000000), 0x12345678u);
  EXPECT_EQ(cpu->get_reg(2), 0xCAFEF00Du);
}

}  // namespace
}  // namespace vh
