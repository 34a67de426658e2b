// MPMoviePlayerController's playback: the clock, play, pause, stop and seeking, the frame step that
// decodes the pictures that have come due and shows the newest, the end of the movie (repeat or
// finish), the presentation of the player's view with the landscape turn of old apps, the
// fullscreen property, and MPMoviePlayerViewController with its two UIViewController methods.
#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/bundle.h"
#include "host/window.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/media/mediaplayer/mediaplayer.h"
#include "runtime/media/mediaplayer/mediaplayer_internal.h"
#include "runtime/audio/mixer/mixer.h"
#include "runtime/media/movieplayer/movieplayer.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/app.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/device_family.h"
#include "runtime/media/records/movie_player.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

MoviePlayerState& movie_state(Environment& env, GuestAddr self) { return media_movie_player_state(env, self); }

// Argument arrays hold 32-bit words, so a float travels as its raw bits: 320.0 becomes 0x43A00000,
// where a plain conversion would send the integer 320.
uint32_t float_bits(float f) { return std::bit_cast<uint32_t>(f); }

double now(Environment& env) { return env_monotonic_seconds(env); }

// Each player in this list holds one retain, taken in media_movie_player_play and given back by an
// autorelease where the entry is erased; the two must stay paired.
std::vector<GuestAddr>& playing_list(Environment& env) { return mediaplayer_state(env).playing_movie_players; }

bool is_listed(Environment& env, GuestAddr player) {
  const std::vector<GuestAddr>& list = playing_list(env);
  return std::find(list.begin(), list.end(), player) != list.end();
}

void set_sound_playing(Environment& env, GuestAddr player, bool on) {
  const MoviePlayerState& s = movie_state(env, player);
  if (s.loaded && s.loaded->has_sound_voice) audio_mixer_set_playing(audio_mixer_get(env), s.loaded->sound_voice, on);
}

// The sound track plays at the player's rate.
void set_sound_rate(Environment& env, GuestAddr player) {
  const MoviePlayerState& s = movie_state(env, player);
  if (s.loaded && s.loaded->has_sound_voice)
    audio_mixer_set_rate_and_balance(audio_mixer_get(env), s.loaded->sound_voice, float(s.rate), 1.0f, 1.0f);
}

constexpr double kSeekSpeed = 2.0;  // seconds of movie per second while seeking
constexpr double kMaxRate = 16.0;

// Stores the state before posting, so observers already read the new one, and posts only on a
// change. Observers may play, pause or stop in turn, so re-read state afterwards.
void set_playback_state(Environment& env, GuestAddr player, uint32_t playback_state) {
  if (std::exchange(movie_state(env, player).playback_state, playback_state) != playback_state)
    media_movie_player_post(env, player, "MPMoviePlayerPlaybackStateDidChangeNotification");
}

// The content mode the compositor places the picture by, for each scaling mode.
uint32_t content_mode(uint32_t scaling_mode) {
  // These are the public MediaPlayer and UIKit values: no scaling centres the picture, fill
  // stretches it, and an unknown mode falls back to aspect fit.
  switch (scaling_mode) {
    case 0: return 4;
    case 2: return 2;
    case 3: return 0;
    default: return 1;
  }
}

// Every playing player once per frame; one that an earlier player's notification stopped or
// paused in the same pass is not stepped.
void step_playing_players(Environment& env) {
  // A copy, because stepping a player can erase it from the list. Seeking players (states 4 and 5)
  // stay listed but are not stepped, so their picture stands still until the seek ends.
  const std::vector<GuestAddr> players = playing_list(env);
  for (GuestAddr p : players)
    if (is_listed(env, p) && movie_state(env, p).playback_state == 1) media_movie_player_frame(env, p);
}

// ---- presentation ----

// An app's MinimumOSVersion (none counts as 3.2) is below 3.2.
bool minimum_version_below_3_2(const AppBundle& bundle) {
  return ui_version_text_below(bundle_info_string(bundle, "MinimumOSVersion").value_or("3.2"), 3, 2);
}

// Radians for the public interface orientations: 2 is upside down, 3 and 4 are the two landscapes,
// and the rest need no turn.
float rotation_angle(uint32_t orientation) {
  switch (orientation) {
    case 2: return 3.1415927f;
    case 3: return 1.5707964f;
    case 4: return -1.5707964f;
    default: return 0.0f;
  }
}

bool landscape(uint32_t orientation) { return orientation == 3 || orientation == 4; }

// The host window to the emulated screen in the orientation, when there is a window.
void resize_host_window(Environment& env, uint32_t orientation) {
  if (HostWindow* w = ui_host_window(env)) {
    const UiScreenGeometry g = ui_screen_geometry(env.ipad, orientation);
    host_resize_window(*w, g.window_width, g.window_height);
  }
}

// ---- MPMoviePlayerViewController ----

GuestAddr controller_player(Environment& env, GuestAddr controller) {
  const MpMoviePlayerViewControllerState* r = objc_record_peek<MpMoviePlayerViewControllerState>(env, controller);
  return r ? r->movie_player : 0;
}

// The superclass initialiser's result replaces self, since it may be another object. The player's
// reference from alloc moves into the controller's record and is released in dealloc; the player's
// pointer back takes no retain, which avoids a cycle.
GuestAddr MPMoviePlayerViewController_initWithContentURL(Environment& env, GuestAddr self, GuestAddr,
                                                         GuestAddr url) {
  const GuestAddr controller = ui_view_controller_super_send(env, self, "initWithNibName:bundle:", {0, 0});
  if (!controller) return 0;
  GuestAddr player = objc_send_class_message(env, "MPMoviePlayerController", "alloc", {}).first;
  player = objc_send_named(env, player, "initWithContentURL:", {url});
  MoviePlayerState& s = movie_state(env, player);
  s.owner_view_controller = controller;
  s.view_presented_by_player = false;
  mp_movie_player_view_controller_record(env, controller).movie_player = player;
  return controller;
}
GuestAddr MPMoviePlayerViewController_moviePlayer(Environment& env, GuestAddr self, GuestAddr) {
  return controller_player(env, self);
}
void MPMoviePlayerViewController_loadView(Environment& env, GuestAddr self, GuestAddr) {
  const GuestAddr view = media_movie_player_view(env, controller_player(env, self));
  const UiScreenGeometry g = ui_screen_geometry(env.ipad, 1);
  const uint32_t frame[] = {0, 0, float_bits(g.portrait_width), float_bits(g.portrait_height)};
  objc_send_message(env, view, objc_intern_selector(env, "setFrame:"), frame);
  // 18 is flexible width (2) plus flexible height (16).
  objc_send_named(env, view, "setAutoresizingMask:", {18});
  objc_send_named(env, self, "setView:", {view});
}
void MPMoviePlayerViewController_viewDidAppear(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  ui_view_controller_super_send(env, self, "viewDidAppear:", {animated != 0 ? 1u : 0u});
  const GuestAddr player = controller_player(env, self);
  if (player && movie_state(env, player).should_autoplay) media_movie_player_play(env, player);
}
// Halting to state 0 also rewinds the position. The view belongs to the controller here, so the
// player does not remove it.
void MPMoviePlayerViewController_viewDidDisappear(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  ui_view_controller_super_send(env, self, "viewDidDisappear:", {animated != 0 ? 1u : 0u});
  const GuestAddr player = controller_player(env, self);
  if (player && movie_state(env, player).playback_state != 0) media_movie_player_halt(env, player, 0);
}
bool MPMoviePlayerViewController_shouldAutorotate(Environment&, GuestAddr, GuestAddr, uint32_t) { return true; }
// The back pointer is cleared before the release because the player may outlive the controller.
// The superclass call comes last, since it frees the object.
void MPMoviePlayerViewController_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<MpMoviePlayerViewControllerState> r = objc_record_take<MpMoviePlayerViewControllerState>(env, self);
      r && r->movie_player) {
    movie_state(env, r->movie_player).owner_view_controller = 0;
    objc_release(env, r->movie_player);
  }
  ui_view_controller_super_send(env, self, "dealloc");
}

void UIViewController_presentMoviePlayerViewControllerAnimated(Environment& env, GuestAddr self, GuestAddr,
                                                              GuestAddr controller) {
  objc_send_named(env, self, "presentModalViewController:animated:", {controller, 1});
}
void UIViewController_dismissMoviePlayerViewControllerAnimated(Environment& env, GuestAddr self, GuestAddr) {
  objc_send_named(env, self, "dismissModalViewControllerAnimated:", {1});
}

const HostMethod kViewControllerMethods[] = {
    {"initWithContentURL:", host_fn<&MPMoviePlayerViewController_initWithContentURL>},
    {"moviePlayer", host_fn<&MPMoviePlayerViewController_moviePlayer>, HostCallKind::leaf},
    {"loadView", host_fn<&MPMoviePlayerViewController_loadView>},
    {"viewDidAppear:", host_fn<&MPMoviePlayerViewController_viewDidAppear>},
    {"viewDidDisappear:", host_fn<&MPMoviePlayerViewController_viewDidDisappear>},
    {"shouldAutorotateToInterfaceOrientation:", host_fn<&MPMoviePlayerViewController_shouldAutorotate>,
     HostCallKind::leaf},
    {"dealloc", host_fn<&MPMoviePlayerViewController_dealloc>},
};

const HostMethod kViewControllerCategoryMethods[] = {
    {"presentMoviePlayerViewControllerAnimated:", host_fn<&UIViewController_presentMoviePlayerViewControllerAnimated>},
    {"dismissMoviePlayerViewControllerAnimated", host_fn<&UIViewController_dismissMoviePlayerViewControllerAnimated>},
};

}  // namespace

// While seeking, 3 s forward from 10 give 10 + 2 * 3 = 16, held between 0 and a known duration.
// While playing, the time is derived from clock_origin: origin 100, now 104 and rate 2 give 8.
// Otherwise the stored position counts.
double media_movie_player_current_time(Environment& env, GuestAddr player) {
  const MoviePlayerState& s = movie_state(env, player);
  if (s.seek_direction != 0) {
    const double t = s.seek_from + s.seek_direction * kSeekSpeed * (now(env) - s.seek_origin);
    const double end = s.loaded ? s.loaded->duration : 0.0;
    return std::isnan(t) ? s.seek_from : std::clamp(t, 0.0, std::isnan(end) ? t : std::max(end, 0.0));
  }
  return s.playback_state == 1 ? (now(env) - s.clock_origin) * s.rate : s.position;
}

// Changes speed without a jump in time. The time is read under the old rate, then clock_origin is
// moved to fit the new one: at time 8 with now 104, rate 4 puts the origin at 102. Zero, negative
// and NaN rates pause.
void media_movie_player_set_rate(Environment& env, GuestAddr player, double rate) {
  if (!(rate > 0.0)) {
    media_movie_player_pause(env, player);
    return;
  }
  const double t = media_movie_player_current_time(env, player);
  MoviePlayerState& s = movie_state(env, player);
  s.rate = std::min(rate, kMaxRate);
  if (s.playback_state != 1) return media_movie_player_play(env, player);
  s.clock_origin = now(env) - t / s.rate;
  set_sound_rate(env, player);
}

// The stored rate is kept through a pause but reported as 0 unless playing; a seek reports its own
// speed, signed by direction.
double media_movie_player_rate(Environment& env, GuestAddr player) {
  const MoviePlayerState& s = movie_state(env, player);
  if (s.seek_direction != 0) return s.seek_direction * kSeekSpeed;
  return s.playback_state == 1 ? s.rate : 0.0;
}

// Starts a seek or turns a running one around. Time is read before the direction changes, so a
// turn continues from where the first seek got to. A repeat in the same direction returns early
// and keeps its origin.
void media_movie_player_begin_seeking(Environment& env, GuestAddr player, int32_t direction) {
  if (!media_movie_player_load(env, player)) return;
  if (movie_state(env, player).seek_direction == direction) return;
  const double t = media_movie_player_current_time(env, player);
  MoviePlayerState& s = movie_state(env, player);
  // Recorded only when a seek begins, so reversing keeps the state from before it. A stopped
  // player counts as paused and will stay paused afterwards.
  if (s.seek_direction == 0) s.seek_resume_state = s.playback_state == 1 ? 1 : 2;
  s.seek_direction = direction;
  s.seek_origin = now(env);
  s.seek_from = t;
  set_sound_playing(env, player, false);
  set_playback_state(env, player, direction > 0 ? 4 : 5);
}

// The time must be read before seek_direction is cleared, as it depends on it. The direction must
// be cleared before play is called, because play hands a seeking player back to this method.
void media_movie_player_end_seeking(Environment& env, GuestAddr player) {
  if (movie_state(env, player).seek_direction == 0) return;
  const double t = media_movie_player_current_time(env, player);
  MoviePlayerState& s = movie_state(env, player);
  s.seek_direction = 0;
  const uint32_t resume = s.seek_resume_state;
  // Set without a notification. State 2 makes media_movie_player_seek show the new picture at
  // once, and keeps play from jumping to initial_playback_time.
  const uint32_t seeking = std::exchange(s.playback_state, 2);  // it stands paused where it went
  media_movie_player_seek(env, player, t);
  if (!movie_state(env, player).loaded) return;  // the seek met a damaged picture
  if (resume == 1) return media_movie_player_play(env, player);
  std::vector<GuestAddr>& list = playing_list(env);
  if (auto it = std::find(list.begin(), list.end(), player); it != list.end()) {
    list.erase(it);
    objc_autorelease(env, player);
  }
  // The seeking state is put back so that set_playback_state sees a change and posts it; from the
  // 2 set above it would stay silent.
  movie_state(env, player).playback_state = seeking;
  set_playback_state(env, player, 2);
}

// From state 0 the movie begins at initial_playback_time, from paused at the stored position.
// During a seek the call only ends the seek, which then resumes the state recorded at its start.
void media_movie_player_play(Environment& env, GuestAddr player) {
  if (!media_movie_player_load(env, player)) return;
  if (movie_state(env, player).seek_direction != 0) return media_movie_player_end_seeking(env, player);
  if (movie_state(env, player).playback_state == 1) return;
  if (movie_state(env, player).playback_state == 0)
    media_movie_player_seek(env, player, movie_state(env, player).initial_playback_time);
  if (!movie_state(env, player).loaded) return;  // the seek met a damaged picture
  MoviePlayerState& s = movie_state(env, player);
  // Chosen so that the current time equals position at this moment: position 8 at rate 2 with now
  // 104 gives 100.
  s.clock_origin = now(env) - s.position / s.rate;
  set_sound_rate(env, player);
  set_sound_playing(env, player, true);
  // A player resumed after a seek may still be listed and must not be retained twice. Listing
  // precedes the notification, so an observer that pauses finds the entry to erase.
  if (!is_listed(env, player)) {
    objc_retain(env, player);
    playing_list(env).push_back(player);
  }
  uikit_state(env).hooks.media_movie_players_step = &step_playing_players;
  media_movie_player_present_view(env, player);
  set_playback_state(env, player, 1);
  media_movie_player_frame(env, player);
}

// During a seek the state to resume becomes paused and the seek is ended, so the movie stays where
// it got to. Otherwise only a playing player reacts.
void media_movie_player_pause(Environment& env, GuestAddr player) {
  if (movie_state(env, player).seek_direction != 0) {
    movie_state(env, player).seek_resume_state = 2;
    return media_movie_player_end_seeking(env, player);
  }
  if (movie_state(env, player).playback_state == 1) media_movie_player_halt(env, player, 2);
}

void media_movie_player_stop(Environment& env, GuestAddr player) {
  if (!movie_state(env, player).loaded) return;
  media_movie_player_halt(env, player, 0);
  media_movie_player_remove_view(env, player);
}

// State 0 rewinds to 0, any other keeps the time. The time is read first because it depends on the
// seek direction and playback state changed below. The movie stays loaded and the view stays in
// place.
void media_movie_player_halt(Environment& env, GuestAddr player, uint32_t playback_state) {
  const double t = media_movie_player_current_time(env, player);
  movie_state(env, player).position = playback_state != 0 ? t : 0.0;
  movie_state(env, player).seek_direction = 0;
  set_sound_playing(env, player, false);
  std::vector<GuestAddr>& list = playing_list(env);
  if (auto it = std::find(list.begin(), list.end(), player); it != list.end()) {
    list.erase(it);
    // Autoreleased, not released, because callers still use the player after this returns, as
    // media_movie_player_frame does to finish the movie.
    objc_autorelease(env, player);
  }
  set_playback_state(env, player, playback_state);
}

namespace {
// Decodes the pictures due at time t and shows the last one in the player's view; false after a
// decoder failure (reported, the movie then unloaded).
bool show_due_pictures(Environment& env, GuestAddr player, double t) {
  const uint32_t mode = content_mode(movie_state(env, player).scaling_mode);
  const GuestAddr view = media_movie_player_view(env, player);
  // The movie is moved out of the state while it decodes, so loaded is empty until it is put back,
  // which happens on both ways out, before the failure handler as well.
  std::optional<LoadedMovie> movie = std::exchange(movie_state(env, player).loaded, std::nullopt);
  if (!movie) return false;
  bool produced = false;
  // Every due picture is decoded, as later ones may build on earlier ones, but only the last is
  // shown. With times 0, 0.033 and 0.067 and t at 0.05, two are decoded and the second is shown.
  if (VideoDecoder* d = movie->video ? &*movie->video : nullptr) {
    // A NaN time is never due.
    while (d->next_frame < d->frame_times.size() && t >= d->frame_times[d->next_frame]) {
      std::variant<bool, std::string> r = media_video_next_frame(*d, movie->file_bytes, movie->picture);
      if (const std::string* error = std::get_if<std::string>(&r)) {
        movie_state(env, player).loaded = std::move(movie);
        media_movie_player_decoder_failure(env, player, *error);
        return false;
      }
      if (!std::get<bool>(r)) break;
      produced = true;
    }
    if (produced) ca_set_layer_video_frame(env, view, movie->picture, d->width, d->height, mode);
  }
  movie_state(env, player).loaded = std::move(movie);
  return true;
}
}  // namespace

// Negative and NaN times become 0. Position and clock are set together, so the new time holds
// whether paused or playing. A video failure ends the seek before the sound is moved.
void media_movie_player_seek(Environment& env, GuestAddr player, double seconds) {
  const double x = seconds > 0.0 ? seconds : 0.0;
  MoviePlayerState& s = movie_state(env, player);
  s.position = x;
  s.clock_origin = now(env) - x / s.rate;
  if (!s.loaded) return;
  if (s.loaded->video)
    if (VideoResult error = media_video_seek(*s.loaded->video, x)) return media_movie_player_decoder_failure(env, player, *error);
  if (s.loaded->has_sound_voice)
    audio_mixer_set_position(audio_mixer_get(env), s.loaded->sound_voice, x, s.loaded->sound_sample_rate);
  // A paused player shows the picture of its new position at once, as it would have on playing.
  if (s.playback_state == 2) show_due_pictures(env, player, x);
}

void media_movie_player_frame(Environment& env, GuestAddr player) {
  const double t = media_movie_player_current_time(env, player);
  const double end = movie_state(env, player).end_playback_time;
  // Past this line a movie is loaded, which the next line relies on.
  if (!show_due_pictures(env, player, t)) return;
  const double duration = movie_state(env, player).loaded->duration;

  // An end time counts only when it is positive and comes before the duration, or the duration is
  // NaN: with duration 60, an end of 20 gives 20, and 90 or 0 gives 60.
  const double limit = end > 0.0 && (std::isnan(duration) || end < duration) ? end : duration;
  // A NaN limit or time never ends the movie.
  if (!(t >= limit)) return;
  // Repeating restarts at 0, not at initial_playback_time, and the state stays 1, so no state
  // notification is posted.
  if (movie_state(env, player).repeat_mode == 1) {
    media_movie_player_seek(env, player, 0.0);
    if (!movie_state(env, player).loaded) return;
    set_sound_playing(env, player, true);
    return;
  }
  media_movie_player_halt(env, player, 0);
  media_movie_player_remove_view(env, player);
  media_movie_player_finish(env, player, 0, 0);
}

// Leaves a view alone that is already in a window, as when the app placed it. Without an
// application or key window nothing happens.
void media_movie_player_present_view(Environment& env, GuestAddr player) {
  const GuestAddr view = media_movie_player_view(env, player);
  if (ui_is_window(env, view)) return;
  const GuestAddr app = objc_send_class_message(env, "UIApplication", "sharedApplication", {}).first;
  const GuestAddr window = app ? objc_send_named(env, app, "keyWindow") : 0;
  if (!window) return;
  const uint32_t bar = objc_send_named(env, app, "statusBarOrientation");
  // A landscape status bar decides for itself. Otherwise an app with a minimum below 3.2 gets
  // landscape 3, and newer ones follow the bar: bar 1 with minimum 3.0 gives 3, with 4.0 gives 1.
  const uint32_t o = landscape(bar) || !minimum_version_below_3_2(env.bundle) ? bar : 3;
  const UiScreenGeometry g = ui_screen_geometry(env.ipad, 1);
  const float w = g.portrait_width, h = g.portrait_height;
  // The transform is reset before the frame is set, since UIKit leaves frame undefined under any
  // other transform.
  const uint32_t identity[] = {float_bits(1), 0, 0, float_bits(1), 0, 0};
  objc_send_message(env, view, objc_intern_selector(env, "setTransform:"), identity);
  // In landscape the sides are swapped: a 320 by 480 screen gets a 480 by 320 view. Centred on the
  // portrait screen and turned a quarter, it covers the screen exactly.
  const uint32_t frame[] = {0, 0, float_bits(landscape(o) ? h : w), float_bits(landscape(o) ? w : h)};
  objc_send_message(env, view, objc_intern_selector(env, "setFrame:"), frame);
  const uint32_t centre[] = {float_bits(w / 2), float_bits(h / 2)};
  objc_send_message(env, view, objc_intern_selector(env, "setCenter:"), centre);
  const float a = rotation_angle(o), c = std::cos(a), s = std::sin(a);
  const uint32_t turn[] = {float_bits(c), float_bits(s), float_bits(-s), float_bits(c), 0, 0};
  objc_send_message(env, view, objc_intern_selector(env, "setTransform:"), turn);
  objc_send_named(env, window, "addSubview:", {view});
  movie_state(env, player).view_presented_by_player = true;
  const uint32_t screen = ui_interface_orientation(env);
  // The old orientation is saved before the change, so media_movie_player_remove_view can restore
  // it. A screen already in either landscape is left alone and nothing is saved.
  if (landscape(o) && !landscape(screen)) {
    movie_state(env, player).saved_screen_orientation = screen;
    if (o != screen) {
      ui_set_interface_orientation(env, o);
      resize_host_window(env, o);
    }
  }
}

// Undoes media_movie_player_present_view only. The flag is cleared as it is read, so a second
// call, or one for a view the app placed itself, does nothing.
void media_movie_player_remove_view(Environment& env, GuestAddr player) {
  if (!std::exchange(movie_state(env, player).view_presented_by_player, false)) return;
  objc_send_named(env, movie_state(env, player).view, "removeFromSuperview");
  const std::optional<uint32_t> saved = std::exchange(movie_state(env, player).saved_screen_orientation, std::nullopt);
  if (saved && *saved != ui_interface_orientation(env)) {
    ui_set_interface_orientation(env, *saved);
    resize_host_window(env, *saved);
  }
}

namespace {
// The fullscreen notifications tell how the change is animated: at once (the view is not
// animated here), with the ease-in-out curve.
void post_fullscreen(Environment& env, GuestAddr player, std::string_view name) {
  const NsPair pairs[] = {
      {ns_string_intern(env, "MPMoviePlayerFullscreenAnimationDurationUserInfoKey"),
       ns_number_new_autoreleased(env, NumberValue::of_double(0.0))},
      {ns_string_intern(env, "MPMoviePlayerFullscreenAnimationCurveUserInfoKey"),
       ns_number_new_autoreleased(env, NumberValue::of_int(0))},
  };
  const GuestAddr info = ns_dictionary_from_pairs(env, pairs);
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, ns_string_intern(env, name), player, info));
  objc_release(env, info);
}
}  // namespace

// The will notification, the view change and the did notification keep this order; setting the
// current value again posts nothing. The property is stored first, so observers read the new
// value.
void media_movie_player_set_fullscreen(Environment& env, GuestAddr player, uint32_t flag) {
  // Only the low byte carries the BOOL: 0x100 counts as off.
  const bool on = (flag & 0xFFu) != 0;
  if (std::exchange(movie_state(env, player).fullscreen, on) == on) return;
  if (on) {
    post_fullscreen(env, player, "MPMoviePlayerWillEnterFullscreenNotification");
    if (!ui_is_window(env, media_movie_player_view(env, player))) media_movie_player_present_view(env, player);
    post_fullscreen(env, player, "MPMoviePlayerDidEnterFullscreenNotification");
  } else {
    post_fullscreen(env, player, "MPMoviePlayerWillExitFullscreenNotification");
    media_movie_player_remove_view(env, player);
    post_fullscreen(env, player, "MPMoviePlayerDidExitFullscreenNotification");
  }
}

std::span<const HostMethod> mp_movie_player_view_controller_methods() { return kViewControllerMethods; }
std::span<const HostMethod> mp_view_controller_category_methods() { return kViewControllerCategoryMethods; }

}  // namespace vh
