/* GLKViewController inside UIApplicationMain: loadView without a nib, the frame rate, willPause:,
   the resume times, the loop run by the frame tick (the delegate's update or the controller's own,
   draws through the view), no updates while paused or off screen, and a GLKView from a nib keeping
   the delegate the nib gave it. One line per case. */
#import <UIKit/UIKit.h>
#import <GLKit/GLKit.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/ES2/gl.h>
#include <stdio.h>
#include <stdlib.h>

static int updates, own_updates, draws;

/* The app's controller: draws as its view's delegate and has an update of its own. */
@interface Game : GLKViewController
@end
@implementation Game
- (void)update { ++own_updates; }
- (void)glkView:(GLKView *)view drawInRect:(CGRect)rect {
    ++draws;
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}
@end

/* The controller loaded from GameView.nib, whose GLKView has a delegate of the nib's own. */
@interface NibPainter : NSObject <GLKViewDelegate>
@end
@implementation NibPainter
- (id)initWithCoder:(NSCoder *)coder { return [self init]; }
- (void)glkView:(GLKView *)view drawInRect:(CGRect)rect {}
@end
@interface NibGame : GLKViewController {
    NibPainter *painter;
}
@end
@implementation NibGame
- (void)setPainter:(NibPainter *)p {
    [p retain];
    [painter release];
    painter = p;
}
@end

@interface Watcher : NSObject <GLKViewControllerDelegate>
@end
@implementation Watcher
- (void)glkViewControllerUpdate:(GLKViewController *)controller { ++updates; }
- (void)glkViewController:(GLKViewController *)controller willPause:(BOOL)pause {
    printf("willPause: %d (paused still %d)\n", pause, [controller isPaused]);
}
@end

/* A delegate without glkViewControllerUpdate:, so the controller's own update runs. */
@interface Bystander : NSObject
@end
@implementation Bystander
@end

static void spin(double seconds) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    Game *game = [[Game alloc] initWithNibName:nil bundle:nil];
    GLKView *view = (GLKView *)[game view];
    CGRect f = [view frame];
    printf("loadView: GLKView %d, frame %g %g %g %g, delegate is the controller %d\n",
           [view isKindOfClass:[GLKView class]], f.origin.x, f.origin.y, f.size.width, f.size.height,
           [view delegate] == (id)game);

    printf("default: preferred %d, fps %d\n", (int)[game preferredFramesPerSecond], (int)[game framesPerSecond]);
    static const int rates[] = {24, 100, 0};
    for (int i = 0; i < 3; ++i) {
        [game setPreferredFramesPerSecond:rates[i]];
        printf("preferred %d: fps %d\n", (int)[game preferredFramesPerSecond], (int)[game framesPerSecond]);
    }
    [game setPreferredFramesPerSecond:30];
    printf("before running: first resume %g, last resume %g, frames %d, paused %d, pause on resign %d\n",
           [game timeSinceFirstResume], [game timeSinceLastResume], (int)[game framesDisplayed], [game paused],
           [game pauseOnWillResignActive]);

    Watcher *watcher = [[Watcher alloc] init];
    [game setDelegate:watcher];
    [game setPaused:YES];
    [game setPaused:YES];
    printf("paused twice: paused %d\n", [game isPaused]);
    [game setPaused:NO];
    printf("resumed: paused %d, last resume >= 0 %d\n", [game paused], [game timeSinceLastResume] >= 0);

    /* Off screen nothing runs. */
    spin(0.1);
    printf("off screen: updates %d, frames %d\n", updates, (int)[game framesDisplayed]);

    EAGLContext *context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    [view setContext:context];
    [window addSubview:view];
    [window makeKeyAndVisible];
    /* Three frames at least (two give an interval between draws); 5 s at the most. */
    for (int i = 0; i < 500 && [game framesDisplayed] < 3; ++i) spin(0.01);
    int frames = (int)[game framesDisplayed];
    printf("on screen: ran %d, updates = frames %d, draws - frames %d, own updates %d\n", frames > 0,
           updates == frames, draws - frames, own_updates);
    printf("times: since first resume > 0 %d, since last draw > 0 %d\n", [game timeSinceFirstResume] > 0,
           [game timeSinceLastDraw] > 0);

    [game setPaused:YES];
    int before = updates;
    frames = (int)[game framesDisplayed];
    spin(0.1);
    printf("paused: updates +%d, frames +%d\n", updates - before, (int)[game framesDisplayed] - frames);

    Bystander *bystander = [[Bystander alloc] init];
    [game setDelegate:(id)bystander];
    [game setPaused:NO];
    for (int i = 0; i < 500 && own_updates == 0; ++i) spin(0.01);
    printf("delegate without update: own update ran %d\n", own_updates > 0);

    NibGame *nib_game = [[NibGame alloc] initWithNibName:@"GameView" bundle:nil];
    GLKView *nib_view = (GLKView *)[nib_game view];
    printf("nib: GLKView %d, delegate kept %d, scale %g, drawable %d x %d\n",
           [nib_view isKindOfClass:[GLKView class]], [[nib_view delegate] isKindOfClass:[NibPainter class]],
           [nib_view contentScaleFactor], (int)[nib_view drawableWidth], (int)[nib_view drawableHeight]);

    [game setPaused:YES];
    [nib_game release];
    [game release];
    [context release];
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
