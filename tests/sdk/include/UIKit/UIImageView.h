/* Guest SDK: UIImageView. */
#ifndef _VH_UIIMAGEVIEW_H
#define _VH_UIIMAGEVIEW_H
#include <UIKit/UIView.h>

/* Displays a still image or plays a timed sequence of images, each with a highlighted counterpart. */
@class UIImage;

/* While playing, the sequence replaces the still image. A repeat count of 0 loops until
   stopAnimating, and a duration of 0 means 1/30 second per image, so 15 images take half a second. */
@interface UIImageView : UIView
- (id)initWithImage:(UIImage *)image;
- (id)initWithImage:(UIImage *)image highlightedImage:(UIImage *)highlightedImage;
- (UIImage *)image;
- (void)setImage:(UIImage *)image;
- (UIImage *)highlightedImage;
- (void)setHighlightedImage:(UIImage *)image;
- (BOOL)isHighlighted;
- (void)setHighlighted:(BOOL)highlighted;
- (NSArray *)animationImages;
- (void)setAnimationImages:(NSArray *)images;
- (NSTimeInterval)animationDuration;
- (void)setAnimationDuration:(NSTimeInterval)duration;
- (NSInteger)animationRepeatCount;
- (void)setAnimationRepeatCount:(NSInteger)count;
- (void)startAnimating;
- (void)stopAnimating;
- (BOOL)isAnimating;
- (NSArray *)highlightedAnimationImages;
- (void)setHighlightedAnimationImages:(NSArray *)images;
@end
#endif
