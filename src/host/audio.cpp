#include "host/audio.h"

#include <SDL.h>

namespace vh {

namespace {

// Opens the current driver's default output device paused; 0 when it fails.
SDL_AudioDeviceID open_default(void* self, void (*cb)(void*, Uint8*, int), SDL_AudioSpec& got) {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = cb;
  want.userdata = self;
  // No format change: SDL converts, so the callback always sees 32-bit floats.
  return SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
}

}  // namespace

std::unique_ptr<HostAudioOutput> HostAudioOutput::open(Render render) {
  std::unique_ptr<HostAudioOutput> out(new HostAudioOutput());
  out->render_ = std::move(render);
  // The window may already have SDL up; the audio subsystem is counted separately.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec got{};
  SDL_AudioDeviceID dev = 0;
  // A count of 0 means no device: opening ALSA's default then only prints errors. An unknown
  // count (-1) still tries.
  if (SDL_GetNumAudioDevices(0) != 0) dev = open_default(out.get(), &HostAudioOutput::callback, got);
  if (dev == 0) {
    // No device: SDL's dummy driver takes the mix at the device rate, so sounds still end.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    dev = open_default(out.get(), &HostAudioOutput::callback, got);
    if (dev == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
  }
  out->device_ = dev;
  out->rate_ = got.freq > 0 ? static_cast<uint32_t>(got.freq) : 44100;
  out->channels_ = got.channels > 0 ? got.channels : 1;
  out->buffer_frames_ = got.samples;
  return out;
}

HostAudioOutput::~HostAudioOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void HostAudioOutput::start() { SDL_PauseAudioDevice(device_, 0); }

void HostAudioOutput::callback(void* self, uint8_t* stream, int len) {
  auto* out = static_cast<HostAudioOutput*>(self);
  const size_t count = static_cast<size_t>(len) / sizeof(float);
  out->render_(reinterpret_cast<float*>(stream), count, out->channels_);
}

}  // namespace vh
