/*
 * Mixes sounds and queued streams into the host's audio output. audio_mixer_render, called from
 * the output's callback, sums the playing voices and streams into a cleared buffer and clamps the
 * result to -1 to 1. The functions after it read and change the same MixerShared under its lock. A
 * voice steps through one whole sound with interpolation and loops; a stream uses up a queue of
 * buffers and leaves a consumed entry for each one played out, to be collected later. An exception
 * inside a locked change poisons the state, after which renders are silent and calls return their
 * fallback.
 */
#include "runtime/audio/mixer/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "host/audio.h"
#include "runtime/core/env.h"
#include "runtime/audio/audio_c.h"
#include "runtime/audio/state.h"

namespace vh {

// The shared state lives on the heap so that the output callback can hold it too, and moving a
// Mixer does not disturb a running stream.
Mixer::Mixer() : shared(std::make_shared<MixerShared>()) {}
Mixer::Mixer(Mixer&&) noexcept = default;
Mixer& Mixer::operator=(Mixer&&) noexcept = default;
// The output stream goes first: its callback holds the shared state until the device is closed.
Mixer::~Mixer() { output.reset(); }

namespace {

// Runs f on the shared state under the lock; a poisoned state answers `absent`. An exception
// leaving f poisons the state for good, since f may have left it half changed.
template <class R, class F>
R with_shared(Mixer& m, R absent, F&& f) {
  // Held for the whole of f, which makes the render wait as well, so f should stay short.
  std::lock_guard lk(m.shared->lock);
  if (m.shared->poisoned) return absent;
  try {
    return f(*m.shared);
  } catch (...) {
    m.shared->poisoned = true;
    throw;
  }
}

// An unknown id and a poisoned state both give absent, so callers cannot tell them apart.
template <class R, class F>
R with_voice(Mixer& m, uint64_t id, R absent, F&& f) {
  return with_shared(m, absent, [&](MixerShared& s) -> R {
    auto it = s.voices.find(id);
    if (it == s.voices.end()) return absent;
    return f(it->second);
  });
}

template <class R, class F>
R with_stream(Mixer& m, uint64_t id, R absent, F&& f) {
  return with_shared(m, absent, [&](MixerShared& s) -> R {
    auto it = s.streams.find(id);
    if (it == s.streams.end()) return absent;
    return f(it->second);
  });
}

void erase_consumed_of(MixerShared& s, uint64_t id) {
  std::erase_if(s.consumed, [id](const ConsumedEntry& e) { return e.stream == id; });
}

// A position as a frame index: truncated, negative and NaN give 0, beyond the range the largest.
uint64_t frame_index(double position) {
  // Written as a negated comparison so that NaN is caught too. The upper bound is 2^64, from which
  // the cast would be undefined.
  if (!(position > 0)) return 0;
  if (position >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(position);
}

bool finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// Adds to the frame, so voices and streams sum up. One channel gets the average and ignores the
// side gains: 0.8 and 0.4 at gain 0.5 add 0.3. With more than two channels, those after the second
// stay untouched.
void mix_frame(float* frame, int channels, float l, float r, float gain, float left_gain,
               float right_gain) {
  if (channels == 1) {
    frame[0] += (l + r) * 0.5f * gain;
  } else {
    frame[0] += l * gain * left_gain;
    frame[1] += r * gain * right_gain;
  }
}

// Walks v.position, counted in frames of the source, by step for each output frame. The state is
// kept in the voice, so the next call goes on where this one ended.
void render_voice(MixerVoice& v, float* out, size_t frames_out, int channels, double out_rate) {
  const std::vector<float>& s = v.sound->samples;
  const uint64_t frames = s.size() / 2;
  if (frames == 0) {
    v.playing = false;
    v.finished = true;
    return;
  }
  // A 22050 Hz sound at rate 1 on a 44100 Hz output steps by 0.5. The floor of 0.01 keeps a zero
  // or negative rate moving forward, and fmax turns a NaN rate into 0.01.
  const double step = static_cast<double>(std::fmax(v.rate, 0.01f)) *
                      (static_cast<double>(v.sound->sample_rate) / out_rate);
  // A voice whose step or position is not a number cannot advance; one whose gains are not
  // finite advances silently. Either way it must not turn the whole buffer into NaN.
  if (!std::isfinite(step) || !std::isfinite(v.position)) return;
  const bool audible = finite(v.gain, v.left_gain, v.right_gain);
  size_t first = 0;
  if (v.delay_frames > 0) {
    // The delay counts output frames and may span calls: 700 with buffers of 512 leaves 188, and
    // the next call starts writing at frame 188.
    first = static_cast<size_t>(std::min<uint64_t>(v.delay_frames, frames_out));
    v.delay_frames -= first;
  }
  for (size_t f = first; f < frames_out; ++f) {
    uint64_t idx = frame_index(v.position);
    // The common case, a voice at the output rate standing on a whole frame: every frame of
    // the run before the sound's last one has frac 0 and neighbour idx + 1, so the same
    // arithmetic runs without the per-frame end test (x * 1.0f is x, so the sums are the same).
    if (step == 1.0 && idx + 1 < frames && v.position == static_cast<double>(idx)) {
      // Stops short of the last source frame, whose neighbour is frame 0: with 100 frames and idx
      // 0, the run is at most 99, and the code below handles the last one.
      const size_t run = static_cast<size_t>(std::min<uint64_t>(frames_out - f, frames - 1 - idx));
      if (audible) {
        const float* p = s.data() + 2 * idx;
        float* o = out + f * channels;
        for (size_t k = 0; k < run; ++k, p += 2, o += channels) {
          // The products with 0 stand for the neighbour's share at frac 0. They matter when it is
          // infinite or NaN, as the result is then NaN here just as in the interpolation below.
          mix_frame(o, channels, p[0] + p[2] * 0.0f, p[1] + p[3] * 0.0f, v.gain, v.left_gain,
                    v.right_gain);
        }
      }
      v.position += static_cast<double>(run);
      // The loop's own increment supplies the remaining 1.
      f += run - 1;
      continue;
    }
    if (idx >= frames) {
      // loops_left counts the repeats still to come, so 2 plays the sound three times; a negative
      // count is never lowered and loops for good.
      if (v.loops_left == 0) {
        v.playing = false;
        v.finished = true;
        return;
      }
      if (v.loops_left > 0) --v.loops_left;
      // Subtracting rather than setting 0 keeps the fraction, so a loop stays in time: with 4
      // frames, 4.5 becomes 0.5.
      v.position -= static_cast<double>(frames);
      idx = frame_index(v.position);
    }
    // A step longer than the sound can leave idx beyond the end even after the wrap, so it is
    // limited to the last frame.
    const uint64_t i0 = std::min(idx, frames - 1);
    const uint64_t i1 = i0 + 1 == frames ? 0 : i0 + 1;  // (i0 + 1) mod frames
    // floor(position) is idx itself for a non-negative position below 2^64.
    const double whole = v.position >= 0 && idx != std::numeric_limits<uint64_t>::max()
                             ? static_cast<double>(idx)
                             : std::floor(v.position);
    // For a position of 2.25 this is 0.25, giving three quarters of frame 2 and one quarter of
    // frame 3.
    const float frac = static_cast<float>(v.position - whole);
    if (audible) {
      const float l = s[2 * i0] * (1 - frac) + s[2 * i1] * frac;
      const float r = s[2 * i0 + 1] * (1 - frac) + s[2 * i1 + 1] * frac;
      mix_frame(out + f * channels, channels, l, r, v.gain, v.left_gain, v.right_gain);
    }
    v.position += step;
  }
}

// Takes the source frame at or before the position, without interpolating. The position counts
// within the front buffer, and an inaudible stream still advances and uses up its buffers.
void render_stream(MixerShared& shared, uint64_t id, MixerStream& st, float* out,
                   size_t frames_out, int channels, double out_rate) {
  const bool audible = finite(st.gain, st.left_gain, st.right_gain);
  for (size_t f = 0; f < frames_out; ++f) {
    // Loops because buffers can be empty or shorter than one step, so several may be used up
    // before one output frame.
    for (;;) {
      if (st.queue.empty()) {
        // Drops the leftover excess, so a buffer queued after the stream ran dry starts at its
        // first frame.
        st.position = 0;
        return;
      }
      const StreamBuffer& front = st.queue.front();
      if (frame_index(st.position) < front.frames()) break;
      // The front buffer is used up: the excess position carries into the next one.
      st.position -= static_cast<double>(front.frames());
      // Recorded before the pop, since front refers into the queue.
      shared.consumed.push_back({id, front.tag});
      st.queue.pop_front();
    }
    const StreamBuffer& front = st.queue.front();
    const uint64_t idx = frame_index(st.position);
    if (audible) {
      const std::vector<float>& s = *front.samples;
      mix_frame(out + f * channels, channels, s[2 * idx], s[2 * idx + 1], st.gain, st.left_gain,
                st.right_gain);
    }
    // Moves by the front buffer's own rate, so buffers of different rates can follow one another:
    // 22050 Hz at a 44100 Hz output uses each source frame twice.
    st.position += (front.sample_rate ? front.sample_rate : 1) / out_rate;
    // Measures output time, so it grows only for frames in which a buffer was there to play.
    st.played_seconds += 1 / out_rate;
  }
}

}  // namespace

void audio_mixer_render(MixerShared& shared, std::span<float> out, int channels) noexcept {
  // Comes before the poisoned check, so a poisoned mixer outputs silence and not stale samples.
  std::fill(out.begin(), out.end(), 0.0f);
  if (channels < 1) channels = 1;
  const size_t frames_out = out.size() / static_cast<size_t>(channels);
  std::lock_guard lk(shared.lock);
  if (shared.poisoned) return;
  // A rate of 0 is taken as 1, because the step of voices and streams divides by it.
  const double out_rate = shared.output_rate ? shared.output_rate : 1;
  for (auto& [id, v] : shared.voices) {
    if (v.playing) render_voice(v, out.data(), frames_out, channels, out_rate);
  }
  for (auto& [id, st] : shared.streams) {
    if (st.playing) render_stream(shared, id, st, out.data(), frames_out, channels, out_rate);
  }
  // A NaN handed in by the app becomes silence rather than passing the clamp.
  for (float& x : out) x = std::isnan(x) ? 0.0f : (x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x));
}

Mixer audio_mixer_new() {
  Mixer m;
  std::shared_ptr<MixerShared> cb = m.shared;
  // The callback holds its own reference to the shared state and none to m, which is moved out to
  // the caller.
  m.output = HostAudioOutput::open([cb](float* samples, size_t count, int channels) {
    audio_mixer_render(*cb, std::span<float>(samples, count), channels);
  });
  // Without an output the mixer still accepts voices and streams, but nothing renders them. The
  // rate is stored before start, so the first render already steps by the right amount.
  if (m.output) {
    std::lock_guard lk(m.shared->lock);
    m.shared->output_rate = m.output->rate();
  }
  if (m.output) m.output->start();
  return m;
}

// Creates the mixer on first use, which opens the output; audio_mixer_if_created gives null
// instead of doing so.
Mixer& audio_mixer_get(Environment& env) {
  AudioState& a = env_state<AudioState>(env);
  if (!a.mixer) a.mixer = std::make_unique<Mixer>(audio_mixer_new());
  return *env_state<AudioState>(env).mixer;
}

Mixer* audio_mixer_if_created(Environment& env) {
  AudioState* a = env_state_if<AudioState>(env);
  return a ? a->mixer.get() : nullptr;
}

uint32_t audio_mixer_output_rate(Mixer& m) {
  return with_shared(m, uint32_t{44100}, [](MixerShared& s) { return s.output_rate; });
}

// Voices and streams draw from one id counter, so an id never names both. A poisoned mixer still
// hands out an id, but one that later calls do not find.
uint64_t audio_mixer_add_voice(Mixer& m, SharedSound sound) {
  const uint64_t id = m.next_id++;
  with_shared(m, 0, [&](MixerShared& s) {
    MixerVoice v;
    v.sound = std::move(sound);
    s.voices.emplace(id, std::move(v));
    return 0;
  });
  return id;
}

void audio_mixer_remove_voice(Mixer& m, uint64_t id) {
  with_shared(m, 0, [&](MixerShared& s) { return static_cast<int>(s.voices.erase(id)); });
}

std::optional<bool> audio_mixer_voice_is_playing(Mixer& m, uint64_t id) {
  return with_voice(m, id, std::optional<bool>{}, [](MixerVoice& v) { return std::optional(v.playing); });
}

std::optional<double> audio_mixer_voice_time(Mixer& m, uint64_t id) {
  return with_voice(m, id, std::optional<double>{}, [](MixerVoice& v) {
    // Position over rate: frame 22050 of a 44100 Hz sound is 0.5 seconds. A rate of 0 divides as
    // 1.
    const uint32_t rate = v.sound->sample_rate ? v.sound->sample_rate : 1;
    return std::optional(v.position / rate);
  });
}

// Clears finished as well, so an end not yet collected by audio_mixer_take_finished is no longer
// reported. audio_mixer_play leaves that flag alone.
bool audio_mixer_set_playing(Mixer& m, uint64_t id, bool playing) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    v.playing = playing;
    v.finished = false;
    return true;
  });
}

// Stores the product as a frame position without limiting it, so 2 and 44100 give frame 88200 even
// in a shorter sound.
bool audio_mixer_set_position(Mixer& m, uint64_t id, double a, double b) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    v.position = a * b;
    return true;
  });
}

bool audio_mixer_set_gain(Mixer& m, uint64_t id, float gain) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    // Clamped, keeping a NaN (the render silences a voice whose gain is not finite).
    v.gain = gain < 0.0f ? 0.0f : (gain > 1.0f ? 1.0f : gain);
    return true;
  });
}

bool audio_mixer_set_time(Mixer& m, uint64_t id, double seconds) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    // Limited to the sound: 3 seconds into a 2-second sound at 44100 Hz gives 88200, its end,
    // where the next render loops or finishes it. fmax turns a NaN time into 0.
    v.position = std::fmin(v.sound->sample_rate * std::fmax(seconds, 0.0),
                           static_cast<double>(v.sound->frames()));
    return true;
  });
}

bool audio_mixer_play(Mixer& m, uint64_t id) {
  return with_voice(m, id, false, [](MixerVoice& v) {
    v.playing = true;
    return true;
  });
}

bool audio_mixer_set_loops(Mixer& m, uint64_t id, int32_t loops) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    v.loops_left = loops;
    return true;
  });
}

bool audio_mixer_play_looped(Mixer& m, uint64_t id, float gain, int32_t loops) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    // A voice at its end starts over, while one paused midway resumes from where it was.
    if (v.position >= static_cast<double>(v.sound->frames())) v.position = 0;
    v.gain = gain;
    v.loops_left = loops;
    v.playing = true;
    return true;
  });
}

bool audio_mixer_pause(Mixer& m, uint64_t id) {
  return with_voice(m, id, false, [](MixerVoice& v) {
    v.playing = false;
    // Cancels a pending delayed start; otherwise a later play would still wait out the rest.
    v.delay_frames = 0;
    return true;
  });
}

bool audio_mixer_set_delay(Mixer& m, uint64_t id, uint64_t output_frames) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    v.delay_frames = output_frames;
    return true;
  });
}

bool audio_mixer_set_rate_and_balance(Mixer& m, uint64_t id, float rate, float left_gain,
                                      float right_gain) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    v.rate = rate;
    v.left_gain = left_gain;
    v.right_gain = right_gain;
    return true;
  });
}

bool audio_mixer_set_voice_params(Mixer& m, uint64_t id, float gain, float rate, float left_gain,
                                  float right_gain, bool looping) {
  return with_voice(m, id, false, [&](MixerVoice& v) {
    v.gain = gain;
    v.rate = rate;
    v.left_gain = left_gain;
    v.right_gain = right_gain;
    // -1 repeats without end and 0 plays to the end once.
    v.loops_left = looping ? -1 : 0;
    return true;
  });
}

// Clearing the flag while collecting reports each end once. The voice stays in the mixer until
// audio_mixer_remove_voice.
std::vector<uint64_t> audio_mixer_take_finished(Mixer& m) {
  return with_shared(m, std::vector<uint64_t>{}, [](MixerShared& s) {
    std::vector<uint64_t> ids;
    for (auto& [id, v] : s.voices) {
      if (v.finished) {
        v.finished = false;
        ids.push_back(id);
      }
    }
    return ids;
  });
}

uint64_t audio_mixer_add_stream(Mixer& m) {
  const uint64_t id = m.next_id++;
  with_shared(m, 0, [&](MixerShared& s) {
    s.streams.emplace(id, MixerStream{});
    return 0;
  });
  return id;
}

void audio_mixer_remove_stream(Mixer& m, uint64_t id) {
  with_shared(m, 0, [&](MixerShared& s) {
    s.streams.erase(id);
    // Entries still waiting would otherwise remain under an id that no longer names a stream.
    erase_consumed_of(s, id);
    return 0;
  });
}

bool audio_mixer_stream_enqueue(Mixer& m, uint64_t id, std::vector<StreamBuffer> buffers) {
  return with_stream(m, id, false, [&](MixerStream& st) {
    for (StreamBuffer& b : buffers) st.queue.push_back(std::move(b));
    return true;
  });
}

// Queues one buffer with tag 0. Its end is recorded like that of others, so the entries pile up
// until taken or dropped by audio_mixer_forget_consumed.
bool audio_mixer_stream_push(Mixer& m, uint64_t id, std::vector<float> samples, uint32_t rate) {
  std::vector<StreamBuffer> one;
  one.push_back({std::make_shared<const std::vector<float>>(std::move(samples)), 0, rate});
  return audio_mixer_stream_enqueue(m, id, std::move(one));
}

// Swaps the queue, rewinds and starts under one lock, so no render sees a state in between.
// Buffers replaced here leave no consumed entry, and played_seconds runs on.
bool audio_mixer_stream_restart(Mixer& m, uint64_t id, std::vector<StreamBuffer> buffers) {
  return with_stream(m, id, false, [&](MixerStream& st) {
    st.queue.assign(std::make_move_iterator(buffers.begin()), std::make_move_iterator(buffers.end()));
    st.position = 0;
    st.playing = true;
    return true;
  });
}

bool audio_mixer_stream_play(Mixer& m, uint64_t id) {
  return with_stream(m, id, false, [](MixerStream& st) {
    st.playing = true;
    return true;
  });
}

bool audio_mixer_stream_pause(Mixer& m, uint64_t id) {
  return with_stream(m, id, false, [](MixerStream& st) {
    st.playing = false;
    return true;
  });
}

// Discards the queue without consumed entries, so tags of buffers that never played out are not
// reported.
bool audio_mixer_stream_stop(Mixer& m, uint64_t id) {
  return with_stream(m, id, false, [](MixerStream& st) {
    st.playing = false;
    st.queue.clear();
    st.position = 0;
    return true;
  });
}

bool audio_mixer_stream_set_gains(Mixer& m, uint64_t id, float gain, float left_gain,
                                  float right_gain) {
  return with_stream(m, id, false, [&](MixerStream& st) {
    st.gain = gain;
    st.left_gain = left_gain;
    st.right_gain = right_gain;
    return true;
  });
}

// Becomes true when a render pops the last buffer, which happens as it looks for the frame after
// the final sample.
std::optional<bool> audio_mixer_stream_is_drained(Mixer& m, uint64_t id) {
  return with_stream(m, id, std::optional<bool>{},
                     [](MixerStream& st) { return std::optional(st.queue.empty()); });
}

std::optional<uint64_t> audio_mixer_stream_queued_frames(Mixer& m, uint64_t id) {
  return with_stream(m, id, std::optional<uint64_t>{}, [](MixerStream& st) {
    uint64_t total = 0;
    for (const StreamBuffer& b : st.queue) total += b.frames();
    // The position lies in the front buffer, so it is taken from the sum: two buffers of 1000
    // frames at 250.7 leave 1750. It may already be past a last buffer not yet popped, hence the
    // guard against going below 0.
    const uint64_t played = frame_index(st.position);
    return std::optional<uint64_t>(total > played ? total - played : 0);
  });
}

std::optional<double> audio_mixer_stream_played_seconds(Mixer& m, uint64_t id) {
  return with_stream(m, id, std::optional<double>{},
                     [](MixerStream& st) { return std::optional(st.played_seconds); });
}

void audio_mixer_forget_consumed(Mixer& m, uint64_t id) {
  with_shared(m, 0, [&](MixerShared& s) {
    erase_consumed_of(s, id);
    return 0;
  });
}

// Entries whose stream is among ids come first in the pair, the rest second; both keep the order
// in which buffers ended.
std::pair<std::vector<ConsumedEntry>, std::vector<ConsumedEntry>> audio_partition_voices(
    std::span<const ConsumedEntry> entries, std::span<const uint64_t> ids) {
  std::pair<std::vector<ConsumedEntry>, std::vector<ConsumedEntry>> out;
  for (const ConsumedEntry& e : entries) {
    const bool match = std::find(ids.begin(), ids.end(), e.stream) != ids.end();
    (match ? out.first : out.second).push_back(e);
  }
  return out;
}

// Takes the entries of the given streams and leaves the rest for their own callers. Both happen
// under one lock, so an entry added by a render is neither lost nor returned twice.
std::vector<ConsumedEntry> audio_mixer_take_consumed(Mixer& m, std::span<const uint64_t> ids) {
  return with_shared(m, std::vector<ConsumedEntry>{}, [&](MixerShared& s) {
    auto [taken, kept] = audio_partition_voices(s.consumed, ids);
    s.consumed = std::move(kept);
    return taken;
  });
}

}  // namespace vh
