// The store's costs: a peek hit and a get-or-insert hit over 1,000 objects, each against a
// std::unordered_map lookup of the same 64-bit keys (uikit.ext_*_vs_unordered_map is the ratio),
// and objc_records_remove_object of one object's records among 100,000 stored records (the figure must
// not grow with the store: uikit.ext_remove_object_ns is taken at 100,000, the small-store figure
// beside it at 1,000).
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "../bench_report.h"
#include "core/core_env.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/records/view.h"

namespace vh {
namespace {

constexpr GuestAddr kBase = 0x10000;
constexpr uint32_t kObjects = 1000;
constexpr int kRounds = 2000;

GuestAddr object(uint32_t i) { return kBase + 16 * i; }

template <class F>
double ns_per_lookup(F&& f) {
  return best_of(5, [&] {
           auto t0 = Clock::now();
           f();
           return seconds_since(t0);
         }) * 1e9 / (double(kObjects) * kRounds);
}

// The time to remove one object's two records from a store of `records` records.
double remove_ns(Environment& env, uint32_t records) {
  for (uint32_t i = 0; i < records / 2; i++) {
    ui_ext_view_misc(env, object(i));
    ui_ext_view_accessibility(env, object(i));
  }
  const uint32_t removals = 500, step = records / 2 / removals;
  auto t0 = Clock::now();
  for (uint32_t i = 0; i < removals; i++) objc_records_remove_object(env, object(i * step));
  double ns = seconds_since(t0) * 1e9 / removals;
  for (uint32_t i = 0; i < records / 2; i++) objc_records_remove_object(env, object(i));
  return ns;
}

int run() {
  test::TempApp app;
  test::ImageSpec spec;
  spec.code = {0xE12FFF1E};
  auto made = test::make_env(test::build_image(spec), app);
  if (made.index() != 0) {
    std::fprintf(stderr, "%s\n", std::get<std::string>(made).c_str());
    return 1;
  }
  Environment& env = *std::get<0>(made);

  std::unordered_map<uint64_t, void*> host;
  for (uint32_t i = 0; i < kObjects; i++) {
    void* r = &ui_ext_scroll_view(env, object(i));
    host[uint64_t(object(i)) << 32 | ObjcRecordTraits<UiScrollViewState>::slot()] = r;
  }
  volatile float sink = 0;
  double map_ns = ns_per_lookup([&] {
    for (int r = 0; r < kRounds; r++)
      for (uint32_t i = 0; i < kObjects; i++)
        sink = sink + static_cast<UiScrollViewState*>(
                          host.find(uint64_t(object(i)) << 32 | ObjcRecordTraits<UiScrollViewState>::slot())->second)
                          ->zoom_scale;
  });
  double peek_ns = ns_per_lookup([&] {
    for (int r = 0; r < kRounds; r++)
      for (uint32_t i = 0; i < kObjects; i++) sink = sink + objc_record_peek<UiScrollViewState>(env, object(i))->zoom_scale;
  });
  double get_ns = ns_per_lookup([&] {
    for (int r = 0; r < kRounds; r++)
      for (uint32_t i = 0; i < kObjects; i++) sink = sink + ui_ext_scroll_view(env, object(i)).zoom_scale;
  });
  for (uint32_t i = 0; i < kObjects; i++) objc_records_remove_object(env, object(i));

  report("uikit.unordered_map_lookup_ns", map_ns, "ns");
  report("uikit.ext_peek_hit_ns", peek_ns, "ns");
  report("uikit.ext_get_hit_ns", get_ns, "ns");
  report("uikit.ext_peek_vs_unordered_map", peek_ns / map_ns, "x");
  report("uikit.ext_get_vs_unordered_map", get_ns / map_ns, "x");
  report("uikit.ext_remove_object_small_store_ns", remove_ns(env, 1000), "ns");
  report("uikit.ext_remove_object_ns", remove_ns(env, 100000), "ns");
  return 0;
}

}  // namespace
}  // namespace vh

int main() { return vh::run(); }
