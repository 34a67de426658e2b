// The emulator keeps two files of its own in the app's home folder, the keychain and the table
// of the app's symbolic links. For the app they do not exist: listings leave them out, every file
// call answers as for a missing file, preferences domains named to reach them are refused, and an
// app that empties its home keeps its keychain items.
#import <Foundation/Foundation.h>
#include <Security/Security.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#define K(x) ((id)(x))

static NSDictionary *item(void) {
  return @{K(kSecClass) : K(kSecClassGenericPassword), K(kSecAttrAccount) : @"player", K(kSecAttrService) : @"own"};
}

static void find(const char *label) {
  NSMutableDictionary *q = [item() mutableCopy];
  q[K(kSecReturnData)] = @YES;
  CFTypeRef r = NULL;
  OSStatus s = SecItemCopyMatching((CFDictionaryRef)q, &r);
  NSString *text = r ? [[NSString alloc] initWithData:(NSData *)r encoding:NSUTF8StringEncoding] : @"(nil)";
  printf("%s: %d %s\n", label, (int)s, [text UTF8String]);
}

static void listing(const char *label, NSString *home) {
  NSArray *names = [[NSFileManager defaultManager] contentsOfDirectoryAtPath:home error:NULL];
  printf("%s: %s\n", label, [[names componentsJoinedByString:@" "] UTF8String]);
  NSMutableArray *seen = [NSMutableArray array];
  DIR *d = opendir([home fileSystemRepresentation]);
  for (struct dirent *e; d && (e = readdir(d));) [seen addObject:[NSString stringWithUTF8String:e->d_name]];
  if (d) closedir(d);
  [seen sortUsingSelector:@selector(compare:)];
  printf("%s readdir: %s\n", label, [[seen componentsJoinedByString:@" "] UTF8String]);
}

int main(void) {
  @autoreleasepool {
    NSString *home = NSHomeDirectory();
    NSDictionary *add = [[item() mutableCopy] autorelease];
    [(NSMutableDictionary *)add setObject:[@"secret" dataUsingEncoding:NSUTF8StringEncoding] forKey:K(kSecValueData)];
    SecItemDelete((CFDictionaryRef)item());
    printf("add: %d\n", (int)SecItemAdd((CFDictionaryRef)add, NULL));
    symlink("Documents", [[home stringByAppendingPathComponent:@"docs"] fileSystemRepresentation]);
    listing("home", home);

    struct Case {
      const char *name;
    } cases[] = {{"keychain.plist"}, {"symlinks"}, {"Library/Preferences/../../keychain.plist"}};
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; i++) {
      const char *path = [[home stringByAppendingPathComponent:@(cases[i].name)] fileSystemRepresentation];
      struct stat st;
      errno = 0;
      int r_stat = stat(path, &st), e_stat = errno;
      errno = 0;
      int fd = open(path, O_RDONLY), e_open = errno;
      errno = 0;
      int fdw = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644), e_openw = errno;
      errno = 0;
      int r_unlink = unlink(path), e_unlink = errno;
      BOOL exists = [[NSFileManager defaultManager] fileExistsAtPath:@(path)];
      NSData *bytes = [NSData dataWithContentsOfFile:@(path)];
      BOOL wrote = [[@"x" dataUsingEncoding:NSUTF8StringEncoding] writeToFile:@(path) atomically:YES];
      printf("%s: stat %d/%d open %d/%d create %d/%d unlink %d/%d exists %d read %s write %d\n", cases[i].name, r_stat,
             e_stat, fd < 0 ? -1 : 0, e_open, fdw < 0 ? -1 : 0, e_openw, r_unlink, e_unlink, exists,
             bytes ? "data" : "nil", wrote);
    }
    NSString *scratch = [home stringByAppendingPathComponent:@"Documents/scratch"];
    [@"s" writeToFile:scratch atomically:NO encoding:NSUTF8StringEncoding error:NULL];
    errno = 0;
    int r_rename = rename([scratch fileSystemRepresentation],
                          [[home stringByAppendingPathComponent:@"keychain.plist"] fileSystemRepresentation]);
    printf("rename onto keychain.plist: %d/%d\n", r_rename, errno);

    // Preferences domains named to lead out of the preferences folder have no file: they cannot
    // be written, and nothing is read from the file they point at.
    for (NSString *name in @[ @"../../keychain", @"..", @".", @"a/b", @"..\\..\\keychain", @"plain" ]) {
      CFPreferencesSetValue(CFSTR("k"), CFSTR("v"), (CFStringRef)name, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
      Boolean saved = CFPreferencesSynchronize((CFStringRef)name, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
      printf("domain %s: synchronize %d\n", [name UTF8String], saved);
    }
    [[NSFileManager defaultManager] removeItemAtPath:[home stringByAppendingPathComponent:@"Library/Preferences/plain.plist"]
                                               error:NULL];
    find("after the domains");

    // The app empties its home; the keychain stays.
    for (NSString *name in [[NSFileManager defaultManager] contentsOfDirectoryAtPath:home error:NULL])
      [[NSFileManager defaultManager] removeItemAtPath:[home stringByAppendingPathComponent:name] error:NULL];
    listing("emptied", home);
    find("after emptying");
  }
  return 0;
}
