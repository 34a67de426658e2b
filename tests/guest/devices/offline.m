/* Reachability and telephony on a device without network and carrier. */
#import <Foundation/Foundation.h>
#import <CoreTelephony/CTTelephonyNetworkInfo.h>
#import <SystemConfiguration/SystemConfiguration.h>
#include <stdio.h>

static int callouts;
static void callout(SCNetworkReachabilityRef target, SCNetworkReachabilityFlags flags, void *info) { callouts++; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    SCNetworkReachabilityRef a = SCNetworkReachabilityCreateWithName(NULL, "example.com");
    SCNetworkReachabilityRef b = SCNetworkReachabilityCreateWithAddress(NULL, NULL);
    printf("distinct: %d %d %d\n", a != NULL, b != NULL, a != b);
    SCNetworkReachabilityFlags flags = 0xFFFFFFFF;
    Boolean ok = SCNetworkReachabilityGetFlags(a, &flags);
    printf("flags: %d %u\n", ok, flags);
    SCNetworkReachabilityContext context = {0, NULL, NULL, NULL, NULL};
    printf("schedule: %d %d %d\n", SCNetworkReachabilitySetCallback(a, callout, &context),
           SCNetworkReachabilityScheduleWithRunLoop(a, CFRunLoopGetMain(), kCFRunLoopDefaultMode),
           SCNetworkReachabilitySetDispatchQueue(b, NULL));
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.5]];
    printf("callouts: %d, unschedule %d\n", callouts,
           SCNetworkReachabilityUnscheduleFromRunLoop(a, CFRunLoopGetMain(), kCFRunLoopDefaultMode));
    printf("count before release: %lu\n", (unsigned long)[(id)a retainCount]);
    SCNetworkReachabilityRef pair = SCNetworkReachabilityCreateWithAddressPair(NULL, NULL, NULL);
    printf("pair: distinct %d, type %d, flags valid %d\n", pair != a && pair != b,
           CFGetTypeID(pair) == SCNetworkReachabilityGetTypeID(), SCNetworkReachabilityGetFlags(pair, &flags));
    CFRelease(pair);
    CFRelease(a);
    CFRelease(b);

    printf("last status %d: %s; %s; %s; %s\n", SCError(), SCErrorString(SCError()), SCErrorString(kSCStatusInvalidArgument),
           SCErrorString(kSCStatusReachabilityUnknown), SCErrorString(2));
    NSError *last = (NSError *)SCCopyLastError();
    printf("last error: domain %s, its constant %d, code %ld\n", [[last domain] UTF8String],
           [[last domain] isEqualToString:(NSString *)kCFErrorDomainSystemConfiguration], (long)[last code]);
    [last release];
    NSArray *interfaces = (NSArray *)CNCopySupportedInterfaces();
    NSString *wifi = [interfaces objectAtIndex:0];
    printf("interfaces %lu: %s, its network %p, keys %s %s %s\n", (unsigned long)[interfaces count], [wifi UTF8String],
           (void *)CNCopyCurrentNetworkInfo((CFStringRef)wifi), [(NSString *)kCNNetworkInfoKeySSID UTF8String],
           [(NSString *)kCNNetworkInfoKeyBSSID UTF8String], [(NSString *)kCNNetworkInfoKeySSIDData UTF8String]);
    printf("supported networks set %d, portal marked %d %d\n",
           CNSetSupportedSSIDs((CFArrayRef)[NSArray arrayWithObject:@"Cafe"]), CNMarkPortalOnline((CFStringRef)wifi),
           CNMarkPortalOffline((CFStringRef)wifi));
    [interfaces release];

    CTTelephonyNetworkInfo *info = [[CTTelephonyNetworkInfo alloc] init];
    printf("carrier: %p notifier %p\n", (void *)[info subscriberCellularProvider],
           (void *)[info subscriberCellularProviderDidUpdateNotifier]);
    int local = 1;
    void (^stack)(CTCarrier *) = ^(CTCarrier *c) { printf("%d\n", local); };
    [info setSubscriberCellularProviderDidUpdateNotifier:stack];
    id kept = [info subscriberCellularProviderDidUpdateNotifier];
    printf("stack block copied: %d\n", kept != nil && kept != (id)stack);
    void (^global)(CTCarrier *) = ^(CTCarrier *c) { printf("global\n"); };
    [info setSubscriberCellularProviderDidUpdateNotifier:global];
    printf("global block kept: %d\n", [info subscriberCellularProviderDidUpdateNotifier] == (id)global);
    [info setSubscriberCellularProviderDidUpdateNotifier:nil];
    printf("nil: %p\n", (void *)[info subscriberCellularProviderDidUpdateNotifier]);
    [info release];
    CTTelephonyNetworkInfo *bare = [CTTelephonyNetworkInfo alloc];
    printf("alloc alone: %p\n", (void *)[bare subscriberCellularProviderDidUpdateNotifier]);
    CTCarrier *carrier = [[CTCarrier alloc] init];
    printf("carrier: %p %p %p %p %d\n", (void *)[carrier carrierName], (void *)[carrier mobileCountryCode],
           (void *)[carrier mobileNetworkCode], (void *)[carrier isoCountryCode], [carrier allowsVOIP]);
    [carrier release];
    [pool release];
    return 0;
}
