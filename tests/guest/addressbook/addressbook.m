/* The empty address book, person records compared by name, multi-values with their range
   exceptions, image data and the people picker's settings. */
#import <Foundation/Foundation.h>
#import <AddressBookUI/AddressBookUI.h>
#include <stdio.h>

static ABRecordRef person(NSString *first, NSString *last) {
    ABRecordRef p = ABPersonCreate();
    if (first) ABRecordSetValue(p, kABPersonFirstNameProperty, (CFTypeRef)first, NULL);
    if (last) ABRecordSetValue(p, kABPersonLastNameProperty, (CFTypeRef)last, NULL);
    return p;
}

static void reason_of(const char *name, void (^block)(void)) {
    @try {
        block();
        printf("%s: no exception\n", name);
    } @catch (NSException *e) {
        printf("%s: %s: %s\n", name, [[e name] UTF8String], [[e reason] UTF8String]);
    }
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    ABAddressBookRef book = ABAddressBookCreate();
    NSArray *all = (NSArray *)ABAddressBookCopyArrayOfAllPeople(book);
    printf("empty: %lu %ld order %u\n", (unsigned long)[all count], (long)ABAddressBookGetPersonCount(book),
           ABPersonGetSortOrdering());
    [all release];
    NSArray *named = (NSArray *)ABAddressBookCopyPeopleWithName(book, (CFStringRef)@"Anna");
    printf("people named Anna: %lu\n", (unsigned long)[named count]);
    [named release];
    printf("constants: %d %d %d %d %d\n", kABPersonFirstNameProperty, kABPersonLastNameProperty,
           kABPersonPhoneProperty, kABPersonEmailProperty, kABPersonMiddleNameProperty);

    ABRecordRef anna = person(@"anna", @"Zorn"), bert = person(@"Bert", @"Adams");
    printf("by first name: %ld; by last name: %ld\n", (long)ABPersonComparePeopleByName(anna, bert, 0),
           (long)ABPersonComparePeopleByName(anna, bert, 1));
    ABRecordRef nameless1 = ABPersonCreate(), nameless2 = ABPersonCreate();
    ABRecordRef no_last = person(@"Carl", nil);
    printf("nameless: %ld; without a last name: %ld\n", (long)ABPersonComparePeopleByName(nameless1, nameless2, 1),
           (long)ABPersonComparePeopleByName(no_last, bert, 1));

    NSString *first = (NSString *)ABRecordCopyValue(anna, kABPersonFirstNameProperty);
    printf("read back: %s\n", [first UTF8String]);
    ABRecordRef middle = person(@"Carla", @"Diaz");
    ABRecordSetValue(middle, kABPersonMiddleNameProperty, (CFTypeRef)@"M.", NULL);
    NSString *c1 = (NSString *)ABRecordCopyCompositeName(anna), *c2 = (NSString *)ABRecordCopyCompositeName(middle),
             *c3 = (NSString *)ABRecordCopyCompositeName(no_last);
    printf("composite names: '%s' '%s' '%s', nameless %p\n", [c1 UTF8String], [c2 UTF8String], [c3 UTF8String],
           (void *)ABRecordCopyCompositeName(nameless1));
    [c1 release];
    [c2 release];
    [c3 release];
    CFRelease(middle);
    [first release];
    ABRecordSetValue(anna, kABPersonMiddleNameProperty, NULL, NULL);
    printf("never set, set to NULL: %p %p\n", (void *)ABRecordCopyValue(anna, kABPersonEmailProperty),
           (void *)ABRecordCopyValue(anna, kABPersonMiddleNameProperty));

    ABMutableMultiValueRef phones = ABMultiValueCreateMutable(kABMultiStringPropertyType);
    ABMultiValueIdentifier id0 = -5, id1 = -5;
    ABMultiValueAddValueAndLabel(phones, (CFTypeRef)@"555-0100", (CFStringRef)@"home", &id0);
    ABMultiValueAddValueAndLabel(phones, (CFTypeRef)@"555-0199", NULL, &id1);
    ABMultiValueAddValueAndLabel(phones, NULL, NULL, NULL);
    printf("multi-value: ids %d %d count %ld\n", id0, id1, (long)ABMultiValueGetCount(phones));
    NSString *v = (NSString *)ABMultiValueCopyValueAtIndex(phones, 1);
    NSString *l = (NSString *)ABMultiValueCopyLabelAtIndex(phones, 0);
    printf("entries: %s %s %p %p\n", [v UTF8String], [l UTF8String], (void *)ABMultiValueCopyLabelAtIndex(phones, 1),
           (void *)ABMultiValueCopyValueAtIndex(phones, 2));
    reason_of("index 3", ^{ ABMultiValueCopyValueAtIndex(phones, 3); });
    reason_of("index -1", ^{ ABMultiValueCopyLabelAtIndex(phones, -1); });
    ABRecordSetValue(anna, kABPersonPhoneProperty, phones, NULL);

    NSData *image = [NSData dataWithBytes:"\x89PNG" length:4];
    printf("image before: %d %p\n", ABPersonHasImageData(anna), (void *)ABPersonCopyImageData(anna));
    ABPersonSetImageData(anna, (CFDataRef)image, NULL);
    NSData *back = (NSData *)ABPersonCopyImageData(anna);
    printf("image set: %d %d\n", ABPersonHasImageData(anna), [back isEqual:image]);
    [back release];
    ABPersonSetImageData(anna, NULL, NULL);
    printf("image removed: %d\n", ABPersonHasImageData(anna));

    ABPeoplePickerNavigationController *picker = [[ABPeoplePickerNavigationController alloc] init];
    printf("picker: %p %p %p\n", (void *)[picker peoplePickerDelegate], (void *)[picker displayedProperties],
           (void *)[picker addressBook]);
    NSMutableArray *shown = [NSMutableArray arrayWithObject:[NSNumber numberWithInt:kABPersonPhoneProperty]];
    [picker setDisplayedProperties:shown];
    [shown addObject:[NSNumber numberWithInt:kABPersonEmailProperty]];
    [picker setAddressBook:book];
    [picker setPeoplePickerDelegate:(id)book];
    printf("picker set: %lu immutable %d book %d delegate %d\n", (unsigned long)[[picker displayedProperties] count],
           ![[picker displayedProperties] isKindOfClass:[NSMutableArray class]], [picker addressBook] == book,
           [picker peoplePickerDelegate] == (id)book);
    [picker release];

    CFRelease(anna);
    CFRelease(bert);
    CFRelease(nameless1);
    CFRelease(nameless2);
    CFRelease(no_last);
    CFRelease(phones);
    CFRelease(book);
    printf("done\n");
    [pool release];
    return 0;
}
