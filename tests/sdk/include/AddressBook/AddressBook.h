// AddressBook: the address book, person and group records, multi-value properties and vCards.
#include <CoreFoundation/CoreFoundation.h>
#include <stdbool.h>

typedef CFTypeRef ABAddressBookRef;
typedef CFTypeRef ABRecordRef;
typedef CFTypeRef ABMultiValueRef;
typedef CFTypeRef ABMutableMultiValueRef;
typedef int32_t ABPropertyID;
typedef int32_t ABMultiValueIdentifier;
typedef uint32_t ABPersonSortOrdering;
typedef uint32_t ABPropertyType;
enum { kABPersonSortByFirstName = 0, kABPersonSortByLastName = 1 };
typedef int32_t ABRecordID;
typedef uint32_t ABRecordType;
typedef uint32_t ABPersonCompositeNameFormat;
typedef uint32_t ABPersonImageFormat;
typedef void (*ABExternalChangeCallback)(ABAddressBookRef addressBook, CFDictionaryRef info, void *context);
enum { kABPersonType = 0, kABGroupType = 1 };
enum { kABRecordInvalidID = -1, kABMultiValueInvalidIdentifier = -1 };
enum { kABPersonCompositeNameFormatFirstNameFirst = 0, kABPersonCompositeNameFormatLastNameFirst = 1 };
enum { kABPersonImageFormatThumbnail = 0, kABPersonImageFormatOriginalSize = 2 };
enum { kABInvalidPropertyType = 0, kABStringPropertyType = 1, kABIntegerPropertyType = 2, kABRealPropertyType = 3,
       kABDateTimePropertyType = 4, kABDictionaryPropertyType = 5, kABMultiStringPropertyType = 0x101,
       kABMultiIntegerPropertyType = 0x102, kABMultiRealPropertyType = 0x103, kABMultiDateTimePropertyType = 0x104,
       kABMultiDictionaryPropertyType = 0x105 };

extern const ABPropertyID kABPersonFirstNameProperty;
extern const ABPropertyID kABPersonLastNameProperty;
extern const ABPropertyID kABPersonPhoneProperty;
extern const ABPropertyID kABPersonEmailProperty;
extern const ABPropertyID kABPersonMiddleNameProperty;
extern const ABPropertyID kABPersonPrefixProperty, kABPersonSuffixProperty, kABPersonNicknameProperty;
extern const ABPropertyID kABPersonFirstNamePhoneticProperty, kABPersonLastNamePhoneticProperty,
    kABPersonMiddleNamePhoneticProperty;
extern const ABPropertyID kABPersonOrganizationProperty, kABPersonJobTitleProperty, kABPersonDepartmentProperty;
extern const ABPropertyID kABPersonBirthdayProperty, kABPersonNoteProperty, kABPersonCreationDateProperty,
    kABPersonModificationDateProperty;
extern const ABPropertyID kABPersonAddressProperty, kABPersonDateProperty, kABPersonKindProperty,
    kABPersonInstantMessageProperty, kABPersonSocialProfileProperty, kABPersonURLProperty,
    kABPersonRelatedNamesProperty;
extern const ABPropertyID kABGroupNameProperty;
extern const ABPropertyID kABSourceNameProperty, kABSourceTypeProperty;
enum { kABSourceType = 2, kABSourceTypeLocal = 0 };
extern const CFNumberRef kABPersonKindPerson, kABPersonKindOrganization;
extern const CFStringRef ABAddressBookErrorDomain;
extern const CFStringRef kABPersonHomePageLabel, kABPersonAnniversaryLabel, kABPersonFatherLabel, kABPersonMotherLabel,
    kABPersonParentLabel, kABPersonBrotherLabel, kABPersonSisterLabel, kABPersonChildLabel, kABPersonFriendLabel,
    kABPersonSpouseLabel, kABPersonPartnerLabel, kABPersonAssistantLabel, kABPersonManagerLabel;
extern const CFStringRef kABPersonAddressStreetKey, kABPersonAddressCityKey, kABPersonAddressStateKey,
    kABPersonAddressZIPKey, kABPersonAddressCountryKey, kABPersonAddressCountryCodeKey;
extern const CFStringRef kABPersonInstantMessageServiceKey, kABPersonInstantMessageUsernameKey,
    kABPersonInstantMessageServiceYahoo, kABPersonInstantMessageServiceJabber, kABPersonInstantMessageServiceMSN,
    kABPersonInstantMessageServiceICQ, kABPersonInstantMessageServiceAIM, kABPersonInstantMessageServiceFacebook,
    kABPersonInstantMessageServiceGaduGadu, kABPersonInstantMessageServiceGoogleTalk,
    kABPersonInstantMessageServiceQQ, kABPersonInstantMessageServiceSkype;
extern const CFStringRef kABPersonSocialProfileURLKey, kABPersonSocialProfileServiceKey,
    kABPersonSocialProfileUsernameKey, kABPersonSocialProfileUserIdentifierKey, kABPersonSocialProfileServiceTwitter,
    kABPersonSocialProfileServiceGameCenter, kABPersonSocialProfileServiceFacebook,
    kABPersonSocialProfileServiceMyspace, kABPersonSocialProfileServiceLinkedIn, kABPersonSocialProfileServiceFlickr;
extern const CFStringRef kABWorkLabel, kABHomeLabel, kABOtherLabel;
extern const CFStringRef kABPersonPhoneMobileLabel, kABPersonPhoneIPhoneLabel, kABPersonPhoneMainLabel,
    kABPersonPhoneHomeFAXLabel, kABPersonPhoneWorkFAXLabel, kABPersonPhonePagerLabel;

ABAddressBookRef ABAddressBookCreate(void);
CFArrayRef ABAddressBookCopyArrayOfAllPeople(ABAddressBookRef addressBook);
CFIndex ABAddressBookGetPersonCount(ABAddressBookRef addressBook);
CFArrayRef ABAddressBookCopyPeopleWithName(ABAddressBookRef addressBook, CFStringRef name);
bool ABAddressBookAddRecord(ABAddressBookRef addressBook, ABRecordRef record, CFErrorRef *error);
bool ABAddressBookRemoveRecord(ABAddressBookRef addressBook, ABRecordRef record, CFErrorRef *error);
bool ABAddressBookSave(ABAddressBookRef addressBook, CFErrorRef *error);
bool ABAddressBookHasUnsavedChanges(ABAddressBookRef addressBook);
void ABAddressBookRevert(ABAddressBookRef addressBook);
void ABAddressBookRegisterExternalChangeCallback(ABAddressBookRef addressBook, ABExternalChangeCallback callback,
                                                 void *context);
void ABAddressBookUnregisterExternalChangeCallback(ABAddressBookRef addressBook, ABExternalChangeCallback callback,
                                                   void *context);
CFStringRef ABAddressBookCopyLocalizedLabel(CFStringRef label);
CFArrayRef ABAddressBookCopyArrayOfAllPeopleInSource(ABAddressBookRef addressBook, ABRecordRef source);
CFArrayRef ABAddressBookCopyArrayOfAllPeopleInSourceWithSortOrdering(ABAddressBookRef addressBook, ABRecordRef source,
                                                                    ABPersonSortOrdering ordering);
ABRecordRef ABAddressBookGetPersonWithRecordID(ABAddressBookRef addressBook, ABRecordID recordID);
ABRecordRef ABAddressBookGetGroupWithRecordID(ABAddressBookRef addressBook, ABRecordID recordID);
CFArrayRef ABAddressBookCopyArrayOfAllGroups(ABAddressBookRef addressBook);
CFIndex ABAddressBookGetGroupCount(ABAddressBookRef addressBook);
ABRecordID ABRecordGetRecordID(ABRecordRef record);
ABRecordType ABRecordGetRecordType(ABRecordRef record);
bool ABRecordRemoveValue(ABRecordRef record, ABPropertyID property, CFErrorRef *error);
ABRecordRef ABPersonCreateInSource(ABRecordRef source);
ABRecordRef ABPersonCopySource(ABRecordRef person);
CFArrayRef ABPersonCopyArrayOfAllLinkedPeople(ABRecordRef person);
CFDataRef ABPersonCopyImageDataWithFormat(ABRecordRef person, ABPersonImageFormat format);
bool ABPersonRemoveImageData(ABRecordRef person, CFErrorRef *error);
ABPersonCompositeNameFormat ABPersonGetCompositeNameFormat(void);
ABPropertyType ABPersonGetTypeOfProperty(ABPropertyID property);
CFStringRef ABPersonCopyLocalizedPropertyName(ABPropertyID property);
CFDataRef ABPersonCreateVCardRepresentationWithPeople(CFArrayRef people);
CFArrayRef ABPersonCreatePeopleInSourceWithVCardRepresentation(ABRecordRef source, CFDataRef vCardData);
ABRecordRef ABGroupCreate(void);
ABRecordRef ABGroupCreateInSource(ABRecordRef source);
ABRecordRef ABGroupCopySource(ABRecordRef group);
CFArrayRef ABAddressBookCopyArrayOfAllGroupsInSource(ABAddressBookRef addressBook, ABRecordRef source);
ABRecordRef ABAddressBookCopyDefaultSource(ABAddressBookRef addressBook);
CFArrayRef ABAddressBookCopyArrayOfAllSources(ABAddressBookRef addressBook);
ABRecordRef ABAddressBookGetSourceWithRecordID(ABAddressBookRef addressBook, ABRecordID sourceID);
bool ABGroupAddMember(ABRecordRef group, ABRecordRef person, CFErrorRef *error);
bool ABGroupRemoveMember(ABRecordRef group, ABRecordRef member, CFErrorRef *error);
CFArrayRef ABGroupCopyArrayOfAllMembers(ABRecordRef group);
CFArrayRef ABGroupCopyArrayOfAllMembersWithSortOrdering(ABRecordRef group, ABPersonSortOrdering sortOrdering);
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
ABMutableMultiValueRef ABMultiValueCreateMutableCopy(ABMultiValueRef multiValue);
ABPropertyType ABMultiValueGetPropertyType(ABMultiValueRef multiValue);
CFArrayRef ABMultiValueCopyArrayOfAllValues(ABMultiValueRef multiValue);
ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(ABMultiValueRef multiValue, CFIndex index);
CFIndex ABMultiValueGetIndexForIdentifier(ABMultiValueRef multiValue, ABMultiValueIdentifier identifier);
CFIndex ABMultiValueGetFirstIndexOfValue(ABMultiValueRef multiValue, CFTypeRef value);
bool ABMultiValueInsertValueAndLabelAtIndex(ABMutableMultiValueRef multiValue, CFTypeRef value, CFStringRef label,
                                            CFIndex index, ABMultiValueIdentifier *outIdentifier);
bool ABMultiValueRemoveValueAndLabelAtIndex(ABMutableMultiValueRef multiValue, CFIndex index);
bool ABMultiValueReplaceValueAtIndex(ABMutableMultiValueRef multiValue, CFTypeRef value, CFIndex index);
bool ABMultiValueReplaceLabelAtIndex(ABMutableMultiValueRef multiValue, CFStringRef label, CFIndex index);
