// AddressBookUI: the people picker controller.
#import <UIKit/UIKit.h>
#include <AddressBook/AddressBook.h>

// Declares the navigation controller that lets a user pick people, exposing its delegate,
// displayed properties and address book as explicit getter and setter pairs.
@interface ABPeoplePickerNavigationController : UINavigationController
- (id)peoplePickerDelegate;
- (void)setPeoplePickerDelegate:(id)delegate;
- (NSArray *)displayedProperties;
- (void)setDisplayedProperties:(NSArray *)properties;
- (ABAddressBookRef)addressBook;
- (void)setAddressBook:(ABAddressBookRef)addressBook;
@end
