// The sort core on its own: host logic only, so it links (and is tested) without the emulator.
#include "runtime/foundation/sort.h"

namespace vh {

void ns_stable_insertion_sort(std::vector<GuestAddr>& a, const NsCompare& compare) {
  for (size_t h = 1; h < a.size(); h++) {
    GuestAddr x = a[h];
    size_t lo = 0, hi = h;
    do {
      size_t mid = (lo + hi) / 2;
      if (compare(x, a[mid]) < 0)
        hi = mid;
      else
        lo = mid + 1;
    } while (lo < hi);
    for (size_t i = h; i > lo; i--) a[i] = a[i - 1];
    a[lo] = x;
  }
}

}  // namespace vh
