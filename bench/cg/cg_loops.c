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

/* Painting a 640 × 960 premultiplied RGBA context `n` times: an opaque full-bitmap fill, a
   full-bitmap axial gradient, a stroked 1,000-segment polyline across it. */
static CGContextRef screen(void) {
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGContextRef c = CGBitmapContextCreate(NULL, 640, 960, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
  CGColorSpaceRelease(rgb);
  return c;
}

unsigned bench_fill(unsigned n) {
  CGContextRef c = screen();
  for (unsigned i = 0; i < n; i++) {
    CGContextSetRGBFillColor(c, (CGFloat)(i & 1), 0.5, 0.25, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 640, 960));
    BARRIER();
  }
  unsigned first = *(unsigned char *)CGBitmapContextGetData(c);
  CGContextRelease(c);
  return first;
}

unsigned bench_gradient(unsigned n) {
  CGContextRef c = screen();
  CGFloat comps[8] = {1, 0, 0, 1, 0, 0, 1, 1};
  CGGradientRef g = CGGradientCreateWithColorComponents(NULL, comps, NULL, 2);
  for (unsigned i = 0; i < n; i++) {
    CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(640, 960), 0);
    BARRIER();
  }
  unsigned first = *(unsigned char *)CGBitmapContextGetData(c);
  CGGradientRelease(g);
  CGContextRelease(c);
  return first;
}

unsigned bench_stroke(unsigned n) {
  CGContextRef c = screen();
  CGContextSetLineWidth(c, 2);
  for (unsigned i = 0; i < n; i++) {
    CGContextMoveToPoint(c, 0, 0);
    for (unsigned k = 1; k <= 1000; k++) CGContextAddLineToPoint(c, (CGFloat)(k * 640 / 1000), (CGFloat)((k * 37) % 960));
    CGContextStrokePath(c);
    BARRIER();
  }
  unsigned first = *(unsigned char *)CGBitmapContextGetData(c);
  CGContextRelease(c);
  return first;
}

int main(void) { return 0; }
