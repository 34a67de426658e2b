/* Guest SDK: Twitter's tweet composer. */
#import <UIKit/UIKit.h>

enum { TWTweetComposeViewControllerResultCancelled = 0, TWTweetComposeViewControllerResultDone };
typedef NSInteger TWTweetComposeViewControllerResult;
typedef void (^TWTweetComposeViewControllerCompletionHandler)(TWTweetComposeViewControllerResult result);

@interface TWTweetComposeViewController : UIViewController
+ (BOOL)canSendTweet;
- (BOOL)setInitialText:(NSString *)text;
- (BOOL)addImage:(UIImage *)image;
- (BOOL)removeAllImages;
- (BOOL)addURL:(NSURL *)url;
- (BOOL)removeAllURLs;
- (TWTweetComposeViewControllerCompletionHandler)completionHandler;
- (void)setCompletionHandler:(TWTweetComposeViewControllerCompletionHandler)handler;
@end
