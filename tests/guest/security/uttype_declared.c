// The declared types: conformance, equality, tags both ways, all identifiers of a tag,
// descriptions, declarations and the constants. One line per case.
#include <CoreFoundation/CoreFoundation.h>
#include <MobileCoreServices/MobileCoreServices.h>
#include <stdio.h>

// Queries the type functions with fixed identifiers and tags and prints what they answer, so the
// output can be compared as text. text converts a Core Foundation string into one of four static
// buffers used in turn, which limits a single printf to four converted strings. show and
// show_array print results and differ in ownership: show releases the string it is given, while
// show_array leaves the array to its caller. main owns the arrays, dictionaries and URLs it asks
// for and releases them after their borrowed contents are printed.
static const char *text(CFStringRef s) {
  static char buf[4][256];
  static int next;
  char *b = buf[next++ & 3];
  if (!s) return "(nil)";
  if (!CFStringGetCString(s, b, sizeof buf[0], kCFStringEncodingUTF8)) return "(too long)";
  return b;
}

static void show(const char *label, CFStringRef s) {
  printf("%s %s\n", label, text(s));
  if (s) CFRelease(s);
}

// Borrows the array, so it can print both arrays that main owns and arrays that belong to a
// declaration dictionary. NULL prints as (nil): the loop tests a first, so CFArrayGetCount does
// not see a null array. An empty array prints the label alone.
static void show_array(const char *label, CFArrayRef a) {
  printf("%s", label);
  if (!a) printf(" (nil)");
  for (CFIndex i = 0; a && i < CFArrayGetCount(a); i++) printf(" %s", text(CFArrayGetValueAtIndex(a, i)));
  printf("\n");
}

int main(void) {
  // The table mixes direct and indirect parents, a type with itself, a reversed pair (public.image
  // to public.jpeg), changed letter case, dynamic identifiers and one that no system declares.
  static const struct { const char *uti, *to; } pairs[] = {
      {"public.jpeg", "public.image"},      {"public.jpeg", "public.data"},
      {"public.jpeg", "public.item"},       {"public.jpeg", "public.content"},
      {"public.plain-text", "public.text"}, {"public.plain-text", "public.data"},
      {"public.plain-text", "public.content"}, {"public.utf8-plain-text", "public.text"},
      {"com.adobe.pdf", "public.content"},  {"public.file-url", "public.url"},
      {"public.folder", "public.item"},     {"public.folder", "public.data"},
      {"public.png", "public.text"},        {"public.image", "public.jpeg"},
      {"com.apple.m4a-audio", "public.audio"}, {"public.mp3", "public.image"},
      {"PUBLIC.JPEG", "Public.Image"},      {"public.jpeg", "public.jpeg"},
      {"dyn.ah62d4qm4ge80c2xd", "dyn.ah62d4qm4ge80c2xd"}, {"dyn.ah62d4qm4ge80c2xd", "public.data"},
      {"com.example.unknown", "public.item"},
  };
  for (unsigned i = 0; i < sizeof pairs / sizeof pairs[0]; i++) {
    CFStringRef a = CFStringCreateWithCString(NULL, pairs[i].uti, kCFStringEncodingUTF8);
    CFStringRef b = CFStringCreateWithCString(NULL, pairs[i].to, kCFStringEncodingUTF8);
    // The C strings are printed, not the converted ones, so a line shows the spelling exactly as
    // the table gives it.
    printf("conforms %s %s %d\n", pairs[i].uti, pairs[i].to, UTTypeConformsTo(a, b));
    CFRelease(a);
    CFRelease(b);
  }

  printf("equal JPEG case %d\n", UTTypeEqual(kUTTypeJPEG, CFSTR("PUBLIC.jpeg")));
  printf("equal jpeg jpg %d\n", UTTypeEqual(kUTTypeJPEG, CFSTR("public.jpg")));
  printf("equal prefix %d\n", UTTypeEqual(kUTTypeText, kUTTypePlainText));

  CFStringRef ext = kUTTagClassFilenameExtension, mime = kUTTagClassMIMEType;
  show("png extension", UTTypeCopyPreferredTagWithClass(kUTTypePNG, ext));
  show("mpeg-4 mime", UTTypeCopyPreferredTagWithClass(kUTTypeMPEG4, mime));
  show("image has no extension", UTTypeCopyPreferredTagWithClass(kUTTypeImage, ext));
  show("extension MPG", UTTypeCreatePreferredIdentifierForTag(ext, CFSTR("MPG"), NULL));
  show("mime video/mpeg", UTTypeCreatePreferredIdentifierForTag(mime, CFSTR("video/mpeg"), NULL));

  CFArrayRef all = UTTypeCreateAllIdentifiersForTag(ext, CFSTR("jpg"), NULL);
  show_array("all jpg", all);
  CFRelease(all);
  // The third argument keeps just the identifiers that conform to it. The same tag is asked with
  // no limit, with images and with texts, and the upper-case form checks that extensions match
  // without regard to case.
  all = UTTypeCreateAllIdentifiersForTag(ext, CFSTR("JPG"), kUTTypeImage);
  show_array("all JPG images", all);
  CFRelease(all);
  all = UTTypeCreateAllIdentifiersForTag(ext, CFSTR("jpg"), kUTTypeText);
  show_array("all jpg texts", all);
  CFRelease(all);
  all = UTTypeCreateAllIdentifiersForTag(mime, CFSTR("abc"), NULL);
  show_array("all mime abc", all);
  CFRelease(all);

  show("description jpeg", UTTypeCopyDescription(kUTTypeJPEG));
  show("description plain text", UTTypeCopyDescription(kUTTypePlainText));
  show("description dynamic", UTTypeCopyDescription(CFSTR("dyn.ah62d4qm4ge80c2xd")));

  CFDictionaryRef decl = UTTypeCopyDeclaration(CFSTR("PUBLIC.PNG"));
  printf("declaration identifier %s\n", text(CFDictionaryGetValue(decl, kUTTypeIdentifierKey)));
  printf("declaration description %s\n", text(CFDictionaryGetValue(decl, kUTTypeDescriptionKey)));
  show_array("declaration conforms to", CFDictionaryGetValue(decl, kUTTypeConformsToKey));
  // tags belongs to decl, and the arrays inside belong to tags, so nothing here is released singly
  // and decl must outlive the two lines below.
  CFDictionaryRef tags = CFDictionaryGetValue(decl, kUTTypeTagSpecificationKey);
  show_array("declaration extensions", CFDictionaryGetValue(tags, ext));
  show_array("declaration mime types", CFDictionaryGetValue(tags, mime));
  CFRelease(decl);
  decl = UTTypeCopyDeclaration(kUTTypeItem);
  // CFDictionaryGetValue returns NULL for an absent key, so a printed 1 means the entry is
  // missing.
  printf("item conforms to nothing %d tags %d\n", CFDictionaryGetValue(decl, kUTTypeConformsToKey) == NULL,
         CFDictionaryGetValue(decl, kUTTypeTagSpecificationKey) == NULL);
  CFRelease(decl);
  printf("declaration unknown %d\n", UTTypeCopyDeclaration(CFSTR("com.example.unknown")) == NULL);

  CFURLRef url = UTTypeCopyDeclaringBundleURL(kUTTypePNG);
  printf("declaring bundle %s\n", text(CFURLGetString(url)));
  CFRelease(url);
  printf("declaring bundle unknown %d\n", UTTypeCopyDeclaringBundleURL(CFSTR("dyn.ah62d4qm4ge80c2xd")) == NULL);

  // Six strings are split over two calls because text has four buffers: a fifth conversion inside
  // one printf would overwrite the first. The keys line below uses exactly four.
  printf("constants %s %s %s", text(kUTTypeImage), text(kUTTypeJPEG), text(kUTTypePlainText));
  printf(" %s %s %s\n", text(kUTTypeUTF8PlainText), text(kUTTypeApplication), text(kUTTypeMPEG4Audio));
  printf("keys %s %s %s %s\n", text(kUTTypeIdentifierKey), text(kUTTypeConformsToKey),
         text(kUTExportedTypeDeclarationsKey), text(kUTImportedTypeDeclarationsKey));
  return 0;
}
