/* The C functions of hash tables and map tables, made with the standard callback structures:
   insertion, lookup, replacement, removal, copies and comparison, enumeration (each member or pair
   once), and what retain/release and owned-pointer callbacks do to the members. */
#import "cases.h"
#include <stdlib.h>
#include <string.h>

static int alive;

@interface Probe : NSObject {
@public
    int tag;
}
@end
@implementation Probe
- (id)init { if ((self = [super init])) alive++; return self; }
- (void)dealloc { alive--; [super dealloc]; }
- (NSUInteger)hash { return (NSUInteger)tag; }
- (BOOL)isEqual:(id)o { return [o isKindOfClass:[Probe class]] && ((Probe *)o)->tag == tag; }
- (NSString *)description { return [NSString stringWithFormat:@"probe%d", tag]; }
@end

static Probe *probe(int tag) {
    Probe *p = [[Probe alloc] init];
    p->tag = tag;
    return p;
}

static void sorted_ints(const char *label, NSArray *a) {
    NSArray *s = [a sortedArrayUsingSelector:@selector(compare:)];
    printf("%s: %s\n", label, [[s componentsJoinedByString:@","] UTF8String]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* object hash table: equal members collapse, NSHashInsert replaces, the table retains */
    {
        NSHashTable *t = NSCreateHashTable(NSObjectHashCallBacks, 0);
        Probe *a = probe(1), *a2 = probe(1), *b = probe(2), *c = probe(3);
        NSHashInsert(t, a);
        NSHashInsert(t, b);
        printf("objects: count %u, get equal is a %d\n", (unsigned)NSCountHashTable(t), NSHashGet(t, a2) == a);
        NSHashInsert(t, a2);
        printf("after insert of an equal: count %u, get is a2 %d\n", (unsigned)NSCountHashTable(t), NSHashGet(t, a) == a2);
        printf("if absent: present gives %d, new gives %p\n", NSHashInsertIfAbsent(t, b) == b,
               NSHashInsertIfAbsent(t, c));
        reason_of("known absent of a present member", ^{ NSHashInsertKnownAbsent(t, b); });
        reason_of("insert NULL", ^{ NSHashInsert(t, NULL); });
        [a release];
        [a2 release];
        [b release];
        [c release];
        printf("retained while in the table: alive %d\n", alive);
        NSHashTable *copy = NSCopyHashTableWithZone(t, NULL);
        printf("copy equal %d\n", NSCompareHashTables(t, copy));
        NSHashRemove(copy, a2);
        printf("after remove: copy %u, equal %d, get %p\n", (unsigned)NSCountHashTable(copy), NSCompareHashTables(t, copy),
               NSHashGet(copy, a2));
        int seen = 0, sum = 0;
        NSHashEnumerator e = NSEnumerateHashTable(t);
        Probe *p;
        while ((p = NSNextHashEnumeratorItem(&e))) seen++, sum += p->tag;
        printf("enumeration: %d members, tags sum %d, next after the end %p\n", seen, sum, NSNextHashEnumeratorItem(&e));
        NSEndHashTableEnumeration(&e);
        NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
        NSArray *all = NSAllHashTableObjects(t);
        printf("all objects: %u\n", (unsigned)[all count]);
        NSString *text = NSStringFromHashTable(t);
        printf("describes probe2 %d, probe3 %d\n", [text rangeOfString:@"probe2"].location != NSNotFound,
               [text rangeOfString:@"probe3"].location != NSNotFound);
        [inner release];
        NSFreeHashTable(copy);
        NSResetHashTable(t);
        printf("after reset: count %u, alive %d\n", (unsigned)NSCountHashTable(t), alive);
        NSFreeHashTable(t);
    }
    /* non-retained objects and identity */
    {
        NSHashTable *t = NSCreateHashTable(NSNonRetainedObjectHashCallBacks, 4);
        Probe *a = probe(7);
        NSHashInsert(t, a);
        printf("non-retained: retain count %u\n", (unsigned)[a retainCount]);
        NSFreeHashTable(t);
        NSHashTable *ids = NSCreateHashTable(NSOwnedObjectIdentityHashCallBacks, 4);
        Probe *same = probe(7);
        NSHashInsert(ids, a);
        NSHashInsert(ids, same);
        printf("identity: count %u, retain count %u\n", (unsigned)NSCountHashTable(ids), (unsigned)[a retainCount]);
        NSFreeHashTable(ids);
        [a release];
        [same release];
        printf("alive %d\n", alive);
    }
    /* owned pointers are freed as they leave */
    {
        NSHashTable *t = NSCreateHashTable(NSOwnedPointerHashCallBacks, 0);
        char *x = strdup("x"), *y = strdup("y"), *z = strdup("z");
        NSHashInsert(t, x);
        NSHashInsert(t, y);
        NSHashInsert(t, z);
        NSHashRemove(t, x);
        printf("owned pointers: count %u, y is there %d\n", (unsigned)NSCountHashTable(t), NSHashGet(t, y) == y);
        NSFreeHashTable(t);
        NSHashTable *ints = NSCreateHashTable(NSIntegerHashCallBacks, 0);
        for (intptr_t i = 1; i <= 5; i++) NSHashInsert(ints, (void *)(i * 10));
        NSHashInsert(ints, (void *)20);
        printf("integers: count %u, get 30 %ld, get 31 %ld\n", (unsigned)NSCountHashTable(ints), (long)NSHashGet(ints, (void *)30),
               (long)NSHashGet(ints, (void *)31));
        NSFreeHashTable(ints);
    }

    /* map tables: object keys and values, each pair enumerated once */
    {
        NSMapTable *m = NSCreateMapTable(NSObjectMapKeyCallBacks, NSObjectMapValueCallBacks, 0);
        for (int i = 0; i < 6; i++)
            NSMapInsert(m, [NSString stringWithFormat:@"k%d", i], [NSNumber numberWithInt:i * i]);
        NSMapInsert(m, @"k2", @"replaced");
        printf("map: count %u, get k2 %s, get k9 %p\n", (unsigned)NSCountMapTable(m), [(id)NSMapGet(m, @"k2") UTF8String],
               NSMapGet(m, @"k9"));
        NSMutableDictionary *visits = [NSMutableDictionary dictionary];
        NSMapEnumerator e = NSEnumerateMapTable(m);
        id key, value;
        int pairs = 0;
        while (NSNextMapEnumeratorPair(&e, (void **)&key, (void **)&value)) {
            pairs++;
            NSNumber *n = [visits objectForKey:key];
            [visits setObject:[NSNumber numberWithInt:[n intValue] + 1] forKey:key];
            if (![[m objectForKey:key] isEqual:value]) printf("pair %s has the wrong value\n", [key UTF8String]);
        }
        NSEndMapTableEnumeration(&e);
        BOOL once = YES;
        for (NSNumber *n in [visits allValues]) once = once && [n intValue] == 1;
        printf("enumeration: %d pairs, %u keys, each once %d\n", pairs, (unsigned)[visits count], once);
        id stored = nil, v = nil;
        NSString *probeKey = [NSString stringWithFormat:@"k%d", 3];
        BOOL member = NSMapMember(m, probeKey, (void **)&stored, (void **)&v);
        printf("member k3: %d, value %s, stored key is another object %d\n", member, [[v description] UTF8String],
               stored != probeKey);
        printf("member k9: %d\n", NSMapMember(m, @"k9", NULL, NULL));
        printf("if absent: present gives the stored key %d, new gives %p\n", NSMapInsertIfAbsent(m, probeKey, @"x") == stored,
               NSMapInsertIfAbsent(m, @"k6", @"six"));
        reason_of("known absent of a present key", ^{ NSMapInsertKnownAbsent(m, @"k1", @"one"); });
        reason_of("insert a nil key", ^{ NSMapInsert(m, nil, @"v"); });
        sorted_ints("all keys", NSAllMapTableKeys(m));
        printf("all values: %u\n", (unsigned)[NSAllMapTableValues(m) count]);
        NSMapTable *copy = NSCopyMapTableWithZone(m, NULL);
        printf("copy equal %d\n", NSCompareMapTables(m, copy));
        NSMapRemove(copy, @"k0");
        printf("after remove: %u, equal %d\n", (unsigned)NSCountMapTable(copy), NSCompareMapTables(m, copy));
        NSFreeMapTable(copy);
        NSMapTable *small = NSCreateMapTable(NSObjectMapKeyCallBacks, NSObjectMapValueCallBacks, 0);
        NSMapInsert(small, @"a", @"b");
        printf("string: %s", [NSStringFromMapTable(small) UTF8String]);
        NSFreeMapTable(small);
        NSResetMapTable(m);
        printf("after reset: %u\n", (unsigned)NSCountMapTable(m));
        NSFreeMapTable(m);
    }
    /* integer keys (0 among them), pointer values, owned keys */
    {
        NSMapTable *m = NSCreateMapTable(NSIntegerMapKeyCallBacks, NSNonOwnedPointerMapValueCallBacks, 0);
        static const char *names[] = {"zero", "one", "two"};
        for (intptr_t i = 0; i < 3; i++) NSMapInsert(m, (void *)i, names[i]);
        printf("integer keys: count %u, get 0 %s, get 2 %s\n", (unsigned)NSCountMapTable(m), (char *)NSMapGet(m, (void *)0),
               (char *)NSMapGet(m, (void *)2));
        NSMapRemove(m, (void *)0);
        printf("after removing 0: %u, get 0 %p\n", (unsigned)NSCountMapTable(m), NSMapGet(m, (void *)0));
        reason_of("insert the not-a-key marker", ^{ NSMapInsert(m, NSNotAnIntegerMapKey, "x"); });
        printf("string: %s", [NSStringFromMapTable(m) UTF8String] ? "ok\n" : "nil\n");
        NSFreeMapTable(m);
        NSMapTable *owned = NSCreateMapTable(NSOwnedPointerMapKeyCallBacks, NSIntegerMapValueCallBacks, 0);
        char *k1 = strdup("one");
        NSMapInsert(owned, k1, (void *)1);
        NSMapInsert(owned, strdup("two"), (void *)2);
        printf("owned keys: count %u, get %ld\n", (unsigned)NSCountMapTable(owned), (long)NSMapGet(owned, k1));
        NSFreeMapTable(owned);
    }
    reason_of("NULL hash and equality", ^{
        NSHashTableCallBacks cb = NSObjectHashCallBacks;
        cb.hash = NULL;
        cb.isEqual = NULL;
        NSHashTable *t = NSCreateHashTable(cb, 0);
        Probe *a = probe(5), *b = probe(5);
        NSHashInsert(t, a);
        NSHashInsert(t, b);
        printf("pointer identity: count %u\n", (unsigned)NSCountHashTable(t));
        NSFreeHashTable(t);
        [a release];
        [b release];
    });
    printf("alive at the end %d\n", alive);
    [pool release];
    return 0;
}
