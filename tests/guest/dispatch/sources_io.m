/* The sources over descriptors, files, signals and the process, the registration handler, data
   objects and I/O channels. One line per case; waits end on what they wait for, within 2 s. */
#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static void run_until(volatile int *flag, int n) {
    NSDate *give_up = [NSDate dateWithTimeIntervalSinceNow:2];
    while (*flag < n && [give_up timeIntervalSinceNow] > 0)
        [[NSRunLoop currentRunLoop] runMode:nil beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
}
static void run_for(double seconds) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}

static char path_a[512], path_b[512];
static void write_file(const char *path, const char *text, size_t n) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write(fd, text, n);
    close(fd);
}

static void read_and_write_sources(void) {
    char text[100];
    memset(text, 'r', sizeof text);
    write_file(path_a, text, sizeof text);
    int fd = open(path_a, O_RDONLY);
    dispatch_source_t s = dispatch_source_create(DISPATCH_SOURCE_TYPE_READ, fd, 0, dispatch_get_main_queue());
    __block volatile int fired = 0, registered = 0;
    static unsigned long seen[3];
    dispatch_source_set_registration_handler(s, ^{ registered = fired + 1; });
    dispatch_source_set_event_handler(s, ^{
        if (fired < 3) seen[fired] = dispatch_source_get_data(s);
        char buf[40];
        read(fd, buf, sizeof buf);
        fired++;
    });
    dispatch_resume(s);
    run_until(&fired, 3);
    dispatch_source_cancel(s);
    printf("read source on a file: registered before the first event %d, data %lu %lu %lu\n", registered == 1,
           seen[0], seen[1], seen[2]);
    dispatch_release(s);
    close(fd);

    fd = open(path_a, O_WRONLY);
    s = dispatch_source_create(DISPATCH_SOURCE_TYPE_WRITE, fd, 0, dispatch_get_main_queue());
    __block volatile int writable = 0;
    dispatch_source_set_event_handler(s, ^{
        writable++;
        dispatch_source_cancel(s);
    });
    dispatch_resume(s);
    run_until(&writable, 1);
    printf("write source on a file fires: %d\n", writable);
    dispatch_release(s);
    close(fd);

    int sock = socket(AF_INET, SOCK_STREAM, 0);
    s = dispatch_source_create(DISPATCH_SOURCE_TYPE_READ, sock, 0, dispatch_get_main_queue());
    __block volatile int from_network = 0;
    dispatch_source_set_event_handler(s, ^{ from_network++; });
    dispatch_resume(s);
    run_for(0.1);
    printf("read source on an offline socket fires: %d\n", from_network);
    dispatch_source_cancel(s);
    dispatch_release(s);
    close(sock);
}

static void vnode_sources(void) {
    write_file(path_a, "abc", 3);
    int fd = open(path_a, O_RDWR);
    unsigned long mask = DISPATCH_VNODE_WRITE | DISPATCH_VNODE_EXTEND | DISPATCH_VNODE_DELETE |
                         DISPATCH_VNODE_RENAME | DISPATCH_VNODE_ATTRIB;
    dispatch_source_t s = dispatch_source_create(DISPATCH_SOURCE_TYPE_VNODE, fd, mask, dispatch_get_main_queue());
    __block volatile int events = 0;
    __block unsigned long last = 0;
    dispatch_source_set_event_handler(s, ^{
        last = dispatch_source_get_data(s);
        events++;
    });
    dispatch_resume(s);
    lseek(fd, 0, SEEK_END);
    write(fd, "def", 3);
    run_until(&events, 1);
    printf("vnode after a write that grows the file: %#lx\n", last);
    lseek(fd, 0, SEEK_SET);
    write(fd, "x", 1);
    run_until(&events, 2);
    printf("vnode after a write in place: %#lx\n", last);
    ftruncate(fd, 2);
    run_until(&events, 3);
    printf("vnode after truncating: %#lx\n", last);
    FILE* f = fopen(path_a, "a");
    fprintf(f, "%d", 42);
    run_until(&events, 4);
    printf("vnode after fprintf: %#lx\n", last);
    fclose(f);
    rename(path_a, path_b);
    run_until(&events, 5);
    printf("vnode after rename: %#lx\n", last);
    unlink(path_b);
    run_until(&events, 6);
    printf("vnode after unlink: %#lx, events %d\n", last, events);
    dispatch_source_cancel(s);
    dispatch_release(s);
    close(fd);
    printf("vnode source on a descriptor that is no file: %s\n",
           dispatch_source_create(DISPATCH_SOURCE_TYPE_VNODE, 999, mask, 0) ? "made" : "NULL");
}

static void signal_and_process_sources(void) {
    signal(SIGUSR1, SIG_IGN);
    signal(SIGUSR2, SIG_IGN);
    dispatch_source_t s = dispatch_source_create(DISPATCH_SOURCE_TYPE_SIGNAL, SIGUSR1, 0, dispatch_get_main_queue());
    __block volatile int fired = 0;
    __block unsigned long count = 0;
    dispatch_source_set_event_handler(s, ^{
        count = dispatch_source_get_data(s);
        fired++;
    });
    dispatch_resume(s);
    raise(SIGUSR1);
    raise(SIGUSR1);
    raise(SIGUSR2);
    run_until(&fired, 1);
    printf("signal source: raised twice, data %lu\n", count);
    kill(getpid(), SIGUSR1);
    run_until(&fired, 2);
    printf("signal source: kill to itself, data %lu, firings %d\n", count, fired);
    dispatch_source_cancel(s);
    dispatch_release(s);

    dispatch_source_t p = dispatch_source_create(DISPATCH_SOURCE_TYPE_PROC, getpid(),
                                                 DISPATCH_PROC_EXIT | DISPATCH_PROC_SIGNAL, dispatch_get_main_queue());
    __block volatile int proc_fired = 0;
    __block unsigned long proc_data = 0;
    dispatch_source_set_event_handler(p, ^{
        proc_data = dispatch_source_get_data(p);
        proc_fired++;
    });
    dispatch_resume(p);
    kill(getpid(), SIGUSR2);
    run_until(&proc_fired, 1);
    printf("process source on itself after a signal: %#lx\n", proc_data);
    dispatch_source_cancel(p);
    dispatch_release(p);

    dispatch_source_t m = dispatch_source_create(DISPATCH_SOURCE_TYPE_MACH_RECV, 0x1007, 0, dispatch_get_main_queue());
    __block volatile int mach_fired = 0;
    dispatch_source_set_event_handler(m, ^{ mach_fired++; });
    dispatch_resume(m);
    run_for(0.05);
    printf("mach receive source made %d, fires %d\n", m != NULL, mach_fired);
    dispatch_source_cancel(m);
    dispatch_release(m);
}

static void registration_handlers(void) {
    dispatch_source_t t = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    __block volatile int before = 0, after = 0;
    dispatch_source_set_registration_handler(t, ^{ before++; });
    run_for(0.02);
    int while_suspended = before;
    dispatch_resume(t);
    run_until(&before, 1);
    dispatch_source_set_registration_handler(t, ^{ after++; });
    run_until(&after, 1);
    dispatch_suspend(t);
    dispatch_resume(t);
    run_for(0.02);
    printf("registration: while suspended %d, at resume %d, set later %d, again after a second resume %d\n",
           while_suspended, before, after, before + after);
    dispatch_source_cancel(t);
    dispatch_release(t);
}

static void data_objects(void) {
    char hello[] = "hello ", world[] = "world";
    dispatch_data_t a = dispatch_data_create(hello, 6, NULL, DISPATCH_DATA_DESTRUCTOR_DEFAULT);
    hello[0] = 'J';
    char *owned = malloc(5);
    memcpy(owned, world, 5);
    dispatch_data_t b = dispatch_data_create(owned, 5, NULL, DISPATCH_DATA_DESTRUCTOR_FREE);
    dispatch_data_t ab = dispatch_data_create_concat(a, b);
    const void *bytes = NULL;
    size_t size = 0;
    dispatch_data_t map = dispatch_data_create_map(ab, &bytes, &size);
    printf("concat size %zu, map \"%.*s\" (the default destructor copied the bytes)\n", dispatch_data_get_size(ab),
           (int)size, (const char *)bytes);
    __block int regions = 0;
    static char walk[64];
    _Bool all = dispatch_data_apply(ab, ^_Bool(dispatch_data_t region, size_t offset, const void *p, size_t n) {
        snprintf(walk + strlen(walk), sizeof walk - strlen(walk), "[%zu %zu %.*s %zu]", offset, n, (int)n,
                 (const char *)p, dispatch_data_get_size(region));
        regions++;
        return 1;
    });
    printf("apply: %d regions %s, answered %d\n", regions, walk, all);
    __block int visited = 0;
    _Bool stopped = dispatch_data_apply(ab, ^_Bool(dispatch_data_t r, size_t o, const void *p, size_t n) {
        visited++;
        return 0;
    });
    printf("apply stopped by the applier: visited %d, answered %d\n", visited, stopped);
    dispatch_data_t sub = dispatch_data_create_subrange(ab, 3, 5);
    dispatch_data_t sub_map = dispatch_data_create_map(sub, &bytes, &size);
    printf("subrange 3+5: \"%.*s\"; past the end is the empty object %d; clipped length %zu\n", (int)size,
           (const char *)bytes, dispatch_data_create_subrange(ab, 11, 3) == dispatch_data_empty,
           dispatch_data_get_size(dispatch_data_create_subrange(ab, 8, 100)));
    size_t off = 99;
    dispatch_data_t region = dispatch_data_copy_region(ab, 7, &off);
    printf("copy_region at 7: size %zu offset %zu", dispatch_data_get_size(region), off);
    dispatch_data_t none = dispatch_data_copy_region(ab, 11, &off);
    printf("; at 11: empty %d offset %zu\n", none == dispatch_data_empty, off);
    __block int empty_calls = 0;
    printf("empty: size %zu, apply answers %d with %d calls, concat with it gives the other %d\n",
           dispatch_data_get_size(dispatch_data_empty),
           dispatch_data_apply(dispatch_data_empty, ^_Bool(dispatch_data_t r, size_t o, const void *p, size_t n) {
               empty_calls++;
               return 1;
           }),
           empty_calls, dispatch_data_create_concat(dispatch_data_empty, a) == a);

    __block volatile int destroyed = 0;
    static char kept[] = "kept";
    dispatch_data_t custom = dispatch_data_create(kept, 4, dispatch_get_main_queue(), ^{ destroyed++; });
    dispatch_data_t part = dispatch_data_create_subrange(custom, 1, 2);
    dispatch_release(custom);
    run_for(0.02);
    int while_shared = destroyed;
    dispatch_release(part);
    run_until(&destroyed, 1);
    printf("custom destructor: while a subrange holds the bytes %d, after its release %d\n", while_shared, destroyed);
    dispatch_release(region);
    dispatch_release(sub_map);
    dispatch_release(sub);
    dispatch_release(map);
    dispatch_release(ab);
    dispatch_release(b);
    dispatch_release(a);
}

static void io_channels(void) {
    static char content[10000];
    for (size_t i = 0; i < sizeof content; i++) content[i] = (char)('a' + i % 26);
    write_file(path_a, content, sizeof content);
    dispatch_queue_t q = dispatch_queue_create("io", NULL);
    __block volatile int cleaned = 0;
    __block int cleanup_error = -1;
    dispatch_io_t ch = dispatch_io_create_with_path(DISPATCH_IO_STREAM, path_a, O_RDONLY, 0, q, ^(int error) {
        cleanup_error = error;
        cleaned = 1;
    });
    int before_first = dispatch_io_get_descriptor(ch);
    dispatch_io_set_low_water(ch, 1024);
    dispatch_io_set_high_water(ch, 4096);
    static char got[10000];
    __block size_t total = 0;
    __block int calls = 0, done_calls = 0, done_last = 0;
    static char sizes[64];
    __block volatile int finished = 0;
    dispatch_io_read(ch, 0, SIZE_MAX, q, ^(_Bool done, dispatch_data_t data, int error) {
        calls++;
        size_t n = dispatch_data_get_size(data);
        snprintf(sizes + strlen(sizes), sizeof sizes - strlen(sizes), " %zu", n);
        dispatch_data_apply(data, ^_Bool(dispatch_data_t r, size_t o, const void *p, size_t len) {
            memcpy(got + total, p, len);
            total += len;
            return 1;
        });
        done_calls += done;
        if (done) {
            done_last = calls;
            finished = 1;
        }
    });
    __block int barrier_saw = -1;
    dispatch_io_barrier(ch, ^{ barrier_saw = finished; });
    run_until(&finished, 1);
    int while_open = dispatch_io_get_descriptor(ch);
    dispatch_io_close(ch, 0);
    run_until(&cleaned, 1);
    printf("io read in chunks:%s, %d calls, done once and last %d, every byte once %d, barrier after %d\n", sizes, calls,
           done_calls == 1 && done_last == calls, total == sizeof content && memcmp(got, content, total) == 0,
           barrier_saw);
    printf("descriptor: before the first read %d, while open %d, after cleanup %d; cleanup error %d\n", before_first,
           while_open >= 3, dispatch_io_get_descriptor(ch), cleanup_error);
    __block int late_error = 0;
    __block volatile int late = 0;
    dispatch_io_read(ch, 0, 10, q, ^(_Bool done, dispatch_data_t data, int error) {
        late_error = error;
        late = done;
    });
    run_until(&late, 1);
    printf("read after close: done %d error %d\n", late, late_error);
    dispatch_release(ch);

    /* A random-access channel writes at an offset; dispatch_read reads the file back. */
    int fd = open(path_a, O_RDWR);
    ch = dispatch_io_create(DISPATCH_IO_RANDOM, fd, q, ^(int error) { close(fd); });
    dispatch_data_t patch = dispatch_data_create("XYZ", 3, NULL, NULL);
    __block volatile int wrote = 0;
    __block int write_error = -1;
    __block void *left = (void *)1;
    dispatch_io_write(ch, 5, patch, q, ^(_Bool done, dispatch_data_t data, int error) {
        if (!done) return;
        write_error = error;
        left = data;
        wrote = 1;
    });
    run_until(&wrote, 1);
    dispatch_io_close(ch, 0);
    dispatch_release(ch);
    dispatch_release(patch);
    int check = open(path_a, O_RDONLY);
    __block volatile int read_back = 0;
    static char head[16];
    __block size_t read_size = 0;
    dispatch_read(check, SIZE_MAX, dispatch_get_main_queue(), ^(dispatch_data_t data, int error) {
        read_size = dispatch_data_get_size(data);
        const void *p;
        size_t n;
        dispatch_data_t flat = dispatch_data_create_map(data, &p, &n);
        memcpy(head, p, 10);
        dispatch_release(flat);
        read_back = 1;
    });
    run_until(&read_back, 1);
    close(check);
    printf("random write at 5: error %d, nothing left %d; read back %zu bytes \"%.10s\"\n", write_error, left == NULL,
           read_size, head);

    /* dispatch_write to a descriptor; a stopped channel cancels what has not begun. */
    int out = open(path_b, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dispatch_data_t words = dispatch_data_create("written", 7, NULL, NULL);
    __block volatile int written = 0;
    __block int w_error = -1;
    __block void *w_left = (void *)1;
    dispatch_write(out, words, dispatch_get_main_queue(), ^(dispatch_data_t data, int error) {
        w_left = data;
        w_error = error;
        written = 1;
    });
    run_until(&written, 1);
    close(out);
    printf("dispatch_write: error %d, nothing left %d, file size %lld\n", w_error, w_left == NULL,
           (long long)[[[NSFileManager defaultManager] attributesOfItemAtPath:[NSString stringWithUTF8String:path_b]
                                                                        error:NULL] fileSize]);
    dispatch_release(words);
    ch = dispatch_io_create_with_path(DISPATCH_IO_STREAM, path_a, O_RDONLY, 0, q, NULL);
    dispatch_suspend(q);
    static int results[2] = {-1, -1};
    __block volatile int ended = 0;
    for (int i = 0; i < 2; i++)
        dispatch_io_read(ch, 0, 100, q, ^(_Bool done, dispatch_data_t data, int error) {
            if (done) results[ended++] = error;
        });
    dispatch_io_close(ch, DISPATCH_IO_STOP);
    dispatch_resume(q);
    run_until(&ended, 2);
    printf("close with stop: the running read ends with %d, the waiting one with %d (ECANCELED %d)\n", results[0],
           results[1], ECANCELED);
    dispatch_release(ch);
    printf("relative path makes no channel: %d\n",
           dispatch_io_create_with_path(DISPATCH_IO_STREAM, "Documents/x", O_RDONLY, 0, q, NULL) == NULL);
    __block volatile int outside = 0;
    __block int outside_error = 0;
    ch = dispatch_io_create_with_path(DISPATCH_IO_STREAM, "/etc/passwd", O_RDONLY, 0, q, NULL);
    dispatch_io_read(ch, 0, 100, q, ^(_Bool done, dispatch_data_t data, int error) {
        outside_error = error;
        outside = done;
    });
    run_until(&outside, 1);
    printf("a path outside the app's folders: done %d with an error %d\n", outside, outside_error != 0);
    dispatch_release(ch);
    dispatch_release(q);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    snprintf(path_a, sizeof path_a, "%s/Documents/source_a.txt", getenv("HOME"));
    snprintf(path_b, sizeof path_b, "%s/Documents/source_b.txt", getenv("HOME"));
    read_and_write_sources();
    vnode_sources();
    signal_and_process_sources();
    registration_handlers();
    data_objects();
    io_channels();
    [pool release];
    return 0;
}
