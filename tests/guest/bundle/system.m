/* The system frameworks' own bundles: found by identifier through CF and Foundation, UIKit's with
   its keyboard click, which system sounds play, and the others with no resources; the folder is
   the guest's read-only /System/Library/Frameworks. */
#import <Foundation/Foundation.h>
#include <AudioToolbox/AudioToolbox.h>
#include <CoreFoundation/CoreFoundation.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

static const char *str(NSString *s) { return s ? [s UTF8String] : "nil"; }
static const char *yn(int b) { return b ? "YES" : "NO"; }

static unsigned be32(const unsigned char *p) { return (unsigned)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

static int completions;
static void on_complete(SystemSoundID sound, void *data) {
    (void)sound, (void)data;
    ++completions;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    CFBundleRef uikit = CFBundleGetBundleWithIdentifier(CFSTR("com.apple.UIKit"));
    NSBundle *ns_uikit = [NSBundle bundleWithIdentifier:@"com.apple.UIKit"];
    printf("UIKit: found %s, the same object both ways %s, main bundle %s\n", yn(uikit != NULL),
           yn((id)uikit == ns_uikit), yn(ns_uikit == [NSBundle mainBundle]));
    printf("UIKit: identifier %s, path %s, by its path the same %s\n", str([ns_uikit bundleIdentifier]),
           str([ns_uikit bundlePath]), yn([NSBundle bundleWithPath:[ns_uikit bundlePath]] == ns_uikit));

    CFURLRef url = CFBundleCopyResourceURL(uikit, CFSTR("Tock"), CFSTR("aiff"), NULL);
    NSString *path = url ? [(NSURL *)url path] : nil;
    printf("Tock.aiff: %s\n", str(path));
    printf("by NSBundle: %s\n", str([ns_uikit pathForResource:@"Tock" ofType:@"aiff"]));
    printf("missing resource: %s\n", yn(CFBundleCopyResourceURL(uikit, CFSTR("Tink"), CFSTR("aiff"), NULL) == NULL));

    unsigned char head[64];
    FILE *f = fopen([path fileSystemRepresentation], "rb");
    size_t got = f ? fread(head, 1, sizeof head, f) : 0;
    long size = -1;
    if (f) {
        fseek(f, 0, SEEK_END);
        size = ftell(f);
        fclose(f);
    }
    if (got >= 46) {
        const unsigned char *comm = head + 12;
        unsigned channels = comm[8] << 8 | comm[9], frames = be32(comm + 10), bits = comm[14] << 8 | comm[15];
        unsigned exponent = (comm[16] << 8 | comm[17]) - 16383, rate = be32(comm + 18) >> (31 - exponent);
        printf("file: %.4s %.4s %.4s, FORM size matches %s, %u channel, %u bits, %u Hz, under 0.1 s %s, %.4s\n",
               (const char *)head, (const char *)head + 8, (const char *)comm, yn(be32(head + 4) + 8 == (unsigned)size),
               channels, bits, rate, yn(frames > 0 && frames * 10 < rate), (const char *)head + 38);
    } else {
        printf("file: unreadable (%zu bytes)\n", got);
    }
    errno = 0;
    FILE *w = fopen([path fileSystemRepresentation], "ab");
    printf("writing it: refused %s\n", yn(w == NULL));
    if (w) fclose(w);
    printf("a file beside it: refused %s\n",
           yn(![@"x" writeToFile:[[ns_uikit bundlePath] stringByAppendingPathComponent:@"mine.txt"] atomically:NO
                         encoding:NSUTF8StringEncoding error:NULL]));

    SystemSoundID sound = 0;
    OSStatus st = AudioServicesCreateSystemSoundID(url, &sound);
    printf("system sound: status %d, id given %s\n", (int)st, yn(sound != 0));
    AudioServicesAddSystemSoundCompletion(sound, NULL, NULL, on_complete, NULL);
    AudioServicesPlaySystemSound(sound);
    for (int i = 0; i < 100 && completions == 0; ++i)
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.02]];
    printf("played to its end: %s\n", yn(completions == 1));
    AudioServicesDisposeSystemSoundID(sound);
    if (url) CFRelease(url);

    NSString *others[] = {@"com.apple.Foundation", @"com.apple.CoreFoundation", @"com.apple.CoreGraphics",
                          @"com.apple.QuartzCore"};
    for (int i = 0; i < 4; ++i) {
        NSBundle *b = [NSBundle bundleWithIdentifier:others[i]];
        CFBundleRef c = CFBundleGetBundleWithIdentifier((CFStringRef)others[i]);
        printf("%s: found %s, same through CF %s, path %s, identifier %s, resources %u\n", str(others[i]),
               yn(b != nil), yn((id)c == b), str([b bundlePath]), str([b bundleIdentifier]),
               (unsigned)[[b pathsForResourcesOfType:@"aiff" inDirectory:nil] count]);
    }
    printf("UIKit's code loaded: %s, through NSBundle %s\n", yn(CFBundleIsExecutableLoaded(uikit)), yn([ns_uikit isLoaded]));
    NSArray *frameworks = [[NSBundle allFrameworks] valueForKey:@"bundleIdentifier"];
    printf("allFrameworks: %s\n", [[[frameworks sortedArrayUsingSelector:@selector(compare:)] componentsJoinedByString:@","] UTF8String]);
    printf("all bundles hold UIKit's: %s\n", yn([(NSArray *)CFBundleGetAllBundles() containsObject:ns_uikit]));
    printf("unknown identifier: %s, case matters: %s\n", yn([NSBundle bundleWithIdentifier:@"com.apple.MapKit"] == nil),
           yn(CFBundleGetBundleWithIdentifier(CFSTR("com.apple.uikit")) == NULL));
    [pool release];
    return 0;
}
