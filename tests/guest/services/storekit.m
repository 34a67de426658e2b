/* In-app purchases on a device where they are disabled: payments fail at once to every observer,
   restoring fails at once, products requests and the store product view fail on the next pass. */
#import <StoreKit/StoreKit.h>
#include <stdio.h>

static void pass(void) {
    [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
}

static NSMutableArray *events;
static void note(NSString *what) { [events addObject:what]; }
static void take(const char *label) {
    printf("%s: %s\n", label, [events count] ? [[events componentsJoinedByString:@"; "] UTF8String] : "nothing");
    [events removeAllObjects];
}
static NSString *describe(NSError *e) {
    return [NSString stringWithFormat:@"%@ %d \"%@\"", [e domain], (int)[e code], [e localizedDescription]];
}

/* An observer that logs, and may remove itself or another observer during a delivery. */
@interface Observer : NSObject <SKPaymentTransactionObserver>
@property(nonatomic, copy) NSString *name;
@property(nonatomic, assign) Observer *removes;
@end
@implementation Observer
@synthesize name, removes;
- (void)paymentQueue:(SKPaymentQueue *)queue updatedTransactions:(NSArray *)transactions {
    SKPaymentTransaction *t = [transactions objectAtIndex:0];
    note([NSString stringWithFormat:@"%@ %d transaction(s), state %d, payment %@, %@", name, (int)[transactions count],
                                    (int)[t transactionState], [[t payment] productIdentifier], describe([t error])]);
    if (removes) [queue removeTransactionObserver:removes];
}
@end
@interface Restorer : Observer
@end
@implementation Restorer
- (void)paymentQueue:(SKPaymentQueue *)queue restoreCompletedTransactionsFailedWithError:(NSError *)error {
    static NSError *first;
    note([NSString stringWithFormat:@"%@ restore failed: %@%s", [self name], describe(error),
                                    first && first != error ? " (another error object)" : ""]);
    first = error;
}
@end

static Observer *observer(Class cls, NSString *name) {
    Observer *o = [[[cls alloc] init] autorelease];
    [o setName:name];
    return o;
}

static void queue_cases(void) {
    SKPaymentQueue *q = [SKPaymentQueue defaultQueue];
    for (int i = 0; i < 3; i++) [q release];
    printf("queue: same %d, can make payments %d, transactions %d, new array each call %d\n",
           q == [SKPaymentQueue defaultQueue], [SKPaymentQueue canMakePayments], (int)[[q transactions] count],
           [q transactions] != [q transactions]);
    [q addPayment:[SKPayment paymentWithProductIdentifier:@"coins"]];
    take("payment without observers");

    Observer *a = observer([Observer class], @"A"), *b = observer([Restorer class], @"B");
    [q addTransactionObserver:a];
    [q addTransactionObserver:b];
    [q addTransactionObserver:a];
    [q addPayment:[SKPayment paymentWithProductIdentifier:@"coins"]];
    take("payment, during the call");
    pass();
    take("payment, next pass");
    [q addPayment:nil];
    take("nil payment");
    printf("transactions after payments: %d\n", (int)[[q transactions] count]);

    [a setRemoves:a];
    [q addPayment:[SKPayment paymentWithProductIdentifier:@"gems"]];
    take("A removes itself");
    [q addTransactionObserver:a];
    [b setRemoves:a];
    [q addTransactionObserver:b];
    Observer *c = observer([Restorer class], @"C");
    [q addTransactionObserver:c];
    [c setRemoves:b];
    [q addPayment:[SKPayment paymentWithProductIdentifier:@"gems"]];
    take("B removes A, C removes B");
    [q addPayment:[SKPayment paymentWithProductIdentifier:@"gems"]];
    take("after the removals");

    [q addTransactionObserver:a];
    [q addTransactionObserver:b];
    [q restoreCompletedTransactions];
    take("restore");
    [q removeTransactionObserver:a];
    [q removeTransactionObserver:b];
    [q removeTransactionObserver:c];
}

static void payment_cases(void) {
    SKMutablePayment *m = [SKMutablePayment paymentWithProductIdentifier:@"pro"];
    printf("mutable payment: class %s, identifier %s, quantity %d\n", [NSStringFromClass([m class]) UTF8String],
           [[m productIdentifier] UTF8String], (int)[m quantity]);
    [m setQuantity:0];
    NSMutableString *text = [NSMutableString stringWithString:@"gold"];
    [m setProductIdentifier:text];
    [text appendString:@"-changed"];
    printf("after setQuantity: 0 and a mutable identifier changed later: %d %s\n", (int)[m quantity],
           [[m productIdentifier] UTF8String]);
    SKPayment *plain = [[[SKPayment alloc] init] autorelease];
    SKMutablePayment *fresh = [[[SKMutablePayment alloc] init] autorelease];
    [fresh setQuantity:-3];
    printf("alloc/init payment: %p %d; quantity only: %p %d\n", (void *)[plain productIdentifier], (int)[plain quantity],
           (void *)[fresh productIdentifier], (int)[fresh quantity]);
    NSMutableData *bytes = [NSMutableData dataWithBytes:"ab" length:2];
    [m setRequestData:bytes];
    [bytes appendBytes:"c" length:1];
    printf("request data kept as a copy: %u bytes, fresh payment's %p\n", (unsigned)[[m requestData] length],
           (void *)[fresh requestData]);
    SKPayment *copy = [[m copy] autorelease];
    SKMutablePayment *again = [[copy mutableCopy] autorelease];
    [m setQuantity:7];
    [m setRequestData:nil];
    [again setProductIdentifier:@"other"];
    printf("copy: class %s, not the original %d, %s %d %u bytes; its mutable copy: class %s, %s\n",
           [NSStringFromClass([copy class]) UTF8String], copy != (id)m, [[copy productIdentifier] UTF8String],
           (int)[copy quantity], (unsigned)[[copy requestData] length], [NSStringFromClass([again class]) UTF8String],
           [[again productIdentifier] UTF8String]);
    SKProduct *p = [[[SKProduct alloc] init] autorelease];
    printf("app-made product: %p %p %p %p %p %d\n", (void *)[p productIdentifier], (void *)[p localizedTitle],
           (void *)[p localizedDescription], (void *)[p price], (void *)[p priceLocale], [p isDownloadable]);
    SKPayment *from_product = [SKPayment paymentWithProduct:p];
    printf("payment with that product: %p %d; with nil: %p\n", (void *)[from_product productIdentifier],
           (int)[from_product quantity], (void *)[[SKPayment paymentWithProduct:nil] productIdentifier]);
}

@interface RequestDelegate : NSObject <SKProductsRequestDelegate>
@end
@implementation RequestDelegate
- (void)request:(SKRequest *)request didFailWithError:(NSError *)error {
    note([NSString stringWithFormat:@"failed %@", describe(error)]);
}
- (void)requestDidFinish:(SKRequest *)request {
    note([NSString stringWithFormat:@"finished, retain count %d", (int)[request retainCount]]);
}
@end
@interface FinishOnly : NSObject <SKRequestDelegate>
@end
@implementation FinishOnly
- (void)requestDidFinish:(SKRequest *)request { note(@"finish only"); }
@end
@interface Tracked : SKProductsRequest
@end
@implementation Tracked
- (void)dealloc {
    note(@"request freed");
    [super dealloc];
}
@end

static void request_cases(void) {
    RequestDelegate *d = [[[RequestDelegate alloc] init] autorelease];
    NSSet *ids = [NSSet setWithObjects:@"a", @"b", nil];
    SKProductsRequest *r = [[[SKProductsRequest alloc] initWithProductIdentifiers:ids] autorelease];
    [r setDelegate:d];
    printf("request delegate stored: %d\n", [r delegate] == d);
    [r start];
    take("request, during start");
    pass();
    take("request, next pass");

    SKProductsRequest *f = [[[SKProductsRequest alloc] initWithProductIdentifiers:ids] autorelease];
    [f setDelegate:[[[FinishOnly alloc] init] autorelease]];
    [f start];
    pass();
    take("delegate with requestDidFinish: only");

    Tracked *t = [[Tracked alloc] initWithProductIdentifiers:ids];
    [t setDelegate:d];
    [t start];
    [t release];
    take("released right after start");
    pass();
    take("released right after start, next pass");

    Tracked *c = [[Tracked alloc] initWithProductIdentifiers:nil];
    [c setDelegate:d];
    [c start];
    [c cancel];
    [c release];
    pass();
    take("cancel after start");

    SKRequest *plain = [[[SKRequest alloc] init] autorelease];
    SKProductsRequest *bare = [[[SKProductsRequest alloc] init] autorelease];
    [plain setDelegate:d];
    [bare setDelegate:d];
    [plain start];
    [bare start];
    pass();
    printf("plain request delegate %p, init-made %p\n", (void *)[plain delegate], (void *)[bare delegate]);
    take("plain requests started");
}

static void store_view_cases(void) {
    SKStoreProductViewController *v = [[[SKStoreProductViewController alloc] init] autorelease];
    printf("store view delegate before: %p\n", (void *)[v delegate]);
    [v setDelegate:(id)events];
    printf("store view delegate after: %d\n", [v delegate] == (id)events);
    NSDictionary *params = [NSDictionary dictionaryWithObject:@"123" forKey:SKStoreProductParameterITunesItemIdentifier];
    [v loadProductWithParameters:params completionBlock:^(BOOL result, NSError *error) {
        note([NSString stringWithFormat:@"block %d %@", result, describe(error)]);
    }];
    take("store view, during the call");
    pass();
    take("store view, next pass");
    [v loadProductWithParameters:params completionBlock:nil];
    pass();
    take("nil block");
    @try {
        [v loadProductWithParameters:nil completionBlock:^(BOOL result, NSError *error) { note(@"called"); }];
        printf("no exception\n");
    } @catch (NSException *e) {
        printf("nil parameters: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }
    pass();
    take("after the exception");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    events = [[NSMutableArray alloc] init];
    queue_cases();
    payment_cases();
    request_cases();
    store_view_cases();
    [pool release];
    return 0;
}
