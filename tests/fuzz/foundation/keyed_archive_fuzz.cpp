// Any bytes read as a keyed archive give an archive whose synthetic top object comes last, or a
// failure text; the direct reader of the binary form and the reader of the whole property list
// give the same archive (or the same failure).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/archive_read.h"

namespace {

bool same(const vh::DecodedArchive& a, const vh::DecodedArchive& b) {
  if (a.objects.size() != b.objects.size() || a.top != b.top || a.from_nib != b.from_nib) return false;
  for (uint64_t i = 0; i < a.objects.size(); i++) {
    if (a.object_class_names(i) != b.object_class_names(i) || a.plain(i) != b.plain(i)) return false;
    auto x = a.object_values(i), y = b.object_values(i);
    if (x.size() != y.size()) return false;
    for (size_t k = 0; k < x.size(); k++)
      if (a.key_of(x[k]) != b.key_of(y[k]) || a.value_of(x[k].value) != b.value_of(y[k].value)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vh::ArchiveReadResult r = vh::keyed_archive_parse({data, size});
  vh::ArchiveReadResult whole = vh::keyed_archive_parse({data, size}, false);
  if (r.index() != whole.index()) abort();
  if (auto* a = std::get_if<vh::DecodedArchive>(&r)) {
    if (a->from_nib || a->top + 1 != a->objects.size() || a->objects[a->top].plain.has_value()) abort();
    if (!same(*a, std::get<vh::DecodedArchive>(whole))) abort();
    for (uint64_t i = 0; i < a->objects.size(); i++) {
      (void)a->object_class_names(i);
      (void)a->lookup(i, "root");
    }
  } else if (std::get<std::string>(r).empty() || std::get<std::string>(r) != std::get<std::string>(whole)) {
    abort();
  }
  return 0;
}
