// The Accounts store of a device without accounts.
#import <Foundation/Foundation.h>
#import <Accounts/Accounts.h>
#include <stdio.h>
#import <Foundation/NSRunLoop.h>

static const char *text(NSString *s) { return s ? [s UTF8String] : "(nil)"; }

int main(void) {
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  ACAccountStore *store = [[ACAccountStore alloc] init];
  ACAccountType *fb = [store accountTypeWithAccountTypeIdentifier:ACAccountTypeIdentifierFacebook];
  ACAccountType *tw = [store accountTypeWithAccountTypeIdentifier:ACAccountTypeIdentifierTwitter];
  ACAccountType *other = [store accountTypeWithAccountTypeIdentifier:[NSString stringWithUTF8String:"com.example"]];
  ACAccountType *none = [store accountTypeWithAccountTypeIdentifier:nil];
  printf("facebook: \"%s\" %s, equal to the constant's copy %s\n", text([fb accountTypeDescription]),
         text([fb identifier]), [[fb identifier] isEqual:ACAccountTypeIdentifierFacebook] ? "YES" : "NO");
  printf("twitter: \"%s\"; other: \"%s\"; nil: \"%s\" %s\n", text([tw accountTypeDescription]),
         text([other accountTypeDescription]), text([none accountTypeDescription]), text([none identifier]));
  printf("granted: %s\n", [fb accessGranted] ? "YES" : "NO");
  printf("accounts: %u %u\n", (unsigned)[[store accountsWithAccountType:fb] count], (unsigned)[[store accounts] count]);
  printf("notification: %s\n", text(ACAccountStoreDidChangeNotification));
  __block int calls = 0;
  [store requestAccessToAccountsWithType:fb withCompletionHandler:^(BOOL granted, NSError *error) {
    calls++;
    printf("older request: granted %s, error %s\n", granted ? "YES" : "NO", error ? "set" : "nil");
  }];
  [store requestAccessToAccountsWithType:tw options:nil completion:^(BOOL granted, NSError *error) {
    calls++;
    printf("newer request: granted %s, %s %d \"%s\"\n", granted ? "YES" : "NO", text([error domain]),
           (int)[error code], text([error localizedDescription]));
  }];
  printf("account with an identifier: %p, with nil: %p\n", (void *)[store accountWithIdentifier:@"A1B2"],
         (void *)[store accountWithIdentifier:nil]);
  printf("error domain: %s\n", text(ACErrorDomain));
  [store saveAccount:nil withCompletionHandler:^(BOOL success, NSError *error) {
    calls++;
    printf("save: success %s, %s %d \"%s\", main thread %s\n", success ? "YES" : "NO", text([error domain]),
           (int)[error code], text([error localizedDescription]), [NSThread isMainThread] ? "YES" : "NO");
  }];
  [store saveAccount:nil withCompletionHandler:nil];
  printf("completions before the requests return: %d\n", calls);
  while (calls < 3) [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
  printf("completions after a turn: %d\n", calls);
  [pool release];
  return 0;
}
