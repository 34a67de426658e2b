/* Model descriptions and fetch requests: settings, defaults, copies and the by-name lookups. */
#import "cases.h"

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    NSAttributeDescription *fresh = [[[NSAttributeDescription alloc] init] autorelease];
    printf("defaults: optional %d transient %d indexed %d type %u name %s default %s class %s\n",
           (int)[fresh isOptional], (int)[fresh isTransient], (int)[fresh isIndexed],
           (unsigned)[fresh attributeType], [fresh name] ? "set" : "nil", [fresh defaultValue] ? "set" : "nil",
           [fresh attributeValueClassName] ? "set" : "nil");

    NSMutableString *m = [NSMutableString stringWithString:@"Item"];
    NSEntityDescription *e = [[[NSEntityDescription alloc] init] autorelease];
    [e setName:m];
    [m appendString:@"Changed"];
    printf("copied name: %s, not the same object %d\n", [[e name] UTF8String], [e name] != m);

    NSAttributeDescription *words = [[[NSAttributeDescription alloc] init] autorelease];
    [words setOptional:(BOOL)2];
    [words setAttributeType:4294967295u];
    printf("argument words: optional %d type %u\n", (int)[words isOptional], (unsigned)[words attributeType]);

    Noisy *value = [Noisy noisy:1];
    [words setDefaultValue:value];
    [value release];
    [words setDefaultValue:[words defaultValue]];
    printf("same value set again: %s\n", text([words defaultValue]));
    printf("replacing it:\n");
    [words setDefaultValue:nil];

    NSEntityDescription *first = entity_named(@"Twin", nil, @[ attribute(@"a", 100) ]);
    NSEntityDescription *second = entity_named(@"Twin", nil, @[ attribute(@"b", 100) ]);
    NSEntityDescription *unnamed = entity_named(nil, nil, nil);
    NSManagedObjectModel *model = model_of(@[ first, second, unnamed ]);
    NSManagedObjectContext *c = context_for(model, NSInMemoryStoreType, nil);
    printf("equal names: entitiesByName %s, lookup %s, count %u\n",
           [[model entitiesByName] objectForKey:@"Twin"] == second ? "second" : "first",
           [NSEntityDescription entityForName:@"Twin" inManagedObjectContext:c] == first ? "first" : "second",
           (unsigned)[[model entitiesByName] count]);
    printf("empty name finds the unnamed entity: %d\n",
           [NSEntityDescription entityForName:@"" inManagedObjectContext:c] == unnamed);

    NSPropertyDescription *plain = [[[NSPropertyDescription alloc] init] autorelease];
    NSAttributeDescription *nameless = [[[NSAttributeDescription alloc] init] autorelease];
    NSEntityDescription *mixed = entity_named(@"Mixed", nil, @[ plain, attribute(@"kept", 700), nameless ]);
    printf("unnamed properties skipped: %s\n", [[[[mixed attributesByName] allKeys] componentsJoinedByString:@","] UTF8String]);
    printf("no properties: attributesByName %s count %u\n", [e attributesByName] ? "dictionary" : "nil",
           (unsigned)[[e attributesByName] count]);
    printf("entity copy is the entity: %d\n", [e copy] == e);

    NSAttributeDescription *withDefault = attribute(@"title", 700);
    [withDefault setDefaultValue:@"untitled"];
    NSManagedObjectModel *dm = model_of(@[ entity_named(@"Doc", nil, @[ withDefault ]) ]);
    NSManagedObjectContext *dc = context_for(dm, NSInMemoryStoreType, nil);
    id doc = [NSEntityDescription insertNewObjectForEntityForName:@"Doc" inManagedObjectContext:dc];
    printf("default value not applied: %s\n", [doc valueForKey:@"title"] ? "applied" : "nil");

    NSFetchRequest *r = [[[NSFetchRequest alloc] init] autorelease];
    printf("request defaults: faults %d limit %u offset %u batch %u entity %s\n", (int)[r returnsObjectsAsFaults],
           (unsigned)[r fetchLimit], (unsigned)[r fetchOffset], (unsigned)[r fetchBatchSize],
           [r entityName] ? "set" : "nil");
    [r setFetchLimit:4294967295u];
    printf("limit 4294967295: %u\n", (unsigned)[r fetchLimit]);
    NSEntityDescription *renamed = entity_named(@"Before", nil, nil);
    [r setEntity:renamed];
    [renamed setName:@"After"];
    printf("renamed after setEntity: %s\n", [[r entityName] UTF8String]);
    [r setEntityName:@"Other"];
    printf("setEntityName keeps the entity: %d, name %s\n", [r entity] == renamed, [[r entityName] UTF8String]);
    [r setEntity:unnamed];
    printf("unnamed entity clears the name: %s\n", [r entityName] ? "set" : "nil");
    NSFetchRequest *byName = [[[NSFetchRequest alloc] initWithEntityName:@"Item"] autorelease];
    printf("by name: entity %s, made %s, class method entity %s\n", [byName entity] ? "set" : "nil",
           [[byName entityName] UTF8String],
           [[NSFetchRequest fetchRequestWithEntityName:@"Item"] entity] ? "set" : "nil");
    masked_reason_of("modelByMergingModels: of a string and a number", ^{
        [NSManagedObjectModel modelByMergingModels:@[ @"model", @7 ]];
    });
    [pool release];
    return 0;
}
