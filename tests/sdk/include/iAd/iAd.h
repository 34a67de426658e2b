/* Guest SDK: iAd's banner view and interstitial ad. */
#import <UIKit/UIKit.h>

/* Declares the banner view and the full-screen ad, with the delegates through which they report
   loading and failure. Loading is asynchronous, so isBannerLoaded or isLoaded tells whether an ad
   can be shown yet. */
extern NSString *const ADBannerContentSizeIdentifierPortrait;
extern NSString *const ADBannerContentSizeIdentifierLandscape;
extern NSString *const ADBannerContentSizeIdentifier320x50;
extern NSString *const ADBannerContentSizeIdentifier480x32;
extern NSString *const ADErrorDomain;

@class ADBannerView, ADInterstitialAd;

/* Both methods are optional, so a sender has to test respondsToSelector: before calling either. */
@protocol ADBannerViewDelegate <NSObject>
@optional
- (void)bannerViewDidLoadAd:(ADBannerView *)banner;
- (void)bannerView:(ADBannerView *)banner didFailToReceiveAdWithError:(NSError *)error;
@end

@interface ADBannerView : UIView
+ (CGSize)sizeFromBannerContentSizeIdentifier:(NSString *)identifier;
- (id<ADBannerViewDelegate>)delegate;
- (void)setDelegate:(id<ADBannerViewDelegate>)delegate;
- (BOOL)isBannerLoaded;
- (NSSet *)requiredContentSizeIdentifiers;
- (void)setRequiredContentSizeIdentifiers:(NSSet *)identifiers;
- (NSString *)currentContentSizeIdentifier;
- (void)setCurrentContentSizeIdentifier:(NSString *)identifier;
- (BOOL)isBannerViewActionInProgress;
- (void)cancelBannerViewAction;
@end

@protocol ADInterstitialAdDelegate <NSObject>
- (void)interstitialAd:(ADInterstitialAd *)ad didFailWithError:(NSError *)error;
/* The failure method above stands before this marker and is therefore required; a delegate that
   conforms must implement it, while the load notice may be left out. */
@optional
- (void)interstitialAdDidLoad:(ADInterstitialAd *)ad;
@end

@interface ADInterstitialAd : NSObject
- (id<ADInterstitialAdDelegate>)delegate;
- (void)setDelegate:(id<ADInterstitialAdDelegate>)delegate;
- (BOOL)isLoaded;
- (BOOL)isActionInProgress;
- (void)cancelAction;
- (void)presentFromViewController:(UIViewController *)controller;
- (BOOL)presentInView:(UIView *)view;
@end
