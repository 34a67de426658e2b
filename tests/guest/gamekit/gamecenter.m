/* Game Center with a local player who never signs in: handlers run on a later pass with errors 3
   and 6, and the model objects keep, clamp and format what the app sets. */
#import <GameKit/GameKit.h>
#import <GameKit/GKViewControllers.h>
#import <UIKit/UIKit.h>
#import <objc/message.h>
#include <stdint.h>
#include <stdio.h>

/* One pass of the main run loop. */
static void pass(void) {
    [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
}

static NSMutableArray *events;
static void note(NSString *what) { [events addObject:what]; }
static void take(const char *label) {
    printf("%s: %s\n", label, [events count] ? [[events componentsJoinedByString:@"; "] UTF8String] : "nothing");
    [events removeAllObjects];
}
static NSString *code_of(NSError *e) {
    return [NSString stringWithFormat:@"%@ %d", [e domain], (int)[e code]];
}

static void authentication_cases(void) {
    GKLocalPlayer *p = [GKLocalPlayer localPlayer];
    printf("local player: same %d, class %s, retain count %#x\n", p == [GKLocalPlayer localPlayer],
           [NSStringFromClass([p class]) UTF8String], (unsigned)[p retainCount]);
    for (int i = 0; i < 4; i++) [p release];
    printf("after releases: authenticated %d underage %d friends %p id %p alias %p friend %d\n", [p isAuthenticated],
           [p isUnderage], (void *)[p friends], (void *)[p playerID], (void *)[p alias], [p isFriend]);
    [p authenticateWithCompletionHandler:^(NSError *e) {
        note([NSString stringWithFormat:@"auth %@ \"%@\"", code_of(e),
                                        [[e userInfo] objectForKey:@"NSLocalizedDescription"]]);
    }];
    take("authenticate, during the call");
    pass();
    take("authenticate");
    pass();
    take("authenticate, next pass");
    printf("authenticated after the attempt: %d; domain is GKErrorDomain's text: %d\n", [p isAuthenticated],
           [@"GKErrorDomain" isEqualToString:GKErrorDomain]);
    printf("notification name: %s\n", [GKPlayerAuthenticationDidChangeNotificationName UTF8String]);
}

static void handler_cases(void) {
    GKLocalPlayer *p = [GKLocalPlayer localPlayer];
    GKScore *score = [[[GKScore alloc] initWithCategory:@"board"] autorelease];
    GKAchievement *a = [[[GKAchievement alloc] initWithIdentifier:@"first"] autorelease];
    GKLeaderboard *board = [[[GKLeaderboard alloc] init] autorelease];
    GKAchievementDescription *d = [[[GKAchievementDescription alloc] init] autorelease];
    void (^one)(NSError *) = ^(NSError *e) { note(code_of(e)); };
    void (^two)(id, NSError *) = ^(id first, NSError *e) { note([NSString stringWithFormat:@"%p, %@", first, code_of(e)]); };
    [score reportScoreWithCompletionHandler:one];
    [a reportAchievementWithCompletionHandler:one];
    [GKAchievement resetAchievementsWithCompletionHandler:one];
    [p loadFriendsWithCompletionHandler:two];
    [GKAchievement loadAchievementsWithCompletionHandler:two];
    [board loadScoresWithCompletionHandler:two];
    [GKAchievementDescription loadAchievementDescriptionsWithCompletionHandler:two];
    [d loadImageWithCompletionHandler:two];
    [GKPlayer loadPlayersForIdentifiers:[NSArray arrayWithObject:@"G:1"] withCompletionHandler:two];
    [p loadPhotoForSize:1 withCompletionHandler:two];
    [GKLeaderboard loadCategoriesWithCompletionHandler:^(NSArray *c, NSArray *t, NSError *e) {
        note([NSString stringWithFormat:@"%p, %p, %@", c, t, code_of(e)]);
    }];
    pass();
    take("handlers in order");

    [p authenticateWithCompletionHandler:nil];
    [p loadFriendsWithCompletionHandler:nil];
    [score reportScoreWithCompletionHandler:nil];
    [a reportAchievementWithCompletionHandler:nil];
    [GKAchievement loadAchievementsWithCompletionHandler:nil];
    [GKAchievement resetAchievementsWithCompletionHandler:nil];
    [board loadScoresWithCompletionHandler:nil];
    [GKLeaderboard loadCategoriesWithCompletionHandler:nil];
    [GKAchievementDescription loadAchievementDescriptionsWithCompletionHandler:nil];
    [d loadImageWithCompletionHandler:nil];
    [GKPlayer loadPlayersForIdentifiers:nil withCompletionHandler:nil];
    [p loadPhotoForSize:0 withCompletionHandler:nil];
    pass();
    take("nil handlers");

    [score reportScoreWithCompletionHandler:^(NSError *e) {
        note(@"first");
        [score reportScoreWithCompletionHandler:^(NSError *e2) { note(@"second"); }];
    }];
    pass();
    take("pass 1");
    pass();
    take("pass 2");
}

static void score_cases(void) {
    GKScore *s = [[GKScore alloc] init];
    NSTimeInterval age = -[[s date] timeIntervalSinceNow];
    printf("score: date now %d, value %lld context %llu category %p rank %d player %p\n", age >= 0 && age < 5,
           [s value], [s context], (void *)[s category], (int)[s rank], (void *)[s playerID]);
    int64_t values[] = {0, -5, 1000000, (int64_t)1 << 40, INT64_MIN, INT64_MAX};
    for (int i = 0; i < 6; i++) {
        [s setValue:values[i]];
        printf("formatted %s, value back %d\n", [[s formattedValue] UTF8String], [s value] == values[i]);
    }
    [s setContext:0xFEDCBA9876543210ULL];
    printf("context %#llx\n", [s context]);
    NSMutableString *category = [NSMutableString stringWithString:@"board"];
    [s setCategory:category];
    [category appendString:@"s"];
    [s setCategory:[s category]];
    printf("category copied: %s\n", [[s category] UTF8String]);
    [s setCategory:nil];
    printf("category nil: %p\n", (void *)[s category]);
    [s release];
    GKScore *c = [[GKScore alloc] initWithCategory:category];
    printf("with category: %s, date %d\n", [[c category] UTF8String], [c date] != nil);
    [c release];
    GKScore *bare = [GKScore alloc];
    printf("score alloc alone: %lld %p %p %s\n", [bare value], (void *)[bare date], (void *)[bare category],
           [[bare formattedValue] UTF8String]);
    [bare release];
}

static void achievement_cases(void) {
    GKAchievement *a = [[GKAchievement alloc] initWithIdentifier:@"first"];
    printf("achievement: %s %.1f completed %d hidden %d date %p banner %d\n", [[a identifier] UTF8String],
           [a percentComplete], [a isCompleted], [a isHidden], (void *)[a lastReportedDate], [a showsCompletionBanner]);
    double percents[] = {150, -5, 100, 99.5, 0.0 / 0.0};
    NSDate *last = nil;
    for (int i = 0; i < 5; i++) {
        [a setPercentComplete:percents[i]];
        printf("percent %g: %g completed %d, new date %d\n", percents[i], [a percentComplete], [a isCompleted],
               [a lastReportedDate] != nil && [a lastReportedDate] != last);
        last = [a lastReportedDate];
    }
    ((void (*)(id, SEL, unsigned))objc_msgSend)(a, @selector(setShowsCompletionBanner:), 0x100);
    printf("banner from the word 0x100: %d\n", [a showsCompletionBanner]);
    ((void (*)(id, SEL, unsigned))objc_msgSend)(a, @selector(setShowsCompletionBanner:), 0x101);
    printf("banner from the word 0x101: %d\n", [a showsCompletionBanner]);
    [a setIdentifier:[a identifier]];
    printf("same identifier again: %s\n", [[a identifier] UTF8String]);
    [a release];
    GKAchievement *bare = [GKAchievement alloc];
    printf("achievement alloc alone: %p %.1f %d %p\n", (void *)[bare identifier], [bare percentComplete],
           [bare showsCompletionBanner], (void *)[bare lastReportedDate]);
    [bare release];
}

static void leaderboard_cases(void) {
    GKLeaderboard *b = [[GKLeaderboard alloc] init];
    NSRange r = [b range];
    printf("leaderboard: range %u %u time %d player %d category %p scores %p local %p loading %d\n",
           (unsigned)r.location, (unsigned)r.length, (int)[b timeScope], (int)[b playerScope], (void *)[b category],
           (void *)[b scores], (void *)[b localPlayerScore], [b isLoading]);
    [b setRange:NSMakeRange(0, 0xFFFFFFFF)];
    [b setTimeScope:7];
    [b setPlayerScope:GKLeaderboardPlayerScopeFriendsOnly];
    [b setCategory:@"weekly"];
    r = [b range];
    printf("set: range %u %u time %d player %d category %s\n", (unsigned)r.location, (unsigned)r.length,
           (int)[b timeScope], (int)[b playerScope], [[b category] UTF8String]);
    [b release];
    NSArray *ids = [[NSArray alloc] initWithObjects:@"G:1", nil];
    GKLeaderboard *p = [[GKLeaderboard alloc] initWithPlayerIDs:ids];
    printf("player IDs kept: %u\n", (unsigned)[ids retainCount]);
    [p release];
    printf("player IDs after dealloc: %u\n", (unsigned)[ids retainCount]);
    [ids release];
    GKLeaderboard *bare = [GKLeaderboard alloc];
    r = [bare range];
    printf("leaderboard alloc alone: range %u %u time %d\n", (unsigned)r.location, (unsigned)r.length,
           (int)[bare timeScope]);
    [bare release];
    GKAchievementDescription *d = [[GKAchievementDescription alloc] init];
    printf("description: %p %p %p %p %p %d %d\n", (void *)[d identifier], (void *)[d title],
           (void *)[d achievedDescription], (void *)[d unachievedDescription], (void *)[d image], (int)[d maximumPoints],
           [d isHidden]);
    [d release];
}

/* Archiving, the default leaderboard, the system's achievement pictures and the members that only
   loaded objects fill. */
static void archive_cases(void) {
    GKScore *s = [[[GKScore alloc] initWithCategory:@"board"] autorelease];
    [s setValue:-42];
    [s setContext:0x1122334455667788ULL];
    printf("score default leaderboard: %d", [s shouldSetDefaultLeaderboard]);
    [s setShouldSetDefaultLeaderboard:YES];
    printf(" set %d\n", [s shouldSetDefaultLeaderboard]);
    GKScore *t = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:s]];
    printf("score archived: class %s value %lld context %llx category %s same date %d default %d\n",
           [NSStringFromClass([t class]) UTF8String], [t value], [t context], [[t category] UTF8String],
           [[t date] isEqual:[s date]], [t shouldSetDefaultLeaderboard]);
    GKAchievement *a = [[[GKAchievement alloc] initWithIdentifier:@"first"] autorelease];
    [a setPercentComplete:37.5];
    [a setShowsCompletionBanner:YES];
    GKAchievement *b = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:a]];
    printf("achievement archived: %s %.1f banner %d dated %d\n", [[b identifier] UTF8String], [b percentComplete],
           [b showsCompletionBanner], [[b lastReportedDate] isEqual:[a lastReportedDate]]);
    GKAchievementDescription *d = [[[GKAchievementDescription alloc] init] autorelease];
    GKAchievementDescription *e = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:d]];
    printf("description archived: class %s title %p\n", [NSStringFromClass([e class]) UTF8String], (void *)[e title]);

    [GKLeaderboard setDefaultLeaderboard:@"weekly" withCompletionHandler:^(NSError *err) { note(code_of(err)); }];
    [GKLeaderboard setDefaultLeaderboard:nil withCompletionHandler:nil];
    pass();
    take("set default leaderboard");
    GKLeaderboard *board = [[[GKLeaderboard alloc] init] autorelease];
    NSRange max = [board maxRange];
    printf("unloaded leaderboard: title %p max range %u %u\n", (void *)[board title], (unsigned)max.location,
           (unsigned)max.length);
    UIImage *incomplete = [GKAchievementDescription incompleteAchievementImage];
    UIImage *placeholder = [GKAchievementDescription placeholderCompletedAchievementImage];
    printf("pictures: %.0fx%.0f scale %.0f, %.0fx%.0f, differ %d\n", [incomplete size].width, [incomplete size].height,
           [incomplete scale], [placeholder size].width, [placeholder size].height, incomplete != placeholder);
    printf("friend requests: at most %u; notification %s\n", (unsigned)[GKFriendRequestComposeViewController maxNumberOfRecipients],
           [GKPlayerDidChangeNotificationName UTF8String]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    events = [[NSMutableArray alloc] init];
    authentication_cases();
    handler_cases();
    score_cases();
    achievement_cases();
    leaderboard_cases();
    archive_cases();
    [pool release];
    return 0;
}
