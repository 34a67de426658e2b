/* NSURL: construction and validity, the components of a table of URL texts, file URLs with the
   directory flag and relative paths, resolution, appending, equality, and resource values on
   sandbox files. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char *text(NSString *s) { return s ? [[NSString stringWithFormat:@"'%@'", s] UTF8String] : "nil"; }

static void components(NSString *string) {
    NSURL *u = [NSURL URLWithString:string];
    printf("%s: scheme %s host %s path %s query %s fragment %s last %s\n", [string UTF8String],
           text([u scheme]), text([u host]), text([u path]), text([u query]), text([u fragment]),
           text([u lastPathComponent]));
}

static void made(const char *label, NSURL *u) { printf("%s: %s\n", label, u ? text([u absoluteString]) : "nil"); }

static NSString *describe(id value) {
    if (!value) return @"nil";
    return [NSString stringWithFormat:@"%@ %@", NSStringFromClass([value class]), value];
}

static void resource(const char *label, NSURL *u, NSString *key) {
    id value = @"untouched";
    NSError *error = nil;
    BOOL ok = [u getResourceValue:&value forKey:key error:&error];
    printf("%s: %s %s", label, ok ? "YES" : "NO", [describe(value) UTF8String]);
    if (error) printf(" error %s %d '%s'", [[error domain] UTF8String], (int)[error code],
                      [[error localizedDescription] UTF8String]);
    printf("\n");
}

int main(void) {
    @autoreleasepool {
        /* Validity: the empty text and the four forbidden characters give nil; nothing else is examined. */
        NSString *strings[] = {@"", @"a b", @"a\"b", @"a<b", @"a>b", @"%zz", @"\u00e9", @"::", nil};
        for (int i = 0; strings[i]; i++) {
            char label[32];
            snprintf(label, sizeof label, "valid %d", i);
            made(label, [NSURL URLWithString:strings[i]]);
        }
        made("valid nil", [NSURL URLWithString:nil]);
        printf("init invalid: %s\n", [[NSURL alloc] initWithString:@"a b"] ? "object" : "nil");
        NSURL *inited = [[NSURL alloc] initWithString:@"x://h"];
        made("init valid", inited);
        [inited release];

        /* Components. */
        NSString *table[] = {@"x://u@h:8080/a%20b/c/?q=1#f", @"x://h", @"x://h?y=1", @"mailto:m", @"/a/b",
                             @"x://h/a?b#c?d", @"x://h/a%zz", @"x://h//", @"x://:80/", @"plain", @"x://u@/p", nil};
        for (int i = 0; table[i]; i++) components(table[i]);
        NSURL *u = [NSURL URLWithString:@"x://h/p"];
        printf("base %s absoluteURL same %d relativeString %s description %s\n", text((id)[u baseURL]),
               [u absoluteURL] == u, text([u relativeString]), text([u description]));

        /* File URLs. */
        NSURL *f = [NSURL fileURLWithPath:@"/a b/\u00e9"];
        printf("file: %s host %s path %s last %s isFile %d\n", text([f absoluteString]), text([f host]),
               text([f path]), text([f lastPathComponent]), [f isFileURL]);
        made("dir YES /d", [NSURL fileURLWithPath:@"/d" isDirectory:YES]);
        printf("dir YES /d path %s\n", text([[NSURL fileURLWithPath:@"/d" isDirectory:YES] path]));
        made("dir YES /d/", [NSURL fileURLWithPath:@"/d/" isDirectory:YES]);
        made("dir NO /d", [NSURL fileURLWithPath:@"/d" isDirectory:NO]);
        made("dir YES empty", [NSURL fileURLWithPath:@"" isDirectory:YES]);
        @try {
            [NSURL fileURLWithPath:nil];
            printf("file nil: no exception\n");
        } @catch (NSException *e) {
            printf("file nil: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
        }
        NSURL *initf = [[NSURL alloc] initFileURLWithPath:@"/i" isDirectory:YES];
        made("init file dir", initf);
        [initf release];
        printf("isFile FILE://x %d file: %d file:/ %d\n", [[NSURL URLWithString:@"FILE://x"] isFileURL],
               [[NSURL URLWithString:@"file:"] isFileURL], [[NSURL URLWithString:@"file:/"] isFileURL]);

        /* A relative path is joined to the current directory ("/" here). */
        NSURL *rel = [NSURL fileURLWithPath:@"Documents/a"];
        printf("relative: %s host %s path %s\n", text([rel absoluteString]), text([rel host]), text([rel path]));
        made("relative dir", [NSURL fileURLWithPath:@"d" isDirectory:YES]);
        NSURL *reli = [[NSURL alloc] initFileURLWithPath:@"Documents/b"];
        made("relative init", reli);
        [reli release];

        /* Resolution against a base. */
        NSURL *base = [NSURL URLWithString:@"x://h/a/b"];
        NSString *refs[] = {@"c", @"/c", @"", @"y://z", @"c d", nil};
        for (int i = 0; refs[i]; i++) {
            char label[32];
            snprintf(label, sizeof label, "resolve '%s'", [refs[i] UTF8String]);
            made(label, [NSURL URLWithString:refs[i] relativeToURL:base]);
        }
        made("resolve nil base", [NSURL URLWithString:@"c" relativeToURL:nil]);
        made("resolve /c on x:y", [NSURL URLWithString:@"/c" relativeToURL:[NSURL URLWithString:@"x:y"]]);
        made("resolve c on x:y", [NSURL URLWithString:@"c" relativeToURL:[NSURL URLWithString:@"x:y"]]);

        /* Appending. */
        made("append to a/", [[NSURL URLWithString:@"file://localhost/a/"] URLByAppendingPathComponent:@"b c"]);
        made("append to a", [[NSURL URLWithString:@"file://localhost/a"] URLByAppendingPathComponent:@"b c"]);
        made("append nil", [[NSURL URLWithString:@"x://h/a"] URLByAppendingPathComponent:nil]);

        /* Equality, hash and copies. */
        NSURL *e1 = [NSURL URLWithString:@"x://h/"], *e2 = [NSURL URLWithString:@"x://h/"];
        printf("equal same text %d slash differs %d string %d nil %d hash as string %d copy same %d\n",
               [e1 isEqual:e2], [e1 isEqual:[NSURL URLWithString:@"x://h"]], [e1 isEqual:@"x://h/"],
               [e1 isEqual:nil], [e1 hash] == [@"x://h/" hash], [e1 copy] == e1);
        NSDictionary *d = [NSDictionary dictionaryWithObject:@"v" forKey:e1];
        printf("dictionary key: %s\n", text([d objectForKey:e2]));

        /* Resource values. */
        NSString *home = NSHomeDirectory();
        NSString *docs = [home stringByAppendingString:@"/Documents"];
        NSString *file = [docs stringByAppendingString:@"/f.txt"];
        FILE *fp = fopen([file UTF8String], "w");
        fputs("hello", fp);
        fclose(fp);
        unlink([[docs stringByAppendingString:@"/missing"] UTF8String]);
        NSURL *fu = [NSURL fileURLWithPath:file];
        NSURL *du = [NSURL fileURLWithPath:docs isDirectory:YES];
        NSURL *missing = [NSURL fileURLWithPath:[docs stringByAppendingString:@"/missing"]];
        resource("not a file URL", [NSURL URLWithString:@"http://h/f"], NSURLNameKey);
        resource("bad escape", [NSURL URLWithString:@"file://localhost/%zz"], NSURLNameKey);
        resource("missing", missing, NSURLNameKey);
        resource("name", fu, NSURLNameKey);
        resource("size", fu, NSURLFileSizeKey);
        resource("is dir", fu, NSURLIsDirectoryKey);
        resource("is regular", fu, NSURLIsRegularFileKey);
        resource("excluded", fu, NSURLIsExcludedFromBackupKey);
        resource("other key", fu, @"NSURLLocalizedTypeDescriptionKey");
        resource("dir size", du, NSURLFileSizeKey);
        resource("dir is dir", du, NSURLIsDirectoryKey);
        resource("dir name", du, NSURLNameKey);
        resource("root is dir", [NSURL fileURLWithPath:@"/"], NSURLIsDirectoryKey);
        printf("get with NULL pointers: %d\n", [fu getResourceValue:NULL forKey:NSURLNameKey error:NULL]);

        NSError *error = nil;
        BOOL ok = [missing setResourceValue:[NSNumber numberWithBool:YES] forKey:NSURLIsExcludedFromBackupKey error:&error];
        printf("set missing: %d error %d '%s'\n", ok, (int)[error code], [[error localizedDescription] UTF8String]);
        printf("set missing NULL error: %d\n", [missing setResourceValue:[NSNumber numberWithBool:YES] forKey:@"k" error:NULL]);
        NSNumber *mark = [NSNumber numberWithInt:42];
        ok = [fu setResourceValue:mark forKey:NSURLIsExcludedFromBackupKey error:NULL];
        NSURL *other = [NSURL fileURLWithPath:[docs stringByAppendingString:@"/./sub/../f.txt"]];
        id got = nil;
        [other getResourceValue:&got forKey:NSURLIsExcludedFromBackupKey error:NULL];
        printf("set: %d through another URL: same object %d\n", ok, got == mark);
        [fu setResourceValue:nil forKey:NSURLIsDirectoryKey error:NULL];
        resource("is dir after set nil", other, NSURLIsDirectoryKey);
        resource("name not set", other, NSURLNameKey);
        unlink([file UTF8String]);
    }
    return 0;
}
