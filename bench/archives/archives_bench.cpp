// Archive figures: the guest round trips through NSKeyedArchiver/NSKeyedUnarchiver and through
// NSPropertyListSerialization of the same 10,000 dictionaries, and the host readers of a
// generated 4 MiB NIB archive and a 4 MiB binary property list.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../guest_program.h"
#include "common/plist.h"
#include "common/archive_read.h"
#include "../../tests/unit/foundation/nib_builder.h"

namespace vh {
namespace {

// A NIB archive of about `size` bytes: objects of two values each, an integer and a short data.
std::vector<uint8_t> nib_of_size(size_t size) {
  test::NibSpec spec{{"UINibEncoderEmptyKey", "NS.bytes"}, {{"NSString", {}}}, {}, {}};
  const std::vector<uint8_t> bytes = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  for (uint32_t n = 0; 20 * uint64_t(n) < size; n++) {
    spec.values.push_back({0, test::typed(2, {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)})});
    std::vector<uint8_t> data = {0x88};
    data.insert(data.end(), bytes.begin(), bytes.end());
    spec.values.push_back({1, test::typed(8, data)});
    spec.objects.push_back({0, 2 * uint64_t(n), 2});
  }
  return spec.build();
}

// A binary property list of about `size` bytes: an array of small dictionaries.
std::vector<uint8_t> plist_of_size(size_t size) {
  PlistArray items;
  std::vector<uint8_t> bytes;
  for (size_t n = 1024;; n *= 2) {
    items.clear();
    for (size_t i = 0; i < n; i++) {
      PlistDict d;
      d.set("id", PlistValue::integer(int64_t(i)));
      d.set("name", PlistValue("item " + std::to_string(i)));
      items.push_back(PlistValue(std::move(d)));
    }
    bytes = plist_write_binary(PlistValue(items)).bytes;
    if (bytes.size() >= size) return bytes;
  }
}

// The best of five runs of f, in seconds.
template <class F>
double time_best(F&& f) {
  return best_of(5, [&] {
    auto t0 = Clock::now();
    f();
    return seconds_since(t0);
  });
}

}  // namespace
}  // namespace vh

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-archives-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("archives", VH_ARCHIVES_BENCH_APP, work);
  if (p.call("setup_array", 10'000) != 10'000) p.fail("setup_array made the wrong count");
  double archive = p.per_op("bench_archive_round_trip", 1);
  double plist = p.per_op("bench_plist_round_trip", 1);
  report("archives.keyed_round_trip_vs_plist_round_trip", archive / plist, "x");

  const size_t kSize = bench_count<size_t>(4u << 20);
  std::vector<uint8_t> nib = nib_of_size(kSize), bplist = plist_of_size(kSize);
  double nib_time = time_best([&] {
    if (!std::holds_alternative<DecodedArchive>(nib_archive_read(nib))) p.fail("the NIB archive did not read");
  });
  double plist_time = time_best([&] {
    if (!plist_parse_binary(bplist)) p.fail("the binary property list did not read");
  });
  report("archives.nib_read_4mib_vs_bplist_read_4mib", (nib_time / double(nib.size())) / (plist_time / double(bplist.size())),
         "x");
  std::filesystem::remove_all(work);
  return 0;
}
