/* Guest SDK: StoreKit's payments, transactions, products requests and store product view. */
#import <Foundation/Foundation.h>
#import <UIKit/UIKit.h>

extern NSString *const SKErrorDomain;
extern NSString *const SKStoreProductParameterITunesItemIdentifier;

enum { SKErrorUnknown = 0, SKErrorClientInvalid, SKErrorPaymentCancelled, SKErrorPaymentInvalid, SKErrorPaymentNotAllowed };
enum {
    SKPaymentTransactionStatePurchasing = 0, SKPaymentTransactionStatePurchased, SKPaymentTransactionStateFailed,
    SKPaymentTransactionStateRestored
};
typedef NSInteger SKPaymentTransactionState;

@class SKPaymentQueue, SKPaymentTransaction, SKRequest, SKProductsRequest, SKProductsResponse;

@interface SKProduct : NSObject
- (NSString *)productIdentifier;
- (NSString *)localizedTitle;
- (NSString *)localizedDescription;
- (NSDecimalNumber *)price;
- (NSLocale *)priceLocale;
- (BOOL)isDownloadable;
@end

@interface SKPayment : NSObject <NSCopying, NSMutableCopying>
+ (id)paymentWithProductIdentifier:(NSString *)identifier;
+ (id)paymentWithProduct:(SKProduct *)product;
- (NSString *)productIdentifier;
- (NSInteger)quantity;
- (NSData *)requestData;
@end

@interface SKMutablePayment : SKPayment
- (void)setProductIdentifier:(NSString *)identifier;
- (void)setQuantity:(NSInteger)quantity;
- (void)setRequestData:(NSData *)data;
@end

@interface SKPaymentTransaction : NSObject
- (SKPayment *)payment;
- (SKPaymentTransactionState)transactionState;
- (NSError *)error;
- (NSData *)transactionReceipt;
- (NSString *)transactionIdentifier;
- (NSDate *)transactionDate;
- (SKPaymentTransaction *)originalTransaction;
@end

@protocol SKPaymentTransactionObserver <NSObject>
- (void)paymentQueue:(SKPaymentQueue *)queue updatedTransactions:(NSArray *)transactions;
@optional
- (void)paymentQueue:(SKPaymentQueue *)queue restoreCompletedTransactionsFailedWithError:(NSError *)error;
@end

@interface SKPaymentQueue : NSObject
+ (SKPaymentQueue *)defaultQueue;
+ (BOOL)canMakePayments;
- (void)addTransactionObserver:(id<SKPaymentTransactionObserver>)observer;
- (void)removeTransactionObserver:(id<SKPaymentTransactionObserver>)observer;
- (void)addPayment:(SKPayment *)payment;
- (void)finishTransaction:(SKPaymentTransaction *)transaction;
- (void)restoreCompletedTransactions;
- (NSArray *)transactions;
@end

@protocol SKRequestDelegate <NSObject>
@optional
- (void)requestDidFinish:(SKRequest *)request;
- (void)request:(SKRequest *)request didFailWithError:(NSError *)error;
@end
@protocol SKProductsRequestDelegate <SKRequestDelegate>
@optional
- (void)productsRequest:(SKProductsRequest *)request didReceiveResponse:(SKProductsResponse *)response;
@end

@interface SKRequest : NSObject
- (id<SKRequestDelegate>)delegate;
- (void)setDelegate:(id<SKRequestDelegate>)delegate;
- (void)start;
- (void)cancel;
@end

@interface SKProductsRequest : SKRequest
- (id)initWithProductIdentifiers:(NSSet *)identifiers;
@end

@interface SKStoreProductViewController : UIViewController
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (void)loadProductWithParameters:(NSDictionary *)parameters completionBlock:(void (^)(BOOL result, NSError *error))block;
@end
