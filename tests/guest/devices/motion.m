/* Core Motion on a phone lying still: a new manager's answers, pulled samples, pushes at the
   interval from the main run loop, stops, nil handlers, the order of two managers, the services
   the phone lacks, and samples copied and archived. */
#import <CoreMotion/CoreMotion.h>
#include <stdio.h>

static void run_for(double seconds) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}
/* One pass of the main run loop. */
static void pass(void) { [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]]; }
/* Runs the main run loop until *count reaches at least `target`, at most `limit` seconds. */
static void until_count(const int *count, int target, double limit) {
    NSDate *end = [NSDate dateWithTimeIntervalSinceNow:limit];
    while (*count < target && [end timeIntervalSinceNow] > 0) run_for(0.01);
}

static NSMutableArray *events;
static int pushes;         /* the calls of the first handler */
static double stamps[4];  /* the times of its first samples */

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    events = [[NSMutableArray alloc] init];
    CMMotionManager *m = [[CMMotionManager alloc] init];
    printf("new: %g %g %d %d %p %p %d %d %d %d\n", [m accelerometerUpdateInterval], [m gyroUpdateInterval],
           [m isAccelerometerActive], [m isGyroActive], (void *)[m accelerometerData], (void *)[m gyroData],
           [m isAccelerometerAvailable], [m isGyroAvailable], [m isDeviceMotionAvailable],
           [m isMagnetometerAvailable]);

    [m startAccelerometerUpdates];
    CMAccelerometerData *a1 = [m accelerometerData];
    run_for(0.02);
    CMAccelerometerData *a2 = [m accelerometerData];
    CMAcceleration g = [a1 acceleration];
    printf("pull: %d (%g, %g, %g) %d %d active %d\n", a1 != a2, g.x, g.y, g.z, [a1 timestamp] >= 3600.0,
           [a2 timestamp] > [a1 timestamp], [m isAccelerometerActive]);
    [m startGyroUpdates];
    CMRotationRate r = [[m gyroData] rotationRate];
    printf("gyro: (%g, %g, %g) %s\n", r.x, r.y, r.z, class_getName(object_getClass([m gyroData])));
    [m stopGyroUpdates];
    printf("gyro stopped: %p %d\n", (void *)[m gyroData], [m isGyroActive]);

    /* Pushes every half second: the first in the first pass, then one each time the interval has
       passed since the last. A busy machine may run the passes late, so the later pushes are
       judged by their samples' times: never closer than the interval, three within 3 s. */
    __block BOOL all_good = YES;
    [m setAccelerometerUpdateInterval:0.5];
    [m startAccelerometerUpdatesToQueue:nil withHandler:^(CMAccelerometerData *data, NSError *error) {
        if (pushes < 4) stamps[pushes] = [data timestamp];
        pushes++;
        if (error || ![data isKindOfClass:[CMAccelerometerData class]]) all_good = NO;
    }];
    pass();
    printf("queued, not yet run: %d\n", pushes);
    pass();
    printf("first push: %d\n", pushes);
    until_count(&pushes, 4, 10);
    int spaced = pushes >= 4 && stamps[3] - stamps[0] < 3.0;
    for (int i = 1; i < 4 && spaced; i++) spaced = stamps[i] - stamps[i - 1] >= 0.499;
    printf("three later pushes, each the interval after the last: %d %d\n", spaced, all_good);

    /* A start without a handler keeps pushing; one with a nil handler stops pushes, not pulls. */
    [m setAccelerometerUpdateInterval:0];
    printf("interval 0: %g\n", [m accelerometerUpdateInterval]);
    [m startAccelerometerUpdates];
    int before = pushes;
    until_count(&pushes, before + 1, 5);
    printf("start without handler keeps pushing: %d\n", pushes > before);
    [m startAccelerometerUpdatesToQueue:nil withHandler:nil];
    pass();
    before = pushes;
    run_for(0.05);
    printf("nil handler: pushes %d pulls %d\n", pushes - before, [m accelerometerData] != nil);

    /* Interval 0: at most one push per pass. */
    __block int in_pass = 0;
    [m startAccelerometerUpdatesToQueue:nil withHandler:^(CMAccelerometerData *data, NSError *error) {
        in_pass++;
    }];
    pass();
    int counts_ok = 1;
    for (int i = 0; i < 5; i++) {
        in_pass = 0;
        [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
        if (in_pass > 1) counts_ok = 0;
    }
    printf("one push per pass at most: %d\n", counts_ok);

    /* A stop with a call already queued: it still runs once. */
    run_for(0.02);
    in_pass = 0;
    [m stopAccelerometerUpdates];
    pass();
    pass();
    printf("after stop: calls %d active %d\n", in_pass <= 1, [m isAccelerometerActive]);

    /* Two managers, both sensors: accelerometer before gyroscope, managers in init order. */
    CMMotionManager *n = [[CMMotionManager alloc] init];
    CMMotionManager *o = [[CMMotionManager alloc] init];
    [o startGyroUpdatesToQueue:nil withHandler:^(CMGyroData *data, NSError *error) { [events addObject:@"o gyro"]; }];
    [o startAccelerometerUpdatesToQueue:nil withHandler:^(CMAccelerometerData *data, NSError *error) {
        [events addObject:@"o accel"];
    }];
    [n startGyroUpdatesToQueue:nil withHandler:^(CMGyroData *data, NSError *error) { [events addObject:@"n gyro"]; }];
    pass();
    pass();
    printf("order: %s\n", [[events componentsJoinedByString:@", "] UTF8String]);

    /* A released manager pushes nothing more. */
    [o release];
    [n release];
    pass();
    [events removeAllObjects];
    run_for(0.05);
    printf("released: %lu\n", (unsigned long)[events count]);

    /* The services the phone lacks: settings are kept, starts are refused, handlers never run. */
    CMMotionManager *d = [[CMMotionManager alloc] init];
    __block int missing_calls = 0;
    printf("no service, new: %g %g %d %lu %lu\n", [d deviceMotionUpdateInterval], [d magnetometerUpdateInterval],
           [d showsDeviceMovementDisplay], (unsigned long)[d attitudeReferenceFrame],
           (unsigned long)[CMMotionManager availableAttitudeReferenceFrames]);
    [d setDeviceMotionUpdateInterval:0.25];
    [d setMagnetometerUpdateInterval:-1];
    [d setShowsDeviceMovementDisplay:YES];
    printf("no service, set: %g %g %d\n", [d deviceMotionUpdateInterval], [d magnetometerUpdateInterval],
           [d showsDeviceMovementDisplay]);
    [d startDeviceMotionUpdates];
    printf("device motion start: %d %p\n", [d isDeviceMotionActive], (void *)[d deviceMotion]);
    [d startDeviceMotionUpdatesUsingReferenceFrame:CMAttitudeReferenceFrameXMagneticNorthZVertical];
    printf("device motion with frame: %d %p %lu\n", [d isDeviceMotionActive], (void *)[d deviceMotion],
           (unsigned long)[d attitudeReferenceFrame]);
    [d startDeviceMotionUpdatesToQueue:nil withHandler:^(CMDeviceMotion *motion, NSError *error) { missing_calls++; }];
    [d startDeviceMotionUpdatesUsingReferenceFrame:CMAttitudeReferenceFrameXArbitraryZVertical toQueue:nil
                                       withHandler:^(CMDeviceMotion *motion, NSError *error) { missing_calls++; }];
    [d startMagnetometerUpdates];
    printf("magnetometer start: %d %p\n", [d isMagnetometerActive], (void *)[d magnetometerData]);
    [d startMagnetometerUpdatesToQueue:nil withHandler:^(CMMagnetometerData *data, NSError *error) { missing_calls++; }];
    run_for(0.05);
    printf("no service handlers: %d %d %d\n", missing_calls, [d isDeviceMotionActive], [d isMagnetometerActive]);
    [d stopDeviceMotionUpdates];
    [d stopMagnetometerUpdates];
    printf("no service stopped: %d %d\n", [d isDeviceMotionActive], [d isMagnetometerActive]);
    [d release];

    /* Samples copy as themselves and come back whole from a keyed archive. */
    [m startAccelerometerUpdates];
    CMAccelerometerData *kept = [[m accelerometerData] retain];
    CMAccelerometerData *copied = [kept copy];
    printf("copy: %d %d\n", copied == kept, [copied acceleration].y == -1.0);
    [copied release];
    NSData *archive = [NSKeyedArchiver archivedDataWithRootObject:kept];
    CMAccelerometerData *back = [NSKeyedUnarchiver unarchiveObjectWithData:archive];
    CMAcceleration b = [back acceleration];
    printf("archived: %s (%g, %g, %g) %d\n", class_getName(object_getClass(back)), b.x, b.y, b.z,
           [back timestamp] == [kept timestamp]);
    [m stopAccelerometerUpdates];
    [m startGyroUpdates];
    CMGyroData *gback = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:[m gyroData]]];
    printf("archived gyro: %s %g %d\n", class_getName(object_getClass(gback)), [gback rotationRate].z,
           [gback timestamp] >= 3600.0);
    [m stopGyroUpdates];
    [kept release];

    CMAccelerometerData *own = [[CMAccelerometerData alloc] init];
    printf("own sample: %g %g\n", [own acceleration].y, [own timestamp]);
    [m release];
    [pool release];
    return 0;
}
