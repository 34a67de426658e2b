/*
 * Builds small Mach-O images, loads them through make_env and checks what the loader wrote or why
 * it refused. An ImageSpec describes the image, build_image encodes it, and the result holds an
 * Environment at index 0 or a refusal text at index 1. Accepted images go through bound, after
 * which a test reads the pointer words back from kData; refused ones go through expect_refused,
 * which compares the whole text. Imports are tried by two routes: dyld-info bind streams, and the
 * older symbol pointer sections with external relocations.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core_env.h"
#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/frameworks.h"
#include "runtime/core/run_loop.h"

namespace vh {
namespace {

using namespace vh::test;

// Gives _vh_host something to resolve to: the tests look at where its imports point, and no guest
// code here calls it.
uint32_t test_fn(Environment&) { return 0; }
constexpr HostFunctionEntry kTestFns[] = {{"_vh_host", host_fn<&test_fn>}};
std::span<const HostFunctionEntry> test_fns() { return kTestFns; }
const ModuleTables kExtra[] = {{"test", &test_fns, nullptr}};

// Bind records name a segment by index: 0 is __PAGEZERO, 1 __TEXT and 2 __DATA, so their offsets
// count from kData.
constexpr uint8_t kDataSeg = 2;
// The weak-reference bit of a Mach-O symbol's description field, the fourth member of a Sym here.
constexpr uint16_t kWeakRef = 0x40;

// Images that env_new refuses, each with the text of its refusal.
struct Case {
  const char* what;
  ImageSpec spec;
  std::string want;
};
void expect_refused(const std::vector<Case>& cases) {
  // ASSERT_EQ returns from this helper, not from the calling test: the first image that loads by
  // mistake ends the loop and leaves later cases unchecked. It also has to come before std::get,
  // which throws when the variant holds an Environment.
  for (const Case& c : cases) {
    TempApp app;
    auto r = make_env(build_image(c.spec), app, kExtra);
    ASSERT_EQ(r.index(), 1u) << c.what;
    EXPECT_EQ(std::get<std::string>(r), c.want) << c.what;
  }
}

// The Environment of an image that binds without failures.
std::unique_ptr<Environment> bound(const ImageSpec& spec, const TempApp& app) {
  // gtest's ASSERT macros need a void function, so a refusal is recorded with ADD_FAILURE and null
  // is returned; callers must check the pointer before they use it.
  auto r = make_env(build_image(spec), app, kExtra);
  if (r.index() != 0) {
    ADD_FAILURE() << std::get<std::string>(r);
    return nullptr;
  }
  return std::move(std::get<0>(r));
}

std::string name_of(Environment& env, uint32_t word) { return dyld_symbolize(env.linker, word); }

TEST(BindDyldInfo, EveryRecordIsBoundBeforeTheAppRuns) {
  ImageSpec spec;
  spec.dyld_info = true;
  spec.data = {0, 0, 0, 0, 0, 0, 0, 0};
  // After the name come the weak flag and the addend, so the second record must leave host + 4 in
  // its word. The last four records are all weak, yet only the first two of them end as null;
  // LaterClass gets placeholders.
  spec.binds = bind_stream({{kDataSeg, 0, "_vh_host"},
                            {kDataSeg, 4, "_vh_host", false, 4},
                            {kDataSeg, 8, "_OBJC_CLASS_$_UICollectionView", true},
                            {kDataSeg, 12, "_OBJC_CLASS_$_NSUUID", true},
                            {kDataSeg, 16, "_OBJC_CLASS_$_LaterClass", true},
                            {kDataSeg, 20, "_OBJC_METACLASS_$_LaterClass", true}});
  // A function that nothing implements does not stop the load; its name is kept and shows up in
  // env_unimplemented_imports.
  spec.lazy_binds = bind_stream({{kDataSeg, 24, "_vh_missing"}});
  TempApp app;
  auto env_ptr = bound(spec, app);
  ASSERT_TRUE(env_ptr);
  Environment& env = *env_ptr;
  GuestMemory& m = env.mem();
  GuestAddr host = m.read_u32(kData);
  EXPECT_EQ(name_of(env, host), "host:_vh_host (" + hex_text(host) + ")");
  EXPECT_EQ(m.read_u32(kData + 4), host + 4);
  EXPECT_EQ(m.read_u32(kData + 8), 0u);   // weak-null list, checked before resolving
  EXPECT_EQ(m.read_u32(kData + 12), 0u);
  GuestAddr placeholder = m.read_u32(kData + 16), meta = m.read_u32(kData + 20);
  EXPECT_NE(placeholder, 0u);
  EXPECT_NE(meta, 0u);
  EXPECT_NE(meta, placeholder);
  EXPECT_EQ(m.read_u32(meta), meta);  // a placeholder is a root class: its metaclass is its own isa
  EXPECT_EQ(env_unimplemented_imports(env), std::vector<std::string>{"_vh_missing"});
}

TEST(BindOldStyle, SymbolPointersAndExternalRelocations) {
  ImageSpec spec;
  spec.data = {0, 0, 0, 0, 0, 0, 0x77, 0x10};
  spec.symbols = {{"_vh_host"},
                  {"_OBJC_CLASS_$_UICollectionView", 0x01, 0, kWeakRef},
                  {"_OBJC_CLASS_$_LaterClass", 0x01, 0, kWeakRef},
                  {"_vh_other"}};
  // Pointer words 0-4: host, local entry, weak-null class, weak unknown class, index past the end.
  spec.sections = {{"__nl_symbol_ptr", 0, 8, 6, 0}, {"__la_symbol_ptr", 8, 12, 7, 2}};
  // 0x80000000 is Mach-O's mark for a local symbol pointer, which needs no import; the other
  // entries index spec.symbols.
  spec.indirect = {0, 0x80000000, 1, 2};
  // Relocations against the word at kData + 0x1C (holding 0x10): it becomes 0x10 + the address.
  uint32_t base = kData - 0;  // addresses count from the first segment's vmaddr (__PAGEZERO: 0)
  // The second word packs the symbol number in the low 24 bits, then pc-relative, length and
  // external bits. 0x0C000000 is external with length 2 (four bytes); 0x04000003 lacks the
  // external bit, so the 0x77 it points at must survive although symbol 3 exists.
  spec.relocations = {{base + 0x1C, 0x0C000000 | 0}, {base + 0x18, 0x04000003}};  // second: local
  TempApp app;
  auto env_ptr = bound(spec, app);
  ASSERT_TRUE(env_ptr);
  Environment& env = *env_ptr;
  GuestMemory& m = env.mem();
  GuestAddr host = m.read_u32(kData);
  EXPECT_EQ(name_of(env, host), "host:_vh_host (" + hex_text(host) + ")");
  EXPECT_EQ(m.read_u32(kData + 4), 0u);  // local entries are left alone
  EXPECT_EQ(m.read_u32(kData + 8), 0u);
  EXPECT_NE(m.read_u32(kData + 12), 0u);
  EXPECT_EQ(m.read_u32(kData + 16), 0u);
  EXPECT_EQ(m.read_u32(kData + 24), 0x77u);
  EXPECT_EQ(m.read_u32(kData + 28), host + 0x10);
}

TEST(BindFailures, AreCollectedSortedIntoOneText) {
  auto dyld = [](std::vector<Bind> binds) {
    ImageSpec s;
    s.dyld_info = true;
    s.data = {0, 0, 0, 0};
    s.binds = bind_stream(binds);
    return s;
  };
  auto old = [](std::vector<Sym> syms, std::vector<std::pair<uint32_t, uint32_t>> relocs) {
    ImageSpec s;
    s.data = {0, 0, 0, 0};
    s.symbols = std::move(syms);
    s.relocations = std::move(relocs);
    return s;
  };
  // Repeated failures collapse into one line: the two binds of Nope give a single entry. Weakness
  // does not excuse a missing exception type, only adds a note. In the last case the low bits of
  // 0x0C000009 ask for symbol 9 of a two-entry table, and 0x0A000000 has length 1, a halfword.
  std::vector<Case> cases = {
      {"bad segment", dyld({{7, 0, "_vh_host"}}), "unresolved imports:\n  bind to bad segment 7"},
      {"missing class", dyld({{kDataSeg, 0, "_OBJC_CLASS_$_Nope"}, {kDataSeg, 4, "_OBJC_CLASS_$_Nope"}}),
       "unresolved imports:\n  missing Objective-C class Nope"},
      {"weak non-class", dyld({{kDataSeg, 0, "_OBJC_EHTYPE_$_Nope", true}, {kDataSeg, 4, "_OBJC_METACLASS_$_Abc"}}),
       "unresolved imports:\n  missing Objective-C metaclass Abc\n  missing exception type for class Nope (weak import)"},
      {"relocation kinds",
       old({{"_vh_host"}, {"_OBJC_CLASS_$_Nope", 0x01, 0, kWeakRef}},
           {{kData, 0x0A000000}, {kData + 4, 0x0C000009}, {kData + 8, 0x0C000001}}),
       "unresolved imports:\n  external relocation at 0x8004 names missing symbol 9\n"
       "  missing Objective-C class Nope\n"
       "  unsupported external relocation type 0 length 1 pcrel false at 0x8000"},
  };
  expect_refused(cases);
}

// A class no class answers is named with the framework its import's library lies in, and whether
// the system has that framework at all; the metaclass import of the same class adds no line.
TEST(BindFailures, MissingClassesNameTheirFramework) {
  ImageSpec s;
  s.dyld_info = true;
  s.data = {0, 0, 0, 0};
  s.dylibs = {"/System/Library/Frameworks/MapKit.framework/MapKit", "/System/Library/Frameworks/UIKit.framework/UIKit",
              "/usr/lib/libSystem.B.dylib"};
  // The sixth field is the library ordinal, counted from 1: 1 is MapKit, 2 UIKit and 3 libSystem.
  // The last path has no framework in it, so Nope gets the plain message.
  s.binds = bind_stream({{kDataSeg, 0, "_OBJC_CLASS_$_MKAnnotationView", false, 0, 1},
                         {kDataSeg, 4, "_OBJC_METACLASS_$_MKAnnotationView", false, 0, 1},
                         {kDataSeg, 8, "_OBJC_CLASS_$_UINoSuchView", false, 0, 2},
                         {kDataSeg, 12, "_OBJC_CLASS_$_Nope", false, 0, 3}});
  // The lines are sorted by byte value, so "missing Objective-C" precedes "missing class": capital
  // O sorts before small c.
  expect_refused({{"frameworks", s,
                   "unresolved imports:\n"
                   "  missing Objective-C class Nope\n"
                   "  missing class MKAnnotationView (MapKit): the system has no MapKit, so the app cannot start\n"
                   "  missing class UINoSuchView (UIKit): the system's UIKit has no UINoSuchView, so the app cannot start"}});
  EXPECT_EQ(dyld_framework_name("/System/Library/Frameworks/MapKit.framework/MapKit"), "MapKit");
  EXPECT_EQ(dyld_framework_name("/System/Library/PrivateFrameworks/X.framework/Versions/A/X"), "X");
  EXPECT_EQ(dyld_framework_name("/usr/lib/libobjc.A.dylib"), "");
}

// The frameworks the system has are those with an export list beside a runtime library.
TEST(BindFailures, TheSystemsFrameworksAreThoseWithExportLists) {
  size_t lists = 0;
  for (const auto& library : std::filesystem::directory_iterator(std::filesystem::path(VH_SOURCE_DIR) / "src/runtime")) {
    std::error_code ec;
    // With an error code the iterator becomes an empty range for an entry that has no exports
    // directory, instead of throwing.
    for (const auto& list : std::filesystem::directory_iterator(library.path() / "exports", ec)) {
      std::string name = list.path().stem().string();
      // Lists named after plain dylibs are not frameworks, so they are neither checked nor
      // counted.
      if (name.starts_with("lib")) continue;
      ++lists;
      EXPECT_TRUE(dyld_system_has_framework(name)) << name;
    }
  }
  // Keeps the test from passing without checking anything if the directories move or the lists are
  // not found.
  EXPECT_GT(lists, 20u);
  EXPECT_FALSE(dyld_system_has_framework("MapKit"));
}

TEST(BindFailures, MalformedImagesAreRefusedBeforeAnythingIsWritten) {
  ImageSpec high;
  // With size 0x2000 the segment would end at 0xf001000, beyond 0xf000000, where the host
  // trampolines start.
  high.text_vmaddr = 0x0EFFF000;
  ImageSpec bind_out;
  bind_out.dyld_info = true;
  // The whole four-byte pointer must fit: from 0xFFE it would run to 0x1002, past the 0x1000 that
  // the rebase case expects to be outside.
  bind_out.binds = bind_stream({{kDataSeg, 0xFFE, "_vh_host"}});
  ImageSpec rebase_out;
  rebase_out.dyld_info = true;
  // The offset is a ULEB128 number: 0x80 gives seven zero bits and a continuation, then 0x20 << 7
  // is 0x1000.
  rebase_out.rebases = {0x11, 0x22, 0x80, 0x20, 0x51, 0x00};  // pointer, segment 2 offset 0x1000, once
  ImageSpec pointers_out;
  pointers_out.sections = {{"__nl_symbol_ptr", 0xFF8, 0x10, 6, 0}};
  ImageSpec reloc_out;
  reloc_out.symbols = {{"_vh_host"}};
  reloc_out.relocations = {{0x20000000, 0x0C000000}};
  std::vector<Case> cases = {
      {"segment", high, "malformed executable: segment __TEXT at 0xefff000 size 0x2000 lies outside the image area"},
      {"bind", bind_out, "malformed executable: bind location 0xffe lies outside segment __DATA"},
      {"rebase", rebase_out, "malformed executable: rebase location 0x1000 lies outside segment __DATA"},
      {"pointers", pointers_out, "malformed executable: section __DATA,__nl_symbol_ptr lies outside its segment"},
      {"relocation", reloc_out, "malformed executable: external relocation at 0x20000000 lies outside the segments"},
  };
  expect_refused(cases);
}

TEST(Environment, RefusesProcessorsOtherThanArm32) {
  TempApp app;
  const std::string only = "only 32-bit ARM apps (armv6, armv7, armv7s) run";
  // Hides the namespace's Case inside this test, because the processor fields are set on an
  // ImageBuilder and not through an ImageSpec.
  struct Case {
    uint32_t cputype, cpusubtype;
    std::string want;
  } cases[] = {
      {0x0100000C, 0, (app.bundle().executable).string() + " is a 64-bit (arm64) executable: " + only},
      {7, 3, "unsupported cpu Other(7, 3): " + only},
  };
  for (const Case& c : cases) {
    ImageBuilder b = minimal_image(true);
    b.cputype = c.cputype;
    b.cpusubtype = c.cpusubtype;
    auto r = make_env(b.build(), app);
    ASSERT_EQ(r.index(), 1u);
    EXPECT_EQ(std::get<std::string>(r), c.want);
  }
}

}  // namespace
}  // namespace vh
