/*
 * Feeds a host audio device from a caller's render function, holding the device from open until
 * destruction.
 */
#include "host/audio.h"

#include <utility>

#include "host/run_module.h"

namespace vh {

std::unique_ptr<HostAudioOutput> HostAudioOutput::open(Render render) {
  std::unique_ptr<HostAudioOutput> out(new HostAudioOutput());
  out->render_ = std::move(render);
  // The device keeps this raw pointer for its callbacks, so the object must stay at its heap
  // address until the close.
  HostAudioDevice device = host_audio_device_open(&HostAudioOutput::callback, out.get());
  if (device.id == 0) return nullptr;
  out->device_ = device.id;
  out->rate_ = device.rate;
  out->channels_ = device.channels;
  out->buffer_frames_ = device.buffer_frames;
  return out;
}

HostAudioOutput::~HostAudioOutput() {
  if (device_ != 0) host_audio_device_close(device_);
}

void HostAudioOutput::start() { host_audio_device_start(device_); }

void HostAudioOutput::callback(void* self, uint8_t* stream, int len) {
  auto* out = static_cast<HostAudioOutput*>(self);
  // len is in bytes, count in floats over all channels: 4096 bytes give 1024, or 512 stereo
  // frames.
  const size_t count = static_cast<size_t>(len) / sizeof(float);
  out->render_(reinterpret_cast<float*>(stream), count, out->channels_);
}

}  // namespace vh
