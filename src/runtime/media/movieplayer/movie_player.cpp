// MPMoviePlayerController's record and properties: defaults made by any method that touches the
// record, the content URL whose load is queued for a later run-loop pass, the load with its
// failure path and autoplay rule, the black view made on first use, the method table and
// destruction. Playback and presentation are in movie_playback.cpp.
#include <algorithm>
#include <bit>
#include <memory>
#include <cmath>
#include <string>
#include <variant>
#include <vector>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/audio/status.h"
#include "runtime/cg/geometry.h"
#include "runtime/audio/mixer/mixer.h"
#include "runtime/audio/mp4.h"
#include "runtime/media/movie/sound.h"
#include "runtime/media/movieplayer/movieplayer.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/view.h"

namespace vh {

// Finds the player's record, or inserts one with the defaults of MoviePlayerState on the first
// touch, so no method depends on an initializer having run. Posting a notification or sending a
// message can run app code that changes the record, so the methods here fetch it again after such
// calls instead of trusting values read earlier.
MoviePlayerState& media_movie_player_state(Environment& env, GuestAddr player) {
  return objc_host_object_get_or_insert<MoviePlayerState>(objc_runtime(env), player);
}

namespace {

MoviePlayerState& state(Environment& env, GuestAddr self) { return media_movie_player_state(env, self); }

void post(Environment& env, GuestAddr player, std::string_view name) { media_movie_player_post(env, player, name); }

// The load runs on a later pass of the main run loop, the player kept alive until then.
void queue_preload(Environment& env, GuestAddr self) {
  // The selector must match its entry in the method table below. Two URL changes in one pass queue
  // two loads; if the first succeeds, the second finds the movie loaded and only repeats the
  // autoplay check.
  const GuestAddr keep[] = {self};
  libc_defer_message_send(env, self, "_preloadContent", {}, keep);
}


// Packs four characters with the first in the highest byte, so "vide" gives 0x76696465. The array
// size of 5 accepts only four-character literals with their terminator, and the uint8_t casts keep
// a character above 0x7F from spreading its sign into the higher bytes.
constexpr uint32_t fourcc(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

// A failed load: load state back to unknown (posted even when it was already), then the finish
// with reason 1 and the error; nothing of the attempt is kept, so the next load tries again.
bool fail_load(Environment& env, GuestAddr self, std::string_view text) {
  GuestAddr error = ns_error_new(env, "MPMoviePlayerErrorDomain", 1, text);
  // Written before the post, so an observer that reads loadState sees 0. The result is always
  // false, which lets a caller end its load with a single return statement.
  state(env, self).load_state = 0;
  post(env, self, "MPMoviePlayerLoadStateDidChangeNotification");
  media_movie_player_finish(env, self, 1, error);
  return false;
}

// A track that cannot be decoded: a format this system does not decode stops the emulation, a
// damaged track fails the load.
bool fail_decode(Environment& env, GuestAddr self, std::string_view text) {
  // Tested before fail_load, because an unsupported format must not reach the app as an ordinary
  // playback error.
  if (audio_failure_is_unsupported(text)) env_guest_crash(env, "MPMoviePlayerController: " + std::string(text));
  return fail_load(env, self, text);
}

// Reads the whole movie, opens the first video track and decodes the first sound track that have
// samples, gives the sound a voice that is not playing yet and posts the four load notifications.
// A loaded movie is not read or announced again.
bool load(Environment& env, GuestAddr self) {
  // Callers use load as a precondition and may call it repeatedly; only the first success does the
  // work. Until the end everything is gathered in locals, so a failure at any step leaves no
  // half-loaded movie in the record.
  if (state(env, self).loaded) return true;
  const GuestAddr url = state(env, self).content_url;
  if (!url) return fail_load(env, self, "no content URL");
  // A BOOL result is meaningful only in the low byte of the returned word: 0x100 counts as NO
  // here. A URL that is not a file fails with the text of a missing connection, since nothing is
  // fetched from a network.
  if ((objc_send_message(env, url, objc_intern_selector(env, "isFileURL"), {}).first & 0xFFu) == 0)
    return fail_load(env, self, "The Internet connection appears to be offline.");
  // A null path becomes an empty string and goes through the same mapping as any other path, so
  // the conversion never receives a null object.
  const GuestAddr path_object = objc_send_named(env, url, "path");
  const std::string path = path_object ? ns_string_to_utf8(env, path_object) : std::string();
  // The app's path is not a host path; it has to be mapped first, and a path without a mapping
  // ends the load.
  const std::optional<MappedPath> mapped = fs_host_path(env_fs(env), path);
  if (!mapped) return fail_load(env, self, "cannot open " + path);
  // The variant holds either the bytes or the text of the failure, so the text must be ruled out
  // before the bytes are taken. The parser and both decoders below report errors in the same way.
  std::variant<std::vector<uint8_t>, std::string> read = env_read_guest_file_or_error(env, mapped->host);
  if (const std::string* text = std::get_if<std::string>(&read)) return fail_load(env, self, "cannot open " + path + ": " + *text);
  const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(read);
  std::variant<MovieFile, std::string> parsed = audio_mp4_parse(bytes);
  if (const std::string* text = std::get_if<std::string>(&parsed)) return fail_load(env, self, *text);
  std::optional<VideoDecoder> video;
  std::optional<MixerSound> sound;
  // The first track of each kind that has samples wins. With an empty video track, then a full
  // video track, two sound tracks and a text track, the second video track and the first sound
  // track are used and the rest is passed over. If either chosen track fails, the whole load
  // fails, even when the other kind has already been opened.
  for (const MovieTrack& track : std::get<MovieFile>(parsed).tracks) {
    if (track.samples.empty()) continue;
    if (track.handler == fourcc("vide") && !video) {
      std::variant<VideoDecoder, std::string> opened = media_video_decoder_open(track, bytes);
      if (const std::string* text = std::get_if<std::string>(&opened)) return fail_decode(env, self, *text);
      video = std::move(std::get<VideoDecoder>(opened));
    } else if (track.handler == fourcc("soun") && !sound) {
      std::variant<MixerSound, std::string> decoded = media_movie_decode_sound(track, bytes);
      if (const std::string* text = std::get_if<std::string>(&decoded)) return fail_decode(env, self, *text);
      sound = std::move(std::get<MixerSound>(decoded));
    }
  }
  // One kind is enough: a movie with only sound or only video loads normally.
  if (!video && !sound) return fail_load(env, self, "The movie contains no playable tracks.");

  LoadedMovie movie;
  double sound_duration = 0.0;
  if (sound) {
    // Samples are stored two to a frame, so half their number is the frame count: 88200 values at
    // 22050 Hz are 44100 frames, or 2.0 seconds. A sample rate of 0 is replaced by 1 to avoid
    // dividing by zero.
    sound_duration = double(sound->samples.size() / 2) / double(sound->sample_rate ? sound->sample_rate : 1);
    movie.sound_sample_rate = double(sound->sample_rate);
  }
  const double video_duration = video ? media_video_duration(*video) : 0.0;
  const float width = video ? float(video->width) : 0.0f, height = video ? float(video->height) : 0.0f;
  // The longer track decides: 10.0 seconds of video with 10.5 of sound gives 10.5. The NaN test is
  // needed because std::max returns its first argument when the comparison is false, so a NaN
  // video duration would otherwise become the movie's duration.
  movie.duration = std::isnan(video_duration) ? sound_duration : std::max(video_duration, sound_duration);
  if (sound) {
    // The decoded sound is moved into the voice here, so its length and sample rate have to be
    // read before this step.
    movie.sound_voice =
        audio_mixer_add_voice(audio_mixer_get(env), std::make_shared<const MixerSound>(std::move(*sound)));
    movie.has_sound_voice = true;
  }
  movie.file_bytes = std::move(bytes);
  movie.video = std::move(video);

  // From here on the record is changed, and all of it before the first notification, so an
  // observer that asks for duration, naturalSize or loadState gets the new movie's values.
  MoviePlayerState& s = state(env, self);
  s.natural_width = width;
  s.natural_height = height;
  // The load state is a bit mask: playable (1) plus playthrough OK (2), both true at once because
  // the whole file has been read.
  s.load_state = 3;
  // The check at the top normally means there is no previous movie. The messages sent to the URL
  // can run app code, though, so if another load finished in between, its voice is taken off the
  // mixer and not left behind without an owner.
  std::optional<LoadedMovie> previous = std::exchange(s.loaded, std::move(movie));
  if (previous && previous->has_sound_voice) audio_mixer_remove_voice(audio_mixer_get(env), previous->sound_voice);
  // A source type the app left unknown is known now: a local file.
  if (s.movie_source_type == 0) {
    // Set before the post for the same reason as the fields above. A type the app chose itself is
    // kept and not announced.
    s.movie_source_type = 1;
    post(env, self, "MPMovieSourceTypeAvailableNotification");
  }
  for (std::string_view name : {"MPMovieMediaTypesAvailableNotification",
                                "MPMovieNaturalSizeAvailableNotification", "MPMovieDurationAvailableNotification",
                                "MPMoviePlayerLoadStateDidChangeNotification",
                                "MPMoviePlayerContentPreloadDidFinishNotification"})
    post(env, self, name);
  return true;
}

// Takes a reference to the URL and queues the load, so the app can still set properties and add
// observers before anything is announced. The old field value is not released, which relies on a
// new record holding no URL. A null URL is stored and queues nothing.
GuestAddr MPMoviePlayerController_initWithContentURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  if (url) objc_retain(env, url);
  state(env, self).content_url = url;
  if (url) queue_preload(env, self);
  return self;
}
// The queued load; it starts playback by itself only for apps built for 3.2 or later, and only
// when nothing has moved the player since it was made. The player of a movie view controller
// waits for its controller to appear: started here, it would put its view full screen into the
// key window before the controller is shown.
void MPMoviePlayerController_preloadContent(Environment& env, GuestAddr self, GuestAddr) {
  // The URL may have been set to null after this pass was queued. Testing it first ends the pass
  // quietly, whereas load would announce a failure for the missing URL.
  if (!state(env, self).content_url || !load(env, self)) return;
  // For older apps only the automatic start is withheld; the movie has already been loaded and
  // announced by now.
  if (ui_sdk_version_below(ui_info_plist_sdk_version(env.bundle), 3, 2)) return;
  // Read after load, because observers of its notifications may have changed the autoplay flag,
  // the playback state or the position. If one of them has already moved the player, it is not
  // started again.
  const MoviePlayerState& s = state(env, self);
  if (s.should_autoplay && s.playback_state == 0 && s.position == 0.0 && !s.owner_view_controller)
    media_movie_player_play(env, self);
}
// Loads at once instead of on a later pass, and does not start playback. The result can be dropped
// because a failure has already been announced by fail_load.
void MPMoviePlayerController_prepareToPlay(Environment& env, GuestAddr self, GuestAddr) { load(env, self); }
GuestAddr MPMoviePlayerController_contentURL(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self).content_url;
}
void MPMoviePlayerController_setContentURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  // Playback is halted while the record still holds the old URL and the old movie.
  media_movie_player_halt(env, self, 0);
  if (url) objc_retain(env, url);
  // The new URL is retained before the old one is released: if the app sets the same object again,
  // the reverse order could free it.
  objc_release(env, std::exchange(state(env, self).content_url, url));
  // Without this step load would find the old movie still in place and return without reading the
  // new URL.
  media_movie_player_unload(env, self);
  post(env, self, "MPMoviePlayerNowPlayingMovieDidChangeNotification");
  if (url) queue_preload(env, self);
}

// The guest's BOOL is the argument word's low byte.
template <bool MoviePlayerState::*Field>
void set_flag(Environment& env, GuestAddr self, GuestAddr, uint32_t value) {
  // The member pointer gives each flag its own setter for the method table. Only the low byte
  // counts: 0x100 stores false and 0x101 stores true.
  state(env, self).*Field = (value & 0xFFu) != 0;
}

// Stores any value as given and posts even when the mode is unchanged.
void MPMoviePlayerController_setScalingMode(Environment& env, GuestAddr self, GuestAddr, uint32_t mode) {
  state(env, self).scaling_mode = mode;
  post(env, self, "MPMoviePlayerScalingModeDidChangeNotification");
}

GuestAddr MPMoviePlayerController_view(Environment& env, GuestAddr self, GuestAddr) {
  return media_movie_player_view(env, self);
}
GuestAddr MPMoviePlayerController_backgroundColor(Environment& env, GuestAddr self, GuestAddr) {
  // The colour belongs to the view and not to the record, so even reading it creates the view if
  // there is none yet.
  return objc_send_named(env, media_movie_player_view(env, self), "backgroundColor");
}
void MPMoviePlayerController_setBackgroundColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr color) {
  objc_send_named(env, media_movie_player_view(env, self), "setBackgroundColor:", {color});
}

// Reports only whether a load has succeeded; asking does not start one.
bool MPMoviePlayerController_isPreparedToPlay(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self).loaded.has_value();
}
double MPMoviePlayerController_currentPlaybackTime(Environment& env, GuestAddr self, GuestAddr) {
  return media_movie_player_current_time(env, self);
}
void MPMoviePlayerController_setCurrentPlaybackTime(Environment& env, GuestAddr self, GuestAddr, double t) {
  // A seek needs a loaded movie, so this may load it on the spot. If that fails the seek is
  // dropped, and the app has the finish notification instead.
  if (load(env, self)) media_movie_player_seek(env, self, t);
}
void MPMoviePlayerController_play(Environment& env, GuestAddr self, GuestAddr) { media_movie_player_play(env, self); }
void MPMoviePlayerController_pause(Environment& env, GuestAddr self, GuestAddr) { media_movie_player_pause(env, self); }
void MPMoviePlayerController_stop(Environment& env, GuestAddr self, GuestAddr) { media_movie_player_stop(env, self); }
void MPMoviePlayerController_setFullscreen(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  media_movie_player_set_fullscreen(env, self, flag);
}
// The animated argument is ignored; both forms make the same change.
void MPMoviePlayerController_setFullscreen_animated(Environment& env, GuestAddr self, GuestAddr, uint32_t flag,
                                                    uint32_t) {
  media_movie_player_set_fullscreen(env, self, flag);
}
// Gives 0.0 until a movie is loaded and does not load one itself. It also answers
// playableDuration, since a loaded file has been read whole.
double MPMoviePlayerController_duration(Environment& env, GuestAddr self, GuestAddr) {
  const MoviePlayerState& s = state(env, self);
  return s.loaded ? s.loaded->duration : 0.0;
}
// Negative times and NaN start at the beginning.
void MPMoviePlayerController_setInitialPlaybackTime(Environment& env, GuestAddr self, GuestAddr, double t) {
  // The test is written as "greater than zero" because every comparison with NaN is false: NaN and
  // -3.0 both give 0.0, while 4.5 is kept.
  state(env, self).initial_playback_time = t > 0.0 ? t : 0.0;
}
// Unlike the start time, the end time is stored as given, negative values and NaN included.
void MPMoviePlayerController_setEndPlaybackTime(Environment& env, GuestAddr self, GuestAddr, double t) {
  state(env, self).end_playback_time = t;
}
// The size comes from the last successful load; a movie with sound only gives 0 by 0.
CGSize MPMoviePlayerController_naturalSize(Environment& env, GuestAddr self, GuestAddr) {
  const MoviePlayerState& s = state(env, self);
  return CGSize{s.natural_width, s.natural_height};
}
void MPMoviePlayerController_thumbnailImageAtTime(Environment& env, GuestAddr, GuestAddr, double, uint32_t) {
  // This form would have to return an image at once, so it stops the emulation; the request form
  // further down can answer later with an error.
  env_guest_crash(env, "MPMoviePlayerController thumbnailImageAtTime:timeOption: is not implemented yet");
}

// The kinds of track the loaded movie has: 1 video, 2 sound.
uint32_t MPMoviePlayerController_movieMediaTypes(Environment& env, GuestAddr self, GuestAddr) {
  const MoviePlayerState& s = state(env, self);
  if (!s.loaded) return 0;
  // A movie with both kinds gives 3, one with sound only gives 2.
  return (s.loaded->video ? 1u : 0u) | (s.loaded->has_sound_voice ? 2u : 0u);
}
float MPMoviePlayerController_currentPlaybackRate(Environment& env, GuestAddr self, GuestAddr) {
  return float(media_movie_player_rate(env, self));
}
void MPMoviePlayerController_setCurrentPlaybackRate(Environment& env, GuestAddr self, GuestAddr, float rate) {
  media_movie_player_set_rate(env, self, rate);
}
void MPMoviePlayerController_beginSeekingForward(Environment& env, GuestAddr self, GuestAddr) {
  // The sign carries the direction: 1 is forward and -1 backward.
  media_movie_player_begin_seeking(env, self, 1);
}
void MPMoviePlayerController_beginSeekingBackward(Environment& env, GuestAddr self, GuestAddr) {
  media_movie_player_begin_seeking(env, self, -1);
}
void MPMoviePlayerController_endSeeking(Environment& env, GuestAddr self, GuestAddr) {
  media_movie_player_end_seeking(env, self);
}
// A view under the picture, made on first use to fill the player's view.
GuestAddr MPMoviePlayerController_backgroundView(Environment& env, GuestAddr self, GuestAddr) {
  // Made once and then kept, so the app gets the same view each time and can add its own content
  // to it.
  if (GuestAddr made = state(env, self).background_view) return made;
  const GuestAddr view = media_movie_player_view(env, self);
  const CGRect frame = ui_view_frame(env, view);
  // Only the size is taken from the player's view: a subview's frame is in its parent's
  // coordinates, so the origin is 0, 0 wherever the parent stands. Floats travel as argument words
  // by their bit pattern, so 320.0 is passed as 0x43A00000; a plain conversion to an integer would
  // pass the wrong number.
  const uint32_t bounds[] = {0, 0, std::bit_cast<uint32_t>(frame.size.width), std::bit_cast<uint32_t>(frame.size.height)};
  GuestAddr background = objc_send_class_message(env, "UIView", "alloc", {}).first;
  background = objc_send_message(env, background, objc_intern_selector(env, "initWithFrame:"), bounds).first;
  // 18 is flexible width (2) plus flexible height (16), so the view goes on filling its parent
  // when that is resized.
  objc_send_named(env, background, "setAutoresizingMask:", {18});
  // Index 0 puts it below any subviews that are already there.
  objc_send_named(env, view, "insertSubview:atIndex:", {background, 0});
  // The record keeps the reference that came from alloc, and dealloc releases it.
  state(env, self).background_view = background;
  return background;
}
// Thumbnails are not made (a limit of this system): each requested time is answered on a later
// run-loop pass by the finish notification with its time and an error.
void MPMoviePlayerController_requestThumbnailImagesAtTimes(Environment& env, GuestAddr self, GuestAddr,
                                                           GuestAddr times, uint32_t) {
  std::vector<double> wanted;
  const GuestAddr double_value = objc_intern_selector(env, "doubleValue");
  for (GuestAddr number : ns_array_to_vec(env, times)) {
    const auto [lo, hi] = objc_send_message(env, number, double_value);
    // A double comes back in two 32-bit words, the low one first: 1.0 arrives as 0 and 0x3FF00000.
    wanted.push_back(std::bit_cast<double>(uint64_t{hi} << 32 | lo));
  }
  if (wanted.empty()) return;
  // A list that is not empty means a pass is already waiting. A request for 1.0 followed by one
  // for 2.0 and 3.0 before that pass therefore gives one pass and three notifications. This must
  // be read before the new times are added.
  const bool queued = !state(env, self).thumbnail_times.empty();
  std::vector<double>& pending = state(env, self).thumbnail_times;
  pending.insert(pending.end(), wanted.begin(), wanted.end());
  if (queued) return;
  const GuestAddr keep[] = {self};
  libc_defer_message_send(env, self, "_finishThumbnailRequests", {}, keep);
}
void MPMoviePlayerController_finishThumbnailRequests(Environment& env, GuestAddr self, GuestAddr) {
  // The list is taken out of the record before anything is posted. An observer that requests more
  // thumbnails then starts a new list and queues a new pass, and does not alter the one being
  // walked here.
  const std::vector<double> times = std::exchange(state(env, self).thumbnail_times, {});
  const GuestAddr name = ns_string_intern(env, "MPMoviePlayerThumbnailImageRequestDidFinishNotification");
  for (double t : times) {
    const NsPair pairs[] = {
        {ns_string_intern(env, "MPMoviePlayerThumbnailTimeKey"), ns_number_new_autoreleased(env, NumberValue::of_double(t))},
        {ns_string_intern(env, "MPMoviePlayerThumbnailErrorKey"),
         ns_error_new(env, "MPMoviePlayerErrorDomain", 1, "The thumbnail could not be made.")},
    };
    const GuestAddr info = ns_dictionary_from_pairs(env, pairs);
    ns_notification_center_post(env, ns_notification_new_autoreleased(env, name, self, info));
    // The dictionary is this method's own reference and is dropped once its notification has been
    // posted; a new one is built for each time.
    objc_release(env, info);
  }
}
void MPMoviePlayerController_cancelAllThumbnailImageRequests(Environment& env, GuestAddr self, GuestAddr) {
  // A pass that is already queued still runs, finds the list empty and posts nothing. If new times
  // are requested before it runs, it answers them, and the second pass finds nothing left.
  state(env, self).thumbnail_times.clear();
}
// A local movie has no network access or error log and no timed metadata; AirPlay never starts.
GuestAddr MPMoviePlayerController_nil(Environment&, GuestAddr, GuestAddr) { return 0; }
bool MPMoviePlayerController_no(Environment&, GuestAddr, GuestAddr) { return false; }
// A view that the app placed stays in its superview. One that the player presented itself (a
// paused player, or fullscreen) is taken away, so that neither a black view nor a turned screen
// outlives the player.
void MPMoviePlayerController_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The order matters: the view is taken down and the movie unloaded while the record still holds
  // them, since unloading also invalidates the view. The references follow, and the object itself
  // is freed last.
  media_movie_player_remove_view(env, self);
  media_movie_player_unload(env, self);
  const MoviePlayerState& s = state(env, self);
  // Copied out before the first release, because a release can run the dealloc code of other
  // objects.
  const GuestAddr url = s.content_url, view = s.view, background = s.background_view;
  objc_release(env, url);
  objc_release(env, background);
  objc_release(env, view);
  objc_free_object(env, self);
}

// Maps each selector to its host function. Plain fields use the generic getters and setters, while
// BOOL setters go through set_flag for its low-byte rule. Functions here that send messages or
// post notifications are not marked leaf: scalingMode only reads and is marked, setScalingMode:
// posts and is not. Check the mark whenever a function's body changes. The names with a leading
// underscore are the targets of the deferred sends above.
const HostMethod kMoviePlayerMethods[] = {
    {"initWithContentURL:", host_fn<&MPMoviePlayerController_initWithContentURL>},
    {"_preloadContent", host_fn<&MPMoviePlayerController_preloadContent>},
    {"contentURL", host_fn<&MPMoviePlayerController_contentURL>, HostCallKind::leaf},
    {"setContentURL:", host_fn<&MPMoviePlayerController_setContentURL>},
    {"movieControlMode", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::movie_control_mode>>,
     HostCallKind::leaf},
    {"setMovieControlMode:", host_fn<&objc_state_set<MoviePlayerState, &MoviePlayerState::movie_control_mode>>,
     HostCallKind::leaf},
    {"controlStyle", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::control_style>>, HostCallKind::leaf},
    {"setControlStyle:", host_fn<&objc_state_set<MoviePlayerState, &MoviePlayerState::control_style>>,
     HostCallKind::leaf},
    {"repeatMode", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::repeat_mode>>, HostCallKind::leaf},
    {"setRepeatMode:", host_fn<&objc_state_set<MoviePlayerState, &MoviePlayerState::repeat_mode>>, HostCallKind::leaf},
    {"scalingMode", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::scaling_mode>>, HostCallKind::leaf},
    {"setScalingMode:", host_fn<&MPMoviePlayerController_setScalingMode>},
    {"shouldAutoplay", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::should_autoplay>>,
     HostCallKind::leaf},
    {"setShouldAutoplay:", host_fn<&set_flag<&MoviePlayerState::should_autoplay>>, HostCallKind::leaf},
    {"useApplicationAudioSession",
     host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::use_application_audio_session>>,
     HostCallKind::leaf},
    {"setUseApplicationAudioSession:", host_fn<&set_flag<&MoviePlayerState::use_application_audio_session>>,
     HostCallKind::leaf},
    {"view", host_fn<&MPMoviePlayerController_view>},
    {"backgroundColor", host_fn<&MPMoviePlayerController_backgroundColor>},
    {"setBackgroundColor:", host_fn<&MPMoviePlayerController_setBackgroundColor>},
    {"isFullscreen", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::fullscreen>>, HostCallKind::leaf},
    {"setFullscreen:", host_fn<&MPMoviePlayerController_setFullscreen>},
    {"setFullscreen:animated:", host_fn<&MPMoviePlayerController_setFullscreen_animated>},
    {"play", host_fn<&MPMoviePlayerController_play>},
    {"prepareToPlay", host_fn<&MPMoviePlayerController_prepareToPlay>},
    {"isPreparedToPlay", host_fn<&MPMoviePlayerController_isPreparedToPlay>, HostCallKind::leaf},
    {"pause", host_fn<&MPMoviePlayerController_pause>},
    {"stop", host_fn<&MPMoviePlayerController_stop>},
    {"playbackState", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::playback_state>>,
     HostCallKind::leaf},
    {"loadState", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::load_state>>, HostCallKind::leaf},
    {"currentPlaybackTime", host_fn<&MPMoviePlayerController_currentPlaybackTime>, HostCallKind::leaf},
    {"setCurrentPlaybackTime:", host_fn<&MPMoviePlayerController_setCurrentPlaybackTime>},
    {"duration", host_fn<&MPMoviePlayerController_duration>, HostCallKind::leaf},
    {"playableDuration", host_fn<&MPMoviePlayerController_duration>, HostCallKind::leaf},
    {"initialPlaybackTime", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::initial_playback_time>>,
     HostCallKind::leaf},
    {"setInitialPlaybackTime:", host_fn<&MPMoviePlayerController_setInitialPlaybackTime>, HostCallKind::leaf},
    {"endPlaybackTime", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::end_playback_time>>,
     HostCallKind::leaf},
    {"setEndPlaybackTime:", host_fn<&MPMoviePlayerController_setEndPlaybackTime>, HostCallKind::leaf},
    {"naturalSize", host_fn<&MPMoviePlayerController_naturalSize>, HostCallKind::leaf},
    {"thumbnailImageAtTime:timeOption:", host_fn<&MPMoviePlayerController_thumbnailImageAtTime>},
    {"dealloc", host_fn<&MPMoviePlayerController_dealloc>},
    {"movieMediaTypes", host_fn<&MPMoviePlayerController_movieMediaTypes>, HostCallKind::leaf},
    {"movieSourceType", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::movie_source_type>>,
     HostCallKind::leaf},
    {"setMovieSourceType:", host_fn<&objc_state_set<MoviePlayerState, &MoviePlayerState::movie_source_type>>,
     HostCallKind::leaf},
    {"allowsAirPlay", host_fn<&objc_state_get<MoviePlayerState, &MoviePlayerState::allows_air_play>>,
     HostCallKind::leaf},
    {"setAllowsAirPlay:", host_fn<&set_flag<&MoviePlayerState::allows_air_play>>, HostCallKind::leaf},
    {"isAirPlayVideoActive", host_fn<&MPMoviePlayerController_no>, HostCallKind::leaf},
    {"accessLog", host_fn<&MPMoviePlayerController_nil>, HostCallKind::leaf},
    {"errorLog", host_fn<&MPMoviePlayerController_nil>, HostCallKind::leaf},
    {"timedMetadata", host_fn<&MPMoviePlayerController_nil>, HostCallKind::leaf},
    {"currentPlaybackRate", host_fn<&MPMoviePlayerController_currentPlaybackRate>, HostCallKind::leaf},
    {"setCurrentPlaybackRate:", host_fn<&MPMoviePlayerController_setCurrentPlaybackRate>},
    {"beginSeekingForward", host_fn<&MPMoviePlayerController_beginSeekingForward>},
    {"beginSeekingBackward", host_fn<&MPMoviePlayerController_beginSeekingBackward>},
    {"endSeeking", host_fn<&MPMoviePlayerController_endSeeking>},
    {"backgroundView", host_fn<&MPMoviePlayerController_backgroundView>},
    {"requestThumbnailImagesAtTimes:timeOption:", host_fn<&MPMoviePlayerController_requestThumbnailImagesAtTimes>},
    {"_finishThumbnailRequests", host_fn<&MPMoviePlayerController_finishThumbnailRequests>},
    {"cancelAllThumbnailImageRequests", host_fn<&MPMoviePlayerController_cancelAllThumbnailImageRequests>,
     HostCallKind::leaf},
};

}  // namespace

// True means a movie is in the record, whether it was there before or has just been loaded. After
// false, the failure has already been announced.
bool media_movie_player_load(Environment& env, GuestAddr player) { return load(env, player); }

// Drops what a load made, its mixer voice and the view's picture with it; the load state goes back
// to unknown without a notification.
void media_movie_player_unload(Environment& env, GuestAddr player) {
  // The movie is moved out first, so the record already reads as not loaded during the steps
  // below; the movie itself is destroyed when this function returns. The URL stays, so a later
  // load can read the file again.
  std::optional<LoadedMovie> loaded = std::exchange(state(env, player).loaded, std::nullopt);
  // The mixer holds the voice separately from the record, so it has to be removed explicitly.
  if (loaded && loaded->has_sound_voice) audio_mixer_remove_voice(audio_mixer_get(env), loaded->sound_voice);
  // Reads the field directly, so that unloading does not create a view merely to redraw it.
  if (GuestAddr view = state(env, player).view) ca_invalidate(env, view);
  state(env, player).load_state = 0;
}

void media_movie_player_decoder_failure(Environment& env, GuestAddr player, std::string_view text) {
  if (audio_failure_is_unsupported(text)) env_guest_crash(env, "MPMoviePlayerController: " + std::string(text));
  // Everything is taken down before fail_load posts, so an observer that reacts by playing again
  // starts from an unloaded player and a fresh load. The halt is skipped when the playback state
  // is already 0.
  if (state(env, player).playback_state != 0) media_movie_player_halt(env, player, 0);
  media_movie_player_remove_view(env, player);
  media_movie_player_unload(env, player);
  fail_load(env, player, text);
}

// Sends a notification without user info, with the player as its object so that observers can
// filter on it.
void media_movie_player_post(Environment& env, GuestAddr player, std::string_view name) {
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, ns_string_intern(env, name), player, 0));
}

void media_movie_player_finish(Environment& env, GuestAddr player, int64_t reason, GuestAddr error) {
  NumberValue value;
  value.kind = NumberValue::Kind::Int;
  value.i = reason;
  std::vector<NsPair> pairs = {
      {ns_string_intern(env, "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey"),
       ns_number_new_autoreleased(env, value)}};
  // The error key is present only when there is an error, so an app can test for the key itself;
  // callers pass 0 for a finish without one.
  if (error) pairs.push_back({ns_string_intern(env, "error"), error});
  GuestAddr info = ns_dictionary_from_pairs(env, pairs);
  GuestAddr name = ns_string_intern(env, "MPMoviePlayerPlaybackDidFinishNotification");
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, name, player, info));
  objc_release(env, info);
  // The owner is read after the post, so observers hear of the finish before the dismissal starts,
  // and a change they make to the owner is respected. The argument 1 asks for an animated
  // dismissal.
  if (GuestAddr owner = state(env, player).owner_view_controller)
    objc_send_named(env, owner, "dismissModalViewControllerAnimated:", {1});
}

// Makes the view on the first request and returns the same one afterwards. Its starting size is
// the full portrait screen, 768 by 1024 on iPad and 320 by 480 otherwise. The record keeps the
// reference from alloc until dealloc.
GuestAddr media_movie_player_view(Environment& env, GuestAddr player) {
  if (GuestAddr view = state(env, player).view) return view;
  const float w = env.ipad ? 768.0f : 320.0f, h = env.ipad ? 1024.0f : 480.0f;
  // The four words are x, y, width and height, with the sizes passed as float bit patterns; 0 has
  // the same bits in both forms.
  const uint32_t frame[] = {0, 0, std::bit_cast<uint32_t>(w), std::bit_cast<uint32_t>(h)};
  GuestAddr view = objc_send_class_message(env, "UIView", "alloc", {}).first;
  view = objc_send_message(env, view, objc_intern_selector(env, "initWithFrame:"), frame).first;
  GuestAddr black = objc_send_class_message(env, "UIColor", "blackColor", {}).first;
  objc_send_named(env, view, "setBackgroundColor:", {black});
  state(env, player).view = view;
  return view;
}

std::span<const HostMethod> mp_movie_player_methods() { return kMoviePlayerMethods; }

}  // namespace vh
