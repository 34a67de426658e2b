// CoreMedia as far as the apps of the audio and video frameworks import it: the zero time.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const DataSymbolEntry> coremedia_data_symbols();

}  // namespace vh
