/* The address book's fatal stop: a record function on a multi-value. */
#import <Foundation/Foundation.h>
#import <AddressBookUI/AddressBookUI.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("before\n");
    fflush(stdout);
    ABMutableMultiValueRef mv = ABMultiValueCreateMutable(0);
    ABRecordCopyValue(mv, kABPersonFirstNameProperty);
    printf("not reached\n");
    [pool release];
    return 0;
}
