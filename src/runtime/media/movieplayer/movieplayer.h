// MPMoviePlayerController and MPMoviePlayerViewController: the player's per-object record, its
// load, the playback clock with the per-frame step, the presentation of its view and the method
// tables.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/media/movie/video.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// What a successful load keeps for playback.
struct LoadedMovie {
  bool has_sound_voice = false;
  uint64_t sound_voice = 0;          // the mixer voice, valid with has_sound_voice
  std::vector<uint8_t> file_bytes;   // the whole file: the decoders read samples out of it
  std::vector<uint8_t> picture;      // RGBA, reused for every decoded picture
  std::optional<VideoDecoder> video;
  double sound_sample_rate = 0.0;    // 0 without sound
  double duration = 0.0;
};

struct MoviePlayerState {
  GuestAddr content_url = 0;            // retained
  GuestAddr view = 0;                   // the reference that made it
  GuestAddr owner_view_controller = 0;  // not retained
  std::optional<LoadedMovie> loaded;
  uint32_t playback_state = 0;  // 0 stopped, 1 playing, 2 paused
  uint32_t load_state = 0;      // 0 unknown, 3 playable and play-through OK
  double position = 0.0;
  double clock_origin = 0.0;
  double initial_playback_time = 0.0;
  double end_playback_time = -1.0;
  float natural_width = 0.0f, natural_height = 0.0f;
  uint32_t scaling_mode = 1;
  uint32_t control_style = 2;
  uint32_t movie_control_mode = 0;
  uint32_t repeat_mode = 0;
  bool should_autoplay = true;
  bool use_application_audio_session = true;
  bool fullscreen = false;
  bool view_presented_by_player = false;
  std::optional<uint32_t> saved_screen_orientation;
  double rate = 1.0;               // the playback speed while playing
  int32_t seek_direction = 0;      // 1 seeking forward, -1 backward, 0 not seeking
  double seek_origin = 0.0;        // the clock when seeking began
  double seek_from = 0.0;          // the playback time seeking began at
  uint32_t seek_resume_state = 0;  // the playback state that ending the seek returns to
  uint32_t movie_source_type = 0;  // 0 unknown, 1 file, 2 streaming
  bool allows_air_play = true;
  GuestAddr background_view = 0;   // the reference that made it
  std::vector<double> thumbnail_times;  // requested; answered on a later run-loop pass
};
VH_HOST_STATE_ACCESSORS(MoviePlayerState, mpmovieplayer)

// The player's state, a default one inserted when it has none.
MoviePlayerState& media_movie_player_state(Environment& env, GuestAddr player);
// The player's view, made black and of the screen's portrait size on first use (never nil).
GuestAddr media_movie_player_view(Environment& env, GuestAddr player);

// Loading (movie_player.cpp): true when a loaded movie is present afterwards; a failure is reported
// to the app. Unloading drops the movie, its voice and its picture; nothing is posted.
bool media_movie_player_load(Environment& env, GuestAddr player);
void media_movie_player_unload(Environment& env, GuestAddr player);
// The finish notification with the reason (0 ended, 1 error) and an error or nil; an owning view
// controller is then asked to dismiss itself.
void media_movie_player_finish(Environment& env, GuestAddr player, int64_t reason, GuestAddr error);
void media_movie_player_post(Environment& env, GuestAddr player, std::string_view name);
// A decoder's error during playback. A format this system does not decode stops the emulation
// ("MPMoviePlayerController: " and the text); a damaged movie ends the way a failed load does:
// playback halts, the view goes, the movie is unloaded and the finish carries reason 1 and the
// error. The caller uses nothing of the loaded movie afterwards.
void media_movie_player_decoder_failure(Environment& env, GuestAddr player, std::string_view text);

// Playback (movie_playback.cpp). The playback time is the run loop's clock minus the clock origin
// while playing, else the stored position.
double media_movie_player_current_time(Environment& env, GuestAddr player);
void media_movie_player_play(Environment& env, GuestAddr player);
void media_movie_player_pause(Environment& env, GuestAddr player);
void media_movie_player_stop(Environment& env, GuestAddr player);
// Stops (state 0, position 0) or pauses (state 2, position kept); leaves the playing list.
void media_movie_player_halt(Environment& env, GuestAddr player, uint32_t playback_state);
void media_movie_player_seek(Environment& env, GuestAddr player, double seconds);
// The speed: a positive rate plays at it (starting a player that is not playing), any other
// pauses. The answer is the speed the time moves at: 0 unless playing or seeking.
void media_movie_player_set_rate(Environment& env, GuestAddr player, double rate);
double media_movie_player_rate(Environment& env, GuestAddr player);
// Seeking moves the time at a fixed speed, forward (direction 1) or backward (-1), silently and
// without pictures; ending it shows the picture there and returns to playing or paused.
void media_movie_player_begin_seeking(Environment& env, GuestAddr player, int32_t direction);
void media_movie_player_end_seeking(Environment& env, GuestAddr player);
// Decodes the pictures that have come due, shows the newest, and ends or repeats the movie.
void media_movie_player_frame(Environment& env, GuestAddr player);

// Presentation (movie_playback.cpp): the view full screen in the key window unless it is already
// in a window, turned to landscape for apps older than 3.2; removal restores the screen.
void media_movie_player_present_view(Environment& env, GuestAddr player);
void media_movie_player_remove_view(Environment& env, GuestAddr player);
void media_movie_player_set_fullscreen(Environment& env, GuestAddr player, uint32_t flag);

std::span<const HostMethod> mp_movie_player_methods();
std::span<const HostMethod> mp_movie_player_view_controller_methods();
// presentMoviePlayerViewControllerAnimated: and dismissMoviePlayerViewControllerAnimated.
std::span<const HostMethod> mp_view_controller_category_methods();

}  // namespace vh
