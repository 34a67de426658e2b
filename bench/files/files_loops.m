/* Loops the file benchmarks time from the host; each runs n rounds. setup makes the folder of
   1,000 files, the 1 MiB and 16 MiB files and a full cache. */
#import <Foundation/Foundation.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

static NSFileManager *g_fm;
static NSString *g_dir, *g_big, *g_huge, *g_exists;
static NSCache *g_cache;
static NSString *g_keys[2000];
static id g_obj;
volatile unsigned g_sink;

unsigned setup(unsigned n) {
    (void)n;
    g_fm = [NSFileManager defaultManager];
    NSString *root = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents/bench"];
    g_dir = [[root stringByAppendingPathComponent:@"many"] retain];
    g_big = [[root stringByAppendingPathComponent:@"big.bin"] retain];
    g_exists = [[root stringByAppendingPathComponent:@"many/0500"] retain];
    g_huge = [[root stringByAppendingPathComponent:@"huge.bin"] retain];
    [g_fm createDirectoryAtPath:g_dir withIntermediateDirectories:YES attributes:nil error:NULL];
    NSData *empty = [NSData data];
    for (int i = 0; i < 1000; i++)
        [g_fm createFileAtPath:[g_dir stringByAppendingPathComponent:[NSString stringWithFormat:@"%04d", i]]
                      contents:empty attributes:nil];
    NSMutableData *big = [NSMutableData dataWithLength:1 << 20];
    [g_fm createFileAtPath:g_big contents:big attributes:nil];
    [g_fm createFileAtPath:g_huge contents:[NSMutableData dataWithLength:16 << 20] attributes:nil];
    g_cache = [[NSCache alloc] init];
    [g_cache setCountLimit:1000];
    g_obj = [[NSObject alloc] init];
    for (int i = 0; i < 2000; i++) g_keys[i] = [[NSString alloc] initWithFormat:@"key%d", i];
    for (int i = 0; i < 1000; i++) [g_cache setObject:g_obj forKey:g_keys[i]];
    return 0;
}

unsigned bench_exists(unsigned n) {
    unsigned hits = 0;
    for (unsigned i = 0; i < n; i++) hits += [g_fm fileExistsAtPath:g_exists];
    return hits;
}

unsigned bench_empty_method(unsigned n) {
    unsigned hits = 0;
    for (unsigned i = 0; i < n; i++) hits += [g_fm self] != nil;
    return hits;
}

unsigned bench_listing(unsigned n) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        total += (unsigned)[[g_fm contentsOfDirectoryAtPath:g_dir error:NULL] count];
        objc_autoreleasePoolPop(pool);
    }
    return total;
}

unsigned bench_read(unsigned n) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        NSFileHandle *h = [NSFileHandle fileHandleForReadingAtPath:g_big];
        total += (unsigned)[[h readDataOfLength:1 << 20] length];
        [h closeFile];
        objc_autoreleasePoolPop(pool);
    }
    return total;
}

/* The 16 MiB file in 64 KiB pieces: through an input stream, and through a file handle. */
static uint8_t g_piece[64 << 10];
unsigned bench_stream_read_16mib(unsigned n) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        NSInputStream *in = [NSInputStream inputStreamWithFileAtPath:g_huge];
        [in open];
        NSInteger got;
        while ((got = [in read:g_piece maxLength:sizeof g_piece]) > 0) total += (unsigned)got;
        [in close];
        objc_autoreleasePoolPop(pool);
    }
    return total;
}
unsigned bench_handle_read_16mib(unsigned n) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        NSFileHandle *h = [NSFileHandle fileHandleForReadingAtPath:g_huge];
        for (;;) {
            void *inner = objc_autoreleasePoolPush();
            NSUInteger got = [[h readDataOfLength:sizeof g_piece] length];
            objc_autoreleasePoolPop(inner);
            if (!got) break;
            total += (unsigned)got;
        }
        [h closeFile];
        objc_autoreleasePoolPop(pool);
    }
    return total;
}

static unsigned g_next = 1000;
unsigned bench_cache_set(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        [g_cache setObject:g_obj forKey:g_keys[g_next]];
        g_next = (g_next + 1) % 2000;
    }
    return 0;
}

int main(void) { return 0; }
