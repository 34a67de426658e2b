/* An app whose CFBundleIdentifier is not a text: its domains are named "" and
   ".UbiquitousKeyValueStore". */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <unistd.h>

static int exists(NSString *name) {
    NSString *path = [NSString stringWithFormat:@"%@/Library/Preferences/%@", NSHomeDirectory(), name];
    FILE *f = fopen([path UTF8String], "rb");
    if (f) fclose(f);
    return f != NULL;
}

int main(void) {
    @autoreleasepool {
        NSString *home = NSHomeDirectory();
        unlink([[home stringByAppendingString:@"/Library/Preferences/.plist"] UTF8String]);
        unlink([[home stringByAppendingString:@"/Library/Preferences/.UbiquitousKeyValueStore.plist"] UTF8String]);
        [[NSUserDefaults standardUserDefaults] setObject:@"v" forKey:@"k"];
        printf("defaults synchronize: %d, '.plist' %d\n", [[NSUserDefaults standardUserDefaults] synchronize],
               exists(@".plist"));
        printf("store synchronize: %d, '.UbiquitousKeyValueStore.plist' %d\n",
               [[NSUbiquitousKeyValueStore defaultStore] synchronize], exists(@".UbiquitousKeyValueStore.plist"));
    }
    return 0;
}
