// The audio queues' part of the Environment: one record per output queue, keyed by its guest
// handle, and the audio pump's clock and re-entry flag.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/audio/formats.h"

namespace vh {

class AudioDecoder;  // host/audio_codec.h

struct AudioQueueListener {
  uint32_t property = 0;
  GuestAddr proc = 0;
  uint32_t user_data = 0;
  bool operator==(const AudioQueueListener&) const = default;
};

struct AudioQueueOfflineEntry {
  GuestAddr buffer = 0;
  std::vector<float> samples;  // interleaved stereo
};

struct AudioQueueState {
  uint32_t handle = 0;
  std::optional<AudioStreamBasicDescription> offline_format;
  std::vector<GuestAddr> buffers;  // allocated and not freed, in allocation order
  std::vector<AudioQueueListener> listeners;
  std::vector<uint8_t> magic_cookie;
  std::vector<uint8_t> channel_layout;
  std::deque<AudioQueueOfflineEntry> offline_pending;
  std::vector<float> offline_samples;  // interleaved stereo
  AudioStreamBasicDescription format;
  uint64_t stream = 0;
  std::shared_ptr<AudioDecoder> decoder;  // AAC and MP3 queues, made at the first buffer
  double offline_position = 0;
  GuestAddr output_callback = 0;
  uint32_t user_data = 0;
  float volume = 1.0f;
  float pan = 0.0f;
  bool running = false;
  bool stop_pending = false;
};

struct AudioQueueTable {
  std::map<uint32_t, AudioQueueState> queues;
};

// The audio pump's own fields.
struct AudioPumpState {
  bool busy = false;
  double last_time = 0;  // monotonic seconds of the previous call
  double lag = 0;        // decaying peak of the interval between calls
};

}  // namespace vh
