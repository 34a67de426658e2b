// The audio device itself, in the run module: SDL's audio subsystem on its default output device,
// or on its dummy driver when the host has none.
#include <SDL.h>

#include "host/run_module.h"

namespace vh {

namespace {

// Opens the current driver's default output device paused; 0 when it fails.
SDL_AudioDeviceID open_default(void* user, void (*fill)(void*, Uint8*, int), SDL_AudioSpec& got) {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = fill;
  want.userdata = user;
  // No format change: SDL converts, so the callback always sees 32-bit floats.
  return SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
}

}  // namespace

HostAudioDevice host_audio_device_open(void (*fill)(void* user, uint8_t* bytes, int length), void* user) {
  // The window may already have SDL up; the audio subsystem is counted separately.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {};
  SDL_AudioSpec got{};
  SDL_AudioDeviceID dev = 0;
  // A count of 0 means no device: opening ALSA's default then only prints errors. An unknown
  // count (-1) still tries.
  if (SDL_GetNumAudioDevices(0) != 0) dev = open_default(user, fill, got);
  if (dev == 0) {
    // No device: SDL's dummy driver takes the mix at the device rate, so sounds still end.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {};
    dev = open_default(user, fill, got);
    if (dev == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return {};
    }
  }
  HostAudioDevice device;
  device.id = dev;
  device.rate = got.freq > 0 ? static_cast<uint32_t>(got.freq) : 44100;
  device.channels = got.channels > 0 ? got.channels : 1;
  device.buffer_frames = got.samples;
  return device;
}

void host_audio_device_start(uint32_t id) { SDL_PauseAudioDevice(id, 0); }

void host_audio_device_close(uint32_t id) {
  SDL_CloseAudioDevice(id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace vh
