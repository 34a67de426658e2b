/* Eight OpenGL ES views, each with a context and a thread of its own that clears and presents
   as fast as it is let for PRESENT_SECONDS; then the presents a second of the slowest and of the
   average layer. Each layer is held to the display's 60 a second on its own. */
#include <stdio.h>
#include <stdlib.h>

#include "../gl_window.h"

enum { kLayers = 8 };

static volatile int presents[kLayers], finished;
static double started;

@interface Presenter : NSObject {
@public
    CAEAGLLayer *layer;
    int index;
}
@end
@implementation Presenter
- (void)run:(id)unused {
    EAGLContext *context = bench_gl_context_for(layer);
    while (CACurrentMediaTime() - started < PRESENT_SECONDS) {
        glClearColor(index / 8.0f, presents[index] & 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        [context presentRenderbuffer:GL_RENDERBUFFER];
        presents[index]++;
    }
    if (__sync_add_and_fetch(&finished, 1) == kLayers) {
        double seconds = CACurrentMediaTime() - started, sum = 0, least = 1e9;
        for (int i = 0; i < kLayers; i++) {
            sum += presents[i];
            if (presents[i] < least) least = presents[i];
        }
        printf("presents a second per layer: least %.1f, mean %.1f\n", least / seconds, sum / kLayers / seconds);
        fflush(stdout);
        exit(0);
    }
}
@end

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    CGRect bounds = [[UIScreen mainScreen] bounds];
    UIWindow *window = [[UIWindow alloc] initWithFrame:bounds];
    CGFloat w = bounds.size.width / 2, h = bounds.size.height / 4;
    started = CACurrentMediaTime();
    for (int i = 0; i < kLayers; i++) {
        GLView *view = [[GLView alloc] initWithFrame:CGRectMake((i % 2) * w, (i / 2) * h, w, h)];
        [window addSubview:view];
        Presenter *p = [[Presenter alloc] init];
        p->layer = (CAEAGLLayer *)[view layer];
        p->index = i;
        [NSThread detachNewThreadSelector:@selector(run:) toTarget:p withObject:nil];
    }
    [window makeKeyAndVisible];
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
