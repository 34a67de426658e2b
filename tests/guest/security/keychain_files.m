// The keychain file as the app finds it at its first keychain call (one app per SHAPE_<name>): the
// file is written into the home folder first, then the item functions read it.
#import <Foundation/Foundation.h>
#include <Security/Security.h>
#include <stdio.h>
#include <string.h>

#define K(x) ((id)(x))

static NSString *path(void) { return [NSHomeDirectory() stringByAppendingPathComponent:@"keychain.plist"]; }

static void seed(NSData *bytes) { printf("seeded %d\n", [bytes writeToFile:path() atomically:NO]); }

static void seed_plist(id root, NSPropertyListFormat format) {
  seed([NSPropertyListSerialization dataWithPropertyList:root format:format options:0 error:NULL]);
}

static void count(const char *label) {
  CFTypeRef r = NULL;
  OSStatus s = SecItemCopyMatching(
      (CFDictionaryRef) @{K(kSecReturnAttributes) : @YES, K(kSecReturnData) : @YES, K(kSecMatchLimit) : K(kSecMatchLimitAll)}, &r);
  NSArray *items = (id)r;
  printf("%s: %d items %lu", label, (int)s, (unsigned long)items.count);
  for (NSDictionary *item in items) {
    NSData *d = item[K(kSecValueData)];
    printf(" [%s %s]", [item[K(kSecAttrAccount)] UTF8String] ?: "-",
           d ? [[[NSString alloc] initWithData:d encoding:NSUTF8StringEncoding] UTF8String] : "no data");
  }
  printf("\n");
}

static void add_one(void) {
  OSStatus s = SecItemAdd((CFDictionaryRef) @{K(kSecClass) : K(kSecClassGenericPassword), K(kSecAttrAccount) : @"new",
                                              K(kSecValueData) : [@"pw" dataUsingEncoding:NSUTF8StringEncoding]},
                          NULL);
  NSData *file = [NSData dataWithContentsOfFile:path()];
  id root = [NSPropertyListSerialization propertyListWithData:file options:0 format:NULL error:NULL];
  printf("add %d, file binary %d, root items %lu\n", (int)s, file.length > 8 && memcmp(file.bytes, "bplist00", 8) == 0,
         (unsigned long)[root count]);
}

int main(void) {
  @autoreleasepool {
#if defined(SHAPE_text)
    seed([@"this is not a property list" dataUsingEncoding:NSUTF8StringEncoding]);
#elif defined(SHAPE_dict_root)
    seed_plist(@{@"acct" : @"x", @"class" : @"genp"}, NSPropertyListBinaryFormat_v1_0);
#elif defined(SHAPE_xml)
    // An XML file: read, with its elements that are not dictionaries dropped; a plain v_Data is
    // used as it is.
    seed_plist(@[ @{@"class" : @"genp", @"acct" : @"old", @"v_Data" : [@"plain" dataUsingEncoding:NSUTF8StringEncoding]},
                  @"stray", @3 ],
               NSPropertyListXMLFormat_v1_0);
#elif defined(SHAPE_foreign)
    // A protected value this user's key cannot restore: the item keeps its attributes.
    NSMutableData *v = [NSMutableData dataWithBytes:"VHKC\x01" length:5];
    [v appendData:[NSMutableData dataWithLength:40]];
    NSMutableData *cut = [NSMutableData dataWithBytes:"VHKC\x01" length:5];
    seed_plist(@[ @{@"class" : @"genp", @"acct" : @"foreign", @"v_Data" : v},
                  @{@"class" : @"genp", @"acct" : @"cut", @"v_Data" : cut} ],
               NSPropertyListBinaryFormat_v1_0);
#endif
    count("loaded");
    add_one();
    count("after add");
  }
  return 0;
}
