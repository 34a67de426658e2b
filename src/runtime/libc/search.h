// search.h (hash table, binary trees, linear search, queues) and the BSD sorts beside qsort:
// heapsort, mergesort, radixsort and sradixsort, qsort_r, psort and psort_r, and the block
// forms (qsort_b, heapsort_b, mergesort_b, psort_b, bsearch_b, atexit_b).
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> libc_search_functions();

}  // namespace vh
