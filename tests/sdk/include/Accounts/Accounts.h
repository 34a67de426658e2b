// The Accounts framework's store and account types.
#import <Foundation/Foundation.h>

@class NSError;
@class ACAccount;

extern NSString *const ACAccountTypeIdentifierTwitter;
extern NSString *const ACAccountTypeIdentifierFacebook;
extern NSString *const ACAccountStoreDidChangeNotification;
extern NSString *const ACErrorDomain;

@interface ACAccountType : NSObject
- (NSString *)identifier;
- (NSString *)accountTypeDescription;
- (BOOL)accessGranted;
@end

typedef void (^ACAccountStoreRequestAccessCompletionHandler)(BOOL granted, NSError *error);
typedef void (^ACAccountStoreSaveCompletionHandler)(BOOL success, NSError *error);

@interface ACAccountStore : NSObject
- (ACAccountType *)accountTypeWithAccountTypeIdentifier:(NSString *)typeIdentifier;
- (NSArray *)accountsWithAccountType:(ACAccountType *)accountType;
- (NSArray *)accounts;
- (ACAccount *)accountWithIdentifier:(NSString *)identifier;
- (void)saveAccount:(ACAccount *)account withCompletionHandler:(ACAccountStoreSaveCompletionHandler)completionHandler;
- (void)requestAccessToAccountsWithType:(ACAccountType *)accountType
                  withCompletionHandler:(ACAccountStoreRequestAccessCompletionHandler)handler;
- (void)requestAccessToAccountsWithType:(ACAccountType *)accountType
                                options:(NSDictionary *)options
                             completion:(ACAccountStoreRequestAccessCompletionHandler)completion;
@end
