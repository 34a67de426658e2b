#include <limits>
#include <string>

#include "common/panic.h"
#include "cpu/memory.h"
#include "runtime/core/env.h"
#include "runtime/audio/formats.h"

namespace vh {

AudioStreamBasicDescription audio_asbd_read(const GuestMemory& mem, GuestAddr a) {
  AudioStreamBasicDescription d;
  d.sample_rate = mem.read_f64(a);
  d.format_id = mem.read_u32(a + 8);
  d.format_flags = mem.read_u32(a + 12);
  d.bytes_per_packet = mem.read_u32(a + 16);
  d.frames_per_packet = mem.read_u32(a + 20);
  d.bytes_per_frame = mem.read_u32(a + 24);
  d.channels_per_frame = mem.read_u32(a + 28);
  d.bits_per_channel = mem.read_u32(a + 32);
  return d;
}

void audio_asbd_write(const GuestMemory& mem, GuestAddr a, const AudioStreamBasicDescription& d) {
  mem.check(a, 40);
  mem.write_f64(a, d.sample_rate);
  mem.write_u32(a + 8, d.format_id);
  mem.write_u32(a + 12, d.format_flags);
  mem.write_u32(a + 16, d.bytes_per_packet);
  mem.write_u32(a + 20, d.frames_per_packet);
  mem.write_u32(a + 24, d.bytes_per_frame);
  mem.write_u32(a + 28, d.channels_per_frame);
  mem.write_u32(a + 32, d.bits_per_channel);
  mem.write_u32(a + 36, 0);
}

GuestAddr audio_guest_alloc(Environment& env, uint64_t size) {
  if (size > std::numeric_limits<GuestSize>::max())
    panic("guest heap exhausted allocating " + std::to_string(size) + " bytes");
  return env.heap.alloc(static_cast<GuestSize>(size));
}

}  // namespace vh
