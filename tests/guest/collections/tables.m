/* NSHashTable, NSMapTable and NSUUID from guest code. */
#import "cases.h"

static const char *all(NSHashTable *t) { return [[[t allObjects] componentsJoinedByString:@","] UTF8String]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* weak members */
    {
        NSHashTable *weak = [NSHashTable weakObjectsHashTable];
        Noisy *n = [Noisy noisy:1];
        [weak addObject:n];
        [weak addObject:@"kept"];
        printf("weak table: count %u, contains %d\n", (unsigned)[weak count], [weak containsObject:n]);
        [n release];
        printf("after the member was freed: count %u, all %s\n", (unsigned)[weak count], all(weak));
    }
    /* member: returns the stored object; personality 2 compares identity */
    {
        NSString *first = [NSString stringWithFormat:@"%s", "same"];
        NSString *second = [NSString stringWithFormat:@"%s", "same"];
        NSHashTable *t = [NSHashTable hashTableWithOptions:0];
        [t addObject:first];
        [t addObject:second];
        printf("object personality: count %u, member: is the first %d\n", (unsigned)[t count], [t member:second] == first);
        NSHashTable *p = [NSHashTable hashTableWithOptions:NSPointerFunctionsObjectPointerPersonality];
        [p addObject:first];
        [p addObject:second];
        printf("pointer personality: count %u, member: of an equal third %d\n", (unsigned)[p count],
               [p member:[NSString stringWithFormat:@"%s", "same"]] != nil);
    }
    /* mutations through fast enumeration's counter */
    {
        NSHashTable *t = [[[NSHashTable alloc] init] autorelease];
        [t addObject:@"a"];
        NSFastEnumerationState st = {0};
        id buf[4];
        [t countByEnumeratingWithState:&st objects:buf count:4];
        unsigned long before = *st.mutationsPtr;
        [t addObject:@"a"];
        NSFastEnumerationState st2 = {0};
        [t countByEnumeratingWithState:&st2 objects:buf count:4];
        unsigned long same = *st2.mutationsPtr;
        [t removeObject:@"a"];
        NSFastEnumerationState st3 = {0};
        [t countByEnumeratingWithState:&st3 objects:buf count:4];
        printf("mutations: add %lu, repeated add %lu, remove %lu\n", before, same, *st3.mutationsPtr);
        [t addObject:@"x"];
        [t addObject:@"y"];
        int seen = 0;
        for (id o in t) seen += o != nil;
        printf("for-in: %d, hash of one member is 1 ^ hash: %d, empty hash %u\n", seen,
               [[NSHashTable hashTableWithOptions:0] hash] == 0,
               (unsigned)[[NSHashTable hashTableWithOptions:0] hash]);
        NSHashTable *one = [NSHashTable hashTableWithOptions:0];
        [one addObject:@"q"];
        printf("hash of [q]: %d, anyObject %s, setRepresentation %s\n", [one hash] == (1 ^ [@"q" hash]),
               [[one anyObject] UTF8String], cls([one setRepresentation]));
    }
    /* copy-in and raw members */
    {
        NSMutableString *m = [NSMutableString stringWithString:@"orig"];
        NSHashTable *copies = [NSHashTable hashTableWithOptions:NSPointerFunctionsCopyIn];
        [copies addObject:m];
        [m appendString:@"+"];
        printf("copy-in 0x10000: stored %s, is a copy %d\n", all(copies), [copies anyObject] != m);
        unsigned before = (unsigned)[m retainCount];
        NSHashTable *raw = [NSHashTable hashTableWithOptions:NSPointerFunctionsCopyIn | NSPointerFunctionsOpaqueMemory];
        [raw addObject:m];
        printf("0x10002: raw member %d, retain count unchanged %d\n", [raw anyObject] == m, [m retainCount] == before);
        [raw removeAllObjects];
    }
    /* map tables */
    {
        NSMapTable *sw = [NSMapTable strongToWeakObjectsMapTable];
        Noisy *v = [Noisy noisy:2];
        [sw setObject:v forKey:@"k"];
        printf("strong to weak: %s, count %u\n", text([sw objectForKey:@"k"]), (unsigned)[sw count]);
        [v release];
        printf("after the value died: %s, count %u\n", text([sw objectForKey:@"k"]), (unsigned)[sw count]);

        NSMapTable *ss = [NSMapTable strongToStrongObjectsMapTable];
        NSString *k1 = [NSString stringWithFormat:@"%s", "key"];
        NSString *k2 = [NSString stringWithFormat:@"%s", "key"];
        [ss setObject:[Noisy noisy:3] forKey:k1];
        [[ss objectForKey:k1] release];
        [ss setObject:@"second" forKey:k2];
        printf("equal key replaced: value %s, stored key is the first %d, count %u\n", text([ss objectForKey:@"key"]),
               [[ss keyEnumerator] nextObject] == k1, (unsigned)[ss count]);
        [ss setObject:nil forKey:@"key"];
        printf("nil object removes: count %u\n", (unsigned)[ss count]);
        reason_of("nil key", ^{ [ss setObject:@"v" forKey:nil]; });
        [ss setObject:@"1" forKey:@"a"];
        [ss setObject:@"2" forKey:@"b"];
        printf("dictionaryRepresentation: %s\n", text([ss dictionaryRepresentation]));
        int keys = 0;
        for (id key in ss) keys += key != nil;
        printf("for-in keys: %d, objectEnumerator first %s\n", keys, text([[ss objectEnumerator] nextObject]));
        [ss removeAllObjects];
        printf("removeAllObjects: count %u\n", (unsigned)[ss count]);
    }
    /* UUIDs */
    {
        unsigned char bytes[16];
        for (int i = 0; i < 16; i++) bytes[i] = (unsigned char)i;
        NSUUID *u = [[[NSUUID alloc] initWithUUIDBytes:bytes] autorelease];
        printf("UUIDString of 00..0F: %s\n", [[u UUIDString] UTF8String]);
        NSUUID *lower = [[[NSUUID alloc] initWithUUIDString:@"6ba7b810-9dad-11d1-80b4-00c04fd430c8"] autorelease];
        printf("lowercase parsed: %s\n", [[lower UUIDString] UTF8String]);
        const char *bad[] = {"{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", "6ba7b810-9dad-11d1-80b4-00c04fd430c8\n",
                             "6ba7b810-9dad-11d1-80b4-00c04fd430c8a", "6ba7b81-09dad-11d1-80b4-00c04fd430c8",
                             "6ba7b810-9dad-11d1-80b4-00c04fd430cg", "", "6ba7b810-9dad-11d1-80b4-00c04fd430c\u00e9"};
        for (int i = 0; i < 7; i++) {
            NSUUID *b = [[NSUUID alloc] initWithUUIDString:[NSString stringWithUTF8String:bad[i]]];
            printf("bad string %d: %s\n", i, b ? "parsed" : "nil");
        }
        printf("nil string: %s\n", [[NSUUID alloc] initWithUUIDString:nil] ? "parsed" : "nil");
        NSUUID *again = [[[NSUUID alloc] initWithUUIDString:@"6BA7B810-9DAD-11D1-80B4-00C04FD430C8"] autorelease];
        printf("equal %d, same hash %d, equal to its string %d\n", [lower isEqual:again], [lower hash] == [again hash],
               [lower isEqual:[lower UUIDString]]);
        unsigned char zero[16] = {0};
        NSUUID *z = [[[NSUUID alloc] initWithUUIDBytes:zero] autorelease];
        printf("zero: %s, hash %u\n", [[z UUIDString] UTF8String], (unsigned)[z hash]);
        int versions = 1, distinct = 1;
        NSString *prev = nil;
        for (int i = 0; i < 50; i++) {
            NSUUID *r = i % 2 ? [NSUUID UUID] : [[[NSUUID alloc] init] autorelease];
            unsigned char out[16];
            [r getUUIDBytes:out];
            versions &= (out[6] >> 4) == 4 && (out[8] >> 6) == 2;
            distinct &= ![[r UUIDString] isEqual:prev];
            prev = [r UUIDString];
        }
        printf("random: version 4 and variant %d, consecutive distinct %d\n", versions, distinct);
        NSString *d = [u description];
        printf("description ends with the text %d, starts %s\n",
               [d hasSuffix:@"> 00010203-0405-0607-0809-0A0B0C0D0E0F"], [[d substringToIndex:19] UTF8String]);
        printf("copy is the same object %d\n", [u copy] == u);
    }

    [pool release];
    return 0;
}
