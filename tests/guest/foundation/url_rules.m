/* Where a URL's pieces end: the authority before "?" and "#", the path before the parameters of
   its last segment, texts that have no scheme, and references with a scheme of their own, which
   are never joined to a base. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static const char *text(NSString *s) { return s ? [[NSString stringWithFormat:@"'%@'", s] UTF8String] : "nil"; }

int main(void) {
    @autoreleasepool {
        NSString *table[] = {@"x://h?y=1", @"x://h#f/g", @"x://u@h:8?q/r", @"x://h/a;p?q", @"x://h/a;b/c;d",
                             @"file://localhost/d/a;b", @"/a/b", @"a/b:c", @"1x://h/p", @"mailto:m",
                             @"x:/p", nil};
        for (int i = 0; table[i]; i++) {
            NSURL *u = [NSURL URLWithString:table[i]];
            printf("%s: scheme %s host %s path %s query %s fragment %s\n", [table[i] UTF8String], text([u scheme]),
                   text([u host]), text([u path]), text([u query]), text([u fragment]));
        }
        NSURL *base = [NSURL URLWithString:@"x://h/a/b?q"];
        NSString *refs[] = {@"mailto:m", @"data:,x", @"tel:123", @"file:///p", @"c", @"a/b:c", nil};
        for (int i = 0; refs[i]; i++)
            printf("resolve %s: %s\n", [refs[i] UTF8String],
                   text([[NSURL URLWithString:refs[i] relativeToURL:base] absoluteString]));
    }
    return 0;
}
