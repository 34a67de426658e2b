/* gzip files are the app's own open files: each takes a descriptor of its table, a failing open
 * leaves errno as the open set it, and the error texts name the file as the app did. */
#import <Foundation/Foundation.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

enum { kMost = 400 };

static int holds(const char *bytes, size_t n, const char *word) {
    size_t w = strlen(word);
    for (size_t i = 0; i + w <= n; i++)
        if (memcmp(bytes + i, word, w) == 0) return 1;
    return 0;
}

static NSString *documents(NSString *name) {
    return [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:name];
}

static void open_failures(void) {
    errno = 0;
    gzFile missing = gzopen([documents(@"none.gz") fileSystemRepresentation], "rb");
    int missing_errno = errno;
    NSString *in_app = [[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:@"new.gz"];
    errno = 0;
    gzFile app_folder = gzopen([in_app fileSystemRepresentation], "wb");
    int app_errno = errno;
    errno = 0;
    gzFile unknown = gzdopen(77, "rb");
    printf("missing %p errno %d, into the app folder %p errno %d, unknown descriptor %p errno %d\n", (void *)missing,
           missing_errno, (void *)app_folder, app_errno, (void *)unknown, errno);
}

/* A damaged file: the text begins with the path as the app gave it, or "<fd:N>" with the app's
 * descriptor for a file opened over one. */
static void error_texts(void) {
    const char *path = [documents(@"bad.gz") fileSystemRepresentation];
    FILE *f = fopen(path, "wb");
    fwrite("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage-garbage", 1, 25, f);
    fclose(f);
    unsigned char buf[64];
    int err = 0;
    gzFile by_path = gzopen(path, "rb");
    gzread(by_path, buf, sizeof buf);
    const char *text = gzerror(by_path, &err);
    printf("by path: code %d, begins with the path %d, then '%s'\n", err, strncmp(text, path, strlen(path)) == 0,
           text + strlen(path));
    gzclose(by_path);
    int fd = open(path, O_RDONLY);
    gzFile by_fd = gzdopen(fd, "rb");
    gzread(by_fd, buf, sizeof buf);
    char expected[32];
    snprintf(expected, sizeof expected, "<fd:%d>:", fd);
    text = gzerror(by_fd, &err);
    printf("by descriptor: code %d, begins with the app's descriptor %d\n", err,
           strncmp(text, expected, strlen(expected)) == 0);
    gzclose(by_fd);
}

/* Files opened until the table is full: the next fails with EMFILE, as the app's fopen does,
 * while the system still writes the app's defaults; one closed, the app opens that file. */
static void table_full(void) {
    static gzFile files[kMost];
    int n = 0;
    errno = 0;
    for (; n < kMost; n++) {
        char name[32];
        snprintf(name, sizeof name, "f%d.gz", n);
        if (!(files[n] = gzopen([documents([NSString stringWithUTF8String:name]) fileSystemRepresentation], "wb")))
            break;
    }
    int gz_errno = errno;
    errno = 0;
    FILE *plain = fopen([documents(@"plain.txt") fileSystemRepresentation], "w");
    printf("gzopen until it fails: %d made (at most 256 %d), errno %d; fopen %p errno %d\n", n > 200, n <= 256,
           gz_errno, (void *)plain, errno);
    NSUserDefaults *defaults = [NSUserDefaults standardUserDefaults];
    [defaults setObject:@"kept" forKey:@"written while full"];
    printf("defaults written while full %d\n", [defaults synchronize]);
    gzclose(files[--n]);
    NSString *prefs = [[[NSHomeDirectory() stringByAppendingPathComponent:@"Library/Preferences"]
        stringByAppendingPathComponent:[[NSBundle mainBundle] bundleIdentifier]] stringByAppendingPathExtension:@"plist"];
    FILE *f = fopen([prefs fileSystemRepresentation], "rb");
    char bytes[4096] = {0};
    size_t got = f ? fread(bytes, 1, sizeof bytes - 1, f) : 0;
    printf("one closed: fopen of the defaults file %d, holds the key %d\n", f != NULL,
           holds(bytes, got, "written while full"));
    if (f) fclose(f);
    while (n > 0) gzclose(files[--n]);
    gzFile again = gzopen([documents(@"again.gz") fileSystemRepresentation], "wb");
    printf("all closed: gzopen %d\n", again != NULL);
    gzclose(again);
}

int main(void) {
    @autoreleasepool {
        open_failures();
        error_texts();
        table_full();
    }
    return 0;
}
