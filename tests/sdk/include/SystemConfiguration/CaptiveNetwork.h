// SystemConfiguration's captive-network functions.
#include <CoreFoundation/CoreFoundation.h>

extern const CFStringRef kCNNetworkInfoKeySSIDData;
extern const CFStringRef kCNNetworkInfoKeySSID;
extern const CFStringRef kCNNetworkInfoKeyBSSID;
Boolean CNSetSupportedSSIDs(CFArrayRef ssidArray);
Boolean CNMarkPortalOnline(CFStringRef interfaceName);
Boolean CNMarkPortalOffline(CFStringRef interfaceName);
CFArrayRef CNCopySupportedInterfaces(void);
CFDictionaryRef CNCopyCurrentNetworkInfo(CFStringRef interfaceName);
