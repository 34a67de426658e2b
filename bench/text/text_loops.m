/* Loops the text benchmark times from the host. */
#import <UIKit/UIKit.h>

volatile float g_sink;

/* sizeWithFont: of a 30-character string, n times. */
unsigned bench_size(unsigned n) {
    NSString *s = [[NSString stringWithUTF8String:"The quick brown fox jumps over"] retain];
    float sum = 0;
    for (unsigned i = 0; i < n; i++) sum += [s sizeWithFont:nil].width;
    [s release];
    g_sink = sum;
    return n;
}

int main(void) { return 0; }
