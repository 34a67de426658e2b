// The keychain from guest code, in three runs of one bundle identifier (RUN 1, 2, 3): the first
// stores items and walks the item functions' rules, the second finds what the first stored, the
// third has an Entitlements.plist and sees its access group given to the stored items at load.
#import <Foundation/Foundation.h>
#include <Security/Security.h>
#include <stdio.h>
#include <string.h>

#define K(x) ((id)(x))

static NSString *secret = @"correct horse battery staple";

static const char *describe(id v) {
  if (!v) return "(nil)";
  if ([v isKindOfClass:[NSData class]])
    return [[NSString stringWithFormat:@"data[%@]", [[NSString alloc] initWithData:v encoding:NSUTF8StringEncoding]]
        UTF8String];
  if ([v isKindOfClass:[NSDictionary class]]) {
    NSMutableString *s = [NSMutableString stringWithString:@"{"];
    for (NSString *key in [[v allKeys] sortedArrayUsingSelector:@selector(compare:)])
      [s appendFormat:@" %@=%s", key, describe(v[key])];
    [s appendString:@" }"];
    return [s UTF8String];
  }
  if ([v isKindOfClass:[NSArray class]]) {
    NSMutableString *s = [NSMutableString stringWithFormat:@"array(%lu)", (unsigned long)[v count]];
    for (id e in v) [s appendFormat:@" %s", describe(e)];
    return [s UTF8String];
  }
  return [[v description] UTF8String];
}

static NSMutableDictionary *genp(NSString *acct, NSString *svce) {
  return [@{K(kSecClass) : K(kSecClassGenericPassword), K(kSecAttrAccount) : acct, K(kSecAttrService) : svce} mutableCopy];
}

static OSStatus add(NSDictionary *d) { return SecItemAdd((CFDictionaryRef)d, NULL); }

static void copy(const char *label, NSDictionary *q) {
  CFTypeRef r = (CFTypeRef)0x1234;
  OSStatus s = SecItemCopyMatching((CFDictionaryRef)q, &r);
  printf("%s: %d %s\n", label, (int)s, r ? describe((id)r) : "(nil)");
}

static NSData *data(NSString *s) { return [s dataUsingEncoding:NSUTF8StringEncoding]; }

static NSString *keychain_path(void) { return [NSHomeDirectory() stringByAppendingPathComponent:@"keychain.plist"]; }

__attribute__((unused)) static void first_run(void) {
  NSMutableDictionary *a = genp(@"a", @"s");
  a[K(kSecValueData)] = data(secret);
  printf("add a/s: %d\n", (int)add(a));
  printf("add a/s again: %d\n", (int)add(a));
  NSMutableDictionary *b = [a mutableCopy];
  b[K(kSecAttrAccount)] = @"b";
  printf("add b/s: %d\n", (int)add(b));
  NSMutableDictionary *g = [a mutableCopy];
  g[K(kSecAttrAccessGroup)] = @"other.group";
  printf("add a/s other group: %d\n", (int)add(g));
  NSMutableDictionary *l = [a mutableCopy];
  l[K(kSecAttrLabel)] = @"label 2";
  printf("add a/s differing in label only: %d\n", (int)add(l));
  NSDictionary *c1 = @{K(kSecClass) : @"cust", K(kSecAttrLabel) : @"one"};
  NSDictionary *c2 = @{K(kSecClass) : @"cust", K(kSecAttrLabel) : @"two"};
  printf("other class by label: %d %d %d\n", (int)add(c1), (int)add(c2), (int)add(c2));
  NSDictionary *i443 = @{K(kSecClass) : K(kSecClassInternetPassword), K(kSecAttrServer) : @"example.org",
                         K(kSecAttrPort) : @443};
  NSDictionary *inoport = @{K(kSecClass) : K(kSecClassInternetPassword), K(kSecAttrServer) : @"example.org"};
  printf("inet with port, without port: %d %d\n", (int)add(i443), (int)add(inoport));

  NSMutableDictionary *n = genp(@"int", @"s");
  n[K(kSecAttrGeneric)] = @1;
  printf("add integer attribute: %d\n", (int)add(n));
  copy("query boolean true", @{K(kSecAttrGeneric) : @YES});
  copy("query real 1.0", @{K(kSecAttrGeneric) : @1.0});
  copy("query integer 1", @{K(kSecAttrGeneric) : @1, K(kSecReturnAttributes) : @YES});

  NSMutableDictionary *ctl = genp(@"ctl", @"s");
  ctl[K(kSecValueData)] = data(@"ctl data");
  ctl[K(kSecMatchLimit)] = K(kSecMatchLimitAll);
  ctl[K(kSecReturnData)] = @YES;
  CFTypeRef r = NULL;
  OSStatus s = SecItemAdd((CFDictionaryRef)ctl, &r);
  printf("add with r_Data result: %d %s\n", (int)s, describe((id)r));
  copy("control keys not stored", @{K(kSecAttrAccount) : @"ctl", K(kSecReturnAttributes) : @YES});
  copy("attributes and data", @{K(kSecAttrAccount) : @"ctl", K(kSecReturnAttributes) : @YES, K(kSecReturnData) : @1});
  copy("data of item without data", @{K(kSecAttrLabel) : @"one", K(kSecReturnData) : @YES});
  copy("no class gives genp", @{K(kSecAttrLabel) : @"one", K(kSecReturnAttributes) : @YES});
  copy("limit all one match", @{K(kSecAttrAccount) : @"b", K(kSecReturnData) : @YES, K(kSecMatchLimit) : K(kSecMatchLimitAll)});
  copy("limit as number", @{K(kSecAttrService) : @"s", K(kSecReturnData) : @YES, K(kSecMatchLimit) : @5});
  copy("no match", @{K(kSecAttrAccount) : @"nobody", K(kSecReturnData) : @YES});
  copy("no return keys", @{K(kSecAttrAccount) : @"a"});
  copy("return data false", @{K(kSecAttrAccount) : @"b", K(kSecReturnData) : @NO});
  copy("return data as real", @{K(kSecAttrAccount) : @"b", K(kSecReturnData) : @1.0});
  copy("class is matched", @{K(kSecClass) : K(kSecClassInternetPassword), K(kSecAttrLabel) : @"one"});
  printf("r_Ref without result: %d %d\n",
         (int)SecItemCopyMatching((CFDictionaryRef) @{K(kSecAttrAccount) : @"a", K(kSecReturnRef) : @YES}, NULL),
         (int)SecItemCopyMatching((CFDictionaryRef) @{K(kSecAttrAccount) : @"x", K(kSecReturnRef) : @YES}, NULL));

  printf("bad arguments: nil %d, not a plist %d, no class %d, class not a string %d, update nil %d, delete nil %d\n",
         (int)SecItemAdd(NULL, NULL), (int)add(@{K(kSecClass) : K(kSecClassGenericPassword), @"obj" : [NSObject new]}),
         (int)add(@{K(kSecAttrAccount) : @"z"}), (int)add(@{K(kSecClass) : @5}),
         (int)SecItemUpdate((CFDictionaryRef) @{K(kSecAttrAccount) : @"a"}, NULL), (int)SecItemDelete(NULL));

  s = SecItemUpdate((CFDictionaryRef) @{K(kSecAttrAccount) : @"b"}, (CFDictionaryRef) @{});
  printf("update with nothing: %d\n", (int)s);
  s = SecItemUpdate((CFDictionaryRef) @{K(kSecAttrAccount) : @"b"},
                    (CFDictionaryRef) @{K(kSecAttrLabel) : @"new", K(kSecReturnData) : @YES});
  printf("update label: %d\n", (int)s);
  copy("updated", @{K(kSecAttrAccount) : @"b", K(kSecReturnAttributes) : @YES});
  printf("update no match: %d\n",
         (int)SecItemUpdate((CFDictionaryRef) @{K(kSecAttrAccount) : @"x"},
                            (CFDictionaryRef) @{K(kSecAttrLabel) : @"n"}));
  printf("delete limit one removes all: %d\n",
         (int)SecItemDelete((CFDictionaryRef) @{K(kSecClass) : @"cust", K(kSecMatchLimit) : K(kSecMatchLimitOne)}));
  copy("after delete", @{K(kSecClass) : @"cust"});
  printf("delete no match: %d\n", (int)SecItemDelete((CFDictionaryRef) @{K(kSecClass) : @"cust"}));

  // The file itself (a binary property list that holds the accounts but not the secrets) lies
  // out of the app's reach: the test reads it after the run.
  printf("keychain file for the app: %s\n", [NSData dataWithContentsOfFile:keychain_path()] ? "data" : "nil");
}

__attribute__((unused)) static void second_run(void) {
  copy("second run finds a/s", @{K(kSecAttrAccount) : @"a", K(kSecAttrAccessGroup) : @"other.group", K(kSecReturnData) : @YES});
  copy("second run count", @{K(kSecAttrService) : @"s", K(kSecReturnData) : @YES, K(kSecMatchLimit) : K(kSecMatchLimitAll)});
  copy("second run no group yet", @{K(kSecAttrAccount) : @"b", K(kSecReturnAttributes) : @YES});
}

__attribute__((unused)) static void third_run(void) {
  copy("third run group given at load", @{K(kSecAttrAccount) : @"b", K(kSecReturnAttributes) : @YES});
  copy("third run own group kept", @{K(kSecAttrAccount) : @"a", K(kSecAttrAccessGroup) : @"other.group", K(kSecReturnAttributes) : @YES});
  NSMutableDictionary *c = genp(@"c", @"s");
  printf("third run add: %d\n", (int)add(c));
  copy("third run added with group", @{K(kSecAttrAccount) : @"c", K(kSecReturnAttributes) : @YES});
}

int main(void) {
  @autoreleasepool {
#if RUN == 1
    first_run();
#elif RUN == 2
    second_run();
#else
    third_run();
#endif
  }
  return 0;
}
