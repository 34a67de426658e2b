/* Motion managers with handlers for the devices benchmark, and the handler block alone. */
#import <CoreMotion/CoreMotion.h>

static unsigned calls;

void *bench_handler(void) {
    return (void *)^(CMAccelerometerData *data, NSError *error) { calls++; };
}

void bench_make_managers(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        CMMotionManager *m = [[CMMotionManager alloc] init];
        [m startAccelerometerUpdatesToQueue:nil withHandler:bench_handler()];
    }
}

void *bench_sample(void) { return [[CMAccelerometerData alloc] init]; }
int main(void) { return 0; }
