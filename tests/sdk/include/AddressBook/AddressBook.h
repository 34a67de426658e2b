// AddressBook: the address book, person records and multi-value properties.
#include <CoreFoundation/CoreFoundation.h>

typedef CFTypeRef ABAddressBookRef;
typedef CFTypeRef ABRecordRef;
typedef CFTypeRef ABMultiValueRef;
typedef CFTypeRef ABMutableMultiValueRef;
typedef int32_t ABPropertyID;
typedef int32_t ABMultiValueIdentifier;
typedef uint32_t ABPersonSortOrdering;
typedef uint32_t ABPropertyType;
enum { kABPersonSortByFirstName = 0, kABPersonSortByLastName = 1 };
enum { kABMultiStringPropertyType = 0x101 };

extern const ABPropertyID kABPersonFirstNameProperty;
extern const ABPropertyID kABPersonLastNameProperty;
extern const ABPropertyID kABPersonPhoneProperty;
extern const ABPropertyID kABPersonEmailProperty;
extern const ABPropertyID kABPersonMiddleNameProperty;

ABAddressBookRef ABAddressBookCreate(void);
CFArrayRef ABAddressBookCopyArrayOfAllPeople(ABAddressBookRef addressBook);
CFIndex ABAddressBookGetPersonCount(ABAddressBookRef addressBook);
CFArrayRef ABAddressBookCopyPeopleWithName(ABAddressBookRef addressBook, CFStringRef name);
CFStringRef ABRecordCopyCompositeName(ABRecordRef record);
ABRecordRef ABPersonCreate(void);
CFTypeRef ABRecordCopyValue(ABRecordRef record, ABPropertyID property);
bool ABRecordSetValue(ABRecordRef record, ABPropertyID property, CFTypeRef value, CFErrorRef *error);
CFDataRef ABPersonCopyImageData(ABRecordRef person);
bool ABPersonHasImageData(ABRecordRef person);
bool ABPersonSetImageData(ABRecordRef person, CFDataRef imageData, CFErrorRef *error);
CFComparisonResult ABPersonComparePeopleByName(ABRecordRef person1, ABRecordRef person2, ABPersonSortOrdering ordering);
ABPersonSortOrdering ABPersonGetSortOrdering(void);
ABMutableMultiValueRef ABMultiValueCreateMutable(ABPropertyType type);
bool ABMultiValueAddValueAndLabel(ABMutableMultiValueRef multiValue, CFTypeRef value, CFStringRef label,
                                  ABMultiValueIdentifier *outIdentifier);
CFIndex ABMultiValueGetCount(ABMultiValueRef multiValue);
CFTypeRef ABMultiValueCopyValueAtIndex(ABMultiValueRef multiValue, CFIndex index);
CFStringRef ABMultiValueCopyLabelAtIndex(ABMultiValueRef multiValue, CFIndex index);
