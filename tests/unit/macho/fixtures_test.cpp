// Executables made by the platform's own tools; the expected values were read off a disassembler's
// dump of the load commands and the bind, lazy-bind and rebase tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "macho/macho.h"

namespace vh {
namespace {

std::filesystem::path fixture(const char* name) { return std::filesystem::path(VH_FIXTURES_DIR) / "macho" / name; }

#define LOAD_FIXTURE(var, name)                                                   \
  if (!std::filesystem::exists(fixture(name))) GTEST_SKIP() << "no fixture " << name; \
  auto var = macho_parse(fixture(name));                                          \
  ASSERT_TRUE(var) << macho_error_display(var.error())

std::vector<std::string> segment_names(const MachOImage& img) {
  std::vector<std::string> out;
  for (const auto& s : img.segments) out.push_back(s.name);
  return out;
}

size_t imports(const MachOImage& img) {
  return std::count_if(img.symbols.begin(), img.symbols.end(), [](const MachOSymbol& s) { return s.is_import(); });
}

TEST(MachOFixtures, HelloObjc) {
  LOAD_FIXTURE(r, "hello-objc-arm");
  EXPECT_EQ(r->cpu.kind, CpuKind::ArmV7);
  EXPECT_EQ(r->entry, 0x4000u + 32197u);  // Thumb entry: bit 0 set
  EXPECT_EQ(segment_names(*r), (std::vector<std::string>{"__PAGEZERO", "__TEXT", "__DATA", "__LINKEDIT"}));
  EXPECT_EQ(r->segments[2].vmaddr, 0xC000u);
  ASSERT_EQ(r->dylibs.size(), 4u);
  EXPECT_EQ(r->dylibs[0].name, "/System/Library/Frameworks/CoreFoundation.framework/CoreFoundation");
  EXPECT_EQ(r->dylibs[3].name, "/usr/lib/libSystem.B.dylib");
  EXPECT_EQ(r->dylibs[3].current_version, (1214u << 16) | (5 << 8) | 1);
  EXPECT_EQ(r->symbols.size(), 20u);
  EXPECT_EQ(r->indirect_symbols.size(), 6u);
  ASSERT_TRUE(r->dyld_info);
  EXPECT_EQ(r->dyld_info->rebase_off, 49152u);
  EXPECT_EQ(r->dyld_info->bind_size, 216u);
  EXPECT_EQ(r->dyld_info->export_size, 120u);
  EXPECT_EQ(r->rebases.size(), 38u);
  ASSERT_EQ(r->binds.size(), 10u);
  ASSERT_EQ(r->lazy_binds.size(), 1u);

  const auto& data = r->segments.at(r->lazy_binds[0].segment_index);
  EXPECT_EQ(data.name, "__DATA");
  EXPECT_EQ(data.vmaddr + r->lazy_binds[0].offset, 0xC000u);
  EXPECT_EQ(r->lazy_binds[0].symbol_name, "_NSLog");
  EXPECT_EQ(r->lazy_binds[0].library_ordinal, 3);  // Foundation
  auto msg_send = std::find_if(r->binds.begin(), r->binds.end(),
                               [](const BindRecord& b) { return b.symbol_name == "_objc_msgSend"; });
  ASSERT_NE(msg_send, r->binds.end());
  EXPECT_EQ(r->segments[msg_send->segment_index].vmaddr + msg_send->offset, 0xC00Cu);
  EXPECT_EQ(msg_send->library_ordinal, 2);  // libobjc
  EXPECT_EQ(r->segments[r->rebases.back().segment_index].vmaddr + r->rebases.back().offset, 0xC140u);

  ASSERT_NE(r->find_section("__DATA", "__objc_classlist"), nullptr);
  const MachOSection* stubs = r->find_section("__TEXT", "__symbolstub1");
  ASSERT_NE(stubs, nullptr);
  EXPECT_EQ(stubs->type(), 8u);
}

TEST(MachOFixtures, OldStyleLs) {
  LOAD_FIXTURE(r, "ls-ios");
  EXPECT_EQ(macho_cpu_type_display(r->cpu), "Other(12, 0)");
  EXPECT_EQ(r->entry, 0x8000u);  // from LC_UNIXTHREAD
  EXPECT_FALSE(r->dyld_info);
  EXPECT_TRUE(r->binds.empty());
  EXPECT_EQ(r->symbols.size(), 575u);
  EXPECT_EQ(r->indirect_symbols.size(), 287u);
  EXPECT_EQ(imports(*r), 139u);
  EXPECT_EQ(segment_names(*r), (std::vector<std::string>{"__PAGEZERO", "__TEXT", "__DATA", "__DATA__", "__LINKEDIT"}));
  ASSERT_EQ(r->dylibs.size(), 2u);
  EXPECT_EQ(r->dylibs[0].name, "/usr/lib/libgcc_s.1.dylib");
  const MachOSection* stubs = r->find_section("__TEXT", "__symbol_stub4");
  ASSERT_NE(stubs, nullptr);
  EXPECT_EQ(stubs->type(), 8u);
  ASSERT_NE(r->find_section("__DATA", "__la_symbol_ptr"), nullptr);
  EXPECT_EQ(r->find_section("__DATA", "__la_symbol_ptr")->type(), 7u);
}

TEST(MachOFixtures, FatChoosesArmV7) {
  LOAD_FIXTURE(r, "fat-armv7-arm64");
  EXPECT_EQ(r->cpu.kind, CpuKind::ArmV7);
  EXPECT_FALSE(r->is_64);
  EXPECT_EQ(r->slice_offset, 16384u);
  EXPECT_EQ(r->entry, 0x4000u + 32681u);
  EXPECT_EQ(r->symbols.size(), 6u);
  EXPECT_EQ(r->dylibs.size(), 1u);
  EXPECT_EQ(r->binds.size() + r->lazy_binds.size() + r->rebases.size(), 3u);
}

TEST(MachOFixtures, SmallExecutableAndLibrary) {
  LOAD_FIXTURE(r, "test-arm32");
  EXPECT_EQ(r->entry, 0x4000u + 32552u);
  EXPECT_EQ(r->binds.size(), 1u);
  EXPECT_EQ(r->lazy_binds.size(), 1u);
  EXPECT_EQ(r->rebases.size(), 1u);

  // A library has no entry point.
  if (!std::filesystem::exists(fixture("targetfunctions-ios-arm.dylib"))) GTEST_SKIP();
  auto lib = macho_parse(fixture("targetfunctions-ios-arm.dylib"));
  ASSERT_FALSE(lib);
  EXPECT_EQ(macho_error_display(lib.error()), "missing entry point");
}

}  // namespace
}  // namespace vh
