#include "runtime/audio/state.h"

namespace vh {

AvAudioSessionState audio_session_state_default() {
  AvAudioSessionState s;
  s.category = "AVAudioSessionCategorySoloAmbient";
  s.mode = "AVAudioSessionModeDefault";
  return s;
}

}  // namespace vh
