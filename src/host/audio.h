// The host's audio output: one stream of interleaved 32-bit float frames on the default device,
// or on SDL's dummy driver when the host has no device (the dummy takes the mix at the device
// rate, so sounds still end on a machine without a speaker).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace vh {

class HostAudioOutput {
 public:
  // Called on the device's thread with the buffer to fill: samples, sample count, channels.
  using Render = std::function<void(float*, size_t, int)>;

  // Opens the output paused; none when neither the device nor the dummy driver opens.
  static std::unique_ptr<HostAudioOutput> open(Render render);
  ~HostAudioOutput();
  HostAudioOutput(const HostAudioOutput&) = delete;
  HostAudioOutput& operator=(const HostAudioOutput&) = delete;

  void start();
  uint32_t rate() const { return rate_; }
  int channels() const { return channels_; }
  uint32_t buffer_frames() const { return buffer_frames_; }

 private:
  HostAudioOutput() = default;
  static void callback(void* self, uint8_t* stream, int len);
  Render render_;
  uint32_t device_ = 0;
  uint32_t rate_ = 44100;
  int channels_ = 2;
  uint32_t buffer_frames_ = 0;
};

}  // namespace vh
