/* Core Graphics' timed loops, run as guest code; the bench program calls each from the host. The
 * empty asm keeps the compiler from merging or hoisting the repeated calls. */
#include <CoreGraphics/CoreGraphics.h>

#define BARRIER() __asm__ volatile("" ::: "memory")

/* The bare host call: one word in, one word out. */
unsigned bench_bare(unsigned n) {
  unsigned sum = 0;
  for (unsigned i = 0; i < n; i++) {
    sum += (unsigned)CGColorGetNumberOfComponents(NULL);
    BARRIER();
  }
  return sum;
}

unsigned bench_intersection(unsigned n) {
  CGRect a = CGRectMake(0, 0, 10, 10), b = CGRectMake(5, 5, 10, 10);
  for (unsigned i = 0; i < n; i++) {
    a = CGRectIntersection(a, b);
    a.size.width = 10;
    BARRIER();
  }
  return (unsigned)a.origin.x;
}

unsigned bench_concat(unsigned n) {
  CGAffineTransform t = CGAffineTransformMakeScale(1, 1), u = CGAffineTransformMakeTranslation(1, 0);
  for (unsigned i = 0; i < n; i++) {
    t = CGAffineTransformConcat(t, u);
    BARRIER();
  }
  return (unsigned)t.tx;
}

/* paths × a path of `points` points: one move and points - 1 lines. */
unsigned bench_path(unsigned paths, unsigned points) {
  unsigned empty = 0;
  for (unsigned k = 0; k < paths; k++) {
    CGMutablePathRef p = CGPathCreateMutable();
    CGPathMoveToPoint(p, NULL, 0, 0);
    for (unsigned i = 1; i < points; i++) CGPathAddLineToPoint(p, NULL, (CGFloat)i, (CGFloat)(i & 7));
    empty += CGPathIsEmpty(p);
    CGPathRelease(p);
  }
  return empty;
}

int main(void) { return 0; }
