/* NSParagraphStyle and NSMutableParagraphStyle: defaults, raw words kept unchanged, copies of
   either class and styles that never met an initialiser. One line per case. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAttributedString.h>
#include <stdio.h>

#include "cases.h"

static void show(const char *name, NSParagraphStyle *p) {
    printf("%s: %s %g %g %g %g %g %g %g %g %g %g %d %d %d\n", name, cls(p), [p lineSpacing], [p paragraphSpacing],
           [p firstLineHeadIndent], [p headIndent], [p tailIndent], [p minimumLineHeight], [p maximumLineHeight],
           [p lineHeightMultiple], [p paragraphSpacingBefore], [p hyphenationFactor], (int)[p alignment],
           (int)[p lineBreakMode], (int)[p baseWritingDirection]);
}

static const char *answers(id obj, SEL sel) { return [obj respondsToSelector:sel] ? "yes" : "no"; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    NSParagraphStyle *plain = [[[NSParagraphStyle alloc] init] autorelease];
    show("alloc/init", plain);
    NSParagraphStyle *d1 = [NSParagraphStyle defaultParagraphStyle];
    NSParagraphStyle *d2 = [NSParagraphStyle defaultParagraphStyle];
    printf("two default styles: different %s, equal %s\n", d1 != d2 ? "yes" : "no", [d1 isEqual:d2] ? "yes" : "no");
    show("default style", d1);
    printf("immutable answers setAlignment: %s\n", answers(d1, @selector(setAlignment:)));
    NSMutableParagraphStyle *dm = (NSMutableParagraphStyle *)[NSMutableParagraphStyle defaultParagraphStyle];
    [dm setAlignment:2];
    printf("default of the mutable class: %s, alignment %d\n", cls(dm), (int)[dm alignment]);

    NSMutableParagraphStyle *bare = [[NSMutableParagraphStyle alloc] autorelease];
    [bare setLineSpacing:5.0f];
    printf("alloc only, setLineSpacing: 5: lineSpacing %g, alignment %d\n", [bare lineSpacing], (int)[bare alignment]);

    NSMutableParagraphStyle *all = [[[NSMutableParagraphStyle alloc] init] autorelease];
    [all setLineSpacing:1.5f];
    [all setParagraphSpacing:2.5f];
    [all setFirstLineHeadIndent:3.5f];
    [all setHeadIndent:4.5f];
    [all setTailIndent:-5.5f];
    [all setMinimumLineHeight:6.5f];
    [all setMaximumLineHeight:7.5f];
    [all setLineHeightMultiple:8.5f];
    [all setParagraphSpacingBefore:9.5f];
    [all setHyphenationFactor:0.25f];
    [all setAlignment:-7];
    [all setLineBreakMode:4];
    [all setBaseWritingDirection:1];
    show("every setter", all);

    NSParagraphStyle *copy = [all copy];
    [all setLineSpacing:99.0f];
    show("copy of a mutable style", copy);
    printf("copy answers setAlignment: %s\n", answers(copy, @selector(setAlignment:)));
    NSMutableParagraphStyle *mcopy = [d1 mutableCopy];
    [mcopy setHeadIndent:12.0f];
    show("mutableCopy of the default", mcopy);
    NSParagraphStyle *again = [d1 copy];
    printf("copy of an immutable style is a new object: %s\n", again != d1 ? "yes" : "no");
    [copy release];
    [mcopy release];
    [again release];

    show("never initialised", [[NSMutableParagraphStyle alloc] autorelease]);
    NSMutableParagraphStyle *twice = [[[NSMutableParagraphStyle alloc] init] autorelease];
    [twice setAlignment:1];
    [twice init];
    printf("init again keeps the values: alignment %d\n", (int)[twice alignment]);

    [pool drain];
    return 0;
}
