// GKPlayer, GKLocalPlayer, GKScore, GKAchievement, GKLeaderboard and GKAchievementDescription.
#include "runtime/offline/gamekit/gamekit.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/image.h"

namespace vh {

namespace {

// Answers the Game Center model classes for an app whose player stays signed out. The tables near
// the end map selectors to the handlers above them, and the two functions at the bottom hand those
// tables out. Handlers that keep data look up a host state struct by object address, creating it
// on first use, and that struct owns the guest objects it points to. Requests with a completion
// handler go through fail_later, which builds the error and queues the block. Because copies,
// releases and coder messages can run guest code, state is looked up after them or worked on as a
// local copy.
constexpr std::string_view kDomain = "GKErrorDomain";
constexpr int32_t kOffline = 3;
constexpr int32_t kNotAuthenticated = 6;
constexpr std::string_view kOfflineText =
    "The requested operation could not be completed because the Internet connection appears to be offline.";
constexpr std::string_view kNotAuthenticatedText =
    "The requested operation could not be completed because local player has not been authenticated.";

GameKitState& gamekit_state(Environment& env) { return env_state<GameKitState>(env); }

// A new date for the current time, owned by the caller.
GuestAddr new_date_now(Environment& env) { return ns_date_new(env, ns_date_now_reference_seconds()); }

// The owned copy of a value (nil stays nil).
GuestAddr copy_of(Environment& env, GuestAddr value) {
  // The copy carries a reference that the caller has to store or release. For an immutable string
  // it may be the very same object with one more reference, so old and new values can be one
  // address.
  return value ? objc_send_message(env, value, objc_intern_selector(env, "copy"), {}).first : 0;
}

// Stores the copy of the value in the field that `field` finds (looked up after the copy, which
// may run guest code), then releases the value stored before, so re-setting the same object is safe.
template <class Field>
void set_copy(Environment& env, GuestAddr value, Field field) {
  GuestAddr copy = copy_of(env, value);
  // The exchange finishes before the release starts, so the field already holds the new copy if
  // releasing the old value runs a guest dealloc that reads this property. When the copy is the
  // stored object itself, its count goes up one and down one, and the field's own reference
  // remains.
  objc_release(env, std::exchange(field(), copy));
}

// ---- completion handlers: always a new error, the handler called on a later pass ----

template <size_t Nils>
void fail_later(Environment& env, GuestAddr handler, int32_t code, std::string_view text) {
  // Nils counts the nil results the block takes before its error: 2 gives {0, 0, error} and 0
  // gives just {error}. It must match the block's signature, or the app would read the error from
  // the wrong parameter.
  GuestAddr arguments[Nils + 1] = {};
  arguments[Nils] = ns_error_new(env, kDomain, code, text);
  libc_defer_block_call_objects(env, handler, arguments);
}
// Changes no state: isAuthenticated still answers zero after the handler has run. This is the one
// request that fails with the offline code instead of the unauthenticated one.
void authenticate(Environment& env, GuestAddr, GuestAddr, GuestAddr handler) {
  fail_later<0>(env, handler, kOffline, kOfflineText);
}
// Reports and resets: (error).
void report(Environment& env, GuestAddr, GuestAddr, GuestAddr handler) {
  // Neither receiver nor selector is read, so one function serves instance methods (reporting a
  // score or an achievement) and a class method (resetting achievements).
  fail_later<0>(env, handler, kNotAuthenticated, kNotAuthenticatedText);
}
// Loaders: (nil, error).
void load(Environment& env, GuestAddr, GuestAddr, GuestAddr handler) {
  fail_later<1>(env, handler, kNotAuthenticated, kNotAuthenticatedText);
}
// The player loaders, whose handler follows another argument: (nil, error).
void load_after_argument(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr handler) {
  // The ignored argument has to stay in the signature so that the handler is taken from the second
  // argument. With load in its place, the identifier array or the photo size would be used as the
  // block.
  fail_later<1>(env, handler, kNotAuthenticated, kNotAuthenticatedText);
}
// Setting the default leaderboard: (error), the handler after the category.
void report_after_argument(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr handler) {
  fail_later<0>(env, handler, kNotAuthenticated, kNotAuthenticatedText);
}
// The categories loader: (nil, nil, error).
void load_categories(Environment& env, GuestAddr, GuestAddr, GuestAddr handler) {
  fail_later<2>(env, handler, kNotAuthenticated, kNotAuthenticatedText);
}

// ---- GKLocalPlayer ----

// The one local player, of the class that asked first; permanent.
GuestAddr GKLocalPlayer_class_localPlayer(Environment& env, GuestAddr cls, GuestAddr) {
  // Once set, the same object comes back whichever class asks, so a subclass gets an instance of
  // itself only if its call is the first.
  if (GuestAddr player = gamekit_state(env).local_player) return player;
  GuestAddr player = objc_alloc_instance(env, cls);
  // The state keeps a bare address without taking a reference, so the object is made permanent
  // before it is stored and the app's own releases cannot leave that address dangling.
  objc_make_permanent(env, player);
  gamekit_state(env).local_player = player;
  return player;
}

// ---- GKScore ----

GkScoreState& score_state(Environment& env, GuestAddr self) {
  // A score that has had no init still gets a state here, with value 0, context 0 and neither
  // category nor date. Callers ask again after a call that can run guest code instead of holding
  // on to the reference.
  return objc_host_object_get_or_insert<GkScoreState>(objc_runtime(env), self);
}

GuestAddr GKScore_init(Environment& env, GuestAddr self, GuestAddr) {
  score_state(env, self);
  GuestAddr date = new_date_now(env);
  // Stored without releasing an earlier date, which relies on init being sent to a freshly
  // allocated score. The lookup is repeated because making the date comes between it and the first
  // one.
  score_state(env, self).date = date;
  return self;
}
GuestAddr GKScore_initWithCategory(Environment& env, GuestAddr self, GuestAddr, GuestAddr category) {
  // Both objects are made before the reference to the state is taken, since the copy may run guest
  // code. The two assignments that follow then cannot be interrupted.
  GuestAddr date = new_date_now(env);
  GuestAddr copy = copy_of(env, category);
  GkScoreState& s = score_state(env, self);
  s.date = date;
  s.category = copy;
  return self;
}
// Returns the stored pointer with no extra reference, so a caller that needs the category beyond
// the next setCategory: or the score's dealloc has to retain it.
GuestAddr GKScore_category(Environment& env, GuestAddr self, GuestAddr) { return score_state(env, self).category; }
void GKScore_setCategory(Environment& env, GuestAddr self, GuestAddr, GuestAddr category) {
  set_copy(env, category, [&]() -> GuestAddr& { return score_state(env, self).category; });
}
int64_t GKScore_value(Environment& env, GuestAddr self, GuestAddr) { return score_state(env, self).value; }
void GKScore_setValue(Environment& env, GuestAddr self, GuestAddr, int64_t value) {
  score_state(env, self).value = value;
}
uint64_t GKScore_context(Environment& env, GuestAddr self, GuestAddr) { return score_state(env, self).context; }
void GKScore_setContext(Environment& env, GuestAddr self, GuestAddr, uint64_t context) {
  score_state(env, self).context = context;
}
// The date is fixed when the score is created or decoded. There is no setter, and changing the
// value does not move it.
GuestAddr GKScore_date(Environment& env, GuestAddr self, GuestAddr) { return score_state(env, self).date; }
GuestAddr GKScore_formattedValue(Environment& env, GuestAddr self, GuestAddr) {
  // The longest int64_t, -9223372036854775808, takes 20 characters, so 24 suffice and the error
  // result of to_chars needs no check. The text is plain decimal without grouping: 1234567 becomes
  // "1234567".
  char text[24];
  // to_chars writes the most negative value in full, with no negation to overflow.
  auto end = std::to_chars(text, text + sizeof text, score_state(env, self).value).ptr;
  // to_chars writes no terminating zero, so the length comes from the end pointer. The new string
  // is autoreleased because the score keeps no reference to it.
  return objc_autorelease(env, ns_string_from_utf8(env, std::string_view(text, size_t(end - text))));
}

// ---- archiving: each field under a key of its own, numbers as NSNumber ----

GuestAddr key(Environment& env, std::string_view name) { return ns_string_intern(env, name); }
void encode_object(Environment& env, GuestAddr coder, std::string_view name, GuestAddr value) {
  // Goes through a message to the coder, so any guest coder class works, and its code may run in
  // the middle of an encode.
  objc_send_named(env, coder, "encodeObject:forKey:", {value, key(env, name)});
}
void encode_number(Environment& env, GuestAddr coder, std::string_view name, const NumberValue& value) {
  encode_object(env, coder, name, ns_number_new_autoreleased(env, value));
}
GuestAddr decode_object(Environment& env, GuestAddr coder, std::string_view name) {
  // The result is borrowed. A field that keeps it must go through decode_owned, because the
  // dealloc later releases that field.
  return objc_send_named(env, coder, "decodeObjectForKey:", {key(env, name)});
}
// The decoded object retained for a state that owns it.
GuestAddr decode_owned(Environment& env, GuestAddr coder, std::string_view name) {
  return objc_retain(env, decode_object(env, coder, name));
}
// An empty optional means no number was found under the key. The initWithCoder: handlers then
// leave the field at its default, so an archive lacking a key still decodes.
std::optional<NumberValue> decode_number(Environment& env, GuestAddr coder, std::string_view name) {
  return ns_number_value_of(env, decode_object(env, coder, name));
}
// Gives the object the decoded state and releases what its old state owned; the receiver.
template <class S, GuestAddr S::*... Owned>
GuestAddr replace_state(Environment& env, GuestAddr self, const S& decoded) {
  // The new state is in place before any old object is released, so guest code run by a release
  // sees only the decoded values. `decoded` must already own its objects, since they are moved in
  // without a retain. Owned has to list each owning field of S: one left out would leak its old
  // object, and a non-owning one would be released wrongly.
  const S old = std::exchange(objc_host_object_get_or_insert<S>(objc_runtime(env), self), decoded);
  (objc_release(env, old.*Owned), ...);
  return self;
}

void GKScore_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Taken by value because each encode below sends messages to the coder, and guest code there
  // could change this score or add other states. The copy keeps the five fields consistent with
  // one another. The key strings must match those in GKScore_initWithCoder exactly.
  const GkScoreState s = score_state(env, self);
  encode_number(env, coder, "GKScore.value", NumberValue::of_int(s.value));
  encode_number(env, coder, "GKScore.context", NumberValue::of_uint(s.context));
  encode_object(env, coder, "GKScore.category", s.category);
  encode_object(env, coder, "GKScore.date", s.date);
  encode_number(env, coder, "GKScore.shouldSetDefaultLeaderboard", NumberValue::of_bool(s.should_set_default_leaderboard));
}
GuestAddr GKScore_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Decoding fills a local state and touches the object only at the end, so the messages to the
  // coder run while no reference into the store is held.
  GkScoreState s;
  if (auto n = decode_number(env, coder, "GKScore.value")) s.value = ns_number_to_int64(*n);
  // The number is read as signed and cast back: a reading of -1 becomes 18446744073709551615, so
  // the cast itself loses no bits of a context with its top bit set.
  if (auto n = decode_number(env, coder, "GKScore.context")) s.context = uint64_t(ns_number_to_int64(*n));
  if (auto n = decode_number(env, coder, "GKScore.shouldSetDefaultLeaderboard"))
    s.should_set_default_leaderboard = ns_number_to_int64(*n) != 0;
  s.category = decode_owned(env, coder, "GKScore.category");
  s.date = decode_owned(env, coder, "GKScore.date");
  // Category and date are listed because they are the owning fields, the same pair that
  // kScoreDealloc releases. On a fresh object both old values are 0.
  return replace_state<GkScoreState, &GkScoreState::category, &GkScoreState::date>(env, self, s);
}

// ---- GKAchievement ----

GkAchievementState& achievement_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<GkAchievementState>(objc_runtime(env), self);
}

GuestAddr GKAchievement_init(Environment& env, GuestAddr self, GuestAddr) {
  // Called only for its side effect of creating the default state: 0 percent, no identifier, no
  // date and no banner.
  achievement_state(env, self);
  return self;
}
GuestAddr GKAchievement_initWithIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  GuestAddr copy = copy_of(env, identifier);
  // The copy is finished before the state is looked up. The old identifier is overwritten without
  // a release, so this too expects a freshly allocated object.
  achievement_state(env, self).identifier = copy;
  return self;
}
void GKAchievement_setIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  set_copy(env, identifier, [&]() -> GuestAddr& { return achievement_state(env, self).identifier; });
}
double GKAchievement_percentComplete(Environment& env, GuestAddr self, GuestAddr) {
  return achievement_state(env, self).percent_complete;
}
void GKAchievement_setPercentComplete(Environment& env, GuestAddr self, GuestAddr, double percent) {
  // Setting the percentage is what stamps lastReportedDate. Reporting leaves it alone, and it
  // stays nil until the first set or a decode. The date is made first so that no allocation
  // happens while s is held.
  GuestAddr date = new_date_now(env);
  GkAchievementState& s = achievement_state(env, self);
  // A NaN fails both tests and is kept.
  s.percent_complete = percent < 0.0 ? 0.0 : percent > 100.0 ? 100.0 : percent;
  // The last use of s: the exchange is done before the release runs, so nothing reads the
  // reference after guest code may have run.
  objc_release(env, std::exchange(s.last_reported_date, date));
}
bool GKAchievement_isCompleted(Environment& env, GuestAddr self, GuestAddr) {
  // The setter clamps, so setting 150 stores 100 and counts as completed, while 99.9 does not. A
  // stored NaN compares false and reads as not completed.
  return achievement_state(env, self).percent_complete >= 100.0;
}

void GKAchievement_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // A snapshot by value, for the same reason as in GKScore_encodeWithCoder: the coder's code may
  // run between the fields.
  const GkAchievementState s = achievement_state(env, self);
  encode_object(env, coder, "GKAchievement.identifier", s.identifier);
  encode_number(env, coder, "GKAchievement.percentComplete", NumberValue::of_double(s.percent_complete));
  encode_object(env, coder, "GKAchievement.lastReportedDate", s.last_reported_date);
  encode_number(env, coder, "GKAchievement.showsCompletionBanner", NumberValue::of_bool(s.shows_completion_banner));
}
GuestAddr GKAchievement_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GkAchievementState s;
  // Stored as decoded, without the setter's clamp and without stamping a new date, so the archived
  // date decoded below is kept.
  if (auto n = decode_number(env, coder, "GKAchievement.percentComplete")) s.percent_complete = ns_number_to_double(*n);
  if (auto n = decode_number(env, coder, "GKAchievement.showsCompletionBanner"))
    s.shows_completion_banner = ns_number_to_int64(*n) != 0;
  s.identifier = decode_owned(env, coder, "GKAchievement.identifier");
  s.last_reported_date = decode_owned(env, coder, "GKAchievement.lastReportedDate");
  return replace_state<GkAchievementState, &GkAchievementState::identifier, &GkAchievementState::last_reported_date>(
      env, self, s);
}

// ---- GKAchievementDescription ----

// The system's common pictures of an achievement, drawn here: a 64-point disc at scale 2, grey
// for one not yet earned and gold for an earned one whose own image is not loaded.
template <uint8_t R, uint8_t G, uint8_t B>
GuestAddr GKAchievementDescription_class_image(Environment& env, GuestAddr, GuestAddr) {
  // Side in pixels. At the scale of 2 passed at the end, 128 pixels make 64 points, and the buffer
  // takes 128 * 128 * 4 = 65536 bytes.
  constexpr uint32_t kSide = 128;
  CgImageState disc;
  disc.width = disc.height = kSide;
  disc.has_alpha = true;
  disc.pixels.assign(size_t(kSide) * kSide * 4, 0);
  // The centre is 64 and the radius 63, one pixel short of the edge, which leaves room for the
  // soft rim inside the image.
  const float centre = kSide / 2.0f, radius = kSide / 2.0f - 1.0f;
  for (uint32_t y = 0; y < kSide; y++)
    for (uint32_t x = 0; x < kSide; x++) {
      // Distances are measured from pixel centres, hence the 0.5. Pixels 63 and 64 lie at -0.5 and
      // +0.5 from the centre, which keeps the disc symmetric.
      const float dx = float(x) + 0.5f - centre, dy = float(y) + 0.5f - centre;
      // One pixel of soft edge.
      float cover = radius + 0.5f - std::sqrt(dx * dx + dy * dy);
      // Before clamping, cover is 63.5 minus the distance. A distance of 62.5 or less gives 1,
      // exactly 63 gives 0.5, and 63.5 or more gives 0. The corner pixel, about 89.8 away, would
      // otherwise be negative and could not be converted to a byte.
      cover = cover < 0.0f ? 0.0f : cover > 1.0f ? 1.0f : cover;
      uint8_t* p = &disc.pixels[(size_t(y) * kSide + x) * 4];
      // The colour is written at full strength even where the pixel is transparent. Only the alpha
      // byte carries the soft edge.
      p[0] = R;
      p[1] = G;
      p[2] = B;
      // Adding 0.5 rounds to nearest, since the cast truncates: a cover of 0.5 gives 128 and a
      // cover of 1 gives 255.
      p[3] = uint8_t(cover * 255.0f + 0.5f);
    }
  return ui_image_new_from_pixels(env, std::move(disc), 2.0f);
}

// ---- GKLeaderboard ----

GkLeaderboardState& leaderboard_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<GkLeaderboardState>(objc_runtime(env), self);
}

GuestAddr GKLeaderboard_init(Environment& env, GuestAddr self, GuestAddr) {
  // Creates the state with its defaults, so range answers location 1 and length 25 before the app
  // sets anything.
  leaderboard_state(env, self);
  return self;
}
GuestAddr GKLeaderboard_initWithPlayerIDs(Environment& env, GuestAddr self, GuestAddr, GuestAddr player_ids) {
  // The array is retained, not copied, so the leaderboard shares it with the caller. The reference
  // taken here is the one kLeaderboardDealloc gives back.
  objc_retain(env, player_ids);
  leaderboard_state(env, self).player_ids = player_ids;
  return self;
}
void GKLeaderboard_setCategory(Environment& env, GuestAddr self, GuestAddr, GuestAddr category) {
  set_copy(env, category, [&]() -> GuestAddr& { return leaderboard_state(env, self).category; });
}
NsRange GKLeaderboard_range(Environment& env, GuestAddr self, GuestAddr) {
  const GkLeaderboardState& s = leaderboard_state(env, self);
  return {s.range_location, s.range_length};
}
void GKLeaderboard_setRange(Environment& env, GuestAddr self, GuestAddr, NsRange range) {
  GkLeaderboardState& s = leaderboard_state(env, self);
  // Stored exactly as given, with no bounds check. It has no effect on loading, because
  // loadScoresWithCompletionHandler: fails without reading the range.
  s.range_location = range.location;
  s.range_length = range.length;
}

// The range of the scores a load found: none before a load, and no load succeeds.
NsRange GKLeaderboard_maxRange(Environment&, GuestAddr, GuestAddr) { return {0, 0}; }

// The deallocs release what the states own, in this order, then free the objects.
constexpr HostFn kLeaderboardDealloc = host_fn<&objc_dealloc_releasing<GkLeaderboardState,
                                    &GkLeaderboardState::category,
                                    &GkLeaderboardState::player_ids>>;
// The fields listed must be the owning ones of the state, and for achievements and scores the same
// ones their initWithCoder: passes to replace_state. A new owned field has to be added in both
// places.
constexpr HostFn kAchievementDealloc = host_fn<&objc_dealloc_releasing<GkAchievementState,
                                    &GkAchievementState::identifier,
                                    &GkAchievementState::last_reported_date>>;
constexpr HostFn kScoreDealloc = host_fn<&objc_dealloc_releasing<GkScoreState,
                                    &GkScoreState::category,
                                    &GkScoreState::date>>;

// ---- the class tables ----

const HostMethod kPlayerClassMethods[] = {
    {"loadPlayersForIdentifiers:withCompletionHandler:", host_fn<&load_after_argument>},
};
// The zero stub reads as nil for the object getters and as NO for isFriend. GKLocalPlayer inherits
// these entries through its superclass in kGamekitClasses.
const HostMethod kPlayerMethods[] = {
    {"playerID", &host_stub_return_zero, HostCallKind::leaf},
    {"alias", &host_stub_return_zero, HostCallKind::leaf},
    {"displayName", &host_stub_return_zero, HostCallKind::leaf},
    {"isFriend", &host_stub_return_zero, HostCallKind::leaf},
    {"loadPhotoForSize:withCompletionHandler:", host_fn<&load_after_argument>},
};
const HostMethod kLocalPlayerClassMethods[] = {
    {"localPlayer", host_fn<&GKLocalPlayer_class_localPlayer>},
};
// isAuthenticated is a fixed zero, in step with authenticate, which only reports failure. An app
// that checks it inside the handler therefore sees the same answer as the error gives.
const HostMethod kLocalPlayerMethods[] = {
    {"isAuthenticated", &host_stub_return_zero, HostCallKind::leaf},
    {"isUnderage", &host_stub_return_zero, HostCallKind::leaf},
    {"friends", &host_stub_return_zero, HostCallKind::leaf},
    {"authenticateWithCompletionHandler:", host_fn<&authenticate>},
    {"loadFriendsWithCompletionHandler:", host_fn<&load>},
};
// Entries marked leaf only read or write host state or return a constant. Those that send
// messages, make guest objects, release or queue a block are left unmarked, and a changed handler
// should keep to that split.
const HostMethod kScoreMethods[] = {
    {"init", host_fn<&GKScore_init>},
    {"initWithCategory:", host_fn<&GKScore_initWithCategory>},
    {"category", host_fn<&GKScore_category>, HostCallKind::leaf},
    {"setCategory:", host_fn<&GKScore_setCategory>},
    {"value", host_fn<&GKScore_value>, HostCallKind::leaf},
    {"setValue:", host_fn<&GKScore_setValue>, HostCallKind::leaf},
    {"context", host_fn<&GKScore_context>, HostCallKind::leaf},
    {"setContext:", host_fn<&GKScore_setContext>, HostCallKind::leaf},
    {"date", host_fn<&GKScore_date>, HostCallKind::leaf},
    {"formattedValue", host_fn<&GKScore_formattedValue>},
    {"shouldSetDefaultLeaderboard",
     host_fn<&objc_state_get<GkScoreState, &GkScoreState::should_set_default_leaderboard>>, HostCallKind::leaf},
    {"setShouldSetDefaultLeaderboard:",
     host_fn<&objc_state_set<GkScoreState, &GkScoreState::should_set_default_leaderboard>>, HostCallKind::leaf},
    {"encodeWithCoder:", host_fn<&GKScore_encodeWithCoder>},
    {"initWithCoder:", host_fn<&GKScore_initWithCoder>},
    {"playerID", &host_stub_return_zero, HostCallKind::leaf},
    {"rank", &host_stub_return_zero, HostCallKind::leaf},
    {"reportScoreWithCompletionHandler:", host_fn<&report>},
    {"dealloc", kScoreDealloc},
};
const HostMethod kAchievementClassMethods[] = {
    {"loadAchievementsWithCompletionHandler:", host_fn<&load>},
    {"resetAchievementsWithCompletionHandler:", host_fn<&report>},
};
// lastReportedDate and identifier use the generic getter, which reads the state field directly,
// while their writes go through handlers here that manage ownership.
const HostMethod kAchievementMethods[] = {
    {"init", host_fn<&GKAchievement_init>, HostCallKind::leaf},
    {"initWithIdentifier:", host_fn<&GKAchievement_initWithIdentifier>},
    {"identifier", host_fn<&objc_state_get<GkAchievementState, &GkAchievementState::identifier>>, HostCallKind::leaf},
    {"setIdentifier:", host_fn<&GKAchievement_setIdentifier>},
    {"percentComplete", host_fn<&GKAchievement_percentComplete>, HostCallKind::leaf},
    {"setPercentComplete:", host_fn<&GKAchievement_setPercentComplete>},
    {"isCompleted", host_fn<&GKAchievement_isCompleted>, HostCallKind::leaf},
    {"isHidden", &host_stub_return_zero, HostCallKind::leaf},
    {"lastReportedDate", host_fn<&objc_state_get<GkAchievementState, &GkAchievementState::last_reported_date>>,
     HostCallKind::leaf},
    {"showsCompletionBanner",
     host_fn<&objc_state_get<GkAchievementState, &GkAchievementState::shows_completion_banner>>, HostCallKind::leaf},
    {"setShowsCompletionBanner:",
     host_fn<&objc_state_set<GkAchievementState, &GkAchievementState::shows_completion_banner>>, HostCallKind::leaf},
    {"reportAchievementWithCompletionHandler:", host_fn<&report>},
    {"encodeWithCoder:", host_fn<&GKAchievement_encodeWithCoder>},
    {"initWithCoder:", host_fn<&GKAchievement_initWithCoder>},
    {"dealloc", kAchievementDealloc},
};
const HostMethod kLeaderboardClassMethods[] = {
    {"loadCategoriesWithCompletionHandler:", host_fn<&load_categories>},
    {"setDefaultLeaderboard:withCompletionHandler:", host_fn<&report_after_argument>},
};
// category has a generic getter but its own setter, because a plain store would neither copy the
// new string nor release the old one. The scopes are plain integers, so the generic setter is
// enough. isLoading answers zero even while a failed load waits to call its handler.
const HostMethod kLeaderboardMethods[] = {
    {"init", host_fn<&GKLeaderboard_init>, HostCallKind::leaf},
    {"initWithPlayerIDs:", host_fn<&GKLeaderboard_initWithPlayerIDs>},
    {"category", host_fn<&objc_state_get<GkLeaderboardState, &GkLeaderboardState::category>>, HostCallKind::leaf},
    {"setCategory:", host_fn<&GKLeaderboard_setCategory>},
    {"timeScope", host_fn<&objc_state_get<GkLeaderboardState, &GkLeaderboardState::time_scope>>, HostCallKind::leaf},
    {"setTimeScope:", host_fn<&objc_state_set<GkLeaderboardState, &GkLeaderboardState::time_scope>>,
     HostCallKind::leaf},
    {"playerScope", host_fn<&objc_state_get<GkLeaderboardState, &GkLeaderboardState::player_scope>>,
     HostCallKind::leaf},
    {"setPlayerScope:", host_fn<&objc_state_set<GkLeaderboardState, &GkLeaderboardState::player_scope>>,
     HostCallKind::leaf},
    {"range", host_fn<&GKLeaderboard_range>, HostCallKind::leaf},
    {"setRange:", host_fn<&GKLeaderboard_setRange>, HostCallKind::leaf},
    {"scores", &host_stub_return_zero, HostCallKind::leaf},
    {"localPlayerScore", &host_stub_return_zero, HostCallKind::leaf},
    {"isLoading", &host_stub_return_zero, HostCallKind::leaf},
    {"title", &host_stub_return_zero, HostCallKind::leaf},
    {"maxRange", host_fn<&GKLeaderboard_maxRange>, HostCallKind::leaf},
    {"loadScoresWithCompletionHandler:", host_fn<&load>},
    {"dealloc", kLeaderboardDealloc},
};
// The colours are template arguments because a table entry names a function and has no room for
// parameters: each triple produces a function of its own. Equal red, green and blue of 160 give
// the grey.
const HostMethod kDescriptionClassMethods[] = {
    {"loadAchievementDescriptionsWithCompletionHandler:", host_fn<&load>},
    {"incompleteAchievementImage", host_fn<&GKAchievementDescription_class_image<160, 160, 160>>},
    {"placeholderCompletedAchievementImage", host_fn<&GKAchievementDescription_class_image<235, 180, 40>>},
};
// These objects keep no host state, so there is no dealloc entry here and the one from NSObject
// applies.
const HostMethod kDescriptionMethods[] = {
    {"identifier", &host_stub_return_zero, HostCallKind::leaf},
    {"title", &host_stub_return_zero, HostCallKind::leaf},
    {"achievedDescription", &host_stub_return_zero, HostCallKind::leaf},
    {"unachievedDescription", &host_stub_return_zero, HostCallKind::leaf},
    {"image", &host_stub_return_zero, HostCallKind::leaf},
    {"maximumPoints", &host_stub_return_zero, HostCallKind::leaf},
    {"isHidden", &host_stub_return_zero, HostCallKind::leaf},
    {"loadImageWithCompletionHandler:", host_fn<&load>},
    // A description holds nothing before it is loaded, so its archive is empty.
    {"encodeWithCoder:", &host_stub_return_void, HostCallKind::leaf},
    {"initWithCoder:", &host_stub_return_self, HostCallKind::leaf},
};
// Each row gives the class name, class methods, instance methods and superclass. GKScore has no
// class methods of its own, hence the empty braces.
const HostClassDescriptor kGamekitClasses[] = {
    {"GKPlayer", kPlayerClassMethods, kPlayerMethods, "NSObject"},
    {"GKLocalPlayer", kLocalPlayerClassMethods, kLocalPlayerMethods, "GKPlayer"},
    {"GKScore", {}, kScoreMethods, "NSObject"},
    {"GKAchievement", kAchievementClassMethods, kAchievementMethods, "NSObject"},
    {"GKLeaderboard", kLeaderboardClassMethods, kLeaderboardMethods, "NSObject"},
    {"GKAchievementDescription", kDescriptionClassMethods, kDescriptionMethods, "NSObject"},
};

// Pairs a linker symbol, with the leading underscore of C names on Apple platforms, with the text
// of its string. The domain entry reuses kDomain so that the constant an app compares with equals
// the domain fail_later puts in its errors.
constexpr StringConstant kGamekitStringConstants[] = {
    {"_GKPlayerAuthenticationDidChangeNotificationName", "GKPlayerAuthenticationDidChangeNotificationName"},
    {"_GKErrorDomain", kDomain},
    {"_GKPlayerDidChangeNotificationName", "GKPlayerDidChangeNotificationName"},
};
constexpr auto kDataSymbols = string_constant_symbols<kGamekitStringConstants>();

}  // namespace

// Both spans view arrays with static storage, so callers may keep them for the life of the
// process.
std::span<const HostClassDescriptor> gamekit_classes() { return kGamekitClasses; }
std::span<const DataSymbolEntry> gamekit_data_symbols() { return kDataSymbols; }

}  // namespace vh
