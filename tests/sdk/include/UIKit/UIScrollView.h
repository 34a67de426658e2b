/* Guest SDK: UIScrollView and its delegate protocol. */
#ifndef _VH_UISCROLLVIEW_H
#define _VH_UISCROLLVIEW_H
#include <UIKit/UIView.h>

/* Declares a scrolling view whose state is its content offset, content size, inset and zoom scale,
   together with the protocol through which it reports movement. Offset and zoom have a plain
   setter and an animated: form, and the end of an animated scroll has its own delegate callback.
   The delegate is typed id, which lets subclasses redeclare it with their own protocol. */
@class UIScrollView;

/* The type is a plain NSInteger and the names come from an anonymous enum, so the size is fixed by
   NSInteger and the compiler does not reject values outside the list. */
typedef NSInteger UIScrollViewIndicatorStyle;
/* Values count up from 0 by position: Default 0, Black 1, White 2. Reordering the names would
   change the numbers that callers are compiled with. */
enum { UIScrollViewIndicatorStyleDefault, UIScrollViewIndicatorStyleBlack, UIScrollViewIndicatorStyleWhite };

/* No method is required, so a sender has to test respondsToSelector: first; adopting NSObject is
   what makes that test available on a value typed by this protocol. */
@protocol UIScrollViewDelegate <NSObject>
@optional
- (void)scrollViewDidScroll:(UIScrollView *)scrollView;
- (void)scrollViewWillBeginDragging:(UIScrollView *)scrollView;
- (void)scrollViewDidEndDragging:(UIScrollView *)scrollView willDecelerate:(BOOL)decelerate;
- (void)scrollViewWillBeginDecelerating:(UIScrollView *)scrollView;
- (void)scrollViewDidEndDecelerating:(UIScrollView *)scrollView;
- (void)scrollViewDidEndScrollingAnimation:(UIScrollView *)scrollView;
@end

@interface UIScrollView : UIView
- (CGPoint)contentOffset;
- (void)setContentOffset:(CGPoint)offset;
- (void)setContentOffset:(CGPoint)offset animated:(BOOL)animated;
- (void)scrollRectToVisible:(CGRect)rect animated:(BOOL)animated;
- (CGSize)contentSize;
- (void)setContentSize:(CGSize)size;
- (UIEdgeInsets)contentInset;
- (void)setContentInset:(UIEdgeInsets)inset;
- (BOOL)isScrollEnabled;
- (void)setScrollEnabled:(BOOL)enabled;
- (BOOL)isPagingEnabled;
- (void)setPagingEnabled:(BOOL)enabled;
- (BOOL)bounces;
- (void)setBounces:(BOOL)bounces;
- (BOOL)showsHorizontalScrollIndicator;
- (void)setShowsHorizontalScrollIndicator:(BOOL)shows;
- (BOOL)showsVerticalScrollIndicator;
- (void)setShowsVerticalScrollIndicator:(BOOL)shows;
- (UIScrollViewIndicatorStyle)indicatorStyle;
- (void)setIndicatorStyle:(UIScrollViewIndicatorStyle)style;
- (BOOL)isDirectionalLockEnabled;
- (void)setDirectionalLockEnabled:(BOOL)enabled;
- (BOOL)scrollsToTop;
- (void)setScrollsToTop:(BOOL)scrolls;
- (BOOL)delaysContentTouches;
- (void)setDelaysContentTouches:(BOOL)delays;
- (BOOL)canCancelContentTouches;
- (void)setCanCancelContentTouches:(BOOL)can;
- (BOOL)isDragging;
- (BOOL)isTracking;
- (BOOL)isDecelerating;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (CGFloat)zoomScale;
- (void)setZoomScale:(CGFloat)scale;
- (void)setZoomScale:(CGFloat)scale animated:(BOOL)animated;
- (CGFloat)minimumZoomScale;
- (void)setMinimumZoomScale:(CGFloat)scale;
- (CGFloat)maximumZoomScale;
- (void)setMaximumZoomScale:(CGFloat)scale;
- (void)setAlwaysBounceVertical:(BOOL)bounce;
- (void)setAlwaysBounceHorizontal:(BOOL)bounce;
- (BOOL)alwaysBounceVertical;
- (BOOL)alwaysBounceHorizontal;
- (BOOL)bouncesZoom;
- (void)setBouncesZoom:(BOOL)bounces;
- (CGFloat)decelerationRate;
- (void)setDecelerationRate:(CGFloat)rate;
- (void)zoomToRect:(CGRect)rect animated:(BOOL)animated;
- (BOOL)isZooming;
- (BOOL)isZoomBouncing;
- (BOOL)touchesShouldBegin:(NSSet *)touches withEvent:(UIEvent *)event inContentView:(UIView *)view;
- (BOOL)touchesShouldCancelInContentView:(UIView *)view;
- (UIPanGestureRecognizer *)panGestureRecognizer;
- (UIPinchGestureRecognizer *)pinchGestureRecognizer;
- (void)flashScrollIndicators;
@end
extern const float UIScrollViewDecelerationRateNormal;
/* The two rates are float while decelerationRate is CGFloat. Where CGFloat is double, the value
   widens, so compare against the constant itself and not a decimal literal. */
extern const float UIScrollViewDecelerationRateFast;
#endif
