// CoreTelephony: the network information and its carrier.
#import <Foundation/Foundation.h>

// The country and network codes are strings because leading zeros count: network "01" is not the
// same as "1", and converting to an integer would lose that.
@interface CTCarrier : NSObject
- (NSString *)carrierName;
- (NSString *)mobileCountryCode;
- (NSString *)mobileNetworkCode;
- (NSString *)isoCountryCode;
- (BOOL)allowsVOIP;
@end

@interface CTTelephonyNetworkInfo : NSObject
- (CTCarrier *)subscriberCellularProvider;
- (void (^)(CTCarrier *))subscriberCellularProviderDidUpdateNotifier;
- (void)setSubscriberCellularProviderDidUpdateNotifier:(void (^)(CTCarrier *))notifier;
@end
