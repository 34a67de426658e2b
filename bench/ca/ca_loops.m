/* The timed loops of the Core Animation bench, run as guest code; the host times each call. */
#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>

static CALayer *layer;

void bench_setup(void) { layer = [[CALayer alloc] init]; }

/* Two sends of an empty host method (NSObject's -self) per iteration. */
void bench_empty_pair(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        [layer self];
        [layer self];
    }
}

float bench_position_pair(unsigned n) {
    float sum = 0;
    for (unsigned i = 0; i < n; i++) {
        [layer setPosition:CGPointMake((float)i, 2)];
        sum += [layer position].x;
    }
    return sum;
}

int main(void) { return 0; }
