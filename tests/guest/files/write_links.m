/* Every call that creates or writes a file, against a home whose tmp folder the app replaced by a
   link: to its own bundle, and to a system framework's bundle. Each road works in the real tmp
   folder first; through either link each is refused and nothing appears in the linked folder.
   Then a folder hard-linked into itself, refused before anything is made. */
#import <Foundation/Foundation.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char tmp[1024], docs[1024];
static const char *T(const char *name) {
    static char paths[4][1024];
    static int turn;
    char *p = paths[turn++ % 4];
    snprintf(p, sizeof paths[0], "%s/%s", tmp, name);
    return p;
}
static NSString *source_file(void) { return [NSString stringWithFormat:@"%s/source.txt", docs]; }

static char result[128];
static const char *fd_result(int fd) {
    if (fd < 0) snprintf(result, sizeof result, "errno %d", errno);
    else snprintf(result, sizeof result, "ok"), close(fd);
    return result;
}
static const char *int_result(int r) { return r == 0 ? "ok" : (snprintf(result, sizeof result, "errno %d", errno), result); }
static const char *file_result(FILE *f) {
    if (!f) return snprintf(result, sizeof result, "errno %d", errno), result;
    fputs("x", f);
    fclose(f);
    return "ok";
}
static const char *bool_result(BOOL ok, NSError *e) {
    if (ok) return "ok";
    if (!e) return "NO";
    snprintf(result, sizeof result, "NO, error %d", (int)[e code]);
    return result;
}

static const char *r_open(void) { return fd_result(open(T("o"), O_CREAT | O_WRONLY, 0644)); }
static const char *r_open_excl(void) { return fd_result(open(T("oe"), O_CREAT | O_EXCL | O_RDWR, 0644)); }
static const char *r_fopen_w(void) { return file_result(fopen(T("w"), "w")); }
static const char *r_fopen_a(void) { return file_result(fopen(T("a"), "a")); }
static const char *r_creat(void) { return fd_result(creat(T("c"), 0644)); }
static const char *r_mkdir(void) { return int_result(mkdir(T("d"), 0755)); }
static const char *r_rename(void) {
    char from[1024];
    snprintf(from, sizeof from, "%s/moved.txt", docs);
    FILE *f = fopen(from, "w");
    fclose(f);
    const char *r = int_result(rename(from, T("r")));
    unlink(from);
    return r;
}
static const char *r_link(void) { return int_result(link([source_file() UTF8String], T("h"))); }
static const char *r_symlink(void) { return int_result(symlink("elsewhere", T("s"))); }
static const char *r_tmpfile(void) { return file_result(tmpfile()); }
static const char *r_mkstemp(void) {
    char t[1024];
    snprintf(t, sizeof t, "%s", T("fXXXXXX"));
    return fd_result(mkstemp(t));
}
static const char *r_mkstemps(void) {
    char t[1024];
    snprintf(t, sizeof t, "%s", T("fXXXXXX.txt"));
    return fd_result(mkstemps(t, 4));
}
static const char *r_mkdtemp(void) {
    char t[1024];
    snprintf(t, sizeof t, "%s", T("dXXXXXX"));
    return mkdtemp(t) ? "ok" : (snprintf(result, sizeof result, "errno %d", errno), result);
}
static const char *r_mktemp(void) {
    char t[1024];
    snprintf(t, sizeof t, "%s", T("mXXXXXX"));
    if (!mktemp(t)) return "mktemp failed";
    return fd_result(open(t, O_CREAT | O_RDWR, 0600));
}
static const char *r_tmpnam(void) {
    char name[L_tmpnam];
    return file_result(fopen(tmpnam(name), "w"));
}
static const char *r_tempnam(void) {
    char *name = tempnam(NULL, "pre");
    if (!name) return "tempnam failed";
    const char *r = file_result(fopen(name, "w"));
    free(name);
    return r;
}
static NSString *temp_name(NSString *name) { return [NSTemporaryDirectory() stringByAppendingPathComponent:name]; }
static const char *r_data(void) { return bool_result([[NSData dataWithBytes:"x" length:1] writeToFile:temp_name(@"n1") atomically:NO], nil); }
static const char *r_data_atomic(void) { return bool_result([[NSData dataWithBytes:"x" length:1] writeToFile:temp_name(@"n2") atomically:YES], nil); }
static const char *r_string(void) {
    NSError *e = nil;
    return bool_result([@"x" writeToFile:temp_name(@"n3") atomically:YES encoding:NSUTF8StringEncoding error:&e], e);
}
static const char *r_dictionary(void) {
    return bool_result([[NSDictionary dictionaryWithObject:@"v" forKey:@"k"] writeToFile:temp_name(@"n4") atomically:NO], nil);
}
static const char *r_archive(void) { return bool_result([NSKeyedArchiver archiveRootObject:@"x" toFile:temp_name(@"n5")], nil); }
static const char *r_create_file(void) {
    return bool_result([[NSFileManager defaultManager] createFileAtPath:temp_name(@"n6") contents:[NSData data] attributes:nil], nil);
}
static const char *r_create_dir(void) {
    NSError *e = nil;
    return bool_result([[NSFileManager defaultManager] createDirectoryAtPath:temp_name(@"n7") withIntermediateDirectories:YES
                                                                  attributes:nil error:&e], e);
}
static const char *r_copy(void) {
    NSError *e = nil;
    return bool_result([[NSFileManager defaultManager] copyItemAtPath:source_file() toPath:temp_name(@"n8") error:&e], e);
}
static const char *r_fm_link(void) {
    NSError *e = nil;
    return bool_result([[NSFileManager defaultManager] linkItemAtPath:source_file() toPath:temp_name(@"n9") error:&e], e);
}
static const char *r_fm_symlink(void) {
    NSError *e = nil;
    return bool_result([[NSFileManager defaultManager] createSymbolicLinkAtPath:temp_name(@"n10") withDestinationPath:@"x"
                                                                          error:&e], e);
}
static const char *r_stream(void) {
    NSOutputStream *s = [NSOutputStream outputStreamToFileAtPath:temp_name(@"n11") append:NO];
    [s open];
    NSInteger n = [s write:(const uint8_t *)"x" maxLength:1];
    [s close];
    return n == 1 ? "ok" : "refused";
}

static const struct {
    const char *name;
    const char *(*run)(void);
} kRoads[] = {
    {"open O_CREAT", r_open}, {"open O_CREAT|O_EXCL", r_open_excl}, {"fopen w", r_fopen_w}, {"fopen a", r_fopen_a},
    {"creat", r_creat}, {"mkdir", r_mkdir}, {"rename target", r_rename}, {"link target", r_link},
    {"symlink", r_symlink}, {"tmpfile", r_tmpfile}, {"mkstemp", r_mkstemp}, {"mkstemps", r_mkstemps},
    {"mkdtemp", r_mkdtemp}, {"mktemp then open", r_mktemp}, {"tmpnam then fopen", r_tmpnam},
    {"tempnam then fopen", r_tempnam}, {"NSData writeToFile", r_data}, {"NSData writeToFile atomically", r_data_atomic},
    {"NSString writeToFile", r_string}, {"NSDictionary writeToFile", r_dictionary},
    {"NSKeyedArchiver archiveRootObject:toFile:", r_archive}, {"createFileAtPath", r_create_file},
    {"createDirectoryAtPath", r_create_dir}, {"copyItemAtPath", r_copy}, {"linkItemAtPath", r_fm_link},
    {"createSymbolicLinkAtPath", r_fm_symlink}, {"NSOutputStream to a file", r_stream},
};

/* The number of entries the guest sees in a folder. */
static int entries(const char *path) {
    DIR *d = opendir(path);
    if (!d) return -1;
    int n = 0;
    while (readdir(d)) n++;
    closedir(d);
    return n;
}

static void round_through(const char *label, const char *target) {
    char home_tmp[1024];
    snprintf(home_tmp, sizeof home_tmp, "%s/tmp", [NSHomeDirectory() UTF8String]);
    if (target) {
        [[NSFileManager defaultManager] removeItemAtPath:[NSString stringWithUTF8String:home_tmp] error:NULL];
        if (symlink(target, home_tmp) != 0) printf("%s: symlink failed, errno %d\n", label, errno);
    }
    snprintf(tmp, sizeof tmp, "%s", home_tmp);
    const char *listed = target ? target : home_tmp;
    for (size_t i = 0; i < sizeof kRoads / sizeof kRoads[0]; i++) {
        int before = entries(listed);
        const char *r = kRoads[i].run();
        int made = entries(listed) - before;
        printf("%s: %s: %s%s\n", label, kRoads[i].name, r, made ? ", something made" : "");
    }
    if (target) {
        unlink(home_tmp);
        mkdir(home_tmp, 0755);
    }
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSFileManager *fm = [NSFileManager defaultManager];
    snprintf(docs, sizeof docs, "%s/Documents", [NSHomeDirectory() UTF8String]);
    [[NSData dataWithBytes:"s" length:1] writeToFile:source_file() atomically:NO];
    [NSBundle bundleWithIdentifier:@"com.apple.UIKit"]; /* the system bundle's folder exists */

    round_through("tmp folder", NULL);
    round_through("tmp -> bundle", [[[NSBundle mainBundle] bundlePath] UTF8String]);
    round_through("tmp -> UIKit.framework", "/System/Library/Frameworks/UIKit.framework");

    /* A folder hard-linked into itself. */
    NSString *tree = [NSString stringWithFormat:@"%s/tree", docs];
    [fm createDirectoryAtPath:[tree stringByAppendingPathComponent:@"a/b"] withIntermediateDirectories:YES attributes:nil error:NULL];
    [[NSData dataWithBytes:"f" length:1] writeToFile:[tree stringByAppendingPathComponent:@"a/f"] atomically:NO];
    NSError *e = nil;
    BOOL ok = [fm linkItemAtPath:tree toPath:[tree stringByAppendingPathComponent:@"a/inside"] error:&e];
    printf("link a folder into itself: %s, items below it %u\n", bool_result(ok, e),
           (unsigned)[[fm subpathsOfDirectoryAtPath:tree error:NULL] count]);
    ok = [fm linkItemAtPath:tree toPath:[tree stringByAppendingPathComponent:@"."] error:&e];
    printf("link a folder onto itself: %s\n", bool_result(ok, e));
    NSString *beside = [NSString stringWithFormat:@"%s/tree2", docs];
    ok = [fm linkItemAtPath:tree toPath:beside error:&e];
    printf("link a folder beside itself: %s, items below the link %u\n", bool_result(ok, e),
           (unsigned)[[fm subpathsOfDirectoryAtPath:beside error:NULL] count]);
    [pool release];
    return 0;
}
