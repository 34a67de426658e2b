/* Guest SDK: Game Center's own screens, navigation controllers presented modally. */
#import <UIKit/UIKit.h>
#import <UIKit/UINavigationController.h>

/* Declares ready-made Game Center screens for leaderboards, achievements and friend requests. The
   program creates one, sets its delegate, presents it modally, and dismisses it when the delegate
   hears that the user has finished. GKLeaderboardTimeScope comes from GameKit.h, which imports
   this header after defining that type. */
@class GKLeaderboardViewController, GKAchievementViewController, GKFriendRequestComposeViewController;

@protocol GKLeaderboardViewControllerDelegate <NSObject>
- (void)leaderboardViewControllerDidFinish:(GKLeaderboardViewController *)viewController;
/* The screen does not close by itself, so the delegate has to dismiss it here. */
@end
@protocol GKAchievementViewControllerDelegate <NSObject>
- (void)achievementViewControllerDidFinish:(GKAchievementViewController *)viewController;
@end
@protocol GKFriendRequestComposeViewControllerDelegate <NSObject>
- (void)friendRequestComposeViewControllerDidFinish:(GKFriendRequestComposeViewController *)viewController;
@end

@interface GKLeaderboardViewController : UINavigationController
- (id<GKLeaderboardViewControllerDelegate>)leaderboardDelegate;
- (void)setLeaderboardDelegate:(id<GKLeaderboardViewControllerDelegate>)delegate;
- (NSString *)category;
- (void)setCategory:(NSString *)category;
- (GKLeaderboardTimeScope)timeScope;
- (void)setTimeScope:(GKLeaderboardTimeScope)scope;
/* Set category and timeScope before presenting, so that the screen opens on the wanted scores. */
@end

@interface GKAchievementViewController : UINavigationController
- (id<GKAchievementViewControllerDelegate>)achievementDelegate;
- (void)setAchievementDelegate:(id<GKAchievementViewControllerDelegate>)delegate;
@end

@interface GKFriendRequestComposeViewController : UINavigationController
+ (NSUInteger)maxNumberOfRecipients;
- (id<GKFriendRequestComposeViewControllerDelegate>)composeViewDelegate;
- (void)setComposeViewDelegate:(id<GKFriendRequestComposeViewControllerDelegate>)delegate;
- (void)setMessage:(NSString *)message;
- (void)addRecipientsWithEmailAddresses:(NSArray *)addresses;
- (void)addRecipientsWithPlayerIDs:(NSArray *)playerIDs;
/* Add recipients and the message before presenting, and keep the total within
   maxNumberOfRecipients. */
@end
