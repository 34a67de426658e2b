/* Guest SDK: the web view and its delegate. */
#ifndef _VH_UIKIT_UIWEBVIEW_H
#define _VH_UIKIT_UIWEBVIEW_H
#include <UIKit/UIView.h>
@class UIScrollView;

@class UIWebView;

typedef NSInteger UIWebViewNavigationType;
enum {
    UIWebViewNavigationTypeLinkClicked = 0,
    UIWebViewNavigationTypeFormSubmitted = 1,
    UIWebViewNavigationTypeBackForward = 2,
    UIWebViewNavigationTypeReload = 3,
    UIWebViewNavigationTypeFormResubmitted = 4,
    UIWebViewNavigationTypeOther = 5,
};
typedef NSUInteger UIDataDetectorTypes;

@protocol UIWebViewDelegate <NSObject>
@optional
- (BOOL)webView:(UIWebView *)webView shouldStartLoadWithRequest:(NSURLRequest *)request
    navigationType:(UIWebViewNavigationType)navigationType;
- (void)webViewDidStartLoad:(UIWebView *)webView;
- (void)webViewDidFinishLoad:(UIWebView *)webView;
- (void)webView:(UIWebView *)webView didFailLoadWithError:(NSError *)error;
@end

@interface UIWebView : UIView
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (UIScrollView *)scrollView;
- (void)loadRequest:(NSURLRequest *)request;
- (void)loadHTMLString:(NSString *)string baseURL:(NSURL *)baseURL;
- (void)loadData:(NSData *)data MIMEType:(NSString *)type textEncodingName:(NSString *)encoding baseURL:(NSURL *)baseURL;
- (NSURLRequest *)request;
- (void)reload;
- (void)stopLoading;
- (void)goBack;
- (void)goForward;
- (BOOL)canGoBack;
- (BOOL)canGoForward;
- (BOOL)isLoading;
- (NSString *)stringByEvaluatingJavaScriptFromString:(NSString *)script;
- (BOOL)scalesPageToFit;
- (void)setScalesPageToFit:(BOOL)flag;
- (UIDataDetectorTypes)dataDetectorTypes;
- (void)setDataDetectorTypes:(UIDataDetectorTypes)types;
- (BOOL)detectsPhoneNumbers;
- (void)setDetectsPhoneNumbers:(BOOL)flag;
- (BOOL)allowsInlineMediaPlayback;
- (void)setAllowsInlineMediaPlayback:(BOOL)flag;
- (BOOL)mediaPlaybackRequiresUserAction;
- (void)setMediaPlaybackRequiresUserAction:(BOOL)flag;
- (BOOL)mediaPlaybackAllowsAirPlay;
- (void)setMediaPlaybackAllowsAirPlay:(BOOL)flag;
@end

#endif
