/*
 * Puts the guest's AudioQueue calls on top of the host mixer: each queue is a record in an
 * Environment table, found by its guest handle and tied to one mixer stream. Enqueueing converts a
 * buffer to stereo float at once and passes the samples to that stream or, while an offline format
 * is set, to a list in the queue that the offline render call consumes. audio_queue_pump hands
 * played buffers back to the app's output callback and finishes stops that had to wait for the
 * stream to drain. Callbacks and listeners run guest code that may dispose the queue, so a queue
 * pointer must be looked up again after any of them.
 */
#include "runtime/audio/audioqueue/audioqueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cpu/memory.h"
#include "host/audio_codec.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/audioqueue/state.h"
#include "runtime/audio/mixer/mixer.h"
#include "runtime/audio/mp4.h"
#include "runtime/audio/status.h"

namespace vh {

namespace {

// Returned when a buffer address is not in the queue's own list, whether it was freed, belongs to
// another queue or was never a buffer.
constexpr int32_t kInvalidBuffer = -66687;

constexpr uint32_t kFormatLpcm = 0x6C70636D;  // 'lpcm'
constexpr uint32_t kFormatAac = 0x61616320;   // 'aac '
constexpr uint32_t kFormatMp3 = 0x2E6D7033;   // '.mp3'

constexpr uint32_t kPropIsRunning = 0x6171726E;     // 'aqrn'
constexpr int32_t kInvalidDevice = -66680;          // kAudioQueueErr_InvalidDevice
constexpr uint32_t kPropFormat = 0x61716674;        // 'aqft'
constexpr uint32_t kPropMagicCookie = 0x61716D63;   // 'aqmc'
constexpr uint32_t kPropChannelLayout = 0x6171636C; // 'aqcl'
constexpr uint32_t kPropSampleRate = 0x61717372;    // 'aqsr'
constexpr uint32_t kPropChannels = 0x61716463;      // 'aqdc'

constexpr uint32_t kParamVolume = 1;
constexpr uint32_t kParamPan = 13;

// Bits of the linear PCM format flags, as Core Audio defines them; the sample encoder and the
// offline format check test them.
constexpr uint32_t kFlagFloat = 0x1;
constexpr uint32_t kFlagBigEndian = 0x2;
constexpr uint32_t kFlagSigned = 0x4;
constexpr uint32_t kFlagNonInterleaved = 0x20;

// Size of the guest's buffer record, seven 32-bit words: capacity at 0, data pointer at 4, byte
// size at 8, user data at 12, description capacity at 16, description pointer at 20, description
// count at 24. The offsets used below rely on this layout.
constexpr GuestSize kBufferRecord = 28;
// Size of one packet description in guest memory: a 64-bit start offset at 0, the frame count at 8
// and the byte size at 12. It is 64 bits wide so that a count times this size is computed without
// wrapping.
constexpr uint64_t kPacketDescription = 16;

AudioQueueTable& table(Environment& env) { return env_state<AudioQueueTable>(env); }

// Gives a pointer to the table's own entry, or null for an unknown handle. Disposing the queue
// ends the entry, so the pointer must not be kept across a call into the guest.
AudioQueueState* find_queue(Environment& env, uint32_t handle) {
  auto& q = table(env).queues;
  auto it = q.find(handle);
  return it == q.end() ? nullptr : &it->second;
}

// A four-character code as text, most significant byte first; bytes outside ASCII replaced.
std::string fourcc_text(uint32_t code) {
  std::string s;
  // 0x6C70636D gives 'l', 'p', 'c', 'm' at shifts 24, 16, 8 and 0. A byte of 0x80 or more becomes
  // the three UTF-8 bytes of U+FFFD, so the text stays valid in a message.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<unsigned char>(code >> shift);
    if (c < 0x80) s += static_cast<char>(c);
    else s += "\xEF\xBF\xBD";
  }
  return s;
}

// The queue format's rate as a stream buffer's: truncated, limited to u32, NaN as 0.
uint32_t stream_rate(double rate) {
  // Written as a negated comparison because NaN fails every comparison: it lands here with zero
  // and negative rates. Both limits come before the cast, since converting an out-of-range double
  // to an integer is undefined. 44100.7 becomes 44100.
  if (!(rate > 0)) return 0;
  if (rate >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(rate);
}

// The data and description addresses are kept in the record itself, so both are read before
// anything is freed. A description address of 0 means the buffer was allocated without
// descriptions. The caller takes the buffer off the queue's list.
void free_buffer_blocks(Environment& env, GuestAddr buffer) {
  const GuestMemory& m = env_memory(env);
  const GuestAddr data = m.read_u32(buffer + 4);
  const GuestAddr descs = m.read_u32(buffer + 20);
  env.heap.free(data);
  if (descs) env.heap.free(descs);
  env.heap.free(buffer);
}

// The listeners come by value on purpose: a listener may add or remove listeners or dispose the
// queue, and the loop must go on over a list that guest code cannot change.
void call_listeners(Environment& env, uint32_t handle, std::vector<AudioQueueListener> listeners) {
  for (const AudioQueueListener& l : listeners)
    if (l.property == kPropIsRunning) env_call_guest(env, l.proc, {l.user_data, handle, kPropIsRunning});
}

// Moves a queue between running and stopped for Start, Stop, the pump and the offline render.
// Listeners are told only on a real change, and last, when the flags and the mixer already show
// the new state. A listener may dispose the queue, so callers must not use an older queue pointer
// afterwards.
void audio_queue_set_running(Environment& env, uint32_t handle, bool running) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return;
  const bool old = q->running;
  q->running = running;
  // Cleared in both directions: a Start that comes while a deferred stop is waiting cancels it,
  // and as the queue was still running no listener is called.
  q->stop_pending = false;
  Mixer& m = audio_mixer_get(env);
  if (running) audio_mixer_stream_play(m, q->stream);
  else audio_mixer_stream_pause(m, q->stream);
  if (old != running) call_listeners(env, handle, q->listeners);
}

void audio_queue_flush(Environment& env, AudioQueueState& q) {
  // Compressed formats carry state from one packet to the next, so data enqueued after a flush
  // must start with a new decoder, which decode_compressed makes when it is needed.
  q.decoder.reset();
  Mixer& m = audio_mixer_get(env);
  // Stopping the mixer stream also halts it, so a running queue is set playing again and goes on
  // with whatever is enqueued next.
  const bool playing = q.running;
  audio_mixer_stream_stop(m, q.stream);  // empties the queue, position 0
  if (playing) audio_mixer_stream_play(m, q.stream);
}

void apply_gains(Environment& env, const AudioQueueState& q) {
  float left = 1.0f, right = 1.0f;
  if (q.pan != 0.0f) {
    const float theta = (q.pan + 1.0f) * 0.7853982f;
    left = 1.4142135f * std::cos(theta);
    right = 1.4142135f * std::sin(theta);
  }
  audio_mixer_stream_set_gains(audio_mixer_get(env), q.stream, q.volume, left, right);
}

// Ends the guest with the call's name in front of the text. Being noreturn, it lets the decoding
// code use a result directly after the failure check.
[[noreturn]] void enqueue_fatal(Environment& env, const std::string& text) {
  env_guest_crash(env, "AudioQueueEnqueueBuffer: " + text);
}

// Decodes one buffer's packets, in order, to interleaved stereo floats. The decoder lives in the
// queue and not in the call, so its state carries over from one buffer to the next. Without
// descriptions the whole data goes to the decoder as one piece.
std::vector<float> decode_compressed(Environment& env, AudioQueueState& q, std::span<const uint8_t> data,
                                     uint32_t desc_count, GuestAddr descs) {
  std::vector<std::pair<uint64_t, uint64_t>> packets;
  if (desc_count == 0 || descs == 0) {
    packets.emplace_back(0, data.size());
  } else {
    const GuestMemory& m = env_memory(env);
    // The whole description array is checked as one range, with its length in 64 bits: a count of
    // 0x10000001 times 16 would wrap to 16 in 32 bits and pass for a single record.
    m.check(descs, uint64_t{desc_count} * kPacketDescription);
    for (uint32_t i = 0; i < desc_count; ++i) {
      const GuestAddr d = descs + i * uint32_t(kPacketDescription);
      const auto start = static_cast<int64_t>(m.read_u64(d));
      const uint32_t size = m.read_u32(d + 12);
      // The start is tested first so that the subtraction cannot wrap. With 1000 bytes of data, a
      // packet at 900 of size 200 exceeds the 100 bytes left and is skipped; the other packets are
      // still decoded.
      if (start < 0 || uint64_t(start) > data.size() || size > data.size() - uint64_t(start)) continue;
      packets.emplace_back(uint64_t(start), size);
    }
  }
  // Made at the first compressed buffer rather than with the queue, because the app sets the AAC
  // cookie after creating the queue. Setting a cookie or flushing drops the decoder, and the next
  // buffer comes through here again.
  if (!q.decoder) {
    AudioCodecParams p;
    p.sample_rate = stream_rate(q.format.sample_rate);
    if (q.format.format_id == kFormatAac) {
      auto config = audio_aac_config_from_cookie(q.magic_cookie);
      if (!config) enqueue_fatal(env, "AAC audio queue has no magic cookie (kAudioQueueProperty_MagicCookie)");
      p.codec = AudioCodec::aac;
      p.extra = std::move(*config);
    } else {
      // Only MP3 is left at this point: queue creation accepts linear PCM, AAC and MP3, and PCM
      // buffers do not reach this function.
      p.codec = AudioCodec::mp3;
    }
    auto made = AudioDecoder::create(p);
    if (auto* text = std::get_if<std::string>(&made)) enqueue_fatal(env, "audio queue decoder: " + *text);
    q.decoder = std::shared_ptr<AudioDecoder>(std::move(std::get<std::unique_ptr<AudioDecoder>>(made)));
  }
  std::vector<float> out;
  for (auto [start, size] : packets) {
    auto err = q.decoder->decode(data.subspan(start, size), [&](const float* s, size_t frames, int channels, int) {
      // At least 1, so the index below moves forward even if the decoder reports no channels. A
      // mono sample is written to both sides; of more than two channels the first two are kept.
      const size_t c = size_t(std::max(channels, 1));
      for (size_t f = 0; f < frames; ++f) {
        out.push_back(s[f * c]);
        out.push_back(s[f * c + (c >= 2 ? 1 : 0)]);
      }
    });
    // Invalid data in one packet is passed over and decoding goes on with the next packet; any
    // other decoder error ends the guest.
    if (err && !err->invalid_data) enqueue_fatal(env, "MP3 decode: " + err->text);
  }
  return out;
}

// Shared by both enqueue calls. The buffer is converted in full before the call returns, so what
// the app later writes into its data block does not change the sound already queued. The trims
// count frames, not bytes. The queue keeps the buffer on its list; enqueueing does not change who
// owns it.
int32_t audio_queue_enqueue(Environment& env, uint32_t handle, GuestAddr buffer, uint32_t desc_count,
                            GuestAddr descs, uint32_t trim_start, uint32_t trim_end) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  // Membership is tested before the record is read, so the fields below come from an address that
  // this queue allocated.
  if (std::find(q->buffers.begin(), q->buffers.end(), buffer) == q->buffers.end()) return kInvalidBuffer;
  const GuestMemory& m = env_memory(env);
  // Never more than the data block holds, whatever byte size the app wrote.
  const uint32_t capacity = m.read_u32(buffer);
  const GuestAddr data_addr = m.read_u32(buffer + 4);
  const uint32_t size = std::min(m.read_u32(buffer + 8), capacity);
  std::span<const uint8_t> data = m.bytes(data_addr, size);
  // Descriptions passed as arguments win. Otherwise those in the buffer's own record are used,
  // which is how buffers allocated with packet descriptions carry them; if that count is 0 too,
  // the data is taken as one packet.
  if (desc_count == 0 || descs == 0) {
    desc_count = m.read_u32(buffer + 24);
    descs = m.read_u32(buffer + 20);
  }
  std::vector<float> samples = q->format.format_id == kFormatLpcm
                                   ? audio_lpcm_to_stereo(q->format, data)
                                   : decode_compressed(env, *q, data, desc_count, descs);
  if (trim_start != 0 || trim_end != 0) {
    const uint64_t f = samples.size() / 2;
    // Both limits are kept inside the buffer and in order. Of 1000 frames, trims of 100 and 200
    // keep frames 100 to 799; trims of 600 and 600 give start 600 and end 600, so nothing is left.
    // The emptied buffer is still queued below.
    const uint64_t start = std::min<uint64_t>(f, trim_start);
    const uint64_t end = std::max<uint64_t>(start, f > trim_end ? f - trim_end : 0);
    samples = std::vector<float>(samples.begin() + ptrdiff_t(start * 2), samples.begin() + ptrdiff_t(end * 2));
  }
  // With an offline format set, the samples wait in the queue until a render call pulls them, and
  // the mixer gets nothing.
  if (q->offline_format) {
    q->offline_pending.push_back({buffer, std::move(samples)});
  } else {
    std::vector<StreamBuffer> one;
    // The buffer's guest address travels with the samples as their tag; the pump gets it back and
    // passes it to the output callback.
    one.push_back({std::make_shared<const std::vector<float>>(std::move(samples)), buffer,
                   stream_rate(q->format.sample_rate)});
    audio_mixer_stream_enqueue(audio_mixer_get(env), q->stream, std::move(one));
  }
  return kNoErr;
}

// ---- the table ----

int32_t _AudioQueueNewOutput(Environment& env, GuestAddr format, GuestAddr callback, uint32_t user_data,
                             GuestAddr, GuestAddr, uint32_t, GuestAddr queue_out) {
  const AudioStreamBasicDescription f = audio_asbd_read(env_memory(env), format);
  // An unsupported format ends the guest here, before a mixer stream or a handle has been made for
  // it.
  if (f.format_id != kFormatLpcm && f.format_id != kFormatAac && f.format_id != kFormatMp3)
    env_guest_crash(env, "AudioQueueNewOutput: data format '" + fourcc_text(f.format_id) +
                             "' is not implemented yet");
  Mixer& m = audio_mixer_get(env);
  const uint64_t stream = audio_mixer_add_stream(m);
  // The handle is the address of a small guest cell set aside for this queue. Dispose removes the
  // table entry and leaves the cell alone.
  const GuestAddr handle = mem_static_alloc(env, 4);
  AudioQueueState q;
  q.handle = handle;
  q.format = f;
  q.stream = stream;
  q.output_callback = callback;
  q.user_data = user_data;
  table(env).queues.emplace(handle, std::move(q));
  env_memory(env).write_u32(queue_out, handle);
  return kNoErr;
}

// The state is moved out and the entry erased first, so the handle is already unknown while the
// mixer stream and the buffers are released. Every buffer still on the queue's list is freed with
// it, so the app must not use one afterwards.
int32_t _AudioQueueDispose(Environment& env, uint32_t handle, uint32_t) {
  auto& queues = table(env).queues;
  auto it = queues.find(handle);
  if (it == queues.end()) return kParamErr;
  AudioQueueState q = std::move(it->second);
  queues.erase(it);
  audio_mixer_remove_stream(audio_mixer_get(env), q.stream);
  for (GuestAddr b : q.buffers) free_buffer_blocks(env, b);
  return kNoErr;
}

// Makes the record, the data block and, when asked for, the description block. The out pointer is
// checked before anything is allocated, so that a bad one does not leave blocks behind that no
// queue owns.
int32_t allocate_buffer(Environment& env, uint32_t handle, uint32_t capacity, uint32_t descs,
                        GuestAddr buffer_out) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  const GuestMemory& m = env_memory(env);
  m.check(buffer_out, 4);
  const GuestAddr record = env.heap.alloc(kBufferRecord);
  // Zeroed because only four of the fields are written below: byte size, user data and description
  // count must start at 0, and the enqueue reads the first and last of these.
  m.fill(record, 0, kBufferRecord);
  // A capacity of 0 still asks the heap for one byte, while the record keeps the 0 the app asked
  // for.
  const GuestAddr data = env.heap.alloc(std::max<uint32_t>(capacity, 1));
  const GuestAddr desc_block = descs > 0 ? audio_guest_alloc(env, uint64_t{descs} * kPacketDescription) : 0;
  m.write_u32(record, capacity);
  m.write_u32(record + 4, data);
  m.write_u32(record + 16, descs);
  m.write_u32(record + 20, desc_block);
  // From here the queue owns the buffer: FreeBuffer accepts it, Enqueue finds it and Dispose frees
  // it.
  find_queue(env, handle)->buffers.push_back(record);
  m.write_u32(buffer_out, record);
  return kNoErr;
}

int32_t _AudioQueueAllocateBuffer(Environment& env, uint32_t handle, uint32_t capacity, GuestAddr out) {
  return allocate_buffer(env, handle, capacity, 0, out);
}

int32_t _AudioQueueAllocateBufferWithPacketDescriptions(Environment& env, uint32_t handle, uint32_t capacity,
                                                        uint32_t descs, GuestAddr out) {
  return allocate_buffer(env, handle, capacity, descs, out);
}

// The buffer leaves the list before its blocks are freed; after that, enqueueing or freeing the
// same address returns kInvalidBuffer.
int32_t _AudioQueueFreeBuffer(Environment& env, uint32_t handle, GuestAddr buffer) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  auto it = std::find(q->buffers.begin(), q->buffers.end(), buffer);
  if (it == q->buffers.end()) return kInvalidBuffer;
  q->buffers.erase(it);
  free_buffer_blocks(env, buffer);
  return kNoErr;
}

int32_t _AudioQueueEnqueueBuffer(Environment& env, uint32_t handle, GuestAddr buffer, uint32_t count,
                                 GuestAddr descs) {
  return audio_queue_enqueue(env, handle, buffer, count, descs, 0, 0);
}

// Adds trimming to the plain enqueue. Requests it cannot honour end the guest with a message
// rather than being ignored.
int32_t _AudioQueueEnqueueBufferWithParameters(Environment& env, uint32_t handle, GuestAddr buffer,
                                               uint32_t count, GuestAddr descs, uint32_t trim_start,
                                               uint32_t trim_end, uint32_t events, GuestAddr,
                                               GuestAddr start_time, GuestAddr actual_out) {
  constexpr const char* kWho = "AudioQueueEnqueueBufferWithParameters: ";
  if (events != 0) env_guest_crash(env, std::string(kWho) + "per-buffer parameter values are not implemented yet");
  // Offset 56 holds the time stamp's flags. With no flag set the stamp carries no valid time,
  // which is the same as passing none, so it is accepted.
  if (start_time != 0 && env_memory(env).read_u32(start_time + 56) != 0)
    env_guest_crash(env, std::string(kWho) + "a scheduled start time is not implemented yet");
  if (actual_out != 0)
    env_guest_crash(env, std::string(kWho) + "reporting the actual start time is not implemented yet");
  return audio_queue_enqueue(env, handle, buffer, count, descs, trim_start, trim_end);
}

// Calling it on a queue that already runs tells no listener, but it resumes a paused stream and
// cancels a stop that is still waiting.
int32_t _AudioQueueStart(Environment& env, uint32_t handle, GuestAddr) {
  if (!find_queue(env, handle)) return kParamErr;
  audio_queue_set_running(env, handle, true);
  return kNoErr;
}

// A deferred stop of a running queue only sets a flag; the pump, or the offline render, finishes
// it when the queued sound has run out. A queue that is not running has nothing to wait for, so it
// takes the immediate path whatever the argument says.
int32_t _AudioQueueStop(Environment& env, uint32_t handle, bool immediate) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  if (!immediate && q->running) {
    q->stop_pending = true;
    return kNoErr;
  }
  audio_queue_flush(env, *q);
  Mixer& m = audio_mixer_get(env);
  {
    std::lock_guard lock(m.shared->lock);
    if (auto it = m.shared->streams.find(q->stream); it != m.shared->streams.end()) it->second.played_seconds = 0;
  }
  q->offline_pending.clear();
  q->offline_samples.clear();
  q->offline_position = 0;
  // Comes last because a listener told of the stop may dispose the queue.
  audio_queue_set_running(env, handle, false);
  return kNoErr;
}

// Only the mixer stream is halted. The running flag stays set, so the is-running property still
// reads 1 and no listener is called; Start resumes the stream.
int32_t _AudioQueuePause(Environment& env, uint32_t handle) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  audio_mixer_stream_pause(audio_mixer_get(env), q->stream);
  return kNoErr;
}

// There is nothing to prepare, as enqueueing already decodes. The answer is the number of frames
// waiting in the mixer stream, limited to 32 bits, whatever number the app asked for.
int32_t _AudioQueuePrime(Environment& env, uint32_t handle, uint32_t, GuestAddr prepared_out) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  if (prepared_out == 0) return kNoErr;
  Mixer& m = audio_mixer_get(env);
  uint64_t total = 0;
  {
    std::lock_guard lock(m.shared->lock);
    if (auto it = m.shared->streams.find(q->stream); it != m.shared->streams.end())
      for (const StreamBuffer& b : it->second.queue) total += b.frames();
  }
  env_memory(env).write_u32(prepared_out, static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFFFFFu)));
  return kNoErr;
}

// Drops the queued sound and the decoder but leaves the running flag as it was, so a running queue
// goes on with the next buffer.
int32_t _AudioQueueReset(Environment& env, uint32_t handle) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  audio_queue_flush(env, *q);
  return kNoErr;
}

int32_t queue_exists(Environment& env, uint32_t handle) { return find_queue(env, handle) ? kNoErr : kParamErr; }

// Enqueueing keeps no undelivered remainder in the decoder path here, so only the handle is
// checked.
int32_t _AudioQueueFlush(Environment& env, uint32_t handle) { return queue_exists(env, handle); }

// A timeline is an 8-byte guest cell: the queue's handle, then a word that starts at 0 and that
// GetCurrentTime sets to 0 again.
int32_t _AudioQueueCreateTimeline(Environment& env, uint32_t handle, GuestAddr out) {
  if (!find_queue(env, handle)) return kParamErr;
  const GuestAddr t = mem_static_alloc(env, 8);
  env_memory(env).write_u32(t, handle);
  env_memory(env).write_u32(t + 4, 0);
  if (out) env_memory(env).write_u32(out, t);
  return kNoErr;
}

int32_t _AudioQueueDisposeTimeline(Environment& env, uint32_t handle, GuestAddr) {
  return queue_exists(env, handle);
}

int32_t _AudioQueueGetCurrentTime(Environment& env, uint32_t handle, GuestAddr timeline, GuestAddr stamp,
                                  GuestAddr discontinuity) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  const GuestMemory& m = env_memory(env);
  // Fills a 64-byte time stamp: sample time at 0, rate scalar at 16, flags at 56. The sample time
  // counts frames at the queue's own rate: 2.5 seconds played at 44100 Hz gives 110250. If the
  // mixer has no played time for the stream, 0 is reported.
  if (stamp) {
    m.fill(stamp, 0, 64);
    const double played = audio_mixer_stream_played_seconds(audio_mixer_get(env), q->stream).value_or(0.0);
    m.write_f64(stamp, q->format.sample_rate * played);
    m.write_f64(stamp + 16, 1.0);
    // 1 for a valid sample time plus 4 for a valid rate scalar; the host time is left at 0 and its
    // flag, 2, stays clear.
    m.write_u32(stamp + 56, 5);
  }
  if (discontinuity) {
    m.write_u8(discontinuity, 0);
    if (timeline) m.write_u32(timeline + 4, 0);
  }
  return kNoErr;
}

// The device's time: the sample time of what the device has played at the device's rate (the
// queue's own), and the host time of that sample on the translation's scale (nanoseconds of play).
int32_t _AudioQueueDeviceGetCurrentTime(Environment& env, uint32_t handle, GuestAddr stamp) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  if (!stamp) return kParamErr;
  const GuestMemory& m = env_memory(env);
  // The whole stamp is checked for writing before its first byte changes.
  m.check_write(stamp, 64);
  const double played = audio_mixer_stream_played_seconds(audio_mixer_get(env), q->stream).value_or(0.0);
  m.fill(stamp, 0, 64);
  m.write_f64(stamp, q->format.sample_rate * played);
  // 1.5 seconds of play gives 1500000000, the same nanosecond scale that
  // _AudioQueueDeviceTranslateTime converts with.
  m.write_u64(stamp + 8, uint64_t(played * 1e9));
  m.write_f64(stamp + 16, 1.0);
  m.write_u32(stamp + 56, 7);  // sample time, host time and rate scalar valid
  return kNoErr;
}

// The device starts at any sample: the nearest start time is the one asked for.
int32_t _AudioQueueDeviceGetNearestStartTime(Environment& env, uint32_t handle, GuestAddr stamp, uint32_t) {
  // The stamp is left as the app filled it, which is the answer itself.
  if (!find_queue(env, handle)) return kParamErr;
  return stamp ? kNoErr : kParamErr;
}

// The queue's and the device's timelines are one: the time comes back as given, with its sample
// and host times both filled from whichever it had.
int32_t _AudioQueueDeviceTranslateTime(Environment& env, uint32_t handle, GuestAddr in, GuestAddr out) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q || !in || !out) return kParamErr;
  const GuestMemory& m = env_memory(env);
  std::vector<uint8_t> stamp;
  {
    std::span<const uint8_t> b = m.bytes(in, 64);
    // The input is copied out before anything is written, so the app may pass the same stamp as
    // input and output.
    stamp.assign(b.begin(), b.end());
  }
  // A queue without a usable rate falls back to 44100, as the rate is a divisor below.
  const double rate = q->format.sample_rate > 0 ? q->format.sample_rate : 44100.0;
  double sample;
  uint64_t host;
  uint32_t flags;
  std::memcpy(&sample, stamp.data(), 8);
  std::memcpy(&host, stamp.data() + 8, 8);
  std::memcpy(&flags, stamp.data() + 56, 4);
  // Flag 1 marks a valid sample time, flag 2 a valid host time. At 22050 Hz a host time of
  // 2000000000 gives sample 44100, and the next line does the reverse. Both tests need the flags
  // as the app gave them, so they are only updated afterwards; with neither flag set the stamp
  // comes back unchanged.
  if (!(flags & 1) && (flags & 2)) sample = double(host) / 1e9 * rate;
  // A negative sample time counts as 0, because a negative double cannot be converted to an
  // unsigned integer.
  if (!(flags & 2) && (flags & 1)) host = uint64_t(std::max(sample, 0.0) / rate * 1e9);
  if (flags & 3) flags |= 3;
  std::memcpy(stamp.data(), &sample, 8);
  std::memcpy(stamp.data() + 8, &host, 8);
  std::memcpy(stamp.data() + 56, &flags, 4);
  m.write_bytes(out, stamp);
  return kNoErr;
}

// Recording needs a microphone, which this system never has (the session's input-available
// property answers 0): no input queue is made.
int32_t _AudioQueueNewInput(Environment& env, GuestAddr format, GuestAddr callback, uint32_t, GuestAddr, GuestAddr,
                            uint32_t, GuestAddr out) {
  if (!format || !callback || !out) return kParamErr;
  // The handle is set to 0 so that an app that ignores the error does not go on with an
  // uninitialised one.
  env_memory(env).write_u32(out, 0);
  return kInvalidDevice;
}

int32_t _AudioQueueAddPropertyListener(Environment& env, uint32_t handle, uint32_t property, GuestAddr proc,
                                       uint32_t user_data) {
  // The property is tested before the handle, so an unsupported one ends the guest even when the
  // queue is unknown.
  if (property != kPropIsRunning)
    env_guest_crash(env, "AudioQueueAddPropertyListener: property '" + fourcc_text(property) +
                             "' is not implemented yet");
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  // Duplicates are kept: a listener added twice is called twice for each change.
  q->listeners.push_back({property, proc, user_data});
  return kNoErr;
}

int32_t _AudioQueueRemovePropertyListener(Environment& env, uint32_t handle, uint32_t property,
                                          GuestAddr proc, uint32_t user_data) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  // Removes every entry equal to this property, procedure and user data, so a listener added twice
  // is gone after one call. Finding none is not an error.
  std::erase(q->listeners, AudioQueueListener{property, proc, user_data});
  return kNoErr;
}

template <class T>
std::vector<uint8_t> bytes_of(T v) {
  std::vector<uint8_t> b(sizeof(T));
  std::memcpy(b.data(), &v, sizeof(T));
  return b;
}

// The value of a readable property other than the format; none for an unknown one.
std::optional<std::vector<uint8_t>> property_value(Environment& env, const AudioQueueState& q, uint32_t id) {
  switch (id) {
    case kPropIsRunning: return bytes_of<uint32_t>(q.running ? 1 : 0);
    case kPropMagicCookie: return q.magic_cookie;
    case kPropChannelLayout: return q.channel_layout;
    // The rate the mixer puts out, which may differ from the rate of the queue's own data format.
    case kPropSampleRate: return bytes_of<double>(audio_mixer_output_rate(audio_mixer_get(env)));
    case kPropChannels: return bytes_of<uint32_t>(2);
    default: return std::nullopt;
  }
}

// A short destination receives the first part of the value, while the size always comes back as
// the full one. An app that offers 20 bytes for the 40-byte format gets 20 bytes and reads 40, so
// it can tell that the value was cut.
int32_t _AudioQueueGetProperty(Environment& env, uint32_t handle, uint32_t id, GuestAddr data, GuestAddr size_io) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  audio_mixer_get(env);
  const GuestMemory& m = env_memory(env);
  if (id == kPropFormat) {
    // A size below the record's writes only that many bytes.
    const uint32_t asked = m.read_u32(size_io);
    std::vector<uint8_t> scratch(40);
    AudioStreamBasicDescription f = q->format;
    std::memcpy(scratch.data(), &f.sample_rate, 8);
    // The guest's record is a 64-bit rate followed by eight 32-bit words, the last one reserved as
    // 0: 8 + 32 = 40 bytes.
    const uint32_t words[8] = {f.format_id, f.format_flags, f.bytes_per_packet, f.frames_per_packet,
                               f.bytes_per_frame, f.channels_per_frame, f.bits_per_channel, 0};
    std::memcpy(scratch.data() + 8, words, 32);
    m.write_bytes(data, std::span<const uint8_t>(scratch.data(), std::min<uint32_t>(asked, 40)));
    m.write_u32(size_io, 40);
    return kNoErr;
  }
  auto value = property_value(env, *q, id);
  if (!value)
    env_guest_crash(env, "AudioQueueGetProperty: property '" + fourcc_text(id) + "' is not implemented yet");
  // Bytes copied are limited by both the space offered and the value, so an empty cookie writes
  // nothing and reports size 0.
  const uint32_t n = std::min<uint64_t>(m.read_u32(size_io), value->size());
  m.write_bytes(data, std::span<const uint8_t>(value->data(), n));
  m.write_u32(size_io, static_cast<uint32_t>(value->size()));
  return kNoErr;
}

int32_t _AudioQueueGetPropertySize(Environment& env, uint32_t handle, uint32_t id, GuestAddr size_out) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  uint32_t size = 40;
  if (id != kPropFormat) {
    auto value = property_value(env, *q, id);
    if (!value)
      env_guest_crash(env, "AudioQueueGetPropertySize: property '" + fourcc_text(id) + "' is not implemented yet");
    size = static_cast<uint32_t>(value->size());
  }
  env_memory(env).write_u32(size_out, size);
  return kNoErr;
}

int32_t _AudioQueueSetProperty(Environment& env, uint32_t handle, uint32_t id, GuestAddr data, uint32_t size) {
  auto bytes = env_memory(env).bytes(data, size);
  // Copied out of guest memory, because the queue keeps the cookie or layout after the app's block
  // may have changed or gone.
  std::vector<uint8_t> value(bytes.begin(), bytes.end());
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  if (id == kPropMagicCookie) {
    q->magic_cookie = std::move(value);
    // The decoder was built from the earlier cookie; the next compressed buffer makes one from the
    // new cookie.
    q->decoder.reset();
  } else if (id == kPropChannelLayout) {
    q->channel_layout = std::move(value);
  } else {
    env_guest_crash(env, "AudioQueueSetProperty: property '" + fourcc_text(id) + "' is not implemented yet");
  }
  return kNoErr;
}

int32_t _AudioQueueGetParameter(Environment& env, uint32_t handle, uint32_t id, GuestAddr out) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  if (id != kParamVolume && id != kParamPan)
    env_guest_crash(env, "AudioQueueGetParameter: parameter " + std::to_string(id) + " is not implemented yet");
  env_memory(env).write_f32(out, id == kParamVolume ? q->volume : q->pan);
  return kNoErr;
}

int32_t _AudioQueueSetParameter(Environment& env, uint32_t handle, uint32_t id, float value) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  // The stored value is the limited one, so a volume of 1.5 plays as 1.0 and also reads back as
  // 1.0. Pan is held between -1 (left) and 1 (right) in the same way.
  if (id == kParamVolume) q->volume = std::clamp(value, 0.0f, 1.0f);
  else if (id == kParamPan) q->pan = std::clamp(value, -1.0f, 1.0f);
  else env_guest_crash(env, "AudioQueueSetParameter: parameter " + std::to_string(id) + " is not implemented yet");
  apply_gains(env, *q);
  return kNoErr;
}

// A null format leaves the option empty, which sends later buffers to the mixer again. Either way
// the offline samples and the read position start over, so nothing queued under the earlier
// setting is rendered under the new one.
int32_t _AudioQueueSetOfflineRenderFormat(Environment& env, uint32_t handle, GuestAddr format, GuestAddr) {
  std::optional<AudioStreamBasicDescription> f;
  if (format) {
    f = audio_asbd_read(env_memory(env), format);
    if (f->format_id != kFormatLpcm)
      env_guest_crash(env, "AudioQueueSetOfflineRenderFormat: output format '" + fourcc_text(f->format_id) +
                               "' is not implemented yet");
    // With a single channel the flag makes no difference to the sample layout, so it is refused
    // only for two or more channels.
    if (f->channels_per_frame > 1 && (f->format_flags & kFlagNonInterleaved))
      env_guest_crash(env, "AudioQueueSetOfflineRenderFormat: non-interleaved multichannel output is not "
                           "implemented yet");
  }
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  q->offline_format = f;
  q->offline_pending.clear();
  q->offline_samples.clear();
  q->offline_position = 0;
  return kNoErr;
}

// Pulls up to n frames through audio_queue_offline_produce, which resamples and hands used buffers
// back, then encodes them into the app's buffer in the offline format. Fewer frames, down to none,
// come out when the queued input ends; the byte size written to the record tells the app how many.
int32_t _AudioQueueOfflineRender(Environment& env, uint32_t handle, GuestAddr, GuestAddr buffer, uint32_t n) {
  AudioQueueState* q = find_queue(env, handle);
  if (!q) return kParamErr;
  if (!q->offline_format)
    env_guest_crash(env, "AudioQueueOfflineRender called before AudioQueueSetOfflineRenderFormat");
  // The format, callback and user data are copied out of the queue because the callback may
  // dispose it or change its format during the render.
  const AudioStreamBasicDescription out = *q->offline_format;
  const uint32_t bits = out.bits_per_channel;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
    env_guest_crash(env, "AudioQueueOfflineRender: " + std::to_string(bits) + "-bit samples are not implemented yet");
  if (bits == 64 && !(out.format_flags & kFlagFloat))
    env_guest_crash(env, "AudioQueueOfflineRender: 64-bit samples are not implemented yet");
  const GuestMemory& m = env_memory(env);
  const uint32_t capacity = m.read_u32(buffer);
  const GuestAddr data = m.read_u32(buffer + 4);
  // Frames are limited by the bytes each one really takes, so nothing passes the capacity.
  const uint64_t channels = out.channels_per_frame == 0 ? 2 : out.channels_per_frame;
  // For 16-bit stereo a frame takes 4 bytes, so a capacity of 4096 limits a request for 1500
  // frames to 1024.
  const uint64_t frame_bytes = std::max<uint64_t>(channels * (bits / 8), 1);
  const uint64_t frames = std::min<uint64_t>(capacity / frame_bytes, n);
  // Input frames to advance for each output frame: 22050 Hz data rendered at 44100 Hz gives 0.5.
  // The lower limit of 1 keeps a zero rate out of the division.
  const double step = std::max(q->format.sample_rate, 1.0) / std::max(out.sample_rate, 1.0);
  const GuestAddr callback = q->output_callback;
  const uint32_t user_data = q->user_data;
  // After each handed-back buffer the queue is looked up again, so the producer gets either a
  // valid pointer or null, and null ends the render.
  auto produced = audio_queue_offline_produce(q, frames, step, [&](GuestAddr b) -> AudioQueueState* {
    if (callback) env_call_guest(env, callback, {user_data, handle, b});
    return find_queue(env, handle);
  });
  if (!produced) return kNoErr;  // disposed by its own callback: its buffers went with it
  // The pointer passed in may be out of date after callbacks; a result was produced, so the queue
  // still exists.
  q = find_queue(env, handle);
  std::vector<uint8_t> bytes;
  bytes.reserve(produced->size() / 2 * frame_bytes);
  for (size_t i = 0; i + 1 < produced->size(); i += 2) {
    const float l = (*produced)[i], r = (*produced)[i + 1];
    // Mono output is the average of both sides, which keeps it within full scale. For more than
    // two channels the extra ones are filled with silence, so each frame has the size computed
    // above.
    if (out.channels_per_frame == 1) {
      audio_queue_encode_sample((l + r) * 0.5f, out.format_flags, bits, bytes);
    } else {
      audio_queue_encode_sample(l, out.format_flags, bits, bytes);
      audio_queue_encode_sample(r, out.format_flags, bits, bytes);
      for (uint64_t c = 2; c < channels; ++c) audio_queue_encode_sample(0.0f, out.format_flags, bits, bytes);
    }
  }
  m.write_bytes(data, bytes);
  m.write_u32(buffer + 8, static_cast<uint32_t>(bytes.size()));
  // Finishes a deferred stop once no buffer is pending and at most the frame at the read position
  // is left. With one frame left and position 0.3, 0 + 1 >= 1 stops the queue.
  if (q->stop_pending && q->offline_pending.empty()) {
    const double left = double(q->offline_samples.size() / 2);
    if (std::floor(q->offline_position) + 1 >= left) audio_queue_set_running(env, handle, false);
  }
  return kNoErr;
}

constexpr HostFunctionEntry kAudioqueueTable[] = {
    {"_AudioQueueNewOutput", host_fn<&_AudioQueueNewOutput>},
    {"_AudioQueueDispose", host_fn<&_AudioQueueDispose>},
    {"_AudioQueueAllocateBuffer", host_fn<&_AudioQueueAllocateBuffer>},
    {"_AudioQueueAllocateBufferWithPacketDescriptions", host_fn<&_AudioQueueAllocateBufferWithPacketDescriptions>},
    {"_AudioQueueFreeBuffer", host_fn<&_AudioQueueFreeBuffer>},
    {"_AudioQueueEnqueueBuffer", host_fn<&_AudioQueueEnqueueBuffer>},
    {"_AudioQueueEnqueueBufferWithParameters", host_fn<&_AudioQueueEnqueueBufferWithParameters>},
    {"_AudioQueueStart", host_fn<&_AudioQueueStart>},
    {"_AudioQueueStop", host_fn<&_AudioQueueStop>},
    {"_AudioQueuePause", host_fn<&_AudioQueuePause>},
    {"_AudioQueuePrime", host_fn<&_AudioQueuePrime>},
    {"_AudioQueueReset", host_fn<&_AudioQueueReset>},
    {"_AudioQueueFlush", host_fn<&_AudioQueueFlush>},
    {"_AudioQueueCreateTimeline", host_fn<&_AudioQueueCreateTimeline>},
    {"_AudioQueueDisposeTimeline", host_fn<&_AudioQueueDisposeTimeline>},
    {"_AudioQueueGetCurrentTime", host_fn<&_AudioQueueGetCurrentTime>},
    {"_AudioQueueDeviceGetCurrentTime", host_fn<&_AudioQueueDeviceGetCurrentTime>},
    {"_AudioQueueDeviceGetNearestStartTime", host_fn<&_AudioQueueDeviceGetNearestStartTime>, HostCallKind::leaf},
    {"_AudioQueueDeviceTranslateTime", host_fn<&_AudioQueueDeviceTranslateTime>, HostCallKind::leaf},
    {"_AudioQueueNewInput", host_fn<&_AudioQueueNewInput>, HostCallKind::leaf},
    {"_AudioQueueAddPropertyListener", host_fn<&_AudioQueueAddPropertyListener>},
    {"_AudioQueueRemovePropertyListener", host_fn<&_AudioQueueRemovePropertyListener>},
    {"_AudioQueueGetProperty", host_fn<&_AudioQueueGetProperty>},
    {"_AudioQueueGetPropertySize", host_fn<&_AudioQueueGetPropertySize>},
    {"_AudioQueueSetProperty", host_fn<&_AudioQueueSetProperty>},
    {"_AudioQueueGetParameter", host_fn<&_AudioQueueGetParameter>},
    {"_AudioQueueSetParameter", host_fn<&_AudioQueueSetParameter>},
    {"_AudioQueueSetOfflineRenderFormat", host_fn<&_AudioQueueSetOfflineRenderFormat>},
    {"_AudioQueueOfflineRender", host_fn<&_AudioQueueOfflineRender>},
};
// A row added or lost without changing this number fails the build.
static_assert(std::size(kAudioqueueTable) == 29);

}  // namespace

std::span<const HostFunctionEntry> audioqueue_functions() { return kAudioqueueTable; }

void audio_queue_pump(Environment& env) {
  auto& queues = table(env).queues;
  // Without queues the mixer is not touched at all.
  if (queues.empty()) return;
  std::vector<uint64_t> streams;
  for (const auto& [h, q] : queues) streams.push_back(q.stream);
  Mixer& m = audio_mixer_get(env);
  // Callbacks may enqueue, stop or dispose: every queue is looked up again per entry.
  for (const ConsumedEntry& e : audio_mixer_take_consumed(m, streams)) {
    for (const auto& [h, q] : table(env).queues) {
      if (q.stream != e.stream) continue;
      if (q.output_callback) env_call_guest(env, q.output_callback, {q.user_data, h, e.tag});
      // Leaving the loop right after the callback is required: guest code may have changed the
      // table, and the iterator must not be advanced after that.
      break;
    }
  }
  // The waiting stops are collected first, because finishing one calls listeners that may change
  // the table being walked.
  std::vector<std::pair<uint32_t, uint64_t>> pending;
  for (const auto& [h, q] : table(env).queues)
    if (q.stop_pending) pending.emplace_back(h, q.stream);
  for (auto [h, stream] : pending) {
    const std::optional<bool> drained = audio_mixer_stream_is_drained(audio_mixer_get(env), stream);
    // A stream that still has sound keeps its stop waiting for a later pump. When the mixer gives
    // no answer for the stream the stop goes ahead, and set_running does nothing if the handle is
    // gone.
    if (drained && !*drained) continue;
    audio_queue_set_running(env, h, false);
  }
}

// Resamples the queue's offline samples by linear interpolation and returns interleaved stereo,
// two floats for each frame. It takes in pending buffers as it needs them and calls handed_back
// for each. The result is shorter than asked when the input runs out, and empty as an option when
// the queue vanished in a callback.
std::optional<std::vector<float>> audio_queue_offline_produce(
    AudioQueueState* q, uint64_t frames, double step,
    const std::function<AudioQueueState*(GuestAddr buffer)>& handed_back) {
  std::vector<float> out;
  uint64_t produced = 0;
  while (produced < frames) {
    const double pos = q->offline_position;
    const double fl = std::floor(pos);
    // Saturating: a huge position compares as past every sample.
    const uint64_t i = !(fl > 0) ? 0 : fl >= 1.8446744073709552e19 ? UINT64_MAX : uint64_t(fl);
    const uint64_t m = q->offline_samples.size() / 2;
    const std::vector<float>& s = q->offline_samples;
    // Interpolation needs frame i and the one after it. The test subtracts rather than adding 1 to
    // i, which may be UINT64_MAX. Between samples 0.0 and 1.0, position 0.5 gives 0.5.
    if (i < m && m - i > 1) {
      const float frac = static_cast<float>(pos - fl);
      for (int c = 0; c < 2; ++c) {
        const float a = s[i * 2 + c], b = s[(i + 1) * 2 + c];
        out.push_back(a + (b - a) * frac);
      }
      q->offline_position = pos + step;
      ++produced;
    } else if (!q->offline_pending.empty()) {
      AudioQueueOfflineEntry e = std::move(q->offline_pending.front());
      // The entry is off the list and its samples are copied before the callback runs, since the
      // app usually enqueues the buffer again from there and may even dispose the queue. From then
      // on only the returned pointer is used.
      q->offline_pending.pop_front();
      q->offline_samples.insert(q->offline_samples.end(), e.samples.begin(), e.samples.end());
      q = handed_back(e.buffer);
      if (!q) return std::nullopt;
    } else if (i < m) {
      // The final frame has no successor and nothing is pending, so it is put out as it is,
      // without interpolation.
      out.push_back(s[i * 2]);
      out.push_back(s[i * 2 + 1]);
      q->offline_position = pos + step;
      ++produced;
    } else {
      break;
    }
  }
  const uint64_t m = q->offline_samples.size() / 2;
  const double fl = std::floor(q->offline_position);
  // Whole frames already passed are dropped and the fraction is kept: position 1023.5 drops 1023
  // frames and leaves 0.5 for the next render. If a large step went past the end, say position 12
  // with 10 frames, all 10 go and the remaining 2 are skipped in the samples that follow.
  const uint64_t k = !(fl > 0) ? 0 : fl >= double(m) ? m : uint64_t(fl);
  q->offline_samples.erase(q->offline_samples.begin(), q->offline_samples.begin() + ptrdiff_t(k * 2));
  q->offline_position -= double(k);
  return out;
}

// Appends one sample as bits / 8 bytes in the byte order the flags ask for. Values beyond full
// scale are limited to -1 and 1. NaN passes the limit unchanged: the integer widths write silence
// for it, the float widths write NaN.
void audio_queue_encode_sample(float x, uint32_t flags, uint32_t bits, std::vector<uint8_t>& out) {
  if (!std::isnan(x)) x = std::clamp(x, -1.0f, 1.0f);
  const bool nan = std::isnan(x);
  // round() rounds halves away from zero.
  auto nearest = [&](double scale, double lo, double hi) -> int64_t {
    // The product is limited before the cast, because an out-of-range conversion is undefined. At
    // 16 bits, 0.5 gives 16383.5 and rounds to 16384, and -1 gives -32767.
    return nan ? 0 : int64_t(std::clamp(std::round(double(x) * scale), lo, hi));
  };
  uint64_t v = 0;
  uint32_t width = bits / 8;
  switch (bits) {
    case 8:
      // Signed samples centre on 0, unsigned ones on 128: there -1 becomes 1, 0 becomes 128 and 1
      // becomes 255. NaN becomes the centre value in both.
      if (flags & kFlagSigned) v = uint8_t(int8_t(nearest(127, -128, 127)));
      else v = nan ? 128 : uint8_t(nearest(127, -128, 127) + 128);
      break;
    case 16: v = uint16_t(int16_t(nearest(32767, -32768, 32767))); break;
    // The mask keeps the low three bytes of the two's complement value, so -1 is stored as
    // 0xFFFFFF.
    case 24: v = uint32_t(int32_t(nearest(8388607, -2147483648.0, 2147483647.0))) & 0xFFFFFF; break;
    case 32:
      if (flags & kFlagFloat) {
        v = std::bit_cast<uint32_t>(x);
      } else {
        // Bits 7 to 12 of the flags give the number of fraction bits of a fixed-point format. With
        // 24 of them a sample of 1.0 becomes 16777216; with 0 the sample is a plain integer and
        // 1.0 becomes 2147483647.
        const uint32_t fraction = (flags >> 7) & 0x3F;
        const double scale = fraction > 0 ? std::ldexp(1.0, int(fraction)) : 2147483647.0;
        v = uint32_t(int32_t(nearest(scale, -2147483648.0, 2147483647.0)));
      }
      break;
    // Always written as a double; the offline render refuses 64-bit formats without the float flag
    // before it gets here.
    case 64: v = std::bit_cast<uint64_t>(double(x)); break;
    default: return;
  }
  for (uint32_t b = 0; b < width; ++b) {
    // The 16-bit value 0x1234 is written as 12 34 in big-endian order and as 34 12 otherwise.
    const uint32_t shift = (flags & kFlagBigEndian) ? (width - 1 - b) * 8 : b * 8;
    out.push_back(uint8_t(v >> shift));
  }
}

}  // namespace vh
