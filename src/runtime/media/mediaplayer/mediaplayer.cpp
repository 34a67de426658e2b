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
    {"dealloc", kPredicateDealloc},
};
const HostMethod kEntityMethods[] = {
    {"valueForProperty:", &host_stub_return_zero, HostCallKind::leaf},
};
const HostMethod kCollectionClassMethods[] = {
    {"collectionWithItems:", host_fn<&MPMediaItemCollection_class_collectionWithItems>},
};
const HostMethod kCollectionMethods[] = {
    {"initWithItems:", host_fn<&MPMediaItemCollection_initWithItems>},
    {"count", host_fn<&MPMediaItemCollection_count>, HostCallKind::leaf},
    {"items", host_fn<&MPMediaItemCollection_items>},
    {"representativeItem", host_fn<&MPMediaItemCollection_representativeItem>, HostCallKind::leaf},
    {"dealloc", host_fn<&MPMediaItemCollection_dealloc>},
};
}  // namespace

std::span<const HostClassDescriptor> mediaplayer_classes() {
  // Gathered at first use: the music player's and the picker's tables live in their own files.
  static const HostClassDescriptor kClasses[] = {
    {"MPMusicPlayerController", mp_music_player_class_methods(), mp_music_player_methods(), "NSObject"},
    {"MPMediaQuery", kQueryClassMethods, kQueryMethods, "NSObject"},
    {"MPMediaPredicate", {}, {}, "NSObject"},
    {"MPMediaPropertyPredicate", kPredicateClassMethods, kPredicateMethods, "MPMediaPredicate"},
    {"MPMediaEntity", {}, kEntityMethods, "NSObject"},
    {"MPMediaItem", {}, {}, "MPMediaEntity"},
    {"MPMediaItemCollection", kCollectionClassMethods, kCollectionMethods, "MPMediaEntity"},
    {"MPMediaPickerController", {}, mp_media_picker_methods(), "UIViewController"},
    {"MPMoviePlayerController", {}, mp_movie_player_methods(), "NSObject"},
    {"MPMoviePlayerViewController", {}, mp_movie_player_view_controller_methods(), "UIViewController"},
  };
  return kClasses;
}

namespace {

const HostMethod kItemCategoryClassMethods[] = {
    {"canFilterByProperty:", host_fn<&MPMediaItem_class_canFilterByProperty>},
};

}  // namespace

std::span<const HostCategoryDescriptor> mediaplayer_categories() {
  static const HostCategoryDescriptor kCategories[] = {
      {"MPMusicPlayerController", {}, mp_music_player_category_methods()},
      {"MPMediaItem", kItemCategoryClassMethods, {}},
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
};

constexpr auto kDataSymbols = string_constant_symbols<kMediaplayerStringConstants>();
static_assert(kDataSymbols.size() == 22);

}  // namespace

std::span<const DataSymbolEntry> mediaplayer_data_symbols() { return kDataSymbols; }

}  // namespace vh
