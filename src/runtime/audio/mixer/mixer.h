// The host audio mixer: every sound the app makes ends here. Voices play one decoded sound held
// whole in memory; streams play a queue of buffers and report each finished buffer so that its
// feeding interface can ask the app for more. The emulator thread changes the shared state under
// its one lock; the output device's thread renders it under the same lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace vh {

class Environment;
class HostAudioOutput;  // host/audio.h

// A decoded sound: interleaved stereo f32 samples, immutable once made and shared by reference.
struct MixerSound {
  std::vector<float> samples;
  uint32_t sample_rate = 44100;
  bool mono = false;
  // What the source was before decoding (0 when not known): its channel count and format ID.
  uint32_t source_channels = 0;
  uint32_t source_format = 0;
  size_t frames() const { return samples.size() / 2; }
};
using SharedSound = std::shared_ptr<const MixerSound>;

struct MixerVoice {
  double position = 0;
  float left_gain = 1.0f;
  float right_gain = 1.0f;
  SharedSound sound;
  float gain = 1.0f;
  float rate = 1.0f;
  int32_t loops_left = 0;  // 0 stop at the end, n > 0 n more times, negative for ever
  uint64_t delay_frames = 0;  // output frames of silence before a playing voice starts
  bool playing = false;
  bool finished = false;
};

// One queued buffer of a stream. The samples are a shared, immutable block, so a feeding
// interface can queue the same samples again without copying them.
struct StreamBuffer {
  std::shared_ptr<const std::vector<float>> samples;
  uint32_t tag = 0;
  uint32_t sample_rate = 44100;
  size_t frames() const { return samples ? samples->size() / 2 : 0; }
};

struct ConsumedEntry {
  uint64_t stream = 0;
  uint32_t tag = 0;
  bool operator==(const ConsumedEntry&) const = default;
};

struct MixerStream {
  std::deque<StreamBuffer> queue;
  double position = 0;
  float left_gain = 1.0f;
  float right_gain = 1.0f;
  double played_seconds = 0;
  float gain = 1.0f;
  bool playing = false;
};

struct MixerShared {
  std::mutex lock;
  bool poisoned = false;  // a holder of the lock left it by an exception
  std::vector<ConsumedEntry> consumed;
  std::map<uint64_t, MixerVoice> voices;
  std::map<uint64_t, MixerStream> streams;
  uint32_t output_rate = 44100;
};

struct Mixer {
  Mixer();
  Mixer(Mixer&&) noexcept;
  Mixer& operator=(Mixer&&) noexcept;
  ~Mixer();
  std::unique_ptr<HostAudioOutput> output;  // none when no usable device was found
  std::shared_ptr<MixerShared> shared;
  uint64_t next_id = 1;  // voices and streams; emulator thread only, outside the lock
};

// Handle. audio_mixer_get creates the mixer (opening the output device) on first use;
// audio_mixer_if_created never creates it.
Mixer& audio_mixer_get(Environment& env);
Mixer* audio_mixer_if_created(Environment& env);
Mixer audio_mixer_new();
uint32_t audio_mixer_output_rate(Mixer& m);

// Voices.
uint64_t audio_mixer_add_voice(Mixer& m, SharedSound sound);
void audio_mixer_remove_voice(Mixer& m, uint64_t id);
std::optional<bool> audio_mixer_voice_is_playing(Mixer& m, uint64_t id);
std::optional<double> audio_mixer_voice_time(Mixer& m, uint64_t id);
bool audio_mixer_set_playing(Mixer& m, uint64_t id, bool playing);
bool audio_mixer_set_position(Mixer& m, uint64_t id, double a, double b);
bool audio_mixer_set_gain(Mixer& m, uint64_t id, float gain);
bool audio_mixer_set_time(Mixer& m, uint64_t id, double seconds);
bool audio_mixer_play(Mixer& m, uint64_t id);
bool audio_mixer_set_loops(Mixer& m, uint64_t id, int32_t loops);
bool audio_mixer_play_looped(Mixer& m, uint64_t id, float gain, int32_t loops);
bool audio_mixer_pause(Mixer& m, uint64_t id);
// A playing voice waits this many output frames before it sounds; pausing drops the wait.
bool audio_mixer_set_delay(Mixer& m, uint64_t id, uint64_t output_frames);
// The voice's speed (1 normal) and its left and right gains, leaving gain and loops as they are.
bool audio_mixer_set_rate_and_balance(Mixer& m, uint64_t id, float rate, float left_gain,
                                      float right_gain);
bool audio_mixer_set_voice_params(Mixer& m, uint64_t id, float gain, float rate, float left_gain,
                                  float right_gain, bool looping);
std::vector<uint64_t> audio_mixer_take_finished(Mixer& m);

// Streams.
uint64_t audio_mixer_add_stream(Mixer& m);
void audio_mixer_remove_stream(Mixer& m, uint64_t id);
bool audio_mixer_stream_enqueue(Mixer& m, uint64_t id, std::vector<StreamBuffer> buffers);
bool audio_mixer_stream_push(Mixer& m, uint64_t id, std::vector<float> samples, uint32_t rate);
bool audio_mixer_stream_restart(Mixer& m, uint64_t id, std::vector<StreamBuffer> buffers);
bool audio_mixer_stream_play(Mixer& m, uint64_t id);
bool audio_mixer_stream_pause(Mixer& m, uint64_t id);
bool audio_mixer_stream_stop(Mixer& m, uint64_t id);
bool audio_mixer_stream_set_gains(Mixer& m, uint64_t id, float gain, float left_gain,
                                  float right_gain);
std::optional<bool> audio_mixer_stream_is_drained(Mixer& m, uint64_t id);
std::optional<uint64_t> audio_mixer_stream_queued_frames(Mixer& m, uint64_t id);
std::optional<double> audio_mixer_stream_played_seconds(Mixer& m, uint64_t id);
void audio_mixer_forget_consumed(Mixer& m, uint64_t id);
std::vector<ConsumedEntry> audio_mixer_take_consumed(Mixer& m, std::span<const uint64_t> ids);

// Splits the entries into those of the given streams and the others, both in their order.
std::pair<std::vector<ConsumedEntry>, std::vector<ConsumedEntry>> audio_partition_voices(
    std::span<const ConsumedEntry> entries, std::span<const uint64_t> ids);

// Mixes one device buffer of interleaved f32 frames of `channels` channels. Never throws.
void audio_mixer_render(MixerShared& shared, std::span<float> out, int channels) noexcept;

}  // namespace vh
