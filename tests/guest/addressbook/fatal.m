/* The address book's fatal stops: a record function on a multi-value, and showing the picker. */
#import <Foundation/Foundation.h>
#import <AddressBookUI/AddressBookUI.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("before\n");
    fflush(stdout);
#if FATAL_CASE == 1
    ABMutableMultiValueRef mv = ABMultiValueCreateMutable(0);
    ABRecordCopyValue(mv, kABPersonFirstNameProperty);
#else
    ABPeoplePickerNavigationController *picker = [[ABPeoplePickerNavigationController alloc] init];
    [picker view];
#endif
    printf("not reached\n");
    [pool release];
    return 0;
}
