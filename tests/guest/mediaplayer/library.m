/* The MediaPlayer library over an empty media library: the exported strings, the filterable
   properties, queries that keep their predicates and grouping but find nothing, predicates and
   item collections. One line per case. */
#import <MediaPlayer/MediaPlayer.h>
#include <stdio.h>

NSString *const *other_finish_notification_cell(void);

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }

/* Counts the releases it is sent while counting is on. */
static int releases;
static BOOL counting;
@interface LoggingPredicate : MPMediaPropertyPredicate
@end
@implementation LoggingPredicate
- (oneway void)release {
    if (counting) releases++;
    [super release];
}
@end
static void count_from_zero(void) { releases = 0; counting = YES; }
static int counted(void) { counting = NO; return releases; }

@interface MyQuery : MPMediaQuery
@end
@implementation MyQuery
@end

static void symbol_cases(void) {
    printf("finish notification: one cell %d, same object %d\n",
           other_finish_notification_cell() == &MPMoviePlayerPlaybackDidFinishNotification,
           *other_finish_notification_cell() == MPMoviePlayerPlaybackDidFinishNotification);
    NSString *const all[] = {
        MPMoviePlayerContentPreloadDidFinishNotification, MPMoviePlayerPlaybackDidFinishNotification,
        MPMoviePlayerScalingModeDidChangeNotification, MPMusicPlayerControllerNowPlayingItemDidChangeNotification,
        MPMusicPlayerControllerPlaybackStateDidChangeNotification, MPMusicPlayerControllerVolumeDidChangeNotification,
        MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, MPMoviePlayerPlaybackStateDidChangeNotification,
        MPMoviePlayerLoadStateDidChangeNotification, MPMovieNaturalSizeAvailableNotification,
        MPMovieDurationAvailableNotification, MPMoviePlayerWillEnterFullscreenNotification,
        MPMoviePlayerDidEnterFullscreenNotification, MPMoviePlayerWillExitFullscreenNotification,
        MPMoviePlayerDidExitFullscreenNotification, MPMediaItemPropertyTitle, MPMediaItemPropertyArtist,
        MPMediaItemPropertyAlbumTitle, MPMediaItemPropertyMediaType, MPMediaItemPropertyPersistentID,
        MPMediaItemPropertyPlaybackDuration, MPMediaItemPropertyAssetURL,
    };
    for (unsigned i = 0; i < sizeof all / sizeof all[0]; i++) printf("symbol %u: %s\n", i, text(all[i]));
    printf("title key is \"title\": %d\n", [MPMediaItemPropertyTitle isEqualToString:@"title"]);
}

static void filter_cases(void) {
    NSString *const names[] = {@"persistentID", @"isCompilation", @"title", @"artistPersistentID", @"Title",
                               @"playbackDuration", @"assetURL", @"", nil};
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; i++)
        printf("can filter by %s: %d\n", names[i] ? [[NSString stringWithFormat:@"\"%@\"", names[i]] UTF8String] : "nil",
               (int)[MPMediaItem canFilterByProperty:names[i]]);
}

/* The size of the query's predicate set, the set gone again before the answer. */
static unsigned set_count(MPMediaQuery *q) {
    @autoreleasepool {
        return (unsigned)[[q filterPredicates] count];
    }
}

static void query_cases(void) {
    MPMediaQuery *songs = [MPMediaQuery songsQuery];
    printf("songs: grouping %d, items %u, collections %u, predicates %u\n", (int)[songs groupingType],
           (unsigned)[[songs items] count], (unsigned)[[songs collections] count],
           (unsigned)[[songs filterPredicates] count]);
    printf("new arrays per call: %d\n", [songs items] != [songs items]);
    MPMediaQuery *filtered = [MPMediaQuery albumsQuery];
    [filtered addFilterPredicate:[MPMediaPropertyPredicate predicateWithValue:@"x" forProperty:MPMediaItemPropertyTitle]];
    printf("albums with a predicate: grouping %d, items %u, collections %u\n", (int)[filtered groupingType],
           (unsigned)[[filtered items] count], (unsigned)[[filtered collections] count]);
    printf("groupings: artists %d, album artists %d, composers %d, genres %d, playlists %d, podcasts %d, "
           "audiobooks %d, compilations %d\n",
           (int)[[MPMediaQuery artistsQuery] groupingType], (int)[[MPMediaQuery albumArtistsQuery] groupingType],
           (int)[[MPMediaQuery composersQuery] groupingType], (int)[[MPMediaQuery genresQuery] groupingType],
           (int)[[MPMediaQuery playlistsQuery] groupingType], (int)[[MPMediaQuery podcastsQuery] groupingType],
           (int)[[MPMediaQuery audiobooksQuery] groupingType], (int)[[MPMediaQuery compilationsQuery] groupingType]);
    printf("subclass: %s\n", [NSStringFromClass([[MyQuery genresQuery] class]) UTF8String]);

    MPMediaQuery *q = [[MPMediaQuery alloc] init];
    printf("alloc/init: grouping %d, predicates %u\n", (int)[q groupingType], (unsigned)[[q filterPredicates] count]);
    [q setGroupingType:42];
    printf("set 42: grouping %d\n", (int)[q groupingType]);

    LoggingPredicate *p = (LoggingPredicate *)[[LoggingPredicate predicateWithValue:@"v" forProperty:MPMediaItemPropertyArtist] retain];
    LoggingPredicate *stranger = (LoggingPredicate *)[[LoggingPredicate predicateWithValue:@"w" forProperty:MPMediaItemPropertyArtist] retain];
    unsigned before = (unsigned)[p retainCount];
    [q addFilterPredicate:p];
    [q addFilterPredicate:p];
    @autoreleasepool {
        NSSet *set = [q filterPredicates];
        printf("added twice: retains +%u, set of %u, member is it %d\n", (unsigned)[p retainCount] - before - 1,
               (unsigned)[set count], [set anyObject] == p);
    }
    count_from_zero();
    [q removeFilterPredicate:stranger];
    printf("removing one never added: releases %d, set of %u\n", counted(), set_count(q));
    count_from_zero();
    [q removeFilterPredicate:p];
    /* One release for both entries: the second add's retain stays. */
    printf("removed: releases %d, retains left +%u, set of %u\n", counted(), (unsigned)[p retainCount] - before,
           set_count(q));

    [q addFilterPredicate:nil];
    [q addFilterPredicate:p];
    [q addFilterPredicate:nil];
    printf("with nil entries: set of %u\n", set_count(q));
    count_from_zero();
    [q removeFilterPredicate:nil];
    printf("nil removed: releases %d, set of %u\n", counted(), set_count(q));
    count_from_zero();
    [q release];
    printf("query released: releases of its predicate %d\n", counted());

    MPMediaQuery *r;
    @autoreleasepool {
        r = [[MPMediaQuery alloc] initWithFilterPredicates:[NSSet setWithObjects:p, stranger, nil]];
    }
    printf("from a set: grouping %d, set of %u\n", (int)[r groupingType], set_count(r));
    count_from_zero();
    [r initWithFilterPredicates:nil];
    int again = counted();
    printf("initialised again with nil: releases %d, retains left +%u, set of %u\n", again,
           (unsigned)[p retainCount] - before, set_count(r));
    [r release];
    [p release];
    [stranger release];
}

static void predicate_cases(void) {
    NSMutableString *property = [NSMutableString stringWithString:@"title"];
    NSNumber *value = [NSNumber numberWithInt:7];
    MPMediaPropertyPredicate *p = [MPMediaPropertyPredicate predicateWithValue:value forProperty:property];
    [property appendString:@"-changed"];
    printf("two arguments: comparison %d, property %s, value same %d\n", (int)[p comparisonType], text([p property]),
           [p value] == value);
    MPMediaPropertyPredicate *c = [MPMediaPropertyPredicate predicateWithValue:nil forProperty:nil comparisonType:1];
    printf("three arguments: comparison %d, property %s, value %s\n", (int)[c comparisonType], text([c property]),
           text([c value]));
    printf("comparison word unchanged: %#x\n",
           (unsigned)[[MPMediaPropertyPredicate predicateWithValue:value forProperty:@"genre"
                                                    comparisonType:(MPMediaPredicateComparison)0x12345678] comparisonType]);
    MPMediaPropertyPredicate *bare = [[[MPMediaPropertyPredicate alloc] init] autorelease];
    printf("alloc/init: comparison %d, property %s, value %s\n", (int)[bare comparisonType], text([bare property]),
           text([bare value]));
}

static void collection_cases(void) {
    MPMediaItemCollection *empty = [MPMediaItemCollection collectionWithItems:nil];
    printf("from nil: count %u, items %u, representative %s\n", (unsigned)[empty count], (unsigned)[[empty items] count],
           [empty representativeItem] ? "some" : "nil");
    MPMediaItem *a = [[[MPMediaItem alloc] init] autorelease], *b = [[[MPMediaItem alloc] init] autorelease];
    unsigned before = (unsigned)[a retainCount];
    MPMediaItemCollection *two;
    @autoreleasepool {
        two = [[MPMediaItemCollection alloc] initWithItems:[NSArray arrayWithObjects:a, b, a, nil]];
    }
    unsigned held = (unsigned)[a retainCount] - before;
    @autoreleasepool {
        printf("three items: count %u, representative first %d, items in order %d, item retains +%u\n",
               (unsigned)[two count], [two representativeItem] == a,
               [[two items] isEqualToArray:[NSArray arrayWithObjects:a, b, a, nil]], held);
        [two initWithItems:[NSArray arrayWithObject:b]];
    }
    printf("initialised again: count %u, first item's retains back %d\n", (unsigned)[two count],
           (unsigned)[a retainCount] == before);
    [two release];
    MPMediaItemCollection *bare = [[[MPMediaItemCollection alloc] init] autorelease];
    printf("alloc/init: count %u, items %u, representative %s\n", (unsigned)[bare count], (unsigned)[[bare items] count],
           [bare representativeItem] ? "some" : "nil");
    NSString *const keys[] = {MPMediaItemPropertyTitle, MPMediaItemPropertyArtist, MPMediaItemPropertyAlbumTitle,
                              MPMediaItemPropertyMediaType, MPMediaItemPropertyPersistentID,
                              MPMediaItemPropertyPlaybackDuration, MPMediaItemPropertyAssetURL, @"genre"};
    int answered = 0;
    for (unsigned i = 0; i < sizeof keys / sizeof keys[0]; i++)
        answered += [empty valueForProperty:keys[i]] != nil || [a valueForProperty:keys[i]] != nil;
    printf("valueForProperty: non-nil answers %d of %u keys\n", answered, (unsigned)(sizeof keys / sizeof keys[0]));
}

/* An item of the app's own that answers some properties, as a real library's items would. */
@interface AppItem : MPMediaItem {
@public
    int type;
}
@end
@implementation AppItem
- (id)valueForProperty:(NSString *)property {
    if ([property isEqualToString:MPMediaItemPropertyMediaType]) return [NSNumber numberWithInt:type];
    if ([property isEqualToString:MPMediaItemPropertyTitle]) return @"Song";
    return nil;
}
@end

static id round_trip(id object) {
    return [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:object]];
}

static void more_symbol_cases(void) {
    NSString *const keys[] = {
        MPMediaItemPropertyAlbumArtist, MPMediaItemPropertyAlbumTrackCount, MPMediaItemPropertyAlbumTrackNumber,
        MPMediaItemPropertyArtwork, MPMediaItemPropertyBeatsPerMinute, MPMediaItemPropertyComments,
        MPMediaItemPropertyComposer, MPMediaItemPropertyDiscCount, MPMediaItemPropertyDiscNumber,
        MPMediaItemPropertyGenre, MPMediaItemPropertyIsCompilation, MPMediaItemPropertyLastPlayedDate,
        MPMediaItemPropertyLyrics, MPMediaItemPropertyPlayCount, MPMediaItemPropertyRating,
        MPMediaItemPropertyReleaseDate, MPMediaItemPropertySkipCount, MPMediaItemPropertyUserGrouping,
        MPMediaItemPropertyAlbumPersistentID, MPMediaItemPropertyArtistPersistentID,
        MPMediaItemPropertyAlbumArtistPersistentID, MPMediaItemPropertyComposerPersistentID,
        MPMediaItemPropertyGenrePersistentID, MPMediaItemPropertyPodcastPersistentID, MPMediaItemPropertyPodcastTitle,
        MPMediaLibraryDidChangeNotification, MPMovieMediaTypesAvailableNotification,
        MPMovieSourceTypeAvailableNotification, MPMoviePlayerIsAirPlayVideoActiveDidChangeNotification,
        MPMoviePlayerNowPlayingMovieDidChangeNotification, MPMoviePlayerThumbnailImageRequestDidFinishNotification,
        MPMoviePlayerThumbnailImageKey, MPMoviePlayerThumbnailTimeKey, MPMoviePlayerThumbnailErrorKey,
        MPMoviePlayerFullscreenAnimationDurationUserInfoKey, MPMoviePlayerFullscreenAnimationCurveUserInfoKey,
        MPMoviePlayerTimedMetadataUpdatedNotification, MPMoviePlayerTimedMetadataUserInfoKey,
    };
    for (unsigned i = 0; i < sizeof keys / sizeof keys[0]; i++) printf("more symbol %u: %s\n", i, text(keys[i]));
    printf("every filterable key filters: %d %d %d\n", (int)[MPMediaEntity canFilterByProperty:MPMediaItemPropertyGenre],
           (int)[MPMediaItem canFilterByProperty:MPMediaItemPropertyAlbumArtist],
           (int)[MPMediaItemCollection canFilterByProperty:MPMediaItemPropertyIsCompilation]);
}

static void grouping_property_cases(void) {
    for (int g = 0; g <= 8; g++)
        printf("grouping %d: title %s, persistent ID %s\n", g, text([MPMediaItem titlePropertyForGroupingType:g]),
               text([MPMediaItem persistentIDPropertyForGroupingType:g]));
}

static void entity_cases(void) {
    AppItem *music = [[[AppItem alloc] init] autorelease], *book = [[[AppItem alloc] init] autorelease];
    music->type = MPMediaTypeMusic;
    book->type = MPMediaTypeAudioBook;
    MPMediaItemCollection *both = [MPMediaItemCollection collectionWithItems:[NSArray arrayWithObjects:music, book, nil]];
    printf("media types: of two app items %u, of system items %u, of none %u\n", (unsigned)[both mediaTypes],
           (unsigned)[[MPMediaItemCollection collectionWithItems:[NSArray arrayWithObject:[[[MPMediaItem alloc] init] autorelease]]] mediaTypes],
           (unsigned)[[MPMediaItemCollection collectionWithItems:nil] mediaTypes]);
    NSSet *asked = [NSSet setWithObjects:MPMediaItemPropertyTitle, MPMediaItemPropertyGenre, nil];
    __block int calls = 0, answered = 0;
    [music enumerateValuesForProperties:asked usingBlock:^(NSString *property, id value, BOOL *stop) {
        calls++;
        if ([property isEqualToString:MPMediaItemPropertyTitle] && [value isEqualToString:@"Song"]) answered++;
        if ([property isEqualToString:MPMediaItemPropertyGenre] && value == nil) answered++;
    }];
    printf("enumerate values: calls %d, as valueForProperty: answers %d\n", calls, answered);
    calls = 0;
    [music enumerateValuesForProperties:asked usingBlock:^(NSString *property, id value, BOOL *stop) {
        calls++;
        *stop = YES;
    }];
    printf("enumerate values, stopped at the first: calls %d\n", calls);
    calls = 0;
    [music enumerateValuesForProperties:nil usingBlock:^(NSString *property, id value, BOOL *stop) { calls++; }];
    printf("enumerate no properties: calls %d\n", calls);
}

static void query_extra_cases(void) {
    MPMediaQuery *q = [MPMediaQuery albumsQuery];
    printf("sections: items %u, collections %u\n", (unsigned)[[q itemSections] count],
           (unsigned)[[q collectionSections] count]);
    MPMediaPropertyPredicate *p = [MPMediaPropertyPredicate predicateWithValue:@"a" forProperty:MPMediaItemPropertyArtist];
    MPMediaPropertyPredicate *p2 = [MPMediaPropertyPredicate predicateWithValue:@"b" forProperty:MPMediaItemPropertyGenre
                                                                 comparisonType:MPMediaPredicateComparisonContains];
    [q addFilterPredicate:p];
    [q setFilterPredicates:[NSSet setWithObjects:p2, nil]];
    printf("set predicates: set of %u, the new one %d\n", set_count(q), [[q filterPredicates] anyObject] == p2);
    [q setFilterPredicates:nil];
    printf("set nil predicates: set of %u\n", set_count(q));
    [q setFilterPredicates:[NSSet setWithObjects:p, p2, nil]];
    MPMediaQuery *mine = [MyQuery genresQuery];
    [mine addFilterPredicate:p];
    MPMediaQuery *copy = [[q copy] autorelease];
    MPMediaQuery *copied_mine = [[mine copy] autorelease];
    printf("copy: another object %d, grouping %d, same predicates %d, of the subclass %s\n", copy != q,
           (int)[copy groupingType], [[copy filterPredicates] isEqualToSet:[q filterPredicates]],
           [NSStringFromClass([copied_mine class]) UTF8String]);
    [copy addFilterPredicate:[MPMediaPropertyPredicate predicateWithValue:@"c" forProperty:MPMediaItemPropertyTitle]];
    printf("copy changed: original set of %u, copy set of %u\n", set_count(q), set_count(copy));

    MPMediaQuery *back = round_trip(q);
    MPMediaPropertyPredicate *pb = round_trip(p2);
    printf("archived query: grouping %d, set of %u, class %s\n", (int)[back groupingType], set_count(back),
           [NSStringFromClass([back class]) UTF8String]);
    printf("archived predicate: property %s, value %s, comparison %d\n", text([pb property]), text([pb value]),
           (int)[pb comparisonType]);
    AppItem *item = [[[AppItem alloc] init] autorelease];
    MPMediaItemCollection *c = round_trip([MPMediaItemCollection collectionWithItems:[NSArray arrayWithObjects:item, item, nil]]);
    printf("archived collection: count %u, representative of the app's class %d\n", (unsigned)[c count],
           [[c representativeItem] isKindOfClass:[AppItem class]]);
}

int main(void) {
    @autoreleasepool {
        symbol_cases();
        filter_cases();
        query_cases();
        predicate_cases();
        collection_cases();
        more_symbol_cases();
        grouping_property_cases();
        entity_cases();
        query_extra_cases();
    }
    printf("done\n");
    return 0;
}
