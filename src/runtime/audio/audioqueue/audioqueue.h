// AudioQueue output: queues of linear PCM, AAC or MP3 buffers played through a mixer stream and
// handed back to the app's output callback by the pump, or rendered offline into app buffers.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct AudioQueueState;

// The 29 host functions under their guest names.
std::span<const HostFunctionEntry> audioqueue_functions();

// Hands every buffer the mixer finished back to its queue's output callback and completes
// deferred stops of drained queues. Once per host tick, from the audio pump.
void audio_queue_pump(Environment& env);

// Appends one sample encoded as the offline format says (bits 8, 16, 24, 32 or 64).
void audio_queue_encode_sample(float x, uint32_t flags, uint32_t bits, std::vector<uint8_t>& out);

// Produces up to `frames` stereo frames from the queue's offline samples at `step` input frames per
// output frame, moving pending buffers in as the samples run out and dropping consumed input.
// After each buffer moved in, `handed_back` gets its address (the output callback runs there) and
// answers the queue looked up again; none means the queue went away, and so does the result.
std::optional<std::vector<float>> audio_queue_offline_produce(
    AudioQueueState* q, uint64_t frames, double step,
    const std::function<AudioQueueState*(GuestAddr buffer)>& handed_back);

}  // namespace vh
