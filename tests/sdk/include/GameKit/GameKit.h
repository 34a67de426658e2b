/* Guest SDK: GameKit's peer-to-peer session, voice chat and Game Center model classes. */
#import <Foundation/Foundation.h>

/* Declares three services: GKSession finds nearby peers and exchanges data with them,
   GKVoiceChatService runs voice calls over a channel the program supplies, and the remaining
   classes model Game Center players, scores and achievements. Sessions report to a delegate and
   hand received data to a separate handler. The Game Center classes fetch and send through
   completion blocks and need an authenticated local player first. The import of the screens comes
   last because they use a type defined here. */
extern NSString *const GKSessionErrorDomain;
extern NSString *const GKVoiceChatServiceErrorDomain;
extern NSString *const GKErrorDomain;
extern NSString *const GKPlayerAuthenticationDidChangeNotificationName;
extern NSString *const GKPlayerDidChangeNotificationName;

enum {
    /* These codes run without a gap from 30500 to 30510 and belong to GKSessionErrorDomain. */
    GKSessionInvalidParameterError = 30500,
    GKSessionPeerNotFoundError = 30501,
    GKSessionDeclinedError = 30502,
    GKSessionTimedOutError = 30503,
    GKSessionCancelledError = 30504,
    GKSessionConnectionFailedError = 30505,
    GKSessionConnectionClosedError = 30506,
    GKSessionDataTooBigError = 30507,
    GKSessionNotConnectedError = 30508,
    GKSessionCannotEnableError = 30509,
    GKSessionInProgressError = 30510,
    /* A second, lower run of codes in the same domain, so a range check that starts at 30500
       misses these five. */
    GKSessionConnectivityError = 30201,
    GKSessionTransportError = 30202,
    GKSessionInternalError = 30203,
    GKSessionUnknownError = 30204,
    GKSessionSystemError = 30205,
};
enum { GKVoiceChatServiceUnsupportedConfigurationError = 32002 };
enum {
    GKErrorUnknown = 1, GKErrorCancelled = 2, GKErrorCommunicationsFailure = 3, GKErrorUserDenied = 4,
    GKErrorInvalidCredentials = 5, GKErrorNotAuthenticated = 6,
};

/* A plain int, so the compiler accepts any number; the values meant for it are in the enum below. */
typedef int GKSessionMode;
enum { GKSessionModeServer = 0, GKSessionModeClient = 1, GKSessionModePeer = 2 };
typedef int GKPeerConnectionState;
enum {
    /* Numbering goes on from 0, so GKPeerStateConnected is 2 and GKPeerStateDisconnected is 3. */
    GKPeerStateAvailable = 0, GKPeerStateUnavailable, GKPeerStateConnected, GKPeerStateDisconnected,
    /* Comes out as 4, above GKPeerStateConnected although it precedes it in time, so test states
       for equality and not by order. */
    GKPeerStateConnecting,
};
typedef int GKSendDataMode;
/* Reliable data is resent until it arrives and keeps its order; unreliable data is sent once and
   may be lost or overtaken, which suits frequent updates where the newest replaces the last. */
enum { GKSendDataReliable = 0, GKSendDataUnreliable = 1 };

@class GKSession;

@protocol GKSessionDelegate <NSObject>
@optional
- (void)session:(GKSession *)session peer:(NSString *)peerID didChangeState:(GKPeerConnectionState)state;
- (void)session:(GKSession *)session didReceiveConnectionRequestFromPeer:(NSString *)peerID;
- (void)session:(GKSession *)session connectionWithPeerFailed:(NSString *)peerID withError:(NSError *)error;
- (void)session:(GKSession *)session didFailWithError:(NSError *)error;
/* A connection request stays open until the session is told to accept or deny it, so an
   implementation of that method has to lead to one of the two calls. */
@end

@interface GKSession : NSObject
- (id)initWithSessionID:(NSString *)sessionID displayName:(NSString *)name sessionMode:(GKSessionMode)mode;
- (NSString *)sessionID;
- (NSString *)displayName;
- (NSString *)peerID;
- (GKSessionMode)sessionMode;
- (id<GKSessionDelegate>)delegate;
- (void)setDelegate:(id<GKSessionDelegate>)delegate;
- (BOOL)isAvailable;
- (BOOL)available;
- (void)setAvailable:(BOOL)available;
- (NSTimeInterval)disconnectTimeout;
- (void)setDisconnectTimeout:(NSTimeInterval)timeout;
- (void)setDataReceiveHandler:(id)handler withContext:(void *)context;
- (NSArray *)peersWithConnectionState:(GKPeerConnectionState)state;
- (NSString *)displayNameForPeer:(NSString *)peerID;
- (void)connectToPeer:(NSString *)peerID withTimeout:(NSTimeInterval)timeout;
- (void)cancelConnectToPeer:(NSString *)peerID;
- (BOOL)acceptConnectionFromPeer:(NSString *)peerID error:(NSError **)error;
- (void)denyConnectionFromPeer:(NSString *)peerID;
- (void)disconnectFromAllPeers;
- (void)disconnectPeerFromAllPeers:(NSString *)peerID;
- (BOOL)sendData:(NSData *)data toPeers:(NSArray *)peers withDataMode:(GKSendDataMode)mode error:(NSError **)error;
- (BOOL)sendDataToAllPeers:(NSData *)data withDataMode:(GKSendDataMode)mode error:(NSError **)error;
/* Peers are known by peerID; the display name is for people and need not be unique. The data
   handler is typed id, so the compiler does not check that it implements
   receiveData:fromPeer:inSession:context:, which the session calls for incoming data. A NO from a
   send method means the data was not queued, with the reason in error. */
@end

@protocol GKVoiceChatClient <NSObject>
@end

@interface GKVoiceChatService : NSObject
+ (GKVoiceChatService *)defaultVoiceChatService;
+ (BOOL)isVoIPAllowed;
- (id<GKVoiceChatClient>)client;
- (void)setClient:(id<GKVoiceChatClient>)client;
- (BOOL)startVoiceChatWithParticipantID:(NSString *)participantID error:(NSError **)error;
- (BOOL)acceptCallID:(NSInteger)callID error:(NSError **)error;
- (void)denyCallID:(NSInteger)callID;
- (void)stopVoiceChatWithParticipantID:(NSString *)participantID;
- (void)receivedData:(NSData *)data fromParticipantID:(NSString *)participantID;
- (void)receivedRealTimeData:(NSData *)data fromParticipantID:(NSString *)participantID;
- (BOOL)isMicrophoneMuted;
- (void)setMicrophoneMuted:(BOOL)muted;
- (float)remoteParticipantVolume;
- (void)setRemoteParticipantVolume:(float)volume;
- (BOOL)isInputMeteringEnabled;
- (void)setInputMeteringEnabled:(BOOL)enabled;
- (BOOL)isOutputMeteringEnabled;
- (void)setOutputMeteringEnabled:(BOOL)enabled;
- (float)inputMeterLevel;
- (float)outputMeterLevel;
/* The service does not carry the data itself: the client sends what it is given to the other
   participant, and the program passes what arrives to receivedData:fromParticipantID:. The client
   protocol is empty here, so a class that lacks the needed methods still compiles. Meter levels
   are useful just while the matching metering switch is on. */
@end

@class UIImage;

@interface GKPlayer : NSObject
+ (void)loadPlayersForIdentifiers:(NSArray *)identifiers
            withCompletionHandler:(void (^)(NSArray *players, NSError *error))handler;
- (NSString *)playerID;
- (NSString *)alias;
- (NSString *)displayName;
- (BOOL)isFriend;
- (void)loadPhotoForSize:(NSInteger)size withCompletionHandler:(void (^)(UIImage *photo, NSError *error))handler;
/* Other Game Center classes refer to players by identifier; loadPlayersForIdentifiers turns such
   identifiers into objects with an alias. Store the playerID and not the alias, since a player can
   change the alias. */
@end

@interface GKLocalPlayer : GKPlayer
+ (GKLocalPlayer *)localPlayer;
- (BOOL)isAuthenticated;
- (BOOL)isUnderage;
- (NSArray *)friends;
- (void)authenticateWithCompletionHandler:(void (^)(NSError *error))handler;
- (void)loadFriendsWithCompletionHandler:(void (^)(NSArray *friends, NSError *error))handler;
/* Call authenticateWithCompletionHandler: first and test isAuthenticated in its block, because
   other requests fail without a signed-in player. friends is nil until
   loadFriendsWithCompletionHandler: has finished, and holds identifiers rather than GKPlayer
   objects. */
@end

typedef NSInteger GKLeaderboardTimeScope;
/* The values count up from 0, so the widest scope, all time, is 2. */
enum { GKLeaderboardTimeScopeToday = 0, GKLeaderboardTimeScopeWeek, GKLeaderboardTimeScopeAllTime };
typedef NSInteger GKLeaderboardPlayerScope;
enum { GKLeaderboardPlayerScopeGlobal = 0, GKLeaderboardPlayerScopeFriendsOnly };

@interface GKScore : NSObject <NSCoding>
- (BOOL)shouldSetDefaultLeaderboard;
- (void)setShouldSetDefaultLeaderboard:(BOOL)flag;
- (id)initWithCategory:(NSString *)category;
- (NSString *)category;
- (void)setCategory:(NSString *)category;
- (int64_t)value;
- (void)setValue:(int64_t)value;
- (uint64_t)context;
- (void)setContext:(uint64_t)context;
- (NSDate *)date;
- (NSString *)formattedValue;
- (NSString *)playerID;
- (NSInteger)rank;
- (void)reportScoreWithCompletionHandler:(void (^)(NSError *error))handler;
/* The value is a whole number whose display format belongs to the leaderboard, so a score with
   decimals has to be scaled to an integer first. rank and formattedValue are meaningful on scores
   loaded from a leaderboard, not on one just created for reporting. */
@end

@interface GKAchievement : NSObject <NSCoding>
+ (void)loadAchievementsWithCompletionHandler:(void (^)(NSArray *achievements, NSError *error))handler;
+ (void)resetAchievementsWithCompletionHandler:(void (^)(NSError *error))handler;
- (id)initWithIdentifier:(NSString *)identifier;
- (NSString *)identifier;
- (void)setIdentifier:(NSString *)identifier;
- (double)percentComplete;
- (void)setPercentComplete:(double)percent;
- (BOOL)isCompleted;
- (BOOL)isHidden;
- (NSDate *)lastReportedDate;
- (BOOL)showsCompletionBanner;
- (void)setShowsCompletionBanner:(BOOL)shows;
- (void)reportAchievementWithCompletionHandler:(void (^)(NSError *error))handler;
/* percentComplete runs from 0.0 to 100.0, not to 1.0, and an achievement counts as completed at
   100.0: for 3 of 4 steps, set 75.0. Loading returns just the achievements on which the player has
   reported progress, so a missing one means no progress yet. */
@end

@interface GKLeaderboard : NSObject
+ (void)loadCategoriesWithCompletionHandler:(void (^)(NSArray *categories, NSArray *titles, NSError *error))handler;
+ (void)setDefaultLeaderboard:(NSString *)categoryID withCompletionHandler:(void (^)(NSError *error))handler;
- (id)initWithPlayerIDs:(NSArray *)playerIDs;
- (NSString *)title;
- (NSRange)maxRange;
- (NSString *)category;
- (void)setCategory:(NSString *)category;
- (GKLeaderboardTimeScope)timeScope;
- (void)setTimeScope:(GKLeaderboardTimeScope)scope;
- (GKLeaderboardPlayerScope)playerScope;
- (void)setPlayerScope:(GKLeaderboardPlayerScope)scope;
- (NSRange)range;
- (void)setRange:(NSRange)range;
- (NSArray *)scores;
- (GKScore *)localPlayerScore;
- (BOOL)isLoading;
- (void)loadScoresWithCompletionHandler:(void (^)(NSArray *scores, NSError *error))handler;
/* Set the scopes, category and range before loading, since they form the query. Ranks start at 1,
   so the top ten are location 1 with length 10; a location of 0 is not a valid rank.
   localPlayerScore is filled in by a finished load, and maxRange then gives the number of scores
   available. */
@end

@interface GKAchievementDescription : NSObject <NSCoding>
+ (UIImage *)incompleteAchievementImage;
+ (UIImage *)placeholderCompletedAchievementImage;
+ (void)loadAchievementDescriptionsWithCompletionHandler:(void (^)(NSArray *descriptions, NSError *error))handler;
- (NSString *)identifier;
- (NSString *)title;
- (NSString *)achievedDescription;
- (NSString *)unachievedDescription;
- (UIImage *)image;
- (NSInteger)maximumPoints;
- (BOOL)isHidden;
- (void)loadImageWithCompletionHandler:(void (^)(UIImage *image, NSError *error))handler;
/* Holds the fixed text and points of an achievement, while GKAchievement holds the player's
   progress; the two are matched by identifier. image is nil until loadImageWithCompletionHandler:
   has finished, so show the placeholder until then. */
@end
#import <GameKit/GKViewControllers.h>
