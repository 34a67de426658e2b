/* CFURL's resource properties of a file the program writes, file path and reference URLs,
   bookmarks that find the file again, reachability, and the byte ranges of a URL's components. */
#include <fcntl.h>
#include <unistd.h>
#include "cf_cases.h"

static const char *ctext(CFStringRef s) {
    static char bufs[4][256];
    static int next;
    char *b = bufs[next++ % 4];
    return s && CFStringGetCString(s, b, 256, kCFStringEncodingUTF8) ? b : "NULL";
}
static CFURLRef documents_url(const char *name, Boolean directory) {
    char path[512];
    snprintf(path, sizeof path, "%s/Documents%s%s", getenv("HOME"), *name ? "/" : "", name);
    return CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8 *)path, (CFIndex)strlen(path), directory);
}

static void properties(void) {
    char path[512];
    snprintf(path, sizeof path, "%s/Documents/props.txt", getenv("HOME"));
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write(fd, "twelve bytes", 12);
    close(fd);
    CFURLRef url = documents_url("props.txt", 0);
    CFStringRef name = NULL;
    CFBooleanRef is_dir = NULL, is_file = NULL;
    CFNumberRef size = NULL;
    CFDateRef created = NULL, modified = NULL;
    Boolean ok = CFURLCopyResourcePropertyForKey(url, kCFURLNameKey, &name, NULL) &&
                 CFURLCopyResourcePropertyForKey(url, kCFURLIsDirectoryKey, &is_dir, NULL) &&
                 CFURLCopyResourcePropertyForKey(url, kCFURLIsRegularFileKey, &is_file, NULL) &&
                 CFURLCopyResourcePropertyForKey(url, kCFURLFileSizeKey, &size, NULL) &&
                 CFURLCopyResourcePropertyForKey(url, kCFURLCreationDateKey, &created, NULL) &&
                 CFURLCopyResourcePropertyForKey(url, kCFURLContentModificationDateKey, &modified, NULL);
    long long bytes = 0;
    CFNumberGetValue(size, kCFNumberLongLongType, &bytes);
    CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    printf("file: %d name %s, directory %d, regular %d, size %lld\n", ok, ctext(name), CFBooleanGetValue(is_dir),
           CFBooleanGetValue(is_file), bytes);
    printf("dates: created <= modified %d, modified within a minute %d\n",
           CFDateGetAbsoluteTime(created) <= CFDateGetAbsoluteTime(modified) + 1,
           now - CFDateGetAbsoluteTime(modified) < 60 && now - CFDateGetAbsoluteTime(modified) > -60);
    CFRelease(name), CFRelease(is_dir), CFRelease(is_file), CFRelease(size), CFRelease(created), CFRelease(modified);

    const void *keys[] = {kCFURLNameKey, kCFURLFileSizeKey};
    CFArrayRef key_list = CFArrayCreate(NULL, keys, 2, &kCFTypeArrayCallBacks);
    CFDictionaryRef values = CFURLCopyResourcePropertiesForKeys(url, key_list, NULL);
    printf("several: %ld values, name %s\n", (long)CFDictionaryGetCount(values),
           ctext(CFDictionaryGetValue(values, kCFURLNameKey)));
    CFRelease(values);

    CFURLRef dir = documents_url("", 1);
    CFBooleanRef dir_is_dir = NULL;
    CFURLCopyResourcePropertyForKey(dir, kCFURLIsDirectoryKey, &dir_is_dir, NULL);
    printf("Documents is a directory: %d\n", CFBooleanGetValue(dir_is_dir));
    CFRelease(dir_is_dir);
    CFRelease(dir);

    CFURLRef missing = documents_url("missing.txt", 0);
    CFErrorRef error = NULL;
    CFStringRef nothing = CFSTR("untouched");
    ok = CFURLCopyResourcePropertyForKey(missing, kCFURLNameKey, &nothing, &error);
    printf("missing file: %d, value %s, error %s %ld\n", ok, nothing ? "set" : "NULL",
           error ? ctext(CFErrorGetDomain(error)) : "NULL", error ? (long)CFErrorGetCode(error) : 0L);
    if (error) CFRelease(error);
    error = NULL;
    printf("reachable: file %d, missing %d", CFURLResourceIsReachable(url, NULL), CFURLResourceIsReachable(missing, &error));
    printf(" (error %ld)\n", error ? (long)CFErrorGetCode(error) : 0L);
    if (error) CFRelease(error);

    CFURLRef path_url = CFURLCreateFilePathURL(NULL, url, NULL);
    CFURLRef reference = CFURLCreateFileReferenceURL(NULL, url, NULL);
    CFURLRef web = CFURLCreateWithString(NULL, CFSTR("http://example.com/a"), NULL);
    error = NULL;
    CFURLRef web_path = CFURLCreateFilePathURL(NULL, web, &error);
    printf("path URL same %d, reference URL same %d, web path URL %s (error %d)\n", CFEqual(path_url, url),
           reference && CFEqual(reference, url), web_path ? "a URL" : "NULL", error != NULL);
    if (error) CFRelease(error);

    CFDataRef bookmark = CFURLCreateBookmarkData(NULL, url, 0, NULL, NULL, NULL);
    Boolean stale = 1;
    CFURLRef resolved = CFURLCreateByResolvingBookmarkData(NULL, bookmark, 0, NULL, NULL, &stale, NULL);
    printf("bookmark: made %d, resolves to the file %d, stale %d\n", bookmark && CFDataGetLength(bookmark) > 0,
           resolved && CFEqual(resolved, url), stale);
    unlink(path);
    error = NULL;
    CFURLRef gone = CFURLCreateByResolvingBookmarkData(NULL, bookmark, 0, NULL, NULL, &stale, &error);
    printf("file removed: resolves %s, error %d\n", gone ? "to a URL" : "to NULL", error != NULL);
    if (error) CFRelease(error);
    CFRelease(resolved), CFRelease(bookmark), CFRelease(web), CFRelease(reference), CFRelease(path_url);
    CFRelease(missing), CFRelease(key_list), CFRelease(url);
}

static void byte_ranges(void) {
    static const char *names[] = {"", "scheme", "net location", "path", "resource specifier", "user", "password",
                                  "user info", "host", "port", "parameters", "query", "fragment"};
    CFURLRef url = CFURLCreateWithString(
        NULL, CFSTR("http://me:secret@example.com:8080/a/b.txt;type=t?q=1#top"), NULL);
    for (CFIndex c = 1; c <= 12; c++) {
        CFRange wide;
        CFRange r = CFURLGetByteRangeForComponent(url, c, &wide);
        printf("%s: {%ld, %ld} with separators {%ld, %ld}\n", names[c], (long)r.location, (long)r.length,
               (long)wide.location, (long)wide.length);
    }
    CFRelease(url);
    url = CFURLCreateWithString(NULL, CFSTR("mailto:someone@example.com"), NULL);
    CFRange wide;
    CFRange host = CFURLGetByteRangeForComponent(url, kCFURLComponentHost, &wide);
    CFRange spec = CFURLGetByteRangeForComponent(url, kCFURLComponentResourceSpecifier, NULL);
    printf("mailto: host {%ld, %ld}, resource specifier {%ld, %ld}\n", (long)host.location, (long)host.length,
           (long)spec.location, (long)spec.length);
    CFRelease(url);
}

int main(void) {
    properties();
    byte_ranges();
    return 0;
}
