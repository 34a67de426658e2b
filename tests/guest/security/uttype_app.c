// The app's own type declarations from its Info.plist, next to the system's. One line per case.
#include <CoreFoundation/CoreFoundation.h>
#include <MobileCoreServices/MobileCoreServices.h>
#include <stdio.h>

// Prints conformance, tag lookups, descriptions and declarations for a handful of type
// identifiers. Core Foundation strings reach printf through text, which converts them into one of
// four rotating buffers, so a single printf can hold up to four results. show prints an owned
// string and then gives up the reference, while strings borrowed from an array, dictionary or URL
// go straight to text.
static const char *text(CFStringRef s) {
  static char buf[4][256];
  static int next;
  char *b = buf[next++ & 3];
  if (!s) return "(nil)";
  if (!CFStringGetCString(s, b, sizeof buf[0], kCFStringEncodingUTF8)) return "(too long)";
  return b;
}

// Takes over the reference, so pass a Create or Copy result and not a borrowed string. NULL prints
// as (nil) and skips CFRelease, which does not accept NULL.
static void show(const char *label, CFStringRef s) {
  printf("%s %s\n", label, text(s));
  if (s) CFRelease(s);
}

int main(void) {
  // The note and public.text pair stands here in both directions, because conformance runs from
  // the specific type to the general one.
  static const struct { CFStringRef uti, to; } pairs[] = {
      {CFSTR("com.vornhaven.test.note"), CFSTR("public.text")},
      {CFSTR("com.vornhaven.test.note"), CFSTR("public.content")},
      {CFSTR("public.text"), CFSTR("com.vornhaven.test.note")},
      {CFSTR("com.vornhaven.test.photo"), CFSTR("public.image")},
      {CFSTR("com.vornhaven.test.loop-a"), CFSTR("com.vornhaven.test.loop-b")},
      {CFSTR("com.vornhaven.test.loop-a"), CFSTR("public.data")},
  };
  for (unsigned i = 0; i < sizeof pairs / sizeof pairs[0]; i++)
    printf("conforms %s %s %d\n", text(pairs[i].uti), text(pairs[i].to), UTTypeConformsTo(pairs[i].uti, pairs[i].to));

  CFStringRef ext = kUTTagClassFilenameExtension, mime = kUTTagClassMIMEType;
  show("extension note", UTTypeCreatePreferredIdentifierForTag(ext, CFSTR("note"), NULL));
  show("extension VNOTE", UTTypeCreatePreferredIdentifierForTag(ext, CFSTR("VNOTE"), NULL));
  show("mime", UTTypeCreatePreferredIdentifierForTag(mime, CFSTR("text/x-vornhaven-note"), NULL));
  show("preferred extension as declared", UTTypeCopyPreferredTagWithClass(CFSTR("com.vornhaven.test.note"), ext));
  show("extension jpg still the system's", UTTypeCreatePreferredIdentifierForTag(ext, CFSTR("jpg"), NULL));
  CFArrayRef all = UTTypeCreateAllIdentifiersForTag(ext, CFSTR("jpg"), NULL);
  printf("all jpg");
  for (CFIndex i = 0; i < CFArrayGetCount(all); i++) printf(" %s", text(CFArrayGetValueAtIndex(all, i)));
  printf("\n");
  CFRelease(all);

  // Type identifiers compare without regard to case, so this spelling names the same type as the
  // lower-case one.
  show("description", UTTypeCopyDescription(CFSTR("COM.VORNHAVEN.TEST.NOTE")));
  show("no description", UTTypeCopyDescription(CFSTR("com.vornhaven.test.loop-a")));
  CFDictionaryRef decl = UTTypeCopyDeclaration(CFSTR("com.vornhaven.test.note"));
  // The value is borrowed from decl, so it is printed before decl is released.
  printf("declaration identifier %s\n", text(CFDictionaryGetValue(decl, kUTTypeIdentifierKey)));
  CFRelease(decl);
  CFURLRef url = UTTypeCopyDeclaringBundleURL(CFSTR("com.vornhaven.test.note"));
  printf("declaring bundle %s\n", text(CFURLGetString(url)));
  CFRelease(url);
  return 0;
}
