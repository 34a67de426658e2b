// The keychain file as the app finds it at its first keychain call (one app per SHAPE_<name>): the
// test writes the file into the sandbox before the run, then the item functions read it; after
// the run the test finds the rewritten file binary.
#import <Foundation/Foundation.h>
#include <Security/Security.h>
#include <stdio.h>

#define K(x) ((id)(x))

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
  printf("add %d\n", (int)s);
}

int main(void) {
  @autoreleasepool {
    count("loaded");
    add_one();
    count("after add");
  }
  return 0;
}
