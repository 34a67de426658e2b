/* Guest SDK: bundles: the app's own folder and other bundle folders, their info dictionaries, resources
   found through the localization folders, and localized strings. */
#ifndef _VH_NSBUNDLE_H
#define _VH_NSBUNDLE_H
#include <Foundation/Foundation.h>
#include <Foundation/NSURL.h>

/* Finds files, localized strings and info dictionary values inside a bundle folder. A bundle is
   obtained from a path, URL or identifier, or as the main bundle, and its lookups then take a
   resource name and extension separately. A resource that isn't found gives nil, so the result
   must be checked before use. The localized string macros at the end go through the main bundle,
   so strings kept in another bundle need a direct call on that bundle. */
@interface NSBundle : NSObject
+ (NSBundle *)mainBundle;
+ (NSBundle *)bundleWithPath:(NSString *)path;
+ (NSBundle *)bundleWithIdentifier:(NSString *)identifier;
+ (NSBundle *)bundleWithURL:(NSURL *)url;
+ (NSArray *)preferredLocalizationsFromArray:(NSArray *)localizationsArray;
+ (NSArray *)preferredLocalizationsFromArray:(NSArray *)localizationsArray forPreferences:(NSArray *)preferencesArray;
+ (NSArray *)allBundles;
+ (NSArray *)allFrameworks;
- (NSString *)pathForAuxiliaryExecutable:(NSString *)executableName;
- (NSURL *)URLForAuxiliaryExecutable:(NSString *)executableName;
- (Class)principalClass;
- (id)initWithPath:(NSString *)path;
- (NSString *)bundlePath;
- (NSURL *)bundleURL;
- (NSString *)resourcePath;
- (NSString *)executablePath;
- (NSString *)bundleIdentifier;
- (NSDictionary *)infoDictionary;
- (NSDictionary *)localizedInfoDictionary;
- (id)objectForInfoDictionaryKey:(NSString *)key;
- (BOOL)load;
- (BOOL)isLoaded;
- (NSString *)pathForResource:(NSString *)name ofType:(NSString *)ext;
- (NSString *)pathForResource:(NSString *)name ofType:(NSString *)ext inDirectory:(NSString *)subpath;
- (NSURL *)URLForResource:(NSString *)name withExtension:(NSString *)ext;
- (NSArray *)pathsForResourcesOfType:(NSString *)ext inDirectory:(NSString *)subpath;
- (NSArray *)localizations;
- (NSArray *)preferredLocalizations;
- (NSString *)localizedStringForKey:(NSString *)key value:(NSString *)value table:(NSString *)tableName;
- (NSArray *)loadNibNamed:(NSString *)name owner:(id)owner options:(NSDictionary *)options;
/* A nil table name selects the Localizable table. The macros below discard their comment argument,
   which serves only people and tools that read the source. */
@end

#define NSLocalizedString(key, comment) [[NSBundle mainBundle] localizedStringForKey:(key) value:@"" table:nil]
#define NSLocalizedStringFromTable(key, tbl, comment) \
    [[NSBundle mainBundle] localizedStringForKey:(key) value:@"" table:(tbl)]

#endif
