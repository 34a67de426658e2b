// The catalog of the audio frameworks: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/audio/audio_c.h"
#include "runtime/audio/coremedia.h"
#include "runtime/audio/openal.h"
#include "runtime/audio/player.h"
#include "runtime/audio/session.h"
#include "runtime/audio/audioconverter/audioconverter.h"
#include "runtime/audio/audiofile/audiofile.h"
#include "runtime/audio/audiofile/audiofile_write.h"
#include "runtime/audio/audiofile/stream.h"
#include "runtime/audio/audioqueue/audioqueue.h"
#include "runtime/audio/audiounit/audiounit.h"
#include "runtime/audio/extaudiofile/extaudiofile.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"AudioToolbox", &audio_c_functions, nullptr},
    {"AVFoundation", nullptr, &audio_data_symbols},
    {"OpenAL", &openal_functions, nullptr},
    {"AudioToolbox", &audioqueue_functions, nullptr},
    {"AudioToolbox", &audiofile_functions, nullptr},
    {"AudioToolbox", &audiofile_write_functions, nullptr},
    {"AudioToolbox", &audiofile_stream_functions, nullptr},
    {"AudioToolbox", &extaudiofile_functions, nullptr},
    {"AudioToolbox", &audioconverter_functions, nullptr},
    {"AudioToolbox", &audioformat_functions, nullptr},
    {"AudioToolbox", &audiounit_functions, nullptr},
    {"AudioToolbox", &audiounit_extra_functions, nullptr},
    {"CoreMedia", nullptr, &coremedia_data_symbols},
};

}  // namespace

LibraryCatalog audio_catalog() {
  static const HostClassTable classes[] = {
      audio_player_classes(),
      audio_session_classes(),
  };
  return {kModules, classes, {}};
}

}  // namespace vh
