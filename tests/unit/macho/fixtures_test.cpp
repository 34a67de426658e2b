// Executables the guest toolchain made from the project's own sources, read by the reader and by
// the disassembler: load commands, entry points, libraries and the bind and lazy-bind tables must
// agree.
#include <gtest/gtest.h>

#include <algorithm>

#include "macho/macho.h"
#include "macho/objdump_view.h"

namespace vh {
namespace {

using test::ObjdumpBind;
using test::ObjdumpSegment;
using test::ObjdumpView;

// Declares var in the test's own scope as the parse result, so use it as a statement of its own,
// not as the body of an if. A missing fixture skips the test and a parse error ends it, because
// both gtest macros return from the enclosing function, which must return void.
#define LOAD_FIXTURE(var, app)                                                      \
  if (std::string why = test::toolchain_fixture_missing(app); !why.empty()) GTEST_SKIP() << why; \
  auto var = macho_parse(test::toolchain_executable(app));                          \
  ASSERT_TRUE(var) << macho_error_display(var.error())

// Keeps the image's order, so the comparison with the disassembler checks order as well as names
// and ranges.
std::vector<ObjdumpSegment> segments(const MachOImage& img) {
  std::vector<ObjdumpSegment> out;
  for (const auto& s : img.segments) out.push_back({s.name, s.vmaddr, s.vmsize});
  return out;
}

std::vector<std::string> dylibs(const MachOImage& img) {
  std::vector<std::string> out;
  for (const auto& d : img.dylibs) out.push_back(d.name);
  return out;
}

// The records as the disassembler prints them: address, the library's short name, the symbol.
std::vector<ObjdumpBind> rows(const MachOImage& img, const std::vector<BindRecord>& records) {
  std::vector<ObjdumpBind> out;
  for (const BindRecord& b : records) {
    // Library ordinals start at 1, so ordinal 1 names dylibs[0]. Zero, negative and too large
    // ordinals have no library here and are shown as a number, such as "ordinal -1".
    std::string dylib = b.library_ordinal >= 1 && size_t(b.library_ordinal) <= img.dylibs.size()
                            ? test::objdump_dylib_short_name(img.dylibs[b.library_ordinal - 1].name)
                            : "ordinal " + std::to_string(b.library_ordinal);
    // An offset is relative to its segment, so the address is vmaddr + offset. at() throws on a
    // segment index outside the image instead of reading past the list.
    out.push_back({img.segments.at(b.segment_index).vmaddr + b.offset, dylib, b.symbol_name});
  }
  // Sorting both sides makes the comparison independent of stream order, while duplicates still
  // count.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<ObjdumpBind> sorted(std::vector<ObjdumpBind> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Gives 0 when the image has no __TEXT, so an entry check would then compare against the bare
// offset.
uint64_t text_vmaddr(const MachOImage& img) {
  for (const auto& s : img.segments)
    if (s.name == "__TEXT") return s.vmaddr;
  return 0;
}

TEST(MachOFixtures, ObjectiveCExecutableAgreesWithTheDisassembler) {
  LOAD_FIXTURE(r, "ToolObjc");
  ObjdumpView o = test::objdump_view(test::toolchain_executable("ToolObjc"));
  EXPECT_EQ(r->cpu.kind, CpuKind::ArmV7);
  ASSERT_TRUE(o.entryoff);
  EXPECT_EQ(r->entry, text_vmaddr(*r) + *o.entryoff);
  EXPECT_EQ(segments(*r), o.segments);
  EXPECT_EQ(dylibs(*r), o.dylibs);
  ASSERT_TRUE(r->dyld_info);
  // Without this, two empty tables would agree and prove nothing.
  ASSERT_FALSE(o.binds.empty());
  EXPECT_EQ(rows(*r, r->binds), sorted(o.binds));
  EXPECT_EQ(rows(*r, r->lazy_binds), sorted(o.lazy_binds));
  EXPECT_EQ(r->indirect_symbols.size(), o.indirect_symbols);
  auto lazy = rows(*r, r->lazy_binds);
  EXPECT_TRUE(std::any_of(lazy.begin(), lazy.end(),
                          [](const ObjdumpBind& b) { return b.symbol == "_NSLog" && b.dylib == "Foundation"; }));
  EXPECT_NE(r->find_section("__DATA", "__objc_classlist"), nullptr);
}

TEST(MachOFixtures, OldStyleExecutableBindsThroughIndirectSymbolsAndRelocations) {
  LOAD_FIXTURE(r, "ToolOld");
  ObjdumpView o = test::objdump_view(test::toolchain_executable("ToolOld"));
  EXPECT_FALSE(r->dyld_info);
  EXPECT_TRUE(r->binds.empty());
  EXPECT_TRUE(r->lazy_binds.empty());
  EXPECT_EQ(segments(*r), o.segments);
  EXPECT_EQ(dylibs(*r), o.dylibs);
  ASSERT_GT(o.indirect_symbols, 0u);
  EXPECT_EQ(r->indirect_symbols.size(), o.indirect_symbols);
  const MachOSection* lazy = r->find_section("__DATA", "__la_symbol_ptr");
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(lazy->type(), 7u);
  // The data pointer to the C library's stdout is an external relocation.
  EXPECT_TRUE(std::any_of(r->external_relocations.begin(), r->external_relocations.end(), [&](const MachORelocation& x) {
    // symbolnum indexes the symbol table only for an external relocation, so the flag and the
    // range are tested before the lookup.
    return x.is_extern && x.symbolnum < r->symbols.size() && r->symbols[x.symbolnum].name == "___stdoutp";
  }));
}

TEST(MachOFixtures, StartRoutineEntryComesFromTheThreadState) {
  LOAD_FIXTURE(r, "ToolThread");
  ObjdumpView o = test::objdump_view(test::toolchain_executable("ToolThread"));
  ASSERT_TRUE(o.thread_pc);
  EXPECT_FALSE(o.entryoff);
  // A thread state holds an absolute address, so no __TEXT base is added, unlike with an entry
  // offset.
  EXPECT_EQ(r->entry, *o.thread_pc);
  EXPECT_EQ(segments(*r), o.segments);
}

TEST(MachOFixtures, FatFileChoosesTheArmV7Slice) {
  LOAD_FIXTURE(r, "ToolFat");
  // The disassembler is told which architecture to show, so both sides describe the same slice.
  ObjdumpView o = test::objdump_view(test::toolchain_executable("ToolFat"), "armv7");
  EXPECT_EQ(r->cpu.kind, CpuKind::ArmV7);
  EXPECT_FALSE(r->is_64);
  EXPECT_GT(r->slice_offset, 0u);
  ASSERT_TRUE(o.entryoff);
  EXPECT_EQ(r->entry, text_vmaddr(*r) + *o.entryoff);
  EXPECT_EQ(segments(*r), o.segments);
  EXPECT_EQ(rows(*r, r->binds), sorted(o.binds));
  EXPECT_EQ(rows(*r, r->lazy_binds), sorted(o.lazy_binds));
}

}  // namespace
}  // namespace vh
