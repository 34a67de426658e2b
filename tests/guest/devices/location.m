/* Core Location on a phone whose user denied access: the delegate messages of the run-loop pass,
   the manager's stored settings, CLLocation's values, description and distances, geocoding and
   the constants. */
#import <CoreLocation/CoreLocation.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* One pass of the main run loop. */
static void pass(void) {
    [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
}

/* A delegate that logs what it hears, with the manager's tag. */
@interface Listener : NSObject <CLLocationManagerDelegate> {
@public
    NSMutableArray *log;
    int restarts;          /* starts the manager again from the failure this many times */
    BOOL release_in_status; /* releases the manager in the status message */
    CLLocationManager *victim; /* released from the status message, when set */
    NSMutableArray *errors;
}
@end
@implementation Listener
- (id)init {
    self = [super init];
    log = [[NSMutableArray alloc] init];
    errors = [[NSMutableArray alloc] init];
    return self;
}
- (NSString *)tagOf:(CLLocationManager *)m {
    return [m purpose] ? [m purpose] : @"?";
}
- (void)locationManager:(CLLocationManager *)m didChangeAuthorizationStatus:(CLAuthorizationStatus)status {
    [log addObject:[NSString stringWithFormat:@"status %@ %d", [self tagOf:m], status]];
    if (release_in_status) {
        release_in_status = NO;
        [m release];
    }
    if (victim) {
        CLLocationManager *v = victim;
        victim = nil;
        [v release];
    }
}
- (void)locationManager:(CLLocationManager *)m didFailWithError:(NSError *)error {
    [log addObject:[NSString stringWithFormat:@"fail %@ %@ %d", [self tagOf:m], [error domain], (int)[error code]]];
    [errors addObject:error];
    if (restarts > 0) {
        restarts--;
        [m startUpdatingLocation];
    }
}
- (NSString *)take {
    NSString *s = [log componentsJoinedByString:@", "];
    [log removeAllObjects];
    return [s length] ? s : @"nothing";
}
@end

@interface FailOnly : NSObject
@end
@implementation FailOnly
- (void)locationManager:(CLLocationManager *)m didFailWithError:(NSError *)error {
    NSString *d = [error localizedDescription];
    printf("fail only: %s %d \"%s\" (%u bytes)\n", [[error domain] UTF8String], (int)[error code], [d UTF8String],
           (unsigned)strlen([d UTF8String]));
}
@end

static CLLocationManager *manager(NSString *tag, id delegate) {
    CLLocationManager *m = [[CLLocationManager alloc] init];
    [m setPurpose:tag];
    [m setDelegate:delegate];
    return m;
}

static void delegate_cases(void) {
    Listener *l = [[Listener alloc] init];
    CLLocationManager *a = manager(@"a", l);

    printf("status: %d\n", [CLLocationManager authorizationStatus]);
    [a requestWhenInUseAuthorization];
    [a requestAlwaysAuthorization];
    pass();
    printf("requests: %d %s\n", [CLLocationManager authorizationStatus], [[l take] UTF8String]);

    [a startUpdatingLocation];
    [a stopUpdatingLocation];
    pass();
    printf("start and stop: %s\n", [[l take] UTF8String]);

    [a startUpdatingLocation];
    [a startUpdatingLocation];
    printf("before the pass: %s\n", [[l take] UTF8String]);
    pass();
    printf("two starts: %s\n", [[l take] UTF8String]);
    pass();
    printf("next pass: %s\n", [[l take] UTF8String]);
    [a startMonitoringSignificantLocationChanges];
    pass();
    printf("started again: %s\n", [[l take] UTF8String]);

    l->restarts = 2;
    [a startUpdatingLocation];
    pass();
    printf("restart 1: %s\n", [[l take] UTF8String]);
    pass();
    printf("restart 2: %s\n", [[l take] UTF8String]);
    pass();
    printf("restart 3: %s\n", [[l take] UTF8String]);
    pass();
    printf("restart 4: %s\n", [[l take] UTF8String]);

    CLLocationManager *b = manager(@"b", nil);
    [b startUpdatingLocation];
    [b setDelegate:l];
    pass();
    printf("delegate set before the pass: %s\n", [[l take] UTF8String]);
    [b setDelegate:nil];
    [b startUpdatingLocation];
    pass();
    [b setDelegate:l];
    pass();
    printf("delegate set after the pass: %s\n", [[l take] UTF8String]);

    [l->errors removeAllObjects];
    [b startUpdatingLocation];
    [a startUpdatingLocation];
    pass();
    printf("shared delegate: %s; distinct errors %d\n", [[l take] UTF8String],
           [l->errors count] == 2 && [l->errors objectAtIndex:0] != [l->errors objectAtIndex:1]);

    FailOnly *f = [[FailOnly alloc] init];
    CLLocationManager *c = manager(@"c", f);
    [c startUpdatingLocation];
    pass();

    printf("location %p heading %p\n", (void *)[a location], (void *)[a heading]);

    /* The manager released by its own delegate in the status message still hears the failure. */
    CLLocationManager *d = manager(@"d", l);
    l->release_in_status = YES;
    [d startUpdatingLocation];
    pass();
    printf("released in the status message: %s\n", [[l take] UTF8String]);

    /* A manager released by another manager's delegate during the tick is skipped. */
    CLLocationManager *e = manager(@"e", l);
    CLLocationManager *g = manager(@"g", l);
    l->victim = g;
    [e startUpdatingLocation];
    [g startUpdatingLocation];
    pass();
    printf("released during the tick: %s\n", [[l take] UTF8String]);

    /* Released before the pass: never told. */
    CLLocationManager *h = manager(@"h", l);
    [h startUpdatingLocation];
    [h release];
    pass();
    printf("released before the pass: %s\n", [[l take] UTF8String]);

    [a release];
    [b release];
    [c release];
    [e release];
}

static void setting_cases(void) {
    CLLocationManager *m = [[CLLocationManager alloc] init];
    printf("defaults: %g %g %g %p %d %d %d\n", [m desiredAccuracy], [m distanceFilter], [m headingFilter],
           (void *)[m purpose], (int)[m activityType], [m pausesLocationUpdatesAutomatically],
           [m allowsBackgroundLocationUpdates]);
    [m setDesiredAccuracy:NAN];
    [m setDistanceFilter:-5];
    [m setHeadingFilter:0];
    [m setActivityType:0];
    printf("stored: %g %g %g %d\n", [m desiredAccuracy], [m distanceFilter], [m headingFilter], (int)[m activityType]);
    [m setActivityType:3];
    [m setPausesLocationUpdatesAutomatically:NO];
    [m setAllowsBackgroundLocationUpdates:YES];
    printf("later settings: %d %d %d\n", (int)[m activityType], [m pausesLocationUpdatesAutomatically],
           [m allowsBackgroundLocationUpdates]);
    NSMutableString *purpose = [NSMutableString stringWithString:@"find you"];
    [m setPurpose:purpose];
    [purpose appendString:@" now"];
    printf("purpose: %s\n", [[m purpose] UTF8String]);
    [m release];
    CLLocationManager *again = [[CLLocationManager alloc] init];
    printf("a new manager after a released one: %d %d %d\n", (int)[again activityType],
           [again pausesLocationUpdatesAutomatically], [again allowsBackgroundLocationUpdates]);
    [again release];
    CLLocationManager *n = [CLLocationManager alloc];
    printf("without init: %g %d %d\n", [n desiredAccuracy], (int)[n activityType],
           [n pausesLocationUpdatesAutomatically]);
    [n release];
    printf("class: %d %d %d %d %d\n", [CLLocationManager locationServicesEnabled], [CLLocationManager headingAvailable],
           [CLLocationManager significantLocationChangeMonitoringAvailable],
           [CLLocationManager regionMonitoringAvailable], [CLLocationManager regionMonitoringEnabled]);
}

static void location_cases(void) {
    double now = [NSDate timeIntervalSinceReferenceDate];
    CLLocation *p = [[CLLocation alloc] initWithLatitude:37.5 longitude:-122.25];
    CLLocationCoordinate2D c = [p coordinate];
    printf("values: %g %g %g %g %g %g %g within a second %d\n", c.latitude, c.longitude, [p altitude],
           [p horizontalAccuracy], [p verticalAccuracy], [p course], [p speed],
           fabs([[p timestamp] timeIntervalSinceReferenceDate] - now) < 1.0);
    printf("description: %s\n", [[p description] UTF8String]);
    printf("copy is itself: %d\n", [p copy] == p);

    CLLocation *zero = [[CLLocation alloc] initWithLatitude:0 longitude:0];
    CLLocation *one = [[CLLocation alloc] initWithLatitude:0 longitude:1];
    CLLocation *half = [[CLLocation alloc] initWithLatitude:0 longitude:180];
    double degree = 6371000.0 * M_PI / 180.0;
    printf("distances: %d %d %d %d %d\n", fabs([zero distanceFromLocation:one] - degree) < 1e-6,
           fabs([one distanceFromLocation:zero] - degree) < 1e-6,
           fabs([zero getDistanceFrom:half] - 6371000.0 * M_PI) < 1e-6,
           fabs([one distanceFromLocation:nil] - degree) < 1e-6, [zero distanceFromLocation:zero] == 0);

    NSDate *when = [NSDate dateWithTimeIntervalSinceReferenceDate:1000.5];
    CLLocation *q = [[CLLocation alloc] initWithCoordinate:CLLocationCoordinate2DMake(-10.125, 20.5)
                                                  altitude:30 horizontalAccuracy:5 verticalAccuracy:6 timestamp:when];
    printf("coordinate form: %g %g %g %g %g %g %g %.1f %d\n", [q coordinate].latitude, [q coordinate].longitude,
           [q altitude], [q horizontalAccuracy], [q verticalAccuracy], [q course], [q speed],
           [[q timestamp] timeIntervalSinceReferenceDate], [q timestamp] != [q timestamp]);
    CLLocation *r = [[CLLocation alloc] initWithCoordinate:CLLocationCoordinate2DMake(1, 2)
                                                  altitude:0 horizontalAccuracy:0 verticalAccuracy:0 timestamp:nil];
    printf("nil date is now: %d\n", fabs([[r timestamp] timeIntervalSinceReferenceDate] - now) < 1.0);

    CLLocation *bare = [CLLocation alloc];
    printf("without state: %g %g %g %g %.1f %s\n", [bare coordinate].latitude, [bare verticalAccuracy], [bare course],
           [bare speed], [[bare timestamp] timeIntervalSinceReferenceDate], [[bare description] UTF8String]);
}

static void geocoder_cases(void) {
    CLGeocoder *g = [[CLGeocoder alloc] init];
    __block int calls = 0;
    [g geocodeAddressString:@"1 Infinite Loop" completionHandler:^(NSArray *placemarks, NSError *error) {
        calls++;
        printf("geocode handler: %p %s %d \"%s\"\n", (void *)placemarks, [[error domain] UTF8String],
               (int)[error code], [[error localizedDescription] UTF8String]);
    }];
    printf("geocode returned: calls %d geocoding %d\n", calls, [g isGeocoding]);
    [g reverseGeocodeLocation:nil completionHandler:nil];
    [g geocodeAddressString:@"x" inRegion:nil completionHandler:^(NSArray *placemarks, NSError *error) {
        printf("region handler: %d\n", (int)[error code]);
    }];
    [g cancelGeocode];
    pass();
    printf("after the pass: calls %d geocoding %d\n", calls, [g isGeocoding]);
}

static void constant_cases(void) {
    printf("constants: %g %g %g %g %g %g %g %s\n", kCLLocationAccuracyBestForNavigation, kCLLocationAccuracyBest,
           kCLLocationAccuracyNearestTenMeters, kCLLocationAccuracyHundredMeters, kCLLocationAccuracyKilometer,
           kCLLocationAccuracyThreeKilometers, kCLDistanceFilterNone, [kCLErrorDomain UTF8String]);
    printf("own cells: %d\n", &kCLDistanceFilterNone != &kCLLocationAccuracyBest);
}

/* A delegate that hears only of regions. */
@interface RegionListener : NSObject
@end
@implementation RegionListener
- (void)locationManager:(CLLocationManager *)m monitoringDidFailForRegion:(id)region withError:(NSError *)error {
    printf("region failed: %s %s %d \"%s\"\n", [[m purpose] UTF8String], [region UTF8String], (int)[error code],
           [[error localizedDescription] UTF8String]);
}
@end

/* Regions are refused on the next pass; heading orientation is kept; the coordinate functions; a
   location archived and read back. */
static void region_cases(void) {
    RegionListener *l = [[RegionListener alloc] init];
    CLLocationManager *m = manager(@"r", l);
    NSString *region = [NSString stringWithFormat:@"%@", @"home"];
    [m startMonitoringForRegion:(CLRegion *)region];
    [m startMonitoringForRegion:(CLRegion *)@"work" desiredAccuracy:kCLLocationAccuracyBest];
    printf("regions asked: monitored %lu max distance %g\n", (unsigned long)[[m monitoredRegions] count],
           [m maximumRegionMonitoringDistance]);
    pass();
    printf("after the pass: monitored %lu\n", (unsigned long)[[m monitoredRegions] count]);
    pass();
    [m startMonitoringForRegion:(CLRegion *)@"gone"];
    [m stopMonitoringForRegion:(CLRegion *)@"gone"];
    [m release];
    pass();
    printf("released before the pass: nothing heard\n");
    CLLocationManager *h = [[CLLocationManager alloc] init];
    printf("heading orientation: %d", [h headingOrientation]);
    [h setHeadingOrientation:CLDeviceOrientationLandscapeLeft];
    [h dismissHeadingCalibrationDisplay];
    printf(" set %d\n", [h headingOrientation]);
    [h release];
    [l release];

    CLLocationCoordinate2D c = CLLocationCoordinate2DMake(51.5, -0.125);
    printf("made: %g %g\n", c.latitude, c.longitude);
    struct { double lat, lon; } coords[] = {{0, 0}, {90, 180}, {-90, -180}, {90.5, 0}, {0, -180.25}, {NAN, 0}};
    for (int i = 0; i < 6; i++)
        printf("valid %g %g: %d\n", coords[i].lat, coords[i].lon,
               CLLocationCoordinate2DIsValid(CLLocationCoordinate2DMake(coords[i].lat, coords[i].lon)));
    printf("invalid constant: %g %g valid %d; heading filter none %g; alternate key %s\n",
           kCLLocationCoordinate2DInvalid.latitude, kCLLocationCoordinate2DInvalid.longitude,
           CLLocationCoordinate2DIsValid(kCLLocationCoordinate2DInvalid), kCLHeadingFilterNone,
           [kCLErrorUserInfoAlternateRegionKey UTF8String]);

    NSDate *when = [NSDate dateWithTimeIntervalSinceReferenceDate:500.25];
    CLLocation *p = [[CLLocation alloc] initWithCoordinate:c altitude:12 horizontalAccuracy:3 verticalAccuracy:4
                                                    course:270 speed:1.5 timestamp:when];
    printf("course form: %g %g %g %g %g %g %g %.2f\n", [p coordinate].latitude, [p coordinate].longitude, [p altitude],
           [p horizontalAccuracy], [p verticalAccuracy], [p course], [p speed],
           [[p timestamp] timeIntervalSinceReferenceDate]);
    CLLocation *q = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:p]];
    printf("archived: %s %g %g %g %g %g %g %g %.2f\n", [NSStringFromClass([q class]) UTF8String], [q coordinate].latitude,
           [q coordinate].longitude, [q altitude], [q horizontalAccuracy], [q verticalAccuracy], [q course], [q speed],
           [[q timestamp] timeIntervalSinceReferenceDate]);
    [p release];

    CLGeocoder *g = [[CLGeocoder alloc] init];
    [g geocodeAddressDictionary:[NSDictionary dictionaryWithObject:@"Paris" forKey:@"City"]
              completionHandler:^(NSArray *placemarks, NSError *error) {
                  printf("dictionary geocode: %p %d\n", (void *)placemarks, (int)[error code]);
              }];
    pass();
    [g release];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    delegate_cases();
    setting_cases();
    location_cases();
    geocoder_cases();
    constant_cases();
    region_cases();
    [pool release];
    return 0;
}
