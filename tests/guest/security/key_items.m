// Keys and certificates in the keychain: the attribute and search constants' codes, a key's and
// a certificate's identity (what makes an add a duplicate), and search keys that steer a call
// without being stored or compared. One line per case.
#import <Foundation/Foundation.h>
#include <Security/Security.h>
#include <stdio.h>
#include <string.h>

#define K(x) ((id)(x))

static void codes(const char *label, const CFStringRef *constants, int n) {
  printf("%s:", label);
  for (int i = 0; i < n; i++) printf(" %s", [(NSString *)constants[i] UTF8String]);
  printf("\n");
}

static NSData *bytes(const char *text) { return [NSData dataWithBytes:text length:strlen(text)]; }

static NSDictionary *key(const char *tag, CFStringRef key_class, int bits) {
  return @{K(kSecClass) : K(kSecClassKey), K(kSecAttrKeyClass) : K(key_class), K(kSecAttrApplicationTag) : bytes(tag),
           K(kSecAttrKeyType) : K(kSecAttrKeyTypeRSA), K(kSecAttrKeySizeInBits) : @(bits),
           K(kSecAttrIsPermanent) : @YES, K(kSecMatchSubjectContains) : @"not stored"};
}

static NSDictionary *cert(const char *issuer, const char *serial, NSString *label) {
  return @{K(kSecClass) : K(kSecClassCertificate), K(kSecAttrIssuer) : bytes(issuer),
           K(kSecAttrSerialNumber) : bytes(serial), K(kSecAttrLabel) : label};
}

static void add(const char *label, NSDictionary *attributes) {
  printf("%s: %d\n", label, (int)SecItemAdd((CFDictionaryRef)attributes, NULL));
}

int main(void) {
  @autoreleasepool {
    const CFStringRef classes[] = {kSecClassCertificate, kSecClassKey, kSecClassIdentity};
    codes("classes", classes, 3);
    const CFStringRef cert_attrs[] = {kSecAttrCertificateType, kSecAttrCertificateEncoding, kSecAttrSubject,
                                      kSecAttrIssuer, kSecAttrSerialNumber, kSecAttrSubjectKeyID,
                                      kSecAttrPublicKeyHash};
    codes("certificate attributes", cert_attrs, 7);
    const CFStringRef key_attrs[] = {kSecAttrKeyClass, kSecAttrApplicationLabel, kSecAttrIsPermanent,
                                     kSecAttrApplicationTag, kSecAttrKeyType, kSecAttrKeySizeInBits,
                                     kSecAttrEffectiveKeySize, kSecAttrCanEncrypt, kSecAttrCanDecrypt,
                                     kSecAttrCanDerive, kSecAttrCanSign, kSecAttrCanVerify, kSecAttrCanWrap,
                                     kSecAttrCanUnwrap};
    codes("key attributes", key_attrs, 14);
    const CFStringRef key_values[] = {kSecAttrKeyClassPublic, kSecAttrKeyClassPrivate, kSecAttrKeyClassSymmetric,
                                      kSecAttrKeyTypeRSA};
    codes("key classes and type", key_values, 4);
    const CFStringRef search[] = {kSecMatchPolicy, kSecMatchItemList, kSecMatchSearchList, kSecMatchIssuers,
                                  kSecMatchEmailAddressIfPresent, kSecMatchSubjectContains,
                                  kSecMatchCaseInsensitive, kSecMatchTrustedOnly, kSecMatchValidOnDate,
                                  kSecUseItemList};
    codes("search keys", search, 10);
    const CFStringRef other[] = {kSecPrivateKeyAttrs, kSecPublicKeyAttrs, kSecImportExportPassphrase,
                                 kSecImportItemLabel, kSecImportItemKeyID, kSecImportItemTrust,
                                 kSecImportItemCertChain, kSecImportItemIdentity};
    codes("key pair and import keys", other, 8);
    printf("key type shares the item type's code: %d\n", [(NSString *)kSecAttrKeyType isEqual:(NSString *)kSecAttrType]);

    // A run finds the keychain its last run left in the sandbox.
    SecItemDelete((CFDictionaryRef) @{K(kSecClass) : K(kSecClassKey)});
    SecItemDelete((CFDictionaryRef) @{K(kSecClass) : K(kSecClassCertificate)});
    add("private key", key("com.t.key", kSecAttrKeyClassPrivate, 2048));
    add("same key again", key("com.t.key", kSecAttrKeyClassPrivate, 2048));
    add("same tag, public class", key("com.t.key", kSecAttrKeyClassPublic, 2048));
    add("other tag", key("com.t.other", kSecAttrKeyClassPrivate, 2048));
    add("other size", key("com.t.key", kSecAttrKeyClassPrivate, 1024));

    CFTypeRef r = NULL;
    OSStatus s = SecItemCopyMatching(
        (CFDictionaryRef) @{K(kSecClass) : K(kSecClassKey), K(kSecAttrApplicationTag) : bytes("com.t.key"),
                            K(kSecAttrKeyClass) : K(kSecAttrKeyClassPrivate), K(kSecAttrKeySizeInBits) : @2048,
                            K(kSecReturnAttributes) : @YES, K(kSecMatchCaseInsensitive) : @YES},
        &r);
    NSDictionary *found = (id)r;
    printf("find by tag, class and size: %d, attributes %s\n", (int)s,
           [[[found.allKeys sortedArrayUsingSelector:@selector(compare:)] componentsJoinedByString:@" "] UTF8String]);
    s = SecItemCopyMatching((CFDictionaryRef) @{K(kSecClass) : K(kSecClassKey), K(kSecReturnAttributes) : @YES,
                                                K(kSecMatchLimit) : K(kSecMatchLimitAll)},
                            &r);
    printf("all keys: %d, %lu items\n", (int)s, (unsigned long)[(NSArray *)r count]);

    add("certificate", cert("CA", "01", @"a"));
    add("same issuer and serial, other label", cert("CA", "01", @"b"));
    add("other serial", cert("CA", "02", @"a"));
    add("other issuer", cert("CB", "01", @"a"));

    printf("delete keys: %d\n", (int)SecItemDelete((CFDictionaryRef) @{K(kSecClass) : K(kSecClassKey)}));
    printf("keys after delete: %d\n",
           (int)SecItemCopyMatching((CFDictionaryRef) @{K(kSecClass) : K(kSecClassKey)}, NULL));
    printf("certificates left: %d\n",
           (int)SecItemCopyMatching((CFDictionaryRef) @{K(kSecClass) : K(kSecClassCertificate)}, NULL));
  }
  return 0;
}
