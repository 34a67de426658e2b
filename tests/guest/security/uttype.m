// Type identifiers and SecRandomCopyBytes from guest code. One line per case.
#import <Foundation/Foundation.h>
#include <MobileCoreServices/MobileCoreServices.h>
#include <Security/Security.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void show(const char *label, CFStringRef s) {
  printf("%s %s\n", label, s ? [(NSString *)s UTF8String] : "(nil)");
  if (s) CFRelease(s);
}

int main(void) {
  @autoreleasepool {
    CFStringRef ext = kUTTagClassFilenameExtension, mime = kUTTagClassMIMEType;
    printf("classes %s %s\n", [(NSString *)ext UTF8String], [(NSString *)mime UTF8String]);
    show("jpeg extension", UTTypeCopyPreferredTagWithClass(CFSTR("public.jpeg"), ext));
    show("jpeg mime", UTTypeCopyPreferredTagWithClass(CFSTR("public.jpeg"), mime));
    show("plist mime", UTTypeCopyPreferredTagWithClass(CFSTR("com.apple.property-list"), mime));
    show("plist extension", UTTypeCopyPreferredTagWithClass(CFSTR("com.apple.property-list"), ext));
    show("capital PNG identifier", UTTypeCopyPreferredTagWithClass(CFSTR("PUBLIC.PNG"), ext));
    show("unknown class", UTTypeCopyPreferredTagWithClass(CFSTR("public.png"), CFSTR("public.other")));
    show("dynamic not decoded", UTTypeCopyPreferredTagWithClass(CFSTR("dyn.ah62d4qm4ge80c2xd"), ext));
    show("tag JPE", UTTypeCreatePreferredIdentifierForTag(ext, CFSTR("JPE"), NULL));
    show("mime text/xml", UTTypeCreatePreferredIdentifierForTag(mime, CFSTR("text/xml"), NULL));
    show("mime audio/mp4", UTTypeCreatePreferredIdentifierForTag(mime, CFSTR("audio/mp4"), NULL));
    show("mime TEXT/CSV", UTTypeCreatePreferredIdentifierForTag(mime, CFSTR("TEXT/CSV"), CFSTR("public.data")));
    show("extension ABC", UTTypeCreatePreferredIdentifierForTag(ext, CFSTR("ABC"), NULL));
    show("mime abc", UTTypeCreatePreferredIdentifierForTag(mime, CFSTR("abc"), NULL));
    show("png as mime", UTTypeCreatePreferredIdentifierForTag(mime, CFSTR("png"), NULL));
    show("other class png", UTTypeCreatePreferredIdentifierForTag(CFSTR("public.other"), CFSTR("png"), NULL));
    show("extension xyz", UTTypeCreatePreferredIdentifierForTag(ext, CFSTR("xyz"), NULL));
    show("other class xyz", UTTypeCreatePreferredIdentifierForTag(CFSTR("public.other"), CFSTR("xyz"), NULL));
    show("nil tag", UTTypeCreatePreferredIdentifierForTag(ext, NULL, NULL));
    show("non-ASCII tag kept", UTTypeCreatePreferredIdentifierForTag(ext, CFSTR("\u00C9"), NULL));

    printf("kSecRandomDefault %p\n", (void *)kSecRandomDefault);
    printf("count 0 at NULL %d\n", SecRandomCopyBytes(kSecRandomDefault, 0, NULL));
    size_t mib = 1 << 20;
    uint8_t *a = malloc(mib), *b = malloc(mib);
    memset(a, 0, mib);
    memset(b, 0, mib);
    int ra = SecRandomCopyBytes(kSecRandomDefault, mib, a);
    int rb = SecRandomCopyBytes(kSecRandomDefault, mib, b);
    size_t zero_a = 0;
    for (size_t i = 0; i < mib; i++) zero_a += a[i] == 0;
    printf("1 MiB twice status %d %d differ %d zero bytes plausible %d\n", ra, rb, memcmp(a, b, mib) != 0,
           zero_a > 2000 && zero_a < 6200);
    uint8_t guard[6] = {1, 1, 1, 1, 1, 1};
    SecRandomCopyBytes(kSecRandomDefault, 4, guard + 1);
    printf("writes only count bytes %d\n", guard[0] == 1 && guard[5] == 1);
  }
  return 0;
}
