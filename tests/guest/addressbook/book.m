/* The address book holding what the app adds: saving, record identifiers, reverting, searches and
   sort orders; groups; multi-values edited in place; the property and label tables; vCards. */
#import <Foundation/Foundation.h>
#import <AddressBook/AddressBook.h>
#include <stdio.h>
#include <string.h>

static ABRecordRef person(NSString *first, NSString *last) {
    ABRecordRef p = ABPersonCreate();
    if (first) ABRecordSetValue(p, kABPersonFirstNameProperty, (CFTypeRef)first, NULL);
    if (last) ABRecordSetValue(p, kABPersonLastNameProperty, (CFTypeRef)last, NULL);
    return p;
}

static NSString *names(CFArrayRef people) {
    if (!people) return @"NULL";
    NSMutableArray *out = [NSMutableArray array];
    for (id p in (NSArray *)people) {
        NSString *n = (NSString *)ABRecordCopyCompositeName((ABRecordRef)p);
        [out addObject:n ? n : @"?"];
        [n release];
    }
    CFRelease(people);
    return [out componentsJoinedByString:@","];
}

static void changed(ABAddressBookRef book, CFDictionaryRef info, void *context) { printf("external change\n"); }

static void book_cases(void) {
    ABAddressBookRef book = ABAddressBookCreate();
    ABRecordRef anna = person(@"anna", @"Zorn"), bert = person(@"Bert", @"Adams"), carl = person(@"Carl", @"Berg");
    ABRecordRef friends = ABGroupCreate();
    ABRecordSetValue(friends, kABGroupNameProperty, (CFTypeRef)@"Friends", NULL);
    printf("new records: id %d type %u; group type %u\n", ABRecordGetRecordID(anna), ABRecordGetRecordType(anna),
           ABRecordGetRecordType(friends));
    ABAddressBookRegisterExternalChangeCallback(book, changed, NULL);
    bool ok = ABAddressBookAddRecord(book, anna, NULL) && ABAddressBookAddRecord(book, bert, NULL) &&
              ABAddressBookAddRecord(book, friends, NULL) && ABAddressBookAddRecord(book, anna, NULL);
    printf("added: %d unsaved %d people %ld groups %ld ids before save %d\n", ok, ABAddressBookHasUnsavedChanges(book),
           (long)ABAddressBookGetPersonCount(book), (long)ABAddressBookGetGroupCount(book), ABRecordGetRecordID(bert));
    ok = ABAddressBookSave(book, NULL);
    printf("saved: %d unsaved %d ids %d %d %d\n", ok, ABAddressBookHasUnsavedChanges(book), ABRecordGetRecordID(anna),
           ABRecordGetRecordID(bert), ABRecordGetRecordID(friends));
    printf("by id: %d %d %p %p\n", ABAddressBookGetPersonWithRecordID(book, 2) == bert,
           ABAddressBookGetGroupWithRecordID(book, 3) == friends, ABAddressBookGetPersonWithRecordID(book, 3),
           ABAddressBookGetPersonWithRecordID(book, -1));
    printf("all: %s; groups: %s\n", [names(ABAddressBookCopyArrayOfAllPeople(book)) UTF8String],
           [names(ABAddressBookCopyArrayOfAllGroups(book)) UTF8String]);

    ABAddressBookAddRecord(book, carl, NULL);
    ok = ABAddressBookRemoveRecord(book, bert, NULL);
    bool again = ABAddressBookRemoveRecord(book, bert, NULL);
    printf("changed: removed %d again %d people %s\n", ok, again,
           [names(ABAddressBookCopyArrayOfAllPeople(book)) UTF8String]);
    ABAddressBookRevert(book);
    printf("reverted: unsaved %d people %s carl's id %d\n", ABAddressBookHasUnsavedChanges(book),
           [names(ABAddressBookCopyArrayOfAllPeople(book)) UTF8String], ABRecordGetRecordID(carl));
    ABAddressBookAddRecord(book, carl, NULL);
    ABAddressBookSave(book, NULL);
    printf("carl saved: id %d\n", ABRecordGetRecordID(carl));

    const char *queries[] = {"Anna", "zo", "b", "b ad", "CARL BERG", "x", ""};
    for (int i = 0; i < 7; i++)
        printf("search '%s': %s\n", queries[i],
               [names(ABAddressBookCopyPeopleWithName(book, (CFStringRef)[NSString stringWithUTF8String:queries[i]]))
                   UTF8String]);
    printf("sorted by first: %s; by last: %s; in source: %s\n",
           [names(ABAddressBookCopyArrayOfAllPeopleInSourceWithSortOrdering(book, NULL, kABPersonSortByFirstName))
               UTF8String],
           [names(ABAddressBookCopyArrayOfAllPeopleInSourceWithSortOrdering(book, NULL, kABPersonSortByLastName))
               UTF8String],
           [names(ABAddressBookCopyArrayOfAllPeopleInSource(book, NULL)) UTF8String]);
    ABAddressBookUnregisterExternalChangeCallback(book, changed, NULL);
    ABAddressBookRef other = ABAddressBookCreate();
    printf("another book: %ld\n", (long)ABAddressBookGetPersonCount(other));
    CFRelease(other);
    CFRelease(book);

    ok = ABGroupAddMember(friends, carl, NULL) && ABGroupAddMember(friends, anna, NULL) &&
         ABGroupAddMember(friends, carl, NULL);
    printf("members: %d %s; by last name %s\n", ok, [names(ABGroupCopyArrayOfAllMembers(friends)) UTF8String],
           [names(ABGroupCopyArrayOfAllMembersWithSortOrdering(friends, kABPersonSortByLastName)) UTF8String]);
    ok = ABGroupRemoveMember(friends, carl, NULL);
    again = ABGroupRemoveMember(friends, carl, NULL);
    ABGroupRemoveMember(friends, anna, NULL);
    printf("removed: %d again %d; empty group %s; group name %s\n", ok, again,
           [names(ABGroupCopyArrayOfAllMembers(friends)) UTF8String],
           [names(CFArrayCreate(NULL, (const void **)&friends, 1, &kCFTypeArrayCallBacks)) UTF8String]);
    CFRelease(friends);
    CFRelease(anna);
    CFRelease(bert);
    CFRelease(carl);
}

static void record_cases(void) {
    ABRecordRef p = person(@"Ada", @"Lovelace");
    ABRecordSetValue(p, kABPersonPrefixProperty, (CFTypeRef)@"Lady", NULL);
    ABRecordSetValue(p, kABPersonSuffixProperty, (CFTypeRef)@"II", NULL);
    NSString *n = (NSString *)ABRecordCopyCompositeName(p);
    printf("composite: %s\n", [n UTF8String]);
    [n release];
    ABRecordRef company = ABPersonCreate();
    ABRecordSetValue(company, kABPersonOrganizationProperty, (CFTypeRef)@"Acme", NULL);
    n = (NSString *)ABRecordCopyCompositeName(company);
    printf("company only: %s\n", [n UTF8String]);
    [n release];
    bool ok = ABRecordRemoveValue(p, kABPersonPrefixProperty, NULL);
    bool absent = ABRecordRemoveValue(p, kABPersonNoteProperty, NULL);
    printf("removed: %d %d value %p\n", ok, absent, ABRecordCopyValue(p, kABPersonPrefixProperty));

    struct { const char *name; ABPropertyID id; } props[] = {
        {"first", kABPersonFirstNameProperty},       {"organization", kABPersonOrganizationProperty},
        {"birthday", kABPersonBirthdayProperty},     {"kind", kABPersonKindProperty},
        {"phone", kABPersonPhoneProperty},           {"email", kABPersonEmailProperty},
        {"address", kABPersonAddressProperty},       {"date", kABPersonDateProperty},
        {"im", kABPersonInstantMessageProperty},     {"url", kABPersonURLProperty},
        {"related", kABPersonRelatedNamesProperty},  {"social", kABPersonSocialProfileProperty},
        {"created", kABPersonCreationDateProperty},  {"unknown", 9999},
    };
    for (unsigned i = 0; i < sizeof props / sizeof props[0]; i++) {
        NSString *local = (NSString *)ABPersonCopyLocalizedPropertyName(props[i].id);
        printf("property %s: type 0x%x name %s\n", props[i].name, ABPersonGetTypeOfProperty(props[i].id),
               local ? [local UTF8String] : "NULL");
        [local release];
    }
    CFStringRef labels[] = {kABWorkLabel, kABHomeLabel, kABOtherLabel, kABPersonPhoneMobileLabel,
                            kABPersonPhoneIPhoneLabel, kABPersonPhoneMainLabel, kABPersonPhoneHomeFAXLabel,
                            kABPersonPhoneWorkFAXLabel, kABPersonPhonePagerLabel, (CFStringRef)@"Boat"};
    for (unsigned i = 0; i < sizeof labels / sizeof labels[0]; i++) {
        NSString *local = (NSString *)ABAddressBookCopyLocalizedLabel(labels[i]);
        printf("label %s: %s\n", [(NSString *)labels[i] UTF8String], [local UTF8String]);
        [local release];
    }
    printf("name format %u; group name property %d\n", ABPersonGetCompositeNameFormat(), kABGroupNameProperty);
    NSArray *linked = (NSArray *)ABPersonCopyArrayOfAllLinkedPeople(p);
    printf("linked: %lu itself %d; source %p\n", (unsigned long)[linked count], [linked objectAtIndex:0] == (id)p,
           ABPersonCopySource(p));
    [linked release];
    ABRecordRef in_source = ABPersonCreateInSource(NULL);
    printf("created in source: type %u id %d\n", ABRecordGetRecordType(in_source), ABRecordGetRecordID(in_source));
    CFRelease(in_source);
    NSData *png = [@"not really a png" dataUsingEncoding:NSUTF8StringEncoding];
    ABPersonSetImageData(p, (CFDataRef)png, NULL);
    NSData *thumb = (NSData *)ABPersonCopyImageDataWithFormat(p, kABPersonImageFormatThumbnail);
    printf("image: thumbnail %d", [thumb isEqual:png]);
    [thumb release];
    ok = ABPersonRemoveImageData(p, NULL);
    printf("; removed %d has %d\n", ok, ABPersonHasImageData(p));
    CFRelease(p);
    CFRelease(company);
}

static void print_entries(const char *what, ABMultiValueRef mv) {
    printf("%s:", what);
    for (CFIndex i = 0; i < ABMultiValueGetCount(mv); i++) {
        NSString *v = (NSString *)ABMultiValueCopyValueAtIndex(mv, i), *l = (NSString *)ABMultiValueCopyLabelAtIndex(mv, i);
        printf(" %d=%s/%s", ABMultiValueGetIdentifierAtIndex(mv, i), [v UTF8String], [l UTF8String]);
        [v release];
        [l release];
    }
    printf("\n");
}

static void multi_value_cases(void) {
    ABMutableMultiValueRef mv = ABMultiValueCreateMutable(kABMultiStringPropertyType);
    ABMultiValueIdentifier id0, id1, id2, id3;
    ABMultiValueAddValueAndLabel(mv, @"a@x", kABHomeLabel, &id0);
    ABMultiValueAddValueAndLabel(mv, @"b@x", kABWorkLabel, &id1);
    ABMultiValueAddValueAndLabel(mv, @"c@x", kABOtherLabel, &id2);
    bool ok = ABMultiValueInsertValueAndLabelAtIndex(mv, @"d@x", kABHomeLabel, 1, &id3);
    printf("ids %d %d %d, inserted %d at index %ld with id %d\n", id0, id1, id2, ok,
           (long)ABMultiValueGetIndexForIdentifier(mv, id3), id3);
    print_entries("after insert", mv);
    ok = ABMultiValueRemoveValueAndLabelAtIndex(mv, 0);
    printf("removed first: %d; index of id 0 %ld; of id 2 %ld\n", ok, (long)ABMultiValueGetIndexForIdentifier(mv, 0),
           (long)ABMultiValueGetIndexForIdentifier(mv, id2));
    NSString *equal = [NSString stringWithFormat:@"%@@x", @"b"];
    printf("first index of equal value %ld; of absent %ld\n", (long)ABMultiValueGetFirstIndexOfValue(mv, equal),
           (long)ABMultiValueGetFirstIndexOfValue(mv, @"zz"));
    ok = ABMultiValueReplaceValueAtIndex(mv, @"e@x", 0) && ABMultiValueReplaceLabelAtIndex(mv, kABPersonPhoneMainLabel, 0);
    print_entries("replaced", mv);
    printf("out of range: insert %d remove %d value %d label %d remove -1 %d\n",
           ABMultiValueInsertValueAndLabelAtIndex(mv, @"f", NULL, 4, NULL), ABMultiValueRemoveValueAndLabelAtIndex(mv, 3),
           ABMultiValueReplaceValueAtIndex(mv, @"f", 3), ABMultiValueReplaceLabelAtIndex(mv, NULL, 3),
           ABMultiValueRemoveValueAndLabelAtIndex(mv, -1));
    NSArray *values = (NSArray *)ABMultiValueCopyArrayOfAllValues(mv);
    printf("type 0x%x values %s\n", ABMultiValueGetPropertyType(mv), [[values componentsJoinedByString:@","] UTF8String]);
    [values release];
    ABMutableMultiValueRef copy = ABMultiValueCreateMutableCopy(mv);
    ABMultiValueRemoveValueAndLabelAtIndex(copy, 0);
    ABMultiValueIdentifier next;
    ABMultiValueAddValueAndLabel(copy, @"g@x", NULL, &next);
    printf("copy: count %ld next id %d type 0x%x; original count %ld\n", (long)ABMultiValueGetCount(copy), next,
           ABMultiValueGetPropertyType(copy), (long)ABMultiValueGetCount(mv));
    CFRelease(copy);
    CFRelease(mv);
    ABMutableMultiValueRef empty = ABMultiValueCreateMutable(kABMultiDictionaryPropertyType);
    printf("empty: values %p type 0x%x\n", ABMultiValueCopyArrayOfAllValues(empty), ABMultiValueGetPropertyType(empty));
    CFRelease(empty);
}

static void vcard_cases(void) {
    ABRecordRef p = person(@"Grace", @"Hopper");
    ABRecordSetValue(p, kABPersonMiddleNameProperty, (CFTypeRef)@"B.", NULL);
    ABRecordSetValue(p, kABPersonOrganizationProperty, (CFTypeRef)@"Navy; Research", NULL);
    ABRecordSetValue(p, kABPersonNoteProperty, (CFTypeRef)@"line one\nline two", NULL);
    ABMutableMultiValueRef phones = ABMultiValueCreateMutable(kABMultiStringPropertyType);
    ABMultiValueAddValueAndLabel(phones, @"555-0100", kABPersonPhoneMobileLabel, NULL);
    ABMultiValueAddValueAndLabel(phones, @"555-0101", kABPersonPhoneWorkFAXLabel, NULL);
    ABMultiValueAddValueAndLabel(phones, @"555-0102", (CFStringRef)@"Boat", NULL);
    ABRecordSetValue(p, kABPersonPhoneProperty, phones, NULL);
    CFRelease(phones);
    ABMutableMultiValueRef mails = ABMultiValueCreateMutable(kABMultiStringPropertyType);
    ABMultiValueAddValueAndLabel(mails, @"grace@example.com", kABWorkLabel, NULL);
    ABRecordSetValue(p, kABPersonEmailProperty, mails, NULL);
    CFRelease(mails);

    CFArrayRef people = CFArrayCreate(NULL, (const void **)&p, 1, &kCFTypeArrayCallBacks);
    NSData *card = (NSData *)ABPersonCreateVCardRepresentationWithPeople(people);
    NSString *text = [[NSString alloc] initWithData:card encoding:NSUTF8StringEncoding];
    printf("vcard:\n%s", [[text stringByReplacingOccurrencesOfString:@"\r\n" withString:@"|\n"] UTF8String]);
    [text release];
    NSArray *back = (NSArray *)ABPersonCreatePeopleInSourceWithVCardRepresentation(NULL, (CFDataRef)card);
    ABRecordRef q = [back count] ? (ABRecordRef)[back objectAtIndex:0] : NULL;
    NSString *org = (NSString *)ABRecordCopyValue(q, kABPersonOrganizationProperty);
    NSString *note = (NSString *)ABRecordCopyValue(q, kABPersonNoteProperty);
    NSString *full = (NSString *)ABRecordCopyCompositeName(q);
    printf("read back: %lu people; %s; org %s; note has newline %d\n", (unsigned long)[back count], [full UTF8String],
           [org UTF8String], [note rangeOfString:@"\n"].location != NSNotFound);
    ABMultiValueRef read_phones = ABRecordCopyValue(q, kABPersonPhoneProperty);
    print_entries("phones", read_phones);
    CFRelease(read_phones);
    [org release];
    [note release];
    [full release];
    [back release];
    [card release];
    CFRelease(people);
    CFRelease(p);

    const char *cards[] = {
        "BEGIN:VCARD\nVERSION:2.1\nN:Doe;Jo\nTEL;CELL;PREF:1\nTEL;TYPE=home,fax:2\nEMAIL;INTERNET:j@x\nEND:VCARD\n"
        "begin:vcard\r\nfn:Only Full\r\nnote:folded\r\n  on two lines\r\nend:vcard\r\n",
        "no card here",
        "BEGIN:VCARD\nN:Unclosed\n",
    };
    for (int i = 0; i < 3; i++) {
        NSData *data = [NSData dataWithBytes:cards[i] length:strlen(cards[i])];
        NSArray *found = (NSArray *)ABPersonCreatePeopleInSourceWithVCardRepresentation(NULL, (CFDataRef)data);
        printf("card %d: %lu people", i, (unsigned long)[found count]);
        for (id r in found) {
            NSString *name = (NSString *)ABRecordCopyCompositeName((ABRecordRef)r);
            NSString *notes = (NSString *)ABRecordCopyValue((ABRecordRef)r, kABPersonNoteProperty);
            printf(" [%s", [name UTF8String]);
            if (notes) printf(" note '%s'", [notes UTF8String]);
            printf("]");
            [name release];
            [notes release];
            ABMultiValueRef tel = ABRecordCopyValue((ABRecordRef)r, kABPersonPhoneProperty);
            if (tel) {
                print_entries("", tel);
                CFRelease(tel);
            }
        }
        printf("\n");
        [found release];
    }
}

/* The book's one local source, and the string and number constants of the dictionaries and labels. */
static void source_cases(void) {
    ABAddressBookRef book = ABAddressBookCreate();
    ABRecordRef source = ABAddressBookCopyDefaultSource(book);
    NSNumber *type = (NSNumber *)ABRecordCopyValue(source, kABSourceTypeProperty);
    NSArray *sources = (NSArray *)ABAddressBookCopyArrayOfAllSources(book);
    printf("source: type %u id %d kind %d name %p; all %lu same %d; by id 0 %d, 1 %p\n", ABRecordGetRecordType(source),
           ABRecordGetRecordID(source), [type intValue], ABRecordCopyValue(source, kABSourceNameProperty),
           (unsigned long)[sources count], [sources objectAtIndex:0] == (id)source,
           ABAddressBookGetSourceWithRecordID(book, 0) == source, ABAddressBookGetSourceWithRecordID(book, 1));
    [type release];
    [sources release];
    ABRecordRef group = ABGroupCreateInSource(source);
    ABAddressBookAddRecord(book, group, NULL);
    printf("group in source: type %u source %p groups %s\n", ABRecordGetRecordType(group), ABGroupCopySource(group),
           [names(ABAddressBookCopyArrayOfAllGroupsInSource(book, source)) UTF8String]);
    CFRelease(group);
    CFRelease(source);
    CFRelease(book);
    printf("kinds: %d %d\n", [(NSNumber *)kABPersonKindPerson intValue], [(NSNumber *)kABPersonKindOrganization intValue]);
    CFStringRef strings[] = {kABPersonAddressStreetKey, kABPersonAddressZIPKey, kABPersonAddressCountryCodeKey,
                             kABPersonInstantMessageServiceKey, kABPersonInstantMessageServiceGoogleTalk,
                             kABPersonSocialProfileURLKey, kABPersonSocialProfileServiceTwitter,
                             kABPersonSocialProfileUserIdentifierKey, kABPersonHomePageLabel, kABPersonSpouseLabel,
                             ABAddressBookErrorDomain};
    for (unsigned i = 0; i < sizeof strings / sizeof strings[0]; i++) printf("%s ", [(NSString *)strings[i] UTF8String]);
    printf("\n");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    book_cases();
    record_cases();
    multi_value_cases();
    vcard_cases();
    source_cases();
    [pool release];
    return 0;
}
