// AVAudioSession, the Objective-C face of the audio session, and the table of AVFoundation's
// exported string constants.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> audio_session_classes();
// The 18 constants: each an interned NSString in a 4-byte cell made on first use.
std::span<const DataSymbolEntry> audio_data_symbols();

}  // namespace vh
