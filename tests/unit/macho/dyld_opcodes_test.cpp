/*
 * Feeds hand-written byte streams to the bind and rebase opcode interpreters and compares the
 * records or error texts they return. An opcode byte holds the operation in its high four bits and
 * an immediate in its low four; the interpreter keeps running state such as segment, offset and
 * symbol name, and emits records from it. The helpers binds and rebases expect success, while
 * bind_error and rebase_error turn the outcome into text. Unsigned LEB128 numbers are tested
 * directly, signed ones through the addend opcode.
 */
#include <gtest/gtest.h>

#include "macho/macho.h"

namespace vh {
namespace {

using Bytes = std::vector<uint8_t>;

// A failed run reports a test failure but still returns an empty list, so the caller goes on;
// check the size before indexing.
std::vector<BindRecord> binds(const Bytes& s, uint32_t ptr = 4, bool lazy = false) {
  auto r = macho_run_bind_opcodes(s, ptr, lazy);
  EXPECT_TRUE(r) << macho_error_display(r.error());
  return r ? *r : std::vector<BindRecord>{};
}

std::vector<RebaseRecord> rebases(const Bytes& s, uint32_t ptr = 4) {
  auto r = macho_run_rebase_opcodes(s, ptr);
  EXPECT_TRUE(r) << macho_error_display(r.error());
  return r ? *r : std::vector<RebaseRecord>{};
}

std::string bind_error(const Bytes& s, bool lazy = false) {
  auto r = macho_run_bind_opcodes(s, 4, lazy);
  return r ? "ok" : macho_error_display(r.error());
}

std::string rebase_error(const Bytes& s) {
  auto r = macho_run_rebase_opcodes(s, 4);
  return r ? "ok" : macho_error_display(r.error());
}

std::vector<uint64_t> offsets(const std::vector<BindRecord>& v) {
  std::vector<uint64_t> out;
  for (const auto& r : v) out.push_back(r.offset);
  return out;
}

TEST(Leb128, Unsigned) {
  struct Case {
    Bytes bytes;
    uint64_t value;
    size_t next;
  } cases[] = {
      {{0x00}, 0, 1},
      {{0x7F}, 127, 1},
      {{0x80, 0x01}, 128, 2},
      {{0xE5, 0x8E, 0x26, 0xFF}, 624485, 3},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 0, 10},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, ~uint64_t{0}, 10},
      // The tenth byte adds only bit 63.
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, uint64_t{1} << 63, 10},
  };
  // Low groups come first: 0xE5 0x8E 0x26 is 0x65 + (0x0E << 7) + (0x26 << 14) = 624485, and the
  // 0xFF after it is not read.
  for (const auto& c : cases) {
    auto r = macho_read_uleb128(c.bytes, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, c.value);
    EXPECT_EQ(r->next, c.next);
  }
  auto mid = macho_read_uleb128(Bytes{0xAA, 0x81, 0x01}, 1);
  EXPECT_EQ(mid->value, 129u);
  // next is an index into the whole buffer, not a length: the number starts at 1 and takes two
  // bytes.
  EXPECT_EQ(mid->next, 3u);

  // The tenth byte still has its continuation bit set, which is an overflow; running out of bytes
  // before that is a truncation.
  Bytes eleven = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x00};
  EXPECT_EQ(macho_read_uleb128(eleven, 0).error(), MachOError::message("uleb128 overflow"));
  EXPECT_EQ(macho_read_uleb128(Bytes{0x80, 0x80}, 0).error(), MachOError::truncated());
  EXPECT_EQ(macho_read_uleb128(Bytes{}, 0).error(), MachOError::truncated());
}

TEST(Leb128, SignedThroughAddend) {
  struct Case {
    Bytes sleb;
    int64_t addend;
  } cases[] = {
      {{0x7F}, -1},
      {{0x3F}, 63},
      {{0x40}, -64},
      {{0x80, 0x7F}, -128},
      {{0xFF, 0x00}, 127},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, INT64_MIN},  // ten bytes: no extension
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40}, int64_t(0xC000000000000000)},  // nine: extended
  };
  for (const auto& c : cases) {
    // 0x60 reads the signed number as the addend and 0x90 emits the record that carries it. Bit 6
    // of the last byte is the sign: 0x80 0x7F gives 16256, and less 2^14 that is -128.
    Bytes s = {0x60};
    s.insert(s.end(), c.sleb.begin(), c.sleb.end());
    s.push_back(0x90);
    auto v = binds(s);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].addend, c.addend);
  }
  EXPECT_EQ(bind_error({0x60, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00}), "sleb128 overflow");
  EXPECT_EQ(bind_error({0x60, 0xFF}), "truncated mach-o");
}

TEST(BindOpcodes, OneRecordAndDone) {
  // 0x72 0x10 sets segment 2 and offset 16, 0x11 sets ordinal 1, 0x40 starts the name _f, 0x90
  // emits and 0x00 ends. The 0xFF bytes after it would fail as an unknown opcode if they were
  // read.
  Bytes s = {0x72, 0x10, 0x11, 0x40, 0x5F, 0x66, 0x00, 0x90, 0x00, 0xFF, 0xFF};
  auto v = binds(s);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], (BindRecord{"_f", 16, 0, 1, false, 2, 1}));
  EXPECT_TRUE(binds({}).empty());
}

TEST(BindOpcodes, LazyStreamGoesOnAfterDone) {
  // In a lazy stream 0x00 only separates entries and the state carries on, so the second record
  // moves to offset 32 but keeps the name _f.
  Bytes s = {0x72, 0x10, 0x11, 0x40, 0x5F, 0x66, 0x00, 0x90, 0x00, 0x72, 0x20, 0x90, 0x00};
  auto v = binds(s, 4, true);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(offsets(v), (std::vector<uint64_t>{16, 32}));
  EXPECT_EQ(v[1].symbol_name, "_f");
  EXPECT_EQ(binds(s, 4, false).size(), 1u);
  // An unknown opcode after DONE is read only by a lazy stream.
  EXPECT_EQ(bind_error({0x00, 0xE0}, false), "ok");
  // The position in the text is one past the opcode byte, which is at index 1.
  EXPECT_EQ(bind_error({0x00, 0xE0}, true), "unknown bind opcode 0xe0 at 2");
}

TEST(BindOpcodes, StateOpcodes) {
  struct Case {
    const char* what;
    Bytes stream;
    BindRecord expect;
  } cases[] = {
      {"ordinal imm", {0x1F, 0x90}, {"", 0, 0, 15, false, 0, 1}},
      {"ordinal uleb", {0x20, 0x84, 0x02, 0x90}, {"", 0, 0, 260, false, 0, 1}},
      {"ordinal uleb low 32 bits", {0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90}, {"", 0, 0, -1, false, 0, 1}},
      {"special -1", {0x3F, 0x90}, {"", 0, 0, -1, false, 0, 1}},
      {"special -2", {0x3E, 0x90}, {"", 0, 0, -2, false, 0, 1}},
      {"special -3", {0x3D, 0x90}, {"", 0, 0, -3, false, 0, 1}},
      {"special 0", {0x15, 0x30, 0x90}, {"", 0, 0, 0, false, 0, 1}},
      {"weak import", {0x41, '_', 'w', 0x00, 0x90}, {"_w", 0, 0, 0, true, 0, 1}},
      {"non-weak definition flag", {0x48, '_', 'n', 0x00, 0x90}, {"_n", 0, 0, 0, false, 0, 1}},
      {"type", {0x53, 0x90}, {"", 0, 0, 0, false, 0, 3}},
      {"add addr wraps", {0x70, 0x08, 0x80, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x90},
       {"", 0, 0, 0, false, 0, 1}},
      {"lossy name", {0x40, 'a', 0xFF, 0x00, 0x90}, {"a\xEF\xBF\xBD", 0, 0, 0, false, 0, 1}},
  };
  // Each stream starts from the initial state, so fields it leaves alone show offset 0, ordinal 0
  // and type 1. Special ordinals extend the immediate's sign, 0x3E to -2, while 0 stays 0. In the
  // wrap case 8 + (2^64 - 8) gives offset 0.
  for (const auto& c : cases) {
    auto v = binds(c.stream);
    ASSERT_EQ(v.size(), 1u) << c.what;
    EXPECT_EQ(v[0], c.expect) << c.what;
  }
}

TEST(BindOpcodes, RepeatOpcodes) {
  // DO_BIND_ADD_ADDR_ULEB: record, then offset += 4 + 8.
  EXPECT_EQ(offsets(binds({0x70, 0x10, 0xA0, 0x08, 0x90})), (std::vector<uint64_t>{16, 28}));
  // DO_BIND_ADD_ADDR_IMM_SCALED with immediate 2 and 8-byte pointers: +24.
  EXPECT_EQ(offsets(binds({0x70, 0x10, 0xB2, 0x90}, 8)), (std::vector<uint64_t>{16, 40}));
  // DO_BIND_ULEB_TIMES_SKIPPING_ULEB count 3 skip 4: o, o+8, o+16, leaving o+24.
  EXPECT_EQ(offsets(binds({0x70, 0x10, 0xC0, 0x03, 0x04, 0x90})), (std::vector<uint64_t>{16, 24, 32, 40}));
  // Count 0 emits nothing and leaves the offset alone, so only the closing 0x90 records 16.
  EXPECT_EQ(offsets(binds({0x70, 0x10, 0xC0, 0x00, 0x04, 0x90})), (std::vector<uint64_t>{16}));
  // The name is copied into every record and survives later changes.
  auto v = binds({0x40, 'a', 0, 0x90, 0x40, 'b', 0, 0x90});
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].symbol_name, "a");
  EXPECT_EQ(v[1].symbol_name, "b");
}

TEST(BindOpcodes, Failures) {
  struct Case {
    Bytes stream;
    const char* text;
  } cases[] = {
      {{0xD2}, "unknown bind opcode 0xd0 at 1"},
      {{0x11, 0x90, 0xF0}, "unknown bind opcode 0xf0 at 3"},
      {{0x20}, "truncated mach-o"},
      {{0x70, 0x80}, "truncated mach-o"},
      {{0x80}, "truncated mach-o"},
      {{0xA0}, "truncated mach-o"},
      {{0xC0, 0x02}, "truncated mach-o"},
      {{0x40, '_', 'f'}, "truncated mach-o"},
      {{0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, "uleb128 overflow"},
  };
  // A failure discards records already emitted: 0x11 0x90 0xF0 makes one and still gives just the
  // error. The text names the opcode without its immediate, so 0xD2 appears as 0xd0.
  for (const auto& c : cases) EXPECT_EQ(bind_error(c.stream), c.text);
}

TEST(BindOpcodes, RepeatCountThatWouldExhaustMemoryFails) {
  // The count is 2^64 - 1 here and 2^32 - 1 in the rebase stream below, so the limit has to act
  // before or while records are added, not after the expansion.
  Bytes s = {0x40, 'x', 0x00, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00};
  EXPECT_EQ(bind_error(s), "dyld opcode stream expands to too many records");
  Bytes r = {0x60, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_EQ(rebase_error(r), "dyld opcode stream expands to too many records");
}

TEST(RebaseOpcodes, Records) {
  auto v = rebases({0x11, 0x21, 0x00, 0x53});
  ASSERT_EQ(v.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(v[i], (RebaseRecord{4 * i, 1, 1}));

  struct Case {
    const char* what;
    Bytes stream;
    uint32_t ptr;
    std::vector<uint64_t> offsets;
  } cases[] = {
      {"add addr uleb", {0x30, 0x10, 0x51}, 4, {16}},
      {"add addr imm scaled", {0x43, 0x51}, 8, {24}},
      {"uleb times", {0x60, 0x03}, 8, {0, 8, 16}},
      {"add addr uleb after record", {0x70, 0x08, 0x51}, 4, {0, 12}},
      {"times skipping", {0x80, 0x03, 0x04, 0x51}, 4, {0, 8, 16, 24}},
      {"done ends", {0x51, 0x00, 0x51}, 4, {0}},
      {"end without done", {0x52}, 4, {0, 4}},
  };
  // Steps include the pointer size: 0x70 0x08 records at 0 and then adds 8 + 4, so the next record
  // is at 12; 0x80 0x03 0x04 records at 0, 8 and 16 and leaves 24. The same bytes mean other
  // operations in a bind stream.
  for (const auto& c : cases) {
    std::vector<uint64_t> got;
    for (const auto& r : rebases(c.stream, c.ptr)) got.push_back(r.offset);
    EXPECT_EQ(got, c.offsets) << c.what;
  }
  EXPECT_EQ(rebases({0x13, 0x51})[0].rebase_type, 3);
  EXPECT_TRUE(rebases({}).empty());
}

TEST(RebaseOpcodes, Failures) {
  EXPECT_EQ(rebase_error({0x95}), "unknown rebase opcode 0x90 at 1");
  EXPECT_EQ(rebase_error({0x51, 0xF0}), "unknown rebase opcode 0xf0 at 2");
  EXPECT_EQ(rebase_error({0x20}), "truncated mach-o");
  EXPECT_EQ(rebase_error({0x80, 0x01}), "truncated mach-o");
  EXPECT_EQ(rebase_error({0x70}), "truncated mach-o");
}

}  // namespace
}  // namespace vh
