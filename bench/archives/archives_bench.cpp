// Archive figures: the guest round trips through NSKeyedArchiver/NSKeyedUnarchiver and through
// NSPropertyListSerialization of the same 10,000 dictionaries, and the host readers of a
// generated 4 MiB NIB archive and a 4 MiB binary property list.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../guest_program.h"
#include "common/plist.h"
#include "runtime/foundation/archive_read.h"

namespace vh {
namespace {

void put_u32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
}
void put_varint(std::vector<uint8_t>& b, uint64_t v) {
  while (v >= 0x80) {
    b.push_back(uint8_t(v & 0x7F));
    v >>= 7;
  }
  b.push_back(uint8_t(v | 0x80));
}

// A NIB archive of about `size` bytes: objects of two values each, an integer and a short data.
std::vector<uint8_t> nib_of_size(size_t size) {
  const char* keys[] = {"UINibEncoderEmptyKey", "NS.bytes"};
  std::vector<uint8_t> keyt, classt, valuet, objt;
  for (const char* k : keys) {
    put_varint(keyt, std::strlen(k));
    keyt.insert(keyt.end(), k, k + std::strlen(k));
  }
  put_varint(classt, 9);
  put_varint(classt, 0);
  const char name[] = "NSString";
  classt.insert(classt.end(), name, name + 9);
  uint32_t objects = 0;
  while (valuet.size() + objt.size() < size) {
    put_varint(valuet, 0);
    valuet.push_back(2);
    put_u32(valuet, objects);
    put_varint(valuet, 1);
    valuet.push_back(8);
    put_varint(valuet, 8);
    for (int i = 0; i < 8; i++) valuet.push_back(uint8_t('a' + i));
    put_varint(objt, 0);
    put_varint(objt, 2 * objects);
    put_varint(objt, 2);
    objects++;
  }
  std::vector<uint8_t> b = {'N', 'I', 'B', 'A', 'r', 'c', 'h', 'i', 'v', 'e'};
  put_u32(b, 1);
  put_u32(b, 9);
  uint32_t at = 50;
  for (auto [count, table] : {std::pair{objects, &objt}, std::pair{2u, &keyt}, std::pair{2 * objects, &valuet},
                               std::pair{1u, &classt}}) {
    put_u32(b, count);
    put_u32(b, at);
    at += uint32_t(table->size());
  }
  for (auto* t : {&objt, &keyt, &valuet, &classt}) b.insert(b.end(), t->begin(), t->end());
  return b;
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

  const size_t kSize = 4u << 20;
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
