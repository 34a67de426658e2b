// Core Location: the location manager, locations and the geocoder.
#import <Foundation/Foundation.h>

// These aliases are all plain doubles, so the compiler accepts one where another is expected. The
// name alone tells the caller the unit: degrees, metres, metres, degrees and metres per second, in
// this order.
typedef double CLLocationDegrees;
typedef double CLLocationDistance;
typedef double CLLocationAccuracy;
typedef double CLLocationDirection;
typedef double CLLocationSpeed;

// Passed and returned by value, so changing a copy leaves the source alone. Latitude comes first:
// {51.5, -0.12} is 51.5 north, 0.12 west, the reverse of formats such as GeoJSON that put
// longitude first.
typedef struct {
    CLLocationDegrees latitude;
    CLLocationDegrees longitude;
} CLLocationCoordinate2D;

CLLocationCoordinate2D CLLocationCoordinate2DMake(CLLocationDegrees latitude, CLLocationDegrees longitude);
// The accepted range is -90 to 90 for latitude and -180 to 180 for longitude, so {91, 0} is
// rejected.
BOOL CLLocationCoordinate2DIsValid(CLLocationCoordinate2D coordinate);
// C has no == for structs, so test a coordinate with CLLocationCoordinate2DIsValid instead of
// comparing it with this constant.
extern const CLLocationCoordinate2D kCLLocationCoordinate2DInvalid;

// The type is a bare int and the constants sit in an unnamed enum, so a switch over a status gets
// no compiler warning for a case it leaves out.
typedef int CLAuthorizationStatus;
enum {
    kCLAuthorizationStatusNotDetermined = 0,
    kCLAuthorizationStatusRestricted = 1,
    kCLAuthorizationStatusDenied = 2,
    // The platform reports a when-in-use grant as 4, so an equality test against this value does
    // not match it.
    kCLAuthorizationStatusAuthorized = 3,
};
typedef NSInteger CLActivityType;

// Location-unknown is code 0, so a zero code does not mean success; test the NSError pointer for
// that. The values skip 3, which the platform uses for a heading failure.
enum { kCLErrorLocationUnknown = 0, kCLErrorDenied = 1, kCLErrorNetwork = 2, kCLErrorRegionMonitoringDenied = 4 };
typedef int CLDeviceOrientation;
// Only the first value is written out and the rest count up from it, giving portrait 1 to face
// down 6. Inserting a name in the middle would shift those after it.
enum { CLDeviceOrientationUnknown = 0, CLDeviceOrientationPortrait, CLDeviceOrientationPortraitUpsideDown,
       CLDeviceOrientationLandscapeLeft, CLDeviceOrientationLandscapeRight, CLDeviceOrientationFaceUp,
       CLDeviceOrientationFaceDown };

// These accuracies are external variables whose values arrive at link time, so they cannot serve
// as case labels or static initialisers. The two best settings are negative markers on the
// platform, not lengths in metres.
extern const CLLocationAccuracy kCLLocationAccuracyBestForNavigation;
extern const CLLocationAccuracy kCLLocationAccuracyBest;
extern const CLLocationAccuracy kCLLocationAccuracyNearestTenMeters;
extern const CLLocationAccuracy kCLLocationAccuracyHundredMeters;
extern const CLLocationAccuracy kCLLocationAccuracyKilometer;
extern const CLLocationAccuracy kCLLocationAccuracyThreeKilometers;
// A marker that switches filtering off, so every movement is reported. It is not a distance to do
// arithmetic with.
extern const CLLocationDistance kCLDistanceFilterNone;
extern const double kCLHeadingFilterNone;
// The const binds the pointer, not the text. Check an error's domain with isEqualToString: before
// reading its code, since codes are only unique within a domain.
extern NSString *const kCLErrorDomain;
extern NSString *const kCLErrorUserInfoAlternateRegionKey;

// The delegate protocol names the manager before its interface appears, hence the forward
// declaration. Code that sends messages to a heading or region needs the full interface.
@class CLLocationManager, CLHeading, CLRegion;

// There are no setters, so a fix is complete once initialised. A negative horizontal accuracy
// marks the coordinate as invalid, and a negative course or speed marks that value as unknown, so
// check the sign before use.
@interface CLLocation : NSObject <NSCopying, NSCoding>
- (id)initWithCoordinate:(CLLocationCoordinate2D)coordinate
                altitude:(CLLocationDistance)altitude
      horizontalAccuracy:(CLLocationAccuracy)hAccuracy
        verticalAccuracy:(CLLocationAccuracy)vAccuracy
                  course:(CLLocationDirection)course
                   speed:(CLLocationSpeed)speed
               timestamp:(NSDate *)timestamp;
- (id)initWithLatitude:(CLLocationDegrees)latitude longitude:(CLLocationDegrees)longitude;
- (id)initWithCoordinate:(CLLocationCoordinate2D)coordinate
                altitude:(CLLocationDistance)altitude
      horizontalAccuracy:(CLLocationAccuracy)hAccuracy
        verticalAccuracy:(CLLocationAccuracy)vAccuracy
               timestamp:(NSDate *)timestamp;
- (CLLocationCoordinate2D)coordinate;
- (CLLocationDistance)altitude;
- (CLLocationAccuracy)horizontalAccuracy;
- (CLLocationAccuracy)verticalAccuracy;
- (CLLocationDirection)course;
- (CLLocationSpeed)speed;
- (NSDate *)timestamp;
- (CLLocationDistance)distanceFromLocation:(const CLLocation *)location;
- (CLLocationDistance)getDistanceFrom:(const CLLocation *)location;
@end

@protocol CLLocationManagerDelegate <NSObject>
@optional
- (void)locationManager:(CLLocationManager *)manager didChangeAuthorizationStatus:(CLAuthorizationStatus)status;
- (void)locationManager:(CLLocationManager *)manager didFailWithError:(NSError *)error;
- (void)locationManager:(CLLocationManager *)manager
    didUpdateToLocation:(CLLocation *)newLocation
           fromLocation:(CLLocation *)oldLocation;
- (void)locationManager:(CLLocationManager *)manager
    monitoringDidFailForRegion:(CLRegion *)region
                     withError:(NSError *)error;
// The callbacks above are optional, so a sender has to ask respondsToSelector: first; inheriting
// the NSObject protocol makes that call available on the delegate type.
@end

@interface CLLocationManager : NSObject
+ (BOOL)locationServicesEnabled;
+ (CLAuthorizationStatus)authorizationStatus;
+ (BOOL)headingAvailable;
+ (BOOL)significantLocationChangeMonitoringAvailable;
+ (BOOL)regionMonitoringAvailable;
+ (BOOL)regionMonitoringEnabled;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (CLLocationAccuracy)desiredAccuracy;
- (void)setDesiredAccuracy:(CLLocationAccuracy)accuracy;
- (CLLocationDistance)distanceFilter;
- (void)setDistanceFilter:(CLLocationDistance)filter;
- (double)headingFilter;
- (void)setHeadingFilter:(double)filter;
- (NSString *)purpose;
- (void)setPurpose:(NSString *)purpose;
- (CLLocation *)location;
- (CLHeading *)heading;
- (BOOL)headingAvailable;
- (BOOL)locationServicesEnabled;
- (void)startUpdatingLocation;
- (void)stopUpdatingLocation;
- (void)startMonitoringSignificantLocationChanges;
- (void)stopMonitoringSignificantLocationChanges;
- (void)startUpdatingHeading;
- (void)stopUpdatingHeading;
- (void)setPausesLocationUpdatesAutomatically:(BOOL)pauses;
- (BOOL)pausesLocationUpdatesAutomatically;
- (void)setActivityType:(CLActivityType)type;
- (CLActivityType)activityType;
- (void)setAllowsBackgroundLocationUpdates:(BOOL)allows;
- (BOOL)allowsBackgroundLocationUpdates;
- (void)requestWhenInUseAuthorization;
- (void)requestAlwaysAuthorization;
- (CLDeviceOrientation)headingOrientation;
- (void)setHeadingOrientation:(CLDeviceOrientation)orientation;
- (void)dismissHeadingCalibrationDisplay;
- (CLLocationDistance)maximumRegionMonitoringDistance;
- (NSSet *)monitoredRegions;
- (void)startMonitoringForRegion:(CLRegion *)region;
- (void)startMonitoringForRegion:(CLRegion *)region desiredAccuracy:(CLLocationAccuracy)accuracy;
- (void)stopMonitoringForRegion:(CLRegion *)region;
// Each start call has its own stop call, so ending location updates leaves heading updates
// running. The delegate is typed id, so the compiler does not check that it adopts the protocol.
@end

typedef void (^CLGeocodeCompletionHandler)(NSArray *placemarks, NSError *error);

// Results come back through the block, not a return value, so code after the call runs before the
// placemarks exist. Check the placemarks for nil before reading them.
@interface CLGeocoder : NSObject
- (void)reverseGeocodeLocation:(CLLocation *)location completionHandler:(CLGeocodeCompletionHandler)handler;
- (void)geocodeAddressString:(NSString *)address completionHandler:(CLGeocodeCompletionHandler)handler;
- (void)geocodeAddressString:(NSString *)address
                    inRegion:(CLRegion *)region
           completionHandler:(CLGeocodeCompletionHandler)handler;
- (void)geocodeAddressDictionary:(NSDictionary *)address completionHandler:(CLGeocodeCompletionHandler)handler;
- (void)cancelGeocode;
- (BOOL)isGeocoding;
@end
