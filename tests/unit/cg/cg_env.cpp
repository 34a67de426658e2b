/*
 * Runs guest functions by their exported names, without guest code making the call. SetUp has to
 * build the environment first; call then loads the argument words as a guest caller would, looks
 * the name up in the function tables and runs the host function on the environment. The other
 * helpers go through call or the guest heap, so their results are guest addresses.
 */
#include "cg/cg_env.h"

#include "runtime/abi/host_fn.h"
#include "runtime/cg/cgpath.h"
#include "runtime/cg/color.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/gradient.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/path.h"

namespace vh::test {

namespace {
constexpr GuestAddr kStack = 0x3FF80000;

HostFn find(std::string_view name) {
  using Table = std::span<const HostFunctionEntry> (*)();
  for (Table t : {&cg_geometry_functions, &cg_color_functions, &cg_context_functions, &cg_path_functions,
                  &cg_cgpath_functions, &cg_paint_functions, &cg_gradient_functions})
    for (const HostFunctionEntry& e : t())
      if (e.name == name) return e.function;
  ADD_FAILURE() << "no host function " << name;
  return nullptr;
}
}  // namespace

void CgTest::SetUp() {
  ImageSpec spec;
  spec.code = {0xE12FFF1E};
  auto r = make_env(build_image(spec), app);
  ASSERT_EQ(r.index(), 0u) << std::get<std::string>(r);
  env = std::move(std::get<0>(r));
}

uint32_t CgTest::call(std::string_view name, std::initializer_list<uint32_t> words) {
  Cpu& cpu = *env->cpu;
  cpu.set_sp(kStack);
  uint32_t i = 0;
  for (uint32_t word : words) {
    // Words past the fourth go on the stack from sp upwards: of seven words, the fifth lands at
    // kStack and the seventh at kStack + 8.
    if (i < 4) cpu.set_reg(i, word);
    else env->mem().write_u32(kStack + 4 * (i - 4), word);
    i++;
  }
  if (HostFn fn = find(name)) fn(*env);
  return cpu.get_reg(0);
}

GuestAddr CgTest::rgb_space() { return call("_CGColorSpaceCreateDeviceRGB", {}); }

GuestAddr CgTest::context(uint32_t width, uint32_t height, GuestAddr space, uint32_t info) {
  return call("_CGBitmapContextCreate", {0, width, height, 8, 0, space, info});
}

GuestAddr CgTest::floats(std::initializer_list<float> values) {
  GuestAddr at = env->heap.alloc(GuestSize(4 * values.size()));
  uint32_t i = 0;
  for (float v : values) env->mem().write_f32(at + 4 * i++, v);
  return at;
}

}  // namespace vh::test
