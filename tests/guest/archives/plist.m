/* NSPropertyListSerialization and writeToFile:atomically: from guest code: what can and cannot be
   written, number and date forms, mutable reading, the format pointer, errors, and files. */
#import "archive.h"
#include <stdlib.h>

/* The XML form's body after the plist element's opening line, without new lines and tabs. */
static const char *xml_of(id plist) {
    static char out[8192];
    NSData *d = [NSPropertyListSerialization dataWithPropertyList:plist format:NSPropertyListXMLFormat_v1_0
                                                          options:0 error:NULL];
    if (!d) return "(nil)";
    const char *bytes = [d bytes], *open_tag = "<plist version=\"1.0\">\n";
    size_t n = [d length], start = 0, k = 0;
    for (size_t i = 0; i + strlen(open_tag) <= n; i++)
        if (!memcmp(bytes + i, open_tag, strlen(open_tag))) {
            start = i + strlen(open_tag);
            break;
        }
    for (size_t i = start; i < n && k + 1 < sizeof out; i++)
        if (bytes[i] != '\n' && bytes[i] != '\t') out[k++] = bytes[i];
    out[k] = 0;
    return out;
}

static void write_fails(const char *name, id plist) {
    NSError *e = nil;
    NSData *d = [NSPropertyListSerialization dataWithPropertyList:plist format:200 options:0 error:&e];
    NSString *desc = @"untouched";
    NSData *d2 = [NSPropertyListSerialization dataFromPropertyList:plist format:100 errorDescription:&desc];
    printf("%s: %p, %s %d \"%s\"; description form %p \"%s\"\n", name, d, [[e domain] UTF8String], (int)[e code],
           [[e localizedDescription] UTF8String], d2, [desc UTF8String]);
}

static id read_plist(NSData *data, NSUInteger options, NSPropertyListFormat *format) {
    return [NSPropertyListSerialization propertyListWithData:data options:options format:format error:NULL];
}

static char *file_text(FILE *f) {
    static char buf[4096];
    rewind(f);
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    buf[n] = 0;
    return buf;
}

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    write_fails("array with NSNull", [NSArray arrayWithObject:[NSNull null]]);
    write_fails("NSNumber key", [NSDictionary dictionaryWithObject:@"v" forKey:[NSNumber numberWithInt:1]]);
    NSMutableArray *self_holding = [NSMutableArray arrayWithObject:@"x"];
    add_to(self_holding, self_holding);
    write_fails("array inside itself", self_holding);
    NSMutableArray *deep = [NSMutableArray array], *inner = deep;
    for (int i = 1; i < 512; i++) {
        NSMutableArray *next = [NSMutableArray array];
        [inner addObject:next];
        inner = next;
    }
    printf("512 nested arrays: %s\n", [NSPropertyListSerialization dataWithPropertyList:deep format:200 options:0
                                                                                   error:NULL] ? "written" : "nil");
    [inner addObject:[NSMutableArray array]];
    write_fails("513 nested arrays", deep);

    NSMutableString *mk = [NSMutableString stringWithString:@"k"];
    printf("mutable string key: %s\n", xml_of([NSDictionary dictionaryWithObject:@"v" forKey:mk]));
    printf("numbers: %s\n", xml_of([NSArray arrayWithObjects:[NSNumber numberWithFloat:1.5f],
                                     [NSNumber numberWithBool:YES], [NSNumber numberWithUnsignedLongLong:18446744073709551615ULL],
                                     [NSNumber numberWithInt:-3], nil]));
    NSDate *old = [NSDate dateWithTimeIntervalSinceReferenceDate:-1e9];
    printf("date 1e9 s before 2001: %s\n", xml_of([NSArray arrayWithObject:old]));
    NSArray *back = read_plist([NSPropertyListSerialization dataWithPropertyList:[NSArray arrayWithObject:old]
                                                                         format:200 options:0 error:NULL], 0, NULL);
    printf("  read back: %.0f\n", [[back objectAtIndex:0] timeIntervalSinceReferenceDate]);
    NSArray *d1960 = read_plist(bytes_of("<plist><array><date>1960-01-01T00:00:00Z</date></array></plist>"), 0, NULL);
    printf("date in 1960: %.0f\n", [[d1960 objectAtIndex:0] timeIntervalSinceReferenceDate]);
    printf("format 1 writes XML: %d\n",
           !memcmp([[NSPropertyListSerialization dataWithPropertyList:@"x" format:1 options:0 error:NULL] bytes], "<?xml", 5));

    const char *xml = "<plist><dict><key>s</key><string>t</string><key>a</key><array><string>u</string></array>"
                      "<key>d</key><data>AQID</data><key>u</key><dict><key>CF$UID</key><integer>7</integer></dict></dict></plist>";
    for (NSUInteger opt = 0; opt < 3; opt++) {
        NSPropertyListFormat f = 0;
        NSDictionary *p = read_plist(bytes_of(xml), opt, &f);
        printf("options %u: %s, key %s, string %s, array %s, its string %s, data %s, UID %s %u, format %u\n",
               (unsigned)opt, cls(p), cls([[p allKeys] objectAtIndex:0]), cls([p objectForKey:@"s"]),
               cls([p objectForKey:@"a"]), cls([[p objectForKey:@"a"] objectAtIndex:0]), cls([p objectForKey:@"d"]),
               cls([p objectForKey:@"u"]), [[p objectForKey:@"u"] unsignedIntValue], (unsigned)f);
    }
    NSPropertyListFormat f = 0;
    read_plist([NSPropertyListSerialization dataWithPropertyList:@"x" format:200 options:0 error:NULL], 0, &f);
    printf("format of binary data: %u\n", (unsigned)f);
    f = 0;
    id five = read_plist(bytes_of("(1,2)"), 0, &f);
    printf("format of five bytes of text form: %u (%u elements)\n", (unsigned)f, (unsigned)[five count]);
    NSError *e = nil;
    id bad = [NSPropertyListSerialization propertyListWithData:bytes_of("<plist><array>") options:0 format:&f error:&e];
    printf("unreadable: %p, %s %d, message %s\n", bad, [[e domain] UTF8String], (int)[e code],
           [[e localizedDescription] length] ? "given" : "empty");
    NSString *desc = nil;
    bad = [NSPropertyListSerialization propertyListFromData:bytes_of("<plist><array>") mutabilityOption:0 format:NULL
                                           errorDescription:&desc];
    printf("unreadable, description form: %p, %s\n", bad, [desc length] ? "given" : "empty");
    NSMutableArray *m = [NSPropertyListSerialization propertyListFromData:bytes_of("<plist><array/></plist>")
                                                       mutabilityOption:1 format:NULL errorDescription:NULL];
    [m addObject:@"added"];
    printf("mutability option 1: %s of %u\n", cls(m), (unsigned)[m count]);

    /* Files. */
    NSString *bundle = [[NSString stringWithUTF8String:argv[0]] stringByDeletingLastPathComponent];
    NSString *in_bundle = [bundle stringByAppendingPathComponent:@"new.plist"];
    printf("write into the bundle: %d, created %d\n", [[NSArray arrayWithObject:@"x"] writeToFile:in_bundle atomically:YES],
           fopen([in_bundle fileSystemRepresentation], "r") != NULL);
    NSString *path = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents/d.plist"];
    printf("array with NSNull to a file: %d\n", [[NSArray arrayWithObject:[NSNull null]] writeToFile:path atomically:NO]);
    NSDictionary *dict = [NSDictionary dictionaryWithObject:@"one" forKey:@"k"];
    printf("dictionary to Documents: %d, reads back equal %d\n", [dict writeToFile:path atomically:NO],
           [[NSDictionary dictionaryWithContentsOfFile:path] isEqual:dict]);
    /* Atomic writes replace the file: a stream opened on the old file keeps its old content. In-place
       writes change the very file the stream reads. */
    FILE *old_file = fopen([path fileSystemRepresentation], "r");
    [[NSArray arrayWithObject:@"atomic"] writeToFile:path atomically:YES];
    printf("atomic: old stream still reads the dictionary %d, new file %s\n", strstr(file_text(old_file), "one") != NULL,
           [[[NSArray arrayWithContentsOfFile:path] objectAtIndex:0] UTF8String]);
    fclose(old_file);
    old_file = fopen([path fileSystemRepresentation], "r");
    [[NSArray arrayWithObject:@"in place"] writeToFile:path atomically:NO];
    printf("in place: old stream reads the new array %d\n", strstr(file_text(old_file), "in place") != NULL);
    fclose(old_file);
    [pool drain];
    return 0;
}
