// A real Environment for the audio tests whose mixer has no device: nothing renders or drains
// unless the test does, so what the mixer holds is exact.
#pragma once
#include <memory>
#include <string>
#include <variant>

#include "../core/core_env.h"
#include "runtime/audio/state.h"
#include "runtime/audio/mixer/mixer.h"

namespace vh::test {

inline std::variant<std::unique_ptr<Environment>, std::string> make_audio_env(const TempApp& app) {
  ImageSpec spec;
  spec.code = {0xE3A00000, 0xE12FFF1E};
  auto r = make_env(build_image(spec), app);
  if (r.index() != 0) return r;
  Environment& env = *std::get<0>(r);
  env.cpu->set_sp(0x3FFF0000);
  auto& mixer = env_state<AudioState>(env).mixer;
  mixer = std::make_unique<Mixer>();
  mixer->shared->output_rate = 44100;
  return r;
}

}  // namespace vh::test
