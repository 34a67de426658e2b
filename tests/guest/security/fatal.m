// Keychain calls that stop the emulation; one app per case (FATAL_<name>).
#import <Foundation/Foundation.h>
#include <Security/Security.h>
#include <stdio.h>

int main(void) {
  @autoreleasepool {
    printf("before\n");
    fflush(stdout);
    NSDictionary *item = @{(id)kSecClass : (id)kSecClassGenericPassword, (id)kSecAttrAccount : @"a"};
#if defined(FATAL_return_ref)
    SecItemAdd((CFDictionaryRef)item, NULL);
    CFTypeRef r;
    SecItemCopyMatching((CFDictionaryRef) @{(id)kSecAttrAccount : @"a", (id)kSecReturnRef : @YES}, &r);
#elif defined(FATAL_no_folder)
    SecItemAdd((CFDictionaryRef)item, NULL);
#endif
    printf("after\n");
  }
  return 0;
}
