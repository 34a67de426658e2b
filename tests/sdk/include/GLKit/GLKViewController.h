/* Guest SDK: GLKViewController, a view controller running an update and draw loop for its GLKView. */
#ifndef _VH_GLKIT_GLKVIEWCONTROLLER_H
#define _VH_GLKIT_GLKVIEWCONTROLLER_H
#import <UIKit/UIKit.h>
#import <GLKit/GLKView.h>

/* Declares a view controller that runs an animation loop, first an update step and then a redraw
   of its GLKView, for which it can also act as drawing delegate. */
@class GLKViewController;

@protocol GLKViewControllerDelegate <NSObject>
- (void)glkViewControllerUpdate:(GLKViewController *)controller;
/* Methods from here on may be left out by a delegate, so test respondsToSelector: before calling
   them. */
@optional
- (void)glkViewController:(GLKViewController *)controller willPause:(BOOL)pause;
@end

@interface GLKViewController : UIViewController <GLKViewDelegate>
- (id<GLKViewControllerDelegate>)delegate;
- (void)setDelegate:(id<GLKViewControllerDelegate>)delegate;
- (NSInteger)preferredFramesPerSecond;
- (void)setPreferredFramesPerSecond:(NSInteger)fps;
- (NSInteger)framesPerSecond;
- (BOOL)isPaused;
- (BOOL)paused;
- (void)setPaused:(BOOL)paused;
- (NSInteger)framesDisplayed;
- (NSTimeInterval)timeSinceFirstResume;
- (NSTimeInterval)timeSinceLastResume;
- (NSTimeInterval)timeSinceLastUpdate;
- (NSTimeInterval)timeSinceLastDraw;
- (BOOL)pauseOnWillResignActive;
- (void)setPauseOnWillResignActive:(BOOL)pause;
- (BOOL)resumeOnDidBecomeActive;
- (void)setResumeOnDidBecomeActive:(BOOL)resume;
/* framesPerSecond is the rate in use, which can differ from the preferred one: on a 60 Hz screen,
   asking for 35 gives 30. Scale movement by timeSinceLastUpdate rather than by a fixed step. */
@end

#endif
