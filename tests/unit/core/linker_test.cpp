#include <gtest/gtest.h>

#include "core_env.h"
#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/dyld.h"
#include "runtime/core/run_loop.h"

namespace vh {
namespace {

using namespace vh::test;

uint32_t test_add(Environment&, uint32_t a, uint32_t b) { return a + b; }
constexpr HostFunctionEntry kTestFns[] = {{"_vh_test_add", host_fn<&test_add>}};
GuestAddr build_counter(Environment& env) {
  GuestAddr a = mem_static_alloc(env, 4);
  env.mem().write_u32(a, 0x1234);
  return a;
}
constexpr DataSymbolEntry kTestData[] = {{"_vh_test_value", &build_counter}};
std::span<const HostFunctionEntry> test_fns() { return kTestFns; }
std::span<const DataSymbolEntry> test_data() { return kTestData; }
const ModuleTables kExtra[] = {{"test", &test_fns, &test_data}};

std::unique_ptr<Environment> env_for(const ImageSpec& spec, const TempApp& app) {
  auto r = make_env(build_image(spec), app, kExtra);
  if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << *e;
  return std::move(std::get<0>(r));
}

GuestAddr resolve(Environment& env, std::string_view name) {
  auto r = dyld_resolve_symbol(env, name);
  if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << name << ": " << *e;
  return std::get<GuestAddr>(r);
}

ImageSpec with_app_symbols() {
  ImageSpec spec;
  spec.code = {0xE12FFF1E, 0xE12FFF1E, 0xE12FFF1E, 0xE12FFF1E};
  GuestAddr f = code_address(spec);
  spec.symbols = {{"_thumb_fn", 0x0F, 1, 0x0008, f},
                  {"_arm_fn", 0x0F, 1, 0, f + 0x100},
                  {"_debug_entry", 0x24, 1, 0, f + 0x200},
                  {"_imported", 0x01, 0, 0, 0}};
  return spec;
}

// Leaves take the upper half (numbers 65536 to 131071), every other function the lower one.
TEST(Linker, TrampolinesAreTwoArmWordsAndTheRegionHasRoomFor131072) {
  TempApp app;
  auto env = env_for({}, app);
  GuestMemory& mem = env->mem();
  ASSERT_GE(env->linker.trampolines.size(), 1u);  // entry 0, then the host classes' methods
  EXPECT_EQ(env->linker.trampolines[0].name, "<return to host>");
  EXPECT_EQ(mem.read_u32(0x0F000000), 0xEF000000u);
  EXPECT_EQ(mem.read_u32(0x0F000004), 0xE12FFF1Eu);
  for (HostCallKind kind : {HostCallKind::normal, HostCallKind::leaf}) {
    const bool leaf = kind == HostCallKind::leaf;
    const std::vector<HostTrampoline>& list = leaf ? env->linker.leaf_trampolines : env->linker.trampolines;
    uint32_t n = 0;
    while (list.size() < kMaxTrampolines / 2) n = dyld_register_host_trampoline(*env, "n", &host_stub_nothing, kind);
    EXPECT_EQ(n, leaf ? 131071u : 65535u);
    EXPECT_EQ(mem.read_u32(leaf ? 0x0F0FFFF8 : 0x0F07FFF8), 0xEF000000u | n);
    EXPECT_EQ(mem.read_u32(leaf ? 0x0F0FFFFC : 0x0F07FFFC), 0xE12FFF1Eu);
    EXPECT_TRUE(env_host_call_is_leaf(*env, n) == leaf);
    EXPECT_EQ(panic_text([&] { dyld_register_host_trampoline(*env, "one too many", &host_stub_nothing, kind); }),
              "host trampoline region exhausted");
  }
}

TEST(Linker, EachNameResolvesOnceByTheFirstRuleThatKnowsIt) {
  TempApp app;
  auto env = env_for(with_app_symbols(), app);
  Linker& l = env->linker;
  size_t before = l.trampolines.size();

  GuestAddr add = resolve(*env, "_vh_test_add");
  EXPECT_EQ(add, dyld_trampoline_address(uint32_t(before)));
  EXPECT_EQ(resolve(*env, "_vh_test_add"), add);
  EXPECT_EQ(l.trampolines.size(), before + 1);

  // A memory fast path is runtime-made code whose literal jumps to the host function.
  GuestAddr memcpy_code = resolve(*env, "_memcpy");
  EXPECT_GE(memcpy_code, kStaticDataBase);
  EXPECT_EQ(memcpy_code % 16, 0u);
  GuestAddr literal = env->mem().read_u32(memcpy_code + 4 * 8);
  EXPECT_EQ(dyld_symbolize(l, literal), "host:_memcpy (" + hex_text(literal) + ")");
  size_t with_memcpy = l.trampolines.size();
  GuestAddr div = resolve(*env, "___divsi3");
  EXPECT_EQ(env->mem().read_u32(div), 0xE710F110u);
  EXPECT_EQ(l.trampolines.size(), with_memcpy);

  GuestAddr value = resolve(*env, "_vh_test_value");
  EXPECT_EQ(env->mem().read_u32(value), 0x1234u);
  EXPECT_EQ(resolve(*env, "_vh_test_value"), value);  // built once
  EXPECT_NE(resolve(*env, "___addsf3") & 1, 0u);     // a Thumb routine

  EXPECT_EQ(resolve(*env, "_thumb_fn"), code_address(with_app_symbols()) | 1);
  EXPECT_EQ(resolve(*env, "_arm_fn"), code_address(with_app_symbols()) + 0x100);

  EXPECT_EQ(std::get<std::string>(dyld_resolve_symbol(*env, "_OBJC_CLASS_$_NoSuchClass")),
            "missing Objective-C class NoSuchClass");
  EXPECT_EQ(std::get<std::string>(dyld_resolve_symbol(*env, "_OBJC_METACLASS_$_NoSuchClass")),
            "missing Objective-C metaclass NoSuchClass");
  EXPECT_EQ(std::get<std::string>(dyld_resolve_symbol(*env, "_OBJC_EHTYPE_$_NoSuchClass")),
            "missing exception type for class NoSuchClass");

  // Names nobody knows: lookup registers nothing, resolution makes one stub trampoline each.
  size_t n = l.trampolines.size();
  EXPECT_FALSE(dyld_lookup_symbol(*env, "_vh_unknown"));
  EXPECT_FALSE(dyld_lookup_symbol(*env, "_imported"));
  EXPECT_EQ(l.trampolines.size(), n);
  EXPECT_EQ(dyld_lookup_symbol(*env, "_arm_fn"), code_address(with_app_symbols()) + 0x100);
  GuestAddr stub = resolve(*env, "_vh_unknown");
  EXPECT_EQ(resolve(*env, "_vh_unknown"), stub);
  resolve(*env, "_vh_another");
  EXPECT_EQ(l.trampolines.size(), n + 2);
  EXPECT_EQ(l.trampolines[n].name, "_vh_unknown");
  EXPECT_EQ(env_unimplemented_imports(*env), (std::vector<std::string>{"_vh_another", "_vh_unknown"}));
}

TEST(Linker, AGuestSymbolDefinedTwiceStopsTheStart) {
  const ModuleTables twice[] = {{"test", &test_fns, nullptr}, {"again", &test_fns, nullptr}};
  TempApp app;
  std::string text = panic_text([&] { (void)make_env(build_image({}), app, twice); });
  EXPECT_EQ(text, "guest symbol _vh_test_add is defined twice (again in again)");
  // The system's own tables define every name once.
  EXPECT_EQ(panic_text([&] { (void)make_env(build_image({}), app); }), "");
}

TEST(Linker, SymbolisingNamesTrampolinesAndTheNearestAppSymbol) {
  TempApp app;
  ImageSpec spec = with_app_symbols();
  auto env = env_for(spec, app);
  GuestAddr f = code_address(spec);
  uint32_t last = uint32_t(env->linker.trampolines.size());
  struct Case {
    GuestAddr addr;
    std::string want;
  } cases[] = {
      {0x0F000000, "host:<return to host> (0xf000000)"},
      {dyld_trampoline_address(last), hex_text(dyld_trampoline_address(last))},  // past the last entry
      {f + 0x10, "_thumb_fn+0x10 (" + hex_text(f + 0x10) + ")"},
      {f + 0x101, "_arm_fn+0x0 (" + hex_text(f + 0x101) + ")"},
      {f + 0x204, "_arm_fn+0x104 (" + hex_text(f + 0x204) + ")"},  // debugging entries do not count
      {f + 0x100 + 0xFFFD, "_arm_fn+0xfffc (" + hex_text(f + 0x100 + 0xFFFD) + ")"},
      {f + 0x100 + 0x10000, hex_text(f + 0x100 + 0x10000)},
      {f - 4, hex_text(f - 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(dyld_symbolize(env->linker, c.addr), c.want) << hex_text(c.addr);
}

}  // namespace
}  // namespace vh
