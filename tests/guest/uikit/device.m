/* UIDevice, UIAccelerometer and UIPasteboard in a launched app started in landscape right (the
   orientation file says 3): the device's fixed answers, readings of gravity before and after the
   host window is rotated with F2, and in-memory pasteboards. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static const char *text(NSString *s) { return s ? [s UTF8String] : "(nil)"; }

@interface MyDevice : UIDevice
@end
@implementation MyDevice
@end

/* No accelerometer:didAccelerate: here. */
@interface Deaf : NSObject
@end
@implementation Deaf
@end

@interface Listener : NSObject <UIAccelerometerDelegate> {
@public
    int readings;
    BOOL rotated;
}
@end

@implementation Listener
- (void)accelerometer:(UIAccelerometer *)accelerometer didAccelerate:(UIAcceleration *)a {
    readings++;
    if (readings == 1) {
        printf("first reading: %g %g %g, stamped %d, class %s, from the shared one %d\n", [a x], [a y], [a z],
               [a timestamp] > 0, [NSStringFromClass([a class]) UTF8String],
               accelerometer == [UIAccelerometer sharedAccelerometer]);
        /* The window title changes, and the driver rotates the window. */
        [[UIApplication sharedApplication] setApplicationIconBadgeNumber:1];
    }
    if (rotated) {
        printf("after F2: %g %g %g, device orientation %d\n", [a x], [a y], [a z],
               (int)[[UIDevice currentDevice] orientation]);
        exit(0);
    }
}
- (void)orientationChanged:(NSNotification *)n {
    rotated = YES;
}
@end

static void device(void) {
    UIDevice *d = [MyDevice currentDevice];
    printf("first asked of a subclass: %s, UIDevice answers the same %d\n", [NSStringFromClass([d class]) UTF8String],
           [UIDevice currentDevice] == d);
    printf("model %s, localizedModel %s, name %s, systemName %s, systemVersion %s\n", text([d model]),
           text([d localizedModel]), text([d name]), text([d systemName]), text([d systemVersion]));
    printf("uniqueIdentifier %s\n", text([d uniqueIdentifier]));
    printf("idiom %d, orientation %d, battery %g state %d, multitasking %d, orientation notifications %d\n",
           (int)[d userInterfaceIdiom], (int)[d orientation], [d batteryLevel], (int)[d batteryState],
           [d isMultitaskingSupported], [d isGeneratingDeviceOrientationNotifications]);
    [d setProximityMonitoringEnabled:YES];
    [d beginGeneratingDeviceOrientationNotifications];
    printf("after setProximityMonitoringEnabled:YES: %d\n", [d isProximityMonitoringEnabled]);
    printf("one systemVersion object for two calls %d\n", [d systemVersion] == [d systemVersion]);
    unsigned rc = (unsigned)[d retainCount];
    [d release];
    [d release];
    printf("released twice: the same device %d, retainCount unchanged %d\n", [UIDevice currentDevice] == d,
           (unsigned)[d retainCount] == rc);
}

static void pasteboards(void) {
    UIPasteboard *general = [UIPasteboard generalPasteboard];
    printf("general: name %s, the same object %d\n", text([general name]), [UIPasteboard generalPasteboard] == general);
    printf("general by name, create NO: the general one %d\n",
           [UIPasteboard pasteboardWithName:@"com.apple.UIKit.pboard.general" create:NO] == general);
    printf("empty general: string %s\n", text([general string]));

    NSMutableString *m = [NSMutableString stringWithString:@"copied"];
    [general setString:m];
    [m appendString:@" later"];
    NSString *back = (NSString *)[general dataForPasteboardType:@"public.utf8-plain-text"];
    printf("setString: stored a copy %s (%d), string the same object %d\n", text(back), back != m,
           [general string] == back);

    const char bytes[] = {'h', 'i', ' ', (char)0xC3, (char)0xA9, ' ', (char)0xFF};
    [general setData:[NSData dataWithBytes:bytes length:sizeof bytes] forPasteboardType:@"public.text"];
    NSString *decoded = [general string];
    printf("public.text data: string %s, U+FFFD for the bad byte %d, a new object each time %d\n", text(decoded),
           [decoded characterAtIndex:[decoded length] - 1] == 0xFFFD, [general string] != decoded);

    NSData *png = [NSData dataWithBytes:"\x89PNG" length:4];
    [general setData:png forPasteboardType:@"public.png"];
    NSString *type = [NSString stringWithFormat:@"public.%@", @"png"];
    printf("public.png data: string %s, found by an equal but distinct type %d\n", text([general string]),
           type != (id)@"public.png" && [[general dataForPasteboardType:type] isEqual:png]);
    printf("an absent type: %s\n", text([general valueForPasteboardType:@"public.jpeg"]));

    printf("named, create NO before it exists: %s\n", [UIPasteboard pasteboardWithName:@"game" create:NO] ? "found" : "nil");
    UIPasteboard *named = [UIPasteboard pasteboardWithName:@"game" create:YES];
    printf("named, create YES: name %s, create NO afterwards the same %d\n", text([named name]),
           [UIPasteboard pasteboardWithName:@"game" create:NO] == named);
    [general setString:@"general text"];
    [named setString:@"named text"];
    [named setPersistent:YES];
    printf("general keeps %s, named holds %s\n", text([general string]), text([named string]));
    UIPasteboard *plain = [[UIPasteboard alloc] init];
    [plain setString:@"x"];
    printf("a pasteboard without state: string %s, name %s\n", text([plain string]), text([plain name]));
}

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
    Listener *listener;
}
@end

@implementation Delegate
- (void)listen {
    printf("a delegate without the method got nothing\n");
    [[UIAccelerometer sharedAccelerometer] setDelegate:listener];
}
- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)options {
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window makeKeyAndVisible];
    device();
    pasteboards();

    UIAccelerometer *a = [UIAccelerometer sharedAccelerometer];
    printf("accelerometer: interval %g, delegate %s\n", [a updateInterval], [a delegate] ? "set" : "nil");
    [a setUpdateInterval:0];
    printf("interval 0 stored as %g\n", [a updateInterval]);
    [a setUpdateInterval:-1];
    printf("interval -1 stored as %g\n", [a updateInterval]);
    [a setUpdateInterval:0.05];
    [a release];
    [a release];
    printf("released twice: the same accelerometer %d\n", [UIAccelerometer sharedAccelerometer] == a);

    listener = [Listener new];
    [[NSNotificationCenter defaultCenter] addObserver:listener selector:@selector(orientationChanged:)
                                                 name:UIDeviceOrientationDidChangeNotification object:nil];
    [a setDelegate:(id<UIAccelerometerDelegate>)[Deaf new]];  /* kept: the accelerometer does not retain its delegate */
    [self performSelector:@selector(listen) withObject:nil afterDelay:0.2];
    return YES;
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
