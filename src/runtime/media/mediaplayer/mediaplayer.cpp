// The module's exported strings and class list, MPMediaItem's filterable properties, and the
// query, predicate and collection classes over the empty library.
#include "runtime/media/mediaplayer/mediaplayer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/media/mediaplayer/mediaplayer_internal.h"
#include "runtime/media/movieplayer/movieplayer.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

MediaPlayerState& mediaplayer_state(Environment& env) { return env_state<MediaPlayerState>(env); }

namespace {

GuestAddr new_empty_array(Environment& env) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}

void release_all(Environment& env, const std::vector<GuestAddr>& objects) {
  for (GuestAddr o : objects) objc_release(env, o);
}

// ---- MPMediaItem ----

constexpr std::string_view kFilterableProperties[] = {
    "title",        "genre",         "artist",           "composer",          "mediaType",
    "albumTitle",   "albumArtist",   "persistentID",     "podcastTitle",      "isCompilation",
    "albumPersistentID", "genrePersistentID", "artistPersistentID",
};

bool MPMediaItem_class_canFilterByProperty(Environment& env, GuestAddr, GuestAddr, GuestAddr property) {
  if (!property) return false;
  const std::string text = ns_string_to_utf8(env, property);
  return std::find(std::begin(kFilterableProperties), std::end(kFilterableProperties), text) !=
         std::end(kFilterableProperties);
}

// The property of a grouping's title and of its persistent ID, for the grouping types 0-7 (title,
// album, artist, album artist, composer, genre, playlist, podcast title); nil for any other.
constexpr std::string_view kGroupingTitleProperties[] = {"title", "albumTitle", "artist", "albumArtist",
                                                          "composer", "genre", "name", "podcastTitle"};
constexpr std::string_view kGroupingPersistentIDProperties[] = {
    "persistentID", "albumPersistentID", "artistPersistentID", "albumArtistPersistentID",
    "composerPersistentID", "genrePersistentID", "playlistPersistentID", "podcastPersistentID"};

template <const std::string_view (&Table)[8]>
GuestAddr MPMediaItem_class_propertyForGroupingType(Environment& env, GuestAddr, GuestAddr, uint32_t grouping) {
  return grouping < 8 ? ns_string_intern(env, Table[grouping]) : 0;
}

// ---- MPMediaEntity ----

// Each property of the set with what valueForProperty: answers for it (a subclass's own answer
// included), until the block sets its stop flag.
void MPMediaEntity_enumerateValuesForProperties(Environment& env, GuestAddr self, GuestAddr, GuestAddr properties,
                                                GuestAddr block) {
  constexpr std::string_view kMethod = "-[MPMediaEntity enumerateValuesForProperties:usingBlock:]";
  ns_check_block(env, block, kMethod);
  const std::vector<GuestAddr> keys = properties ? ns_set_to_vec(env, properties) : std::vector<GuestAddr>{};
  ns_enumerate_with_block(env, block, kMethod, keys.size(), [&](size_t i) {
    return std::pair<uint32_t, uint32_t>(keys[i], objc_send_named(env, self, "valueForProperty:", {keys[i]}));
  });
}
// An entity of the empty library keeps nothing to archive.
void MPMedia_encodeNothing(Environment&, GuestAddr, GuestAddr, GuestAddr) {}
GuestAddr MPMedia_initWithCoder(Environment&, GuestAddr self, GuestAddr, GuestAddr) { return self; }

void encode_object(Environment& env, GuestAddr coder, GuestAddr object, std::string_view key) {
  objc_send_named(env, coder, "encodeObject:forKey:", {object, ns_string_intern(env, key)});
}
GuestAddr decode_object(Environment& env, GuestAddr coder, std::string_view key) {
  return objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, key)});
}

// ---- MPMediaQuery ----

MediaQueryState& query_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<MediaQueryState>(objc_runtime(env), self);
}

template <uint32_t Grouping>
GuestAddr MPMediaQuery_class_query(Environment& env, GuestAddr cls, GuestAddr) {
  GuestAddr query = objc_alloc_instance(env, cls);
  objc_host_object_insert_mpquery(objc_runtime(env), query, MediaQueryState{{}, Grouping});
  return objc_autorelease(env, query);
}

GuestAddr MPMediaQuery_init(Environment& env, GuestAddr self, GuestAddr) {
  query_state(env, self);
  return self;
}
// A second initialisation replaces the list and releases the entries of the one it replaces, so
// that every stored entry holds exactly one retain.
GuestAddr MPMediaQuery_initWithFilterPredicates(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  std::vector<GuestAddr> predicates = set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{};
  for (GuestAddr p : predicates) objc_retain(env, p);
  release_all(env, std::exchange(query_state(env, self).predicates, std::move(predicates)));
  return self;
}
void MPMediaQuery_addFilterPredicate(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate) {
  objc_retain(env, predicate);
  query_state(env, self).predicates.push_back(predicate);
}
void MPMediaQuery_removeFilterPredicate(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate) {
  std::vector<GuestAddr>& list = query_state(env, self).predicates;
  if (std::erase(list, predicate) != 0) objc_release(env, predicate);
}
GuestAddr MPMediaQuery_filterPredicates(Environment& env, GuestAddr self, GuestAddr) {
  const std::vector<GuestAddr> entries = query_state(env, self).predicates;
  GuestAddr set = objc_alloc_instance(env, objc_class_by_name(env, "NSSet"));
  objc_host_object_insert_nsset(objc_runtime(env), set, NsSetState{});
  for (GuestAddr p : entries) ns_set_add(env, set, p);
  return objc_autorelease(env, set);
}
GuestAddr MPMediaQuery_items(Environment& env, GuestAddr, GuestAddr) { return new_empty_array(env); }
// Replaces the list with the set's members, each retained, releasing the entries it replaces.
void MPMediaQuery_setFilterPredicates(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr set) {
  MPMediaQuery_initWithFilterPredicates(env, self, cmd, set);
}
// A new query of the same class with the same predicates and grouping.
GuestAddr MPMediaQuery_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  const MediaQueryState original = query_state(env, self);
  for (GuestAddr p : original.predicates) objc_retain(env, p);
  const GuestAddr copy = objc_alloc_instance(env, env_cpu(env).memory().read_u32(self));
  objc_host_object_insert_mpquery(objc_runtime(env), copy, original);
  return copy;
}
void MPMediaQuery_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const MediaQueryState s = query_state(env, self);
  std::vector<GuestAddr> present;
  std::copy_if(s.predicates.begin(), s.predicates.end(), std::back_inserter(present), [](GuestAddr p) { return p != 0; });
  const GuestAddr list = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), present));
  encode_object(env, coder, list, "MPMediaQueryFilterPredicates");
  objc_send_named(env, coder, "encodeInteger:forKey:", {s.grouping_type, ns_string_intern(env, "MPMediaQueryGroupingType")});
}
GuestAddr MPMediaQuery_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  std::vector<GuestAddr> predicates = ns_array_to_vec(env, decode_object(env, coder, "MPMediaQueryFilterPredicates"));
  const uint32_t grouping =
      objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_intern(env, "MPMediaQueryGroupingType")});
  for (GuestAddr p : predicates) objc_retain(env, p);
  MediaQueryState& s = query_state(env, self);
  s.grouping_type = grouping;
  release_all(env, std::exchange(s.predicates, std::move(predicates)));
  return self;
}
void MPMediaQuery_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (MediaQueryState* s = objc_host_object_get_mpquery(objc_runtime(env), self)) {
    const std::vector<GuestAddr> entries = s->predicates;
    release_all(env, entries);
  }
  objc_free_object(env, self);
}

// ---- MPMediaPropertyPredicate ----

GuestAddr make_predicate(Environment& env, GuestAddr cls, GuestAddr value, GuestAddr property, uint32_t type) {
  GuestAddr predicate = objc_alloc_instance(env, cls);
  objc_retain(env, value);
  GuestAddr copy = property ? objc_send_message(env, property, objc_intern_selector(env, "copy")).first : 0;
  objc_host_object_insert_mppredicate(objc_runtime(env), predicate, MediaPropertyPredicateState{value, copy, type});
  return objc_autorelease(env, predicate);
}
GuestAddr MPMediaPropertyPredicate_class_withType(Environment& env, GuestAddr cls, GuestAddr, GuestAddr value,
                                                  GuestAddr property, uint32_t type) {
  return make_predicate(env, cls, value, property, type);
}
GuestAddr MPMediaPropertyPredicate_class_with(Environment& env, GuestAddr cls, GuestAddr, GuestAddr value,
                                              GuestAddr property) {
  return make_predicate(env, cls, value, property, 0);
}
GuestAddr MPMediaPropertyPredicate_value(Environment& env, GuestAddr self, GuestAddr) {
  const MediaPropertyPredicateState* s = objc_host_object_get_mppredicate(objc_runtime(env), self);
  return s ? s->value : 0;
}
GuestAddr MPMediaPropertyPredicate_property(Environment& env, GuestAddr self, GuestAddr) {
  const MediaPropertyPredicateState* s = objc_host_object_get_mppredicate(objc_runtime(env), self);
  return s ? s->property : 0;
}
uint32_t MPMediaPropertyPredicate_comparisonType(Environment& env, GuestAddr self, GuestAddr) {
  const MediaPropertyPredicateState* s = objc_host_object_get_mppredicate(objc_runtime(env), self);
  return s ? s->comparison_type : 0;
}
void MPMediaPropertyPredicate_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const MediaPropertyPredicateState* found = objc_host_object_get_mppredicate(objc_runtime(env), self);
  const MediaPropertyPredicateState s = found ? *found : MediaPropertyPredicateState{};
  encode_object(env, coder, s.value, "MPMediaPropertyPredicateValue");
  encode_object(env, coder, s.property, "MPMediaPropertyPredicateProperty");
  objc_send_named(env, coder, "encodeInteger:forKey:",
                  {s.comparison_type, ns_string_intern(env, "MPMediaPropertyPredicateComparisonType")});
}
GuestAddr MPMediaPropertyPredicate_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const GuestAddr value = decode_object(env, coder, "MPMediaPropertyPredicateValue");
  const GuestAddr property = decode_object(env, coder, "MPMediaPropertyPredicateProperty");
  const uint32_t type = objc_send_named(env, coder, "decodeIntegerForKey:",
                                        {ns_string_intern(env, "MPMediaPropertyPredicateComparisonType")});
  if (objc_host_object_get_mppredicate(objc_runtime(env), self)) return self;  // already made
  objc_retain(env, value);
  const GuestAddr copy = property ? objc_send_message(env, property, objc_intern_selector(env, "copy")).first : 0;
  objc_host_object_insert_mppredicate(objc_runtime(env), self, MediaPropertyPredicateState{value, copy, type});
  return self;
}
constexpr HostFn kPredicateDealloc = host_fn<&objc_dealloc_releasing<MediaPropertyPredicateState,
                                    &MediaPropertyPredicateState::value,
                                    &MediaPropertyPredicateState::property>>;

// ---- MPMediaItemCollection ----

// The array's elements, each retained.
std::vector<GuestAddr> retained_items(Environment& env, GuestAddr array) {
  std::vector<GuestAddr> items = ns_array_to_vec(env, array);
  for (GuestAddr item : items) objc_retain(env, item);
  return items;
}
GuestAddr MPMediaItemCollection_class_collectionWithItems(Environment& env, GuestAddr cls, GuestAddr,
                                                          GuestAddr array) {
  std::vector<GuestAddr> items = retained_items(env, array);
  GuestAddr collection = objc_alloc_instance(env, cls);
  objc_host_object_insert_mpcollection(objc_runtime(env), collection, MediaItemCollectionState{std::move(items)});
  return objc_autorelease(env, collection);
}
// Like the query's, a second initialisation releases the items it replaces.
GuestAddr MPMediaItemCollection_initWithItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  std::vector<GuestAddr> items = retained_items(env, array);
  std::vector<GuestAddr> replaced;
  if (MediaItemCollectionState* s = objc_host_object_get_mpcollection(objc_runtime(env), self))
    replaced = std::exchange(s->items, std::move(items));
  else
    objc_host_object_insert_mpcollection(objc_runtime(env), self, MediaItemCollectionState{std::move(items)});
  release_all(env, replaced);
  return self;
}
uint32_t MPMediaItemCollection_count(Environment& env, GuestAddr self, GuestAddr) {
  const MediaItemCollectionState* s = objc_host_object_get_mpcollection(objc_runtime(env), self);
  return s ? uint32_t(s->items.size()) : 0;
}
GuestAddr MPMediaItemCollection_items(Environment& env, GuestAddr self, GuestAddr) {
  const MediaItemCollectionState* s = objc_host_object_get_mpcollection(objc_runtime(env), self);
  const std::vector<GuestAddr> items = s ? s->items : std::vector<GuestAddr>{};
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}
GuestAddr MPMediaItemCollection_representativeItem(Environment& env, GuestAddr self, GuestAddr) {
  const MediaItemCollectionState* s = objc_host_object_get_mpcollection(objc_runtime(env), self);
  return s && !s->items.empty() ? s->items.front() : 0;
}
// The media types of the items, as each answers for its media type property, together.
uint32_t MPMediaItemCollection_mediaTypes(Environment& env, GuestAddr self, GuestAddr) {
  const MediaItemCollectionState* s = objc_host_object_get_mpcollection(objc_runtime(env), self);
  const std::vector<GuestAddr> items = s ? s->items : std::vector<GuestAddr>{};
  uint32_t types = 0;
  for (GuestAddr item : items) {
    const GuestAddr value = objc_send_named(env, item, "valueForProperty:", {ns_string_intern(env, "mediaType")});
    if (value) types |= objc_send_named(env, value, "unsignedIntegerValue");
  }
  return types;
}
void MPMediaItemCollection_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  encode_object(env, coder, MPMediaItemCollection_items(env, self, 0), "MPMediaItemCollectionItems");
}
GuestAddr MPMediaItemCollection_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  return MPMediaItemCollection_initWithItems(env, self, 0, decode_object(env, coder, "MPMediaItemCollectionItems"));
}
void MPMediaItemCollection_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (MediaItemCollectionState* s = objc_host_object_get_mpcollection(objc_runtime(env), self)) {
    const std::vector<GuestAddr> items = s->items;
    release_all(env, items);
  }
  objc_free_object(env, self);
}

// ---- the class tables ----

const HostMethod kQueryClassMethods[] = {
    {"songsQuery", host_fn<&MPMediaQuery_class_query<0>>},
    {"albumsQuery", host_fn<&MPMediaQuery_class_query<1>>},
    {"artistsQuery", host_fn<&MPMediaQuery_class_query<2>>},
    {"albumArtistsQuery", host_fn<&MPMediaQuery_class_query<3>>},
    {"composersQuery", host_fn<&MPMediaQuery_class_query<4>>},
    {"genresQuery", host_fn<&MPMediaQuery_class_query<5>>},
    {"playlistsQuery", host_fn<&MPMediaQuery_class_query<6>>},
    {"podcastsQuery", host_fn<&MPMediaQuery_class_query<7>>},
    {"audiobooksQuery", host_fn<&MPMediaQuery_class_query<8>>},
    {"compilationsQuery", host_fn<&MPMediaQuery_class_query<9>>},
};
const HostMethod kQueryMethods[] = {
    {"init", host_fn<&MPMediaQuery_init>, HostCallKind::leaf},
    {"initWithFilterPredicates:", host_fn<&MPMediaQuery_initWithFilterPredicates>},
    {"addFilterPredicate:", host_fn<&MPMediaQuery_addFilterPredicate>},
    {"removeFilterPredicate:", host_fn<&MPMediaQuery_removeFilterPredicate>},
    {"filterPredicates", host_fn<&MPMediaQuery_filterPredicates>},
    {"groupingType", host_fn<&objc_state_get<MediaQueryState, &MediaQueryState::grouping_type>>, HostCallKind::leaf},
    {"setGroupingType:", host_fn<&objc_state_set<MediaQueryState, &MediaQueryState::grouping_type>>,
     HostCallKind::leaf},
    {"items", host_fn<&MPMediaQuery_items>},
    {"collections", host_fn<&MPMediaQuery_items>},
    {"itemSections", host_fn<&MPMediaQuery_items>},
    {"collectionSections", host_fn<&MPMediaQuery_items>},
    {"setFilterPredicates:", host_fn<&MPMediaQuery_setFilterPredicates>},
    {"copyWithZone:", host_fn<&MPMediaQuery_copyWithZone>},
    {"encodeWithCoder:", host_fn<&MPMediaQuery_encodeWithCoder>},
    {"initWithCoder:", host_fn<&MPMediaQuery_initWithCoder>},
    {"dealloc", host_fn<&MPMediaQuery_dealloc>},
};
const HostMethod kPredicateClassMethods[] = {
    {"predicateWithValue:forProperty:comparisonType:", host_fn<&MPMediaPropertyPredicate_class_withType>},
    {"predicateWithValue:forProperty:", host_fn<&MPMediaPropertyPredicate_class_with>},
};
const HostMethod kPredicateMethods[] = {
    {"value", host_fn<&MPMediaPropertyPredicate_value>, HostCallKind::leaf},
    {"property", host_fn<&MPMediaPropertyPredicate_property>, HostCallKind::leaf},
    {"comparisonType", host_fn<&MPMediaPropertyPredicate_comparisonType>, HostCallKind::leaf},
    {"encodeWithCoder:", host_fn<&MPMediaPropertyPredicate_encodeWithCoder>},
    {"initWithCoder:", host_fn<&MPMediaPropertyPredicate_initWithCoder>},
    {"dealloc", kPredicateDealloc},
};
const HostMethod kBasePredicateMethods[] = {
    {"encodeWithCoder:", host_fn<&MPMedia_encodeNothing>, HostCallKind::leaf},
    {"initWithCoder:", host_fn<&MPMedia_initWithCoder>, HostCallKind::leaf},
};
const HostMethod kEntityClassMethods[] = {
    {"canFilterByProperty:", host_fn<&MPMediaItem_class_canFilterByProperty>},
};
const HostMethod kEntityMethods[] = {
    {"valueForProperty:", &host_stub_return_zero, HostCallKind::leaf},
    {"enumerateValuesForProperties:usingBlock:", host_fn<&MPMediaEntity_enumerateValuesForProperties>},
    {"encodeWithCoder:", host_fn<&MPMedia_encodeNothing>, HostCallKind::leaf},
    {"initWithCoder:", host_fn<&MPMedia_initWithCoder>, HostCallKind::leaf},
};
const HostMethod kItemClassMethods[] = {
    {"titlePropertyForGroupingType:", host_fn<&MPMediaItem_class_propertyForGroupingType<kGroupingTitleProperties>>},
    {"persistentIDPropertyForGroupingType:",
     host_fn<&MPMediaItem_class_propertyForGroupingType<kGroupingPersistentIDProperties>>},
};
const HostMethod kCollectionClassMethods[] = {
    {"collectionWithItems:", host_fn<&MPMediaItemCollection_class_collectionWithItems>},
};
const HostMethod kCollectionMethods[] = {
    {"initWithItems:", host_fn<&MPMediaItemCollection_initWithItems>},
    {"count", host_fn<&MPMediaItemCollection_count>, HostCallKind::leaf},
    {"items", host_fn<&MPMediaItemCollection_items>},
    {"representativeItem", host_fn<&MPMediaItemCollection_representativeItem>, HostCallKind::leaf},
    {"mediaTypes", host_fn<&MPMediaItemCollection_mediaTypes>},
    {"encodeWithCoder:", host_fn<&MPMediaItemCollection_encodeWithCoder>},
    {"initWithCoder:", host_fn<&MPMediaItemCollection_initWithCoder>},
    {"dealloc", host_fn<&MPMediaItemCollection_dealloc>},
};
}  // namespace

std::span<const HostClassDescriptor> mediaplayer_classes() {
  // Gathered at first use: the music player's and the picker's tables live in their own files.
  static const HostClassDescriptor kClasses[] = {
    {"MPMusicPlayerController", mp_music_player_class_methods(), mp_music_player_methods(), "NSObject"},
    {"MPMediaQuery", kQueryClassMethods, kQueryMethods, "NSObject"},
    {"MPMediaPredicate", {}, kBasePredicateMethods, "NSObject"},
    {"MPMediaPropertyPredicate", kPredicateClassMethods, kPredicateMethods, "MPMediaPredicate"},
    {"MPMediaEntity", kEntityClassMethods, kEntityMethods, "NSObject"},
    {"MPMediaItem", kItemClassMethods, {}, "MPMediaEntity"},
    {"MPMediaItemCollection", kCollectionClassMethods, kCollectionMethods, "MPMediaEntity"},
    {"MPMediaPickerController", {}, mp_media_picker_methods(), "UIViewController"},
    {"MPMoviePlayerController", {}, mp_movie_player_methods(), "NSObject"},
    {"MPMoviePlayerViewController", {}, mp_movie_player_view_controller_methods(), "UIViewController"},
  };
  return kClasses;
}

std::span<const HostCategoryDescriptor> mediaplayer_categories() {
  static const HostCategoryDescriptor kCategories[] = {
      {"MPMusicPlayerController", {}, mp_music_player_category_methods()},
      {"UIViewController", {}, mp_view_controller_category_methods()},
  };
  return kCategories;
}

namespace {

// ---- the exported strings ----

constexpr StringConstant kMediaplayerStringConstants[] = {
    {"_MPMoviePlayerContentPreloadDidFinishNotification", "MPMoviePlayerContentPreloadDidFinishNotification"},
    {"_MPMoviePlayerPlaybackDidFinishNotification", "MPMoviePlayerPlaybackDidFinishNotification"},
    {"_MPMoviePlayerScalingModeDidChangeNotification", "MPMoviePlayerScalingModeDidChangeNotification"},
    {"_MPMusicPlayerControllerNowPlayingItemDidChangeNotification",
     "MPMusicPlayerControllerNowPlayingItemDidChangeNotification"},
    {"_MPMusicPlayerControllerPlaybackStateDidChangeNotification",
     "MPMusicPlayerControllerPlaybackStateDidChangeNotification"},
    {"_MPMusicPlayerControllerVolumeDidChangeNotification", "MPMusicPlayerControllerVolumeDidChangeNotification"},
    {"_MPMoviePlayerPlaybackDidFinishReasonUserInfoKey", "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey"},
    {"_MPMoviePlayerPlaybackStateDidChangeNotification", "MPMoviePlayerPlaybackStateDidChangeNotification"},
    {"_MPMoviePlayerLoadStateDidChangeNotification", "MPMoviePlayerLoadStateDidChangeNotification"},
    {"_MPMovieNaturalSizeAvailableNotification", "MPMovieNaturalSizeAvailableNotification"},
    {"_MPMovieDurationAvailableNotification", "MPMovieDurationAvailableNotification"},
    {"_MPMoviePlayerWillEnterFullscreenNotification", "MPMoviePlayerWillEnterFullscreenNotification"},
    {"_MPMoviePlayerDidEnterFullscreenNotification", "MPMoviePlayerDidEnterFullscreenNotification"},
    {"_MPMoviePlayerWillExitFullscreenNotification", "MPMoviePlayerWillExitFullscreenNotification"},
    {"_MPMoviePlayerDidExitFullscreenNotification", "MPMoviePlayerDidExitFullscreenNotification"},
    {"_MPMediaItemPropertyTitle", "title"},
    {"_MPMediaItemPropertyArtist", "artist"},
    {"_MPMediaItemPropertyAlbumTitle", "albumTitle"},
    {"_MPMediaItemPropertyMediaType", "mediaType"},
    {"_MPMediaItemPropertyPersistentID", "persistentID"},
    {"_MPMediaItemPropertyPlaybackDuration", "playbackDuration"},
    {"_MPMediaItemPropertyAssetURL", "assetURL"},
    {"_MPMediaItemPropertyAlbumArtist", "albumArtist"},
    {"_MPMediaItemPropertyAlbumTrackCount", "albumTrackCount"},
    {"_MPMediaItemPropertyAlbumTrackNumber", "albumTrackNumber"},
    {"_MPMediaItemPropertyArtwork", "artwork"},
    {"_MPMediaItemPropertyBeatsPerMinute", "beatsPerMinute"},
    {"_MPMediaItemPropertyComments", "comments"},
    {"_MPMediaItemPropertyComposer", "composer"},
    {"_MPMediaItemPropertyDiscCount", "discCount"},
    {"_MPMediaItemPropertyDiscNumber", "discNumber"},
    {"_MPMediaItemPropertyGenre", "genre"},
    {"_MPMediaItemPropertyIsCompilation", "isCompilation"},
    {"_MPMediaItemPropertyLastPlayedDate", "lastPlayedDate"},
    {"_MPMediaItemPropertyLyrics", "lyrics"},
    {"_MPMediaItemPropertyPlayCount", "playCount"},
    {"_MPMediaItemPropertyRating", "rating"},
    {"_MPMediaItemPropertyReleaseDate", "releaseDate"},
    {"_MPMediaItemPropertySkipCount", "skipCount"},
    {"_MPMediaItemPropertyUserGrouping", "userGrouping"},
    {"_MPMediaItemPropertyAlbumPersistentID", "albumPersistentID"},
    {"_MPMediaItemPropertyArtistPersistentID", "artistPersistentID"},
    {"_MPMediaItemPropertyAlbumArtistPersistentID", "albumArtistPersistentID"},
    {"_MPMediaItemPropertyComposerPersistentID", "composerPersistentID"},
    {"_MPMediaItemPropertyGenrePersistentID", "genrePersistentID"},
    {"_MPMediaItemPropertyPodcastPersistentID", "podcastPersistentID"},
    {"_MPMediaItemPropertyPodcastTitle", "podcastTitle"},
    {"_MPMediaLibraryDidChangeNotification", "MPMediaLibraryDidChangeNotification"},
    {"_MPMovieMediaTypesAvailableNotification", "MPMovieMediaTypesAvailableNotification"},
    {"_MPMovieSourceTypeAvailableNotification", "MPMovieSourceTypeAvailableNotification"},
    {"_MPMoviePlayerIsAirPlayVideoActiveDidChangeNotification",
     "MPMoviePlayerIsAirPlayVideoActiveDidChangeNotification"},
    {"_MPMoviePlayerNowPlayingMovieDidChangeNotification", "MPMoviePlayerNowPlayingMovieDidChangeNotification"},
    {"_MPMoviePlayerThumbnailImageRequestDidFinishNotification",
     "MPMoviePlayerThumbnailImageRequestDidFinishNotification"},
    {"_MPMoviePlayerThumbnailImageKey", "MPMoviePlayerThumbnailImageKey"},
    {"_MPMoviePlayerThumbnailTimeKey", "MPMoviePlayerThumbnailTimeKey"},
    {"_MPMoviePlayerThumbnailErrorKey", "MPMoviePlayerThumbnailErrorKey"},
    {"_MPMoviePlayerFullscreenAnimationDurationUserInfoKey", "MPMoviePlayerFullscreenAnimationDurationUserInfoKey"},
    {"_MPMoviePlayerFullscreenAnimationCurveUserInfoKey", "MPMoviePlayerFullscreenAnimationCurveUserInfoKey"},
    {"_MPMoviePlayerTimedMetadataUpdatedNotification", "MPMoviePlayerTimedMetadataUpdatedNotification"},
    {"_MPMoviePlayerTimedMetadataUserInfoKey", "MPMoviePlayerTimedMetadataUserInfoKey"},
};

constexpr auto kDataSymbols = string_constant_symbols<kMediaplayerStringConstants>();
static_assert(kDataSymbols.size() == 60);

}  // namespace

std::span<const DataSymbolEntry> mediaplayer_data_symbols() { return kDataSymbols; }

}  // namespace vh
