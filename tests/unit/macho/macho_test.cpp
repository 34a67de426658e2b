/*
 * Builds small Mach-O and fat images in memory, parses them and checks the resulting fields or the
 * exact error text. A test adds load commands and data to an ImageBuilder, takes offsets from
 * data() for the commands that point at tables, and passes the bytes from build() to parse; a few
 * tests first alter or cut those bytes to make headers lie. The cases separate three outcomes:
 * damage that fails the parse, tables shortened to what fits, and items that are skipped. Two
 * tests go through the file system instead.
 */
#include "macho/macho.h"

#include <gtest/gtest.h>

#include <fstream>

#include "macho/image_builder.h"

namespace vh {
namespace {

using test::Bytes;
using test::ImageBuilder;
using test::Section;
using test::Writer;
using Kind = MachOError::Kind;

MachOResult<MachOImage> parse(const Bytes& b) { return macho_parse_bytes(b); }

std::string error_text(const MachOResult<MachOImage>& r) {
  return r ? "ok" : macho_error_display(r.error());
}

TEST(MachOErrors, DisplayTexts) {
  EXPECT_EQ(macho_error_display(MachOError::io("No such file or directory")), "io: No such file or directory");
  EXPECT_EQ(macho_error_display(MachOError::bad_magic(0x464c457f)), "unsupported mach-o magic 0x464c457f");
  EXPECT_EQ(macho_error_display(MachOError::bad_magic(0x12)), "unsupported mach-o magic 0x12");
  EXPECT_EQ(macho_error_display(MachOError::truncated()), "truncated mach-o");
  EXPECT_EQ(macho_error_display(MachOError::no_arm_slice()), "no suitable arm slice in fat binary");
  EXPECT_EQ(macho_error_display(MachOError::missing_entry()), "missing entry point");
  EXPECT_EQ(macho_error_display(MachOError::arm64_only()),
            "the file is a 64-bit (arm64) executable: only 32-bit ARM apps (armv6, armv7, armv7s) run");
  EXPECT_EQ(macho_error_display(MachOError::message("uleb128 overflow")), "uleb128 overflow");
}

TEST(MachOErrors, RecognisingTheFile) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
  } cases[] = {
      {"empty", {}, "truncated mach-o"},
      {"seven bytes", {0xCE, 0xFA, 0xED, 0xFE, 0, 0, 0}, "truncated mach-o"},
      {"thin header of 20 bytes", Bytes{0xCE, 0xFA, 0xED, 0xFE, 12, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0},
       "truncated mach-o"},
      {"ELF", {0x7F, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0}, "unsupported mach-o magic 0x464c457f"},
      {"64-bit fat", {0xCA, 0xFE, 0xBA, 0xBF, 0, 0, 0, 1}, "unsupported mach-o magic 0xbfbafeca"},
      {"text", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h'}, "unsupported mach-o magic 0x622f2123"},
  };
  // The magic in the text is the first four bytes read as little-endian: 7F 45 4C 46 becomes
  // 0x464c457f, and the 64-bit fat magic CA FE BA BF becomes 0xbfbafeca. Input too short for its
  // header is a truncation even when the magic is good.
  for (const auto& c : cases) EXPECT_EQ(error_text(parse(c.bytes)), c.text) << c.what;
  auto elf = parse({0x7F, 'E', 'L', 'F', 1, 1, 1, 0});
  ASSERT_FALSE(elf);
  EXPECT_EQ(elf.error(), MachOError::bad_magic(0x464c457f));
}

TEST(MachOErrors, MissingFileIsIo) {
  auto r = macho_parse("/nonexistent/dir/App");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, Kind::Io);
  EXPECT_EQ(macho_error_display(r.error()), "io: No such file or directory");
  // A directory exists but cannot be read as a file, so this expects the read error's text, not
  // the missing-file one.
  auto dir = macho_parse(testing::TempDir());
  ASSERT_FALSE(dir);
  EXPECT_EQ(macho_error_display(dir.error()), "io: Is a directory");
}

TEST(MachOParse, ReadsFileFromDisk) {
  auto path = std::filesystem::path(testing::TempDir()) / "vh_macho_thin";
  Bytes b = test::minimal_image().build();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before macho_parse opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  auto r = macho_parse(path);
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(r->bytes, b);
  EXPECT_EQ(r->entry, 0x4100u);
  std::filesystem::remove(path);
}

// Every field in all four header forms.
TEST(MachOParse, BothWidthsAndByteOrders) {
  for (bool is_64 : {false, true}) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(testing::Message() << "64=" << is_64 << " big=" << big);
      ImageBuilder b(is_64, big);
      b.cputype = is_64 ? 0x0100000C : 12;
      b.cpusubtype = is_64 ? 0 : 11;
      // Puts __TEXT at segment index 1, which the checks below rely on.
      b.segment("__PAGEZERO", 0, 0x4000, {}, 0);
      b.segment("__TEXT", 0x4000, 0x2000,
                {{"__text", "", 0x5000, 0x40, 0x1000, 0x80000400, 0, 0},
                 {"__symbolstub1", "", 0x5040, 0x18, 0x1040, 8, 2, 12}},
                5, 0, 0x2000);
      b.dylib(0xC, "/usr/lib/libSystem.B.dylib", 0x04BE0501);
      // 0x4000 + 0x1001 gives 0x5001; the odd address must come through with its low bit intact.
      b.main_entry(0x1001);
      // The leading empty string takes byte 0, so _main is at index 1 and _puts at 1 + 6 = 7, the
      // two indexes passed to sym below.
      Writer strs = b.writer();
      strs.cstr("");
      strs.cstr("_main");
      strs.cstr("_puts");
      // Data may be added before or after the commands that name it, because the data area starts
      // at the fixed offset 0x800. build() aborts if the commands grow past that point.
      uint32_t stroff = b.data(strs.out);
      Writer syms = b.writer();
      // Writes one symbol entry in the file's layout. Only the value changes width, so an entry is
      // 12 bytes in a 32-bit image and 16 in a 64-bit one.
      auto sym = [&](uint32_t strx, uint8_t type, uint8_t sect, uint16_t desc, uint64_t value) {
        syms.u32(strx), syms.u8(type), syms.u8(sect), syms.u16(desc);
        if (is_64) syms.u64(value); else syms.u32(uint32_t(value));
      };
      sym(1, 0x0F, 1, 0x0008, 0x5001);
      sym(7, 0x01, 0, 0x0100, 0);
      uint32_t symoff = b.data(syms.out);
      b.symtab(symoff, 2, stroff, uint32_t(strs.out.size()));
      Bytes img = b.build();

      auto r = parse(img);
      ASSERT_TRUE(r) << error_text(r);
      EXPECT_EQ(r->is_64, is_64);
      EXPECT_EQ(r->cpu.kind, is_64 ? CpuKind::Arm64 : CpuKind::ArmV7s);
      EXPECT_EQ(r->cputype, b.cputype);
      EXPECT_EQ(r->filetype, 2u);
      EXPECT_EQ(r->slice_offset, 0u);
      EXPECT_EQ(r->entry, 0x5001u);
      ASSERT_EQ(r->segments.size(), 2u);
      EXPECT_EQ(r->segments[1].name, "__TEXT");
      EXPECT_EQ(r->segments[1].vmaddr, 0x4000u);
      EXPECT_EQ(r->segments[1].vmsize, 0x2000u);
      EXPECT_EQ(r->segments[1].filesize, 0x2000u);
      EXPECT_EQ(r->segments[1].initprot, 5u);
      ASSERT_EQ(r->sections.size(), 2u);
      const MachOSection* stubs = r->find_section("__TEXT", "__symbolstub1");
      ASSERT_NE(stubs, nullptr);
      EXPECT_EQ(stubs->addr, 0x5040u);
      EXPECT_EQ(stubs->size, 0x18u);
      EXPECT_EQ(stubs->offset, 0x1040u);
      EXPECT_EQ(stubs->type(), 8u);
      EXPECT_EQ(stubs->reserved1, 2u);
      EXPECT_EQ(stubs->reserved2, 12u);
      EXPECT_EQ(r->sections[0].flags, 0x80000400u);
      ASSERT_EQ(r->dylibs.size(), 1u);
      EXPECT_EQ(r->dylibs[0].name, "/usr/lib/libSystem.B.dylib");
      EXPECT_EQ(r->dylibs[0].current_version, 0x04BE0501u);
      ASSERT_EQ(r->symbols.size(), 2u);
      EXPECT_EQ(r->symbols[0].name, "_main");
      EXPECT_EQ(r->symbols[0].type, 0x0F);
      EXPECT_EQ(r->symbols[0].sect, 1);
      EXPECT_EQ(r->symbols[0].desc, 8);
      EXPECT_EQ(r->symbols[0].value, 0x5001u);
      // _main has type 0x0F and section 1, so it is defined in the image; _puts has type 0x01 and
      // section 0, so it counts as an import.
      EXPECT_FALSE(r->symbols[0].is_import());
      EXPECT_EQ(r->symbols[1].name, "_puts");
      EXPECT_EQ(r->symbols[1].desc, 0x100);
      EXPECT_TRUE(r->symbols[1].is_import());
      EXPECT_EQ(r->bytes, img);
    }
  }
}

TEST(MachOParse, CpuTypes) {
  struct Case {
    uint32_t cputype, cpusubtype;
    CpuType cpu;
    const char* text;
  } cases[] = {
      {12, 6, {CpuKind::ArmV6}, "ArmV6"},
      {12, 9, {CpuKind::ArmV7}, "ArmV7"},
      {12, 11, {CpuKind::ArmV7s}, "ArmV7s"},
      {12, 0x80000009, {CpuKind::ArmV7}, "ArmV7"},
      {0x0100000C, 1, {CpuKind::Arm64}, "Arm64"},
      {12, 7, {CpuKind::Other, 12, 7}, "Other(12, 7)"},
      {12, 0, {CpuKind::Other, 12, 0}, "Other(12, 0)"},
      {12, 0x80000010, {CpuKind::Other, 12, 0x80000010}, "Other(12, 2147483664)"},
      {7, 3, {CpuKind::Other, 7, 3}, "Other(7, 3)"},
  };
  // High bits such as 0x80000000 are ignored when matching a known subtype, so 0x80000009 is
  // ArmV7. An unknown subtype keeps its raw number: 0x80000010 prints as 2147483648 + 16 =
  // 2147483664.
  for (const auto& c : cases) {
    EXPECT_EQ(macho_cpu_type_from_header(c.cputype, c.cpusubtype), c.cpu) << c.text;
    EXPECT_EQ(macho_cpu_type_display(c.cpu), c.text);
  }
  // A thin x86 executable parses and reports its numbers.
  ImageBuilder b = test::minimal_image();
  b.cputype = 7;
  b.cpusubtype = 3;
  auto r = parse(b.build());
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(macho_cpu_type_display(r->cpu), "Other(7, 3)");
}

// Without a __TEXT segment the entry equals entryoff, so giving slices different numbers shows
// which one was chosen.
Bytes thin(uint32_t cputype, uint32_t cpusubtype, uint64_t entryoff) {
  ImageBuilder b;
  b.cputype = cputype;
  b.cpusubtype = cpusubtype;
  b.main_entry(entryoff);
  return b.build();
}

// ArmV7 and ArmV7s rank equal and the first in the file wins; they beat ArmV6, which beats arm64.
// Other ARM subtypes are not candidates, so arm64 is taken ahead of subtype 7. Once a slice is
// chosen, its own parse error is the result.
TEST(MachOFat, SliceChoice) {
  const uint32_t arm = 12, arm64 = 0x0100000C, x86 = 7, x86_64 = 0x01000007;
  struct Case {
    const char* what;
    std::vector<test::FatSlice> slices;
    std::string result;  // the chosen entry, or the error text
  } cases[] = {
      {"armv7s then armv7", {{arm, 11, thin(arm, 11, 1)}, {arm, 9, thin(arm, 9, 2)}}, "1"},
      {"armv7 then armv7s", {{arm, 9, thin(arm, 9, 2)}, {arm, 11, thin(arm, 11, 1)}}, "2"},
      {"arm64 then armv6", {{arm64, 0, thin(arm64, 0, 3)}, {arm, 6, thin(arm, 6, 4)}}, "4"},
      {"armv6 then armv7", {{arm, 6, thin(arm, 6, 4)}, {arm, 9, thin(arm, 9, 2)}}, "2"},
      {"armv7 then armv6", {{arm, 9, thin(arm, 9, 2)}, {arm, 6, thin(arm, 6, 4)}}, "2"},
      {"other arm subtype is no candidate", {{arm, 7, thin(arm, 7, 5)}, {arm64, 0, thin(arm64, 0, 3)}}, "3"},
      {"capability bits ignored", {{arm, 0x80000009, thin(arm, 9, 6)}}, "6"},
      {"x86 only", {{x86, 3, thin(x86, 3, 1)}, {x86_64, 3, thin(x86_64, 3, 1)}}, "no suitable arm slice in fat binary"},
      {"no entries", {}, "no suitable arm slice in fat binary"},
      {"error in the chosen slice", {{arm, 9, ImageBuilder().build()}}, "missing entry point"},
  };
  for (bool little : {false, true}) {
    for (const auto& c : cases) {
      auto r = parse(test::fat_file(c.slices, little));
      std::string got = r ? std::to_string(r->entry) : error_text(r);
      EXPECT_EQ(got, c.result) << c.what << (little ? " (little-endian header)" : "");
    }
  }
}

TEST(MachOFat, SliceOffsetAndBytes) {
  Bytes v7 = thin(12, 9, 0x10);
  Bytes file = test::fat_file({{7, 3, thin(7, 3, 1)}, {12, 9, v7}});
  auto r = parse(file);
  ASSERT_TRUE(r) << error_text(r);
  // A thin image is 0x800 bytes long and fat_file aligns slices to 0x1000, so the second slice
  // lies at 0x1000 + 0x1000.
  EXPECT_EQ(r->slice_offset, 0x2000u);
  EXPECT_EQ(r->bytes, v7);
  EXPECT_EQ(r->cpu.kind, CpuKind::ArmV7);
}

TEST(MachOFat, LyingHeaders) {
  Bytes two = test::fat_file({{12, 9, thin(12, 9, 1)}, {12, 6, thin(12, 6, 1)}});
  // Three entries announced, two held: the header area is only 8 + 2 * 20 bytes long.
  Bytes three(two.begin(), two.begin() + 48);
  // Byte 7 is the low byte of the big-endian entry count.
  three[7] = 3;
  EXPECT_EQ(error_text(parse(three)), "truncated mach-o");
  // A good slice first does not excuse a later entry outside the buffer.
  Bytes many = two;
  many[4] = 0xFF;  // nfat_arch 0xFF000002
  EXPECT_EQ(error_text(parse(many)), "truncated mach-o");

  // Makes a 64-byte file whose 28-byte header describes one ARMv7 slice; the rest is zeros.
  auto with_slice = [&](uint32_t off, uint32_t size) {
    Writer w{true, {}};
    w.u32(0xCAFEBABE), w.u32(1), w.u32(12), w.u32(9), w.u32(off), w.u32(size), w.u32(12);
    w.out.resize(64, 0);
    return w.out;
  };
  EXPECT_EQ(error_text(parse(with_slice(32, 33))), "truncated mach-o");
  EXPECT_EQ(error_text(parse(with_slice(0xFFFFFFFF, 0xFFFFFFFF))), "truncated mach-o");
  // Added in 32 bits, 0x10 + 0xFFFFFFF8 wraps to 8 and would look in range, so the bounds check
  // must not let the sum wrap.
  EXPECT_EQ(error_text(parse(with_slice(0x10, 0xFFFFFFF8))), "truncated mach-o");
  // 32 + 32 is exactly the file's end, which is allowed; the parse goes on into the slice and
  // finds a zero magic.
  EXPECT_EQ(error_text(parse(with_slice(32, 32))), "unsupported mach-o magic 0x0");
}

TEST(MachOParse, SegmentKindFollowsHeaderWidth) {
  for (bool is_64 : {false, true}) {
    ImageBuilder b(is_64, false);
    // The last two arguments force the segment's own width: this one is written with the 64-bit
    // command and the next with the 32-bit one. The reader takes only the kind that matches the
    // header and skips the other along with its sections.
    b.segment("__WIDE", 0x1000, 0x1000, {{"__x", "", 0, 4, 0, 0, 0, 0}}, 5, 0, 0, true, false);
    b.segment("__NARROW", 0x2000, 0x1000, {{"__y", "", 0, 4, 0, 0, 0, 0}}, 5, 0, 0, false, true);
    b.main_entry(0);
    auto r = parse(b.build());
    ASSERT_TRUE(r) << error_text(r);
    ASSERT_EQ(r->segments.size(), 1u);
    EXPECT_EQ(r->segments[0].name, is_64 ? "__WIDE" : "__NARROW");
    ASSERT_EQ(r->sections.size(), 1u);
    EXPECT_EQ(r->sections[0].sectname, is_64 ? "__x" : "__y");
  }
}

TEST(MachOParse, EntryPoint) {
  {
    ImageBuilder b;
    // The base is the __TEXT known when LC_MAIN is read; with none seen yet, the entry is the bare
    // offset.
    b.main_entry(0x20).segment("__TEXT", 0x4000, 0x1000);
    EXPECT_EQ(parse(b.build())->entry, 0x20u) << "LC_MAIN before __TEXT";
  }
  {
    ImageBuilder b;
    // __TEXT_X checks that names are compared whole, and the second __TEXT that a later one does
    // not replace the base: 0x4000 + 0x21.
    b.segment("__TEXT_X", 0x8000, 0x1000).segment("__TEXT", 0x4000, 0x1000).segment("__TEXT", 0x9000, 0x1000).main_entry(0x21);
    EXPECT_EQ(parse(b.build())->entry, 0x4021u) << "first segment named exactly __TEXT";
  }
  struct Thread {
    uint32_t flavor, count;
    bool wide;
    std::string result;
  } threads[] = {
      {1, 17, false, "32769"},  // 0x8001: the Thumb bit stays as stored
      {6, 17, false, "32769"},
      {1, 18, false, "32769"},
      {2, 17, false, "missing entry point"},
      {1, 16, false, "missing entry point"},
      {4, 34, true, "32769"},
      {4, 33, true, "missing entry point"},
  };
  for (const auto& t : threads) {
    ImageBuilder b(t.wide, false);
    // Flavor 1 yields an entry with count 17 or 18 but not 16, and flavor 4 with 34 but not 33.
    // Flavor 2 sets none. A rejected state is not an error in itself; the parse fails because no
    // other command supplies an entry.
    b.unix_thread(t.flavor, t.count, 0x8001, t.wide);
    auto r = parse(b.build());
    EXPECT_EQ(r ? std::to_string(r->entry) : error_text(r), t.result) << t.flavor << "/" << t.count;
  }
  {
    ImageBuilder b(true, false);  // a 64-bit ARM header without an entry is refused as 64-bit
    // The CPU type makes the difference: the wide thread with count 33 above also has a 64-bit
    // header, but with type 12, and gets the missing entry error.
    b.cputype = 0x0100000C;
    auto r = parse(b.build());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), MachOError::arm64_only());
  }
  {
    ImageBuilder b;  // the last command that sets the entry wins
    // The first thread sets 0x8000, LC_MAIN replaces it with 0x4000 + 0x30, and the last thread
    // has flavor 2, which sets nothing.
    b.unix_thread(1, 17, 0x8000).segment("__TEXT", 0x4000, 0x1000).main_entry(0x30).unix_thread(2, 17, 0x9000);
    EXPECT_EQ(parse(b.build())->entry, 0x4030u);
  }
  {
    ImageBuilder b;  // a thread state cut by the end of the file
    b.pad_to_data = false;
    Writer w = b.writer();
    // Announces 17 words but writes none of them. Padding to the data area would put zero bytes
    // there, so it is turned off above.
    w.u32(1), w.u32(17);
    b.command(0x5, w.out);
    EXPECT_EQ(error_text(parse(b.build())), "truncated mach-o");
  }
}

TEST(MachOParse, LoadCommandBounds) {
  // Writes one command with a zero-filled body and a cmdsize that may disagree with it. The file
  // ends right after the body, so a read beyond it is a read past the end.
  auto with_raw_command = [](uint32_t cmd, uint32_t cmdsize, size_t file_body) {
    ImageBuilder b;
    b.pad_to_data = false;
    b.command(cmd, Bytes(file_body, 0), cmdsize);
    return b.build();
  };
  EXPECT_EQ(error_text(parse(with_raw_command(0x99, 4, 0))), "truncated mach-o") << "cmdsize below 8";
  EXPECT_EQ(error_text(parse(with_raw_command(0x99, 64, 8))), "truncated mach-o") << "command past the end";
  EXPECT_EQ(error_text(parse(with_raw_command(0x2, 8, 0))), "truncated mach-o") << "symtab fields past the end";
  EXPECT_EQ(error_text(parse(with_raw_command(0x22, 16, 8))), "truncated mach-o") << "dyld info past the end";
  EXPECT_EQ(error_text(parse(with_raw_command(0x1, 8, 0))), "truncated mach-o") << "segment past the end";

  ImageBuilder more = test::minimal_image();
  more.ncmds_override = 3;  // announces a command that is not there
  more.pad_to_data = false;
  EXPECT_EQ(error_text(parse(more.build())), "truncated mach-o");

  Bytes lying = test::minimal_image().build();
  // Bytes 20 to 23 are the sixth header word. The commands themselves are intact, so the error
  // comes from this size alone.
  lying[20] = 0xFF, lying[21] = 0xFF, lying[22] = 0xFF, lying[23] = 0xFF;  // sizeofcmds
  EXPECT_EQ(error_text(parse(lying)), "truncated mach-o");

  ImageBuilder unknown = test::minimal_image();
  unknown.command(0x1234, Bytes(12, 0xAA));
  EXPECT_TRUE(parse(unknown.build())) << "unknown commands are skipped";
}

TEST(MachOParse, CutSectionTable) {
  ImageBuilder b;
  b.pad_to_data = false;
  b.main_entry(0);
  std::vector<Section> three(3, Section{"__s", "", 0, 4, 0, 0, 0, 0});
  // The segment announces five sections but the file ends after the third. Sections that are
  // present are kept, whereas a cut segment header fails the parse in the bounds test above. The
  // entry command comes first so that nothing follows the table.
  b.segment("__DATA", 0x1000, 0x1000, three, 3, 0, 0, false, false, 5);
  auto r = parse(b.build());
  ASSERT_TRUE(r) << error_text(r);
  EXPECT_EQ(r->segments.size(), 1u);
  EXPECT_EQ(r->sections.size(), 3u);
}

TEST(MachOParse, Dylibs) {
  ImageBuilder b = test::minimal_image();
  b.dylib(0xC, "/usr/lib/libSystem.B.dylib", 1);
  b.dylib(0x80000018, "/System/Library/Frameworks/Twitter.framework/Twitter", 2);
  b.dylib(0xC, "/skipped", 3, 200);  // name offset outside the command
  b.dylib(0x8000001F, "/usr/lib/libre\xFF.dylib", 4);
  auto r = parse(b.build());
  ASSERT_TRUE(r) << error_text(r);
  // The command with the bad name offset is dropped without an error, so the next library moves up
  // to index 2. The invalid byte 0xFF in its name turns into the replacement character, EF BF BD.
  ASSERT_EQ(r->dylibs.size(), 3u);
  EXPECT_EQ(r->dylibs[1].name, "/System/Library/Frameworks/Twitter.framework/Twitter");
  EXPECT_EQ(r->dylibs[1].current_version, 2u);
  EXPECT_EQ(r->dylibs[2].name, "/usr/lib/libre\xEF\xBF\xBD.dylib");
}

TEST(MachOParse, SymbolTableIsCutNotRejected) {
  ImageBuilder b = test::minimal_image();
  Writer strs = b.writer();
  strs.cstr("_a");
  strs.cstr("_b\xC3");  // invalid UTF-8 at the end of the name
  uint32_t stroff = b.data(strs.out);
  Writer syms = b.writer();
  for (uint32_t i = 0; i < 10; ++i) {
    // Index 3 is _b, after the three bytes of _a and its NUL. Index 1000 lies past the 7-byte
    // string table, and the other entries share _a at 0.
    uint32_t strx = i == 1 ? 3 : i == 2 ? 1000 : 0;
    syms.u32(strx), syms.u8(1), syms.u8(0), syms.u16(0), syms.u32(i);
  }
  // Ten of the thousand announced symbols fit in the file.
  uint32_t symoff = b.data(syms.out);
  b.symtab(symoff, 1000, stroff, 7);
  auto r = parse(b.build());
  ASSERT_TRUE(r) << error_text(r);
  ASSERT_EQ(r->symbols.size(), 10u);
  EXPECT_EQ(r->symbols[0].name, "_a");
  EXPECT_EQ(r->symbols[1].name, "_b\xEF\xBF\xBD");
  EXPECT_EQ(r->symbols[2].name, "") << "string index past the table";
  EXPECT_EQ(r->symbols[9].value, 9u);

  // Offsets near 2^32 name nothing in the file and cost nothing.
  ImageBuilder far = test::minimal_image();
  far.symtab(0xFFFFFFF0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  far.dysymtab(0xFFFFFFFC, 0xFFFFFFFF, 0xFFFFFFF8, 0xFFFFFFFF);
  auto f = parse(far.build());
  ASSERT_TRUE(f) << error_text(f);
  EXPECT_TRUE(f->symbols.empty());
  EXPECT_TRUE(f->indirect_symbols.empty());
  EXPECT_TRUE(f->external_relocations.empty());
}

TEST(MachOParse, IndirectSymbolsAndRelocations) {
  for (bool big : {false, true}) {
    ImageBuilder b = test::minimal_image(false, big);
    Writer ind = b.writer();
    ind.u32(3), ind.u32(0x80000000), ind.u32(0x40000000);
    uint32_t indoff = b.data(ind.out);
    Writer rel = b.writer();
    // The second word packs the symbol in bits 0 to 23, pcrel in 24, length in 25 and 26, extern
    // in 27 and type in 28 to 31. The top byte 0x5F is thus 0101 1 11 1 from type down to pcrel.
    rel.u32(0x1234), rel.u32(0x0C000005);  // extern, length 2, symbol 5
    rel.u32(0x10), rel.u32(0x5F000001);    // type 5, extern, length 3, pcrel, symbol 1
    uint32_t reloff = b.data(rel.out);
    b.dysymtab(indoff, 3, reloff, 2);
    Bytes img = b.build();
    // Relocations were added last and take 8 bytes each, so dropping 4 leaves half of the second,
    // which the reader discards.
    img.resize(img.size() - 4);  // cuts the second relocation
    auto r = parse(img);
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(r->indirect_symbols, (std::vector<uint32_t>{3, 0x80000000, 0x40000000}));
    ASSERT_EQ(r->external_relocations.size(), 1u);
    const auto& e = r->external_relocations[0];
    EXPECT_EQ(e.address, 0x1234u);
    EXPECT_EQ(e.symbolnum, 5u);
    EXPECT_FALSE(e.pcrel);
    EXPECT_EQ(e.length, 2);
    EXPECT_TRUE(e.is_extern);
    EXPECT_EQ(e.type, 0);

    img = b.build();
    auto full = parse(img);
    ASSERT_EQ(full->external_relocations.size(), 2u);
    const auto& p = full->external_relocations[1];
    EXPECT_EQ(p.symbolnum, 1u);
    EXPECT_TRUE(p.pcrel);
    EXPECT_EQ(p.length, 3);
    EXPECT_TRUE(p.is_extern);
    EXPECT_EQ(p.type, 5);
  }
}

TEST(MachOParse, DyldInfoStreams) {
  ImageBuilder b = test::minimal_image();
  uint32_t rebase = b.data({0x11, 0x21, 0x00, 0x53, 0x00});
  uint32_t bind = b.data({0x72, 0x10, 0x11, 0x40, '_', 'f', 0x00, 0x90, 0x00});
  uint32_t weak = b.data({0x71, 0x00, 0x40, '_', 'w', 0x00, 0x90, 0x00});
  uint32_t lazy = b.data({0x72, 0x20, 0x11, 0x40, '_', 'l', 0x00, 0x90, 0x00, 0x72, 0x24, 0x90, 0x00});
  // The words are offset and size pairs for the rebase, bind, weak bind and lazy bind streams,
  // then a fifth pair left at zero.
  b.dyld_info({rebase, 5, bind, 9, weak, 8, lazy, 13, 0, 0});
  auto r = parse(b.build());
  ASSERT_TRUE(r) << error_text(r);
  ASSERT_TRUE(r->dyld_info);
  EXPECT_EQ(r->dyld_info->weak_bind_off, weak);
  EXPECT_EQ(r->dyld_info->lazy_bind_size, 13u);
  EXPECT_EQ(r->rebases.size(), 3u);
  ASSERT_EQ(r->binds.size(), 2u);
  EXPECT_EQ(r->binds[0].symbol_name, "_f");
  EXPECT_EQ(r->binds[1].symbol_name, "_w") << "weak binds follow the binds";
  // The index is kept as the stream gives it. This image has just one segment, so code that uses a
  // record must check the index itself.
  EXPECT_EQ(r->binds[1].segment_index, 1);
  ASSERT_EQ(r->lazy_binds.size(), 2u);
  // 0x24 is 36. It comes from after the first 0x00, which ends an entry but not a lazy stream.
  EXPECT_EQ(r->lazy_binds[1].offset, 36u);

  // A failing stream fails the parse; a stream past the end or of size 0 is not decoded.
  ImageBuilder bad = test::minimal_image();
  uint32_t junk = bad.data({0xD2});
  // The weak stream's offset lies past the file, and the lazy one points at the same bad byte but
  // with size 0, so the expected error belongs to the bind stream.
  bad.dyld_info({0, 0, junk, 1, 0xFFFFFF00, 16, junk, 0, 0, 0});
  EXPECT_EQ(error_text(parse(bad.build())), "unknown bind opcode 0xd0 at 1");

  ImageBuilder cut = test::minimal_image();
  uint32_t tail = cut.data({0x72, 0x10});  // a stream whose size runs past the file
  // Two bytes are left of the announced 0x1000. Read as rebase opcodes, 0x72 0x10 records offset 0
  // and then advances, giving one record. Command 0x22 is accepted like the default 0x80000022.
  cut.dyld_info({tail, 0x1000, 0, 0, 0, 0, 0, 0, 0, 0}, 0x22);
  auto c = parse(cut.build());
  ASSERT_TRUE(c) << error_text(c);
  ASSERT_EQ(c->rebases.size(), 1u);
  EXPECT_EQ(c->rebases[0].offset, 0u);

  EXPECT_FALSE(parse(test::minimal_image().build())->dyld_info);
}

}  // namespace
}  // namespace vh
