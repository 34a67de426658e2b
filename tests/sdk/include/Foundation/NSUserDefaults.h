/* Guest SDK: user defaults and the key-value store. */
#ifndef _VH_NSUSERDEFAULTS_H
#define _VH_NSUSERDEFAULTS_H
#include <Foundation/Foundation.h>

/* Declares two key-value stores with much the same interface: one for settings kept on the device,
   one for small values shared between a user's devices. Both are reached through a class method
   that returns a shared instance, and both take property list values under string keys. */
@class NSData;

@interface NSUserDefaults : NSObject
+ (NSUserDefaults *)standardUserDefaults;
- (id)objectForKey:(NSString *)key;
- (NSString *)stringForKey:(NSString *)key;
- (NSArray *)arrayForKey:(NSString *)key;
- (NSDictionary *)dictionaryForKey:(NSString *)key;
- (NSData *)dataForKey:(NSString *)key;
- (NSInteger)integerForKey:(NSString *)key;
- (float)floatForKey:(NSString *)key;
- (double)doubleForKey:(NSString *)key;
- (BOOL)boolForKey:(NSString *)key;
- (void)setObject:(id)value forKey:(NSString *)key;
- (id)valueForKey:(NSString *)key;
- (void)setValue:(id)value forKey:(NSString *)key;
- (void)setInteger:(NSInteger)value forKey:(NSString *)key;
- (void)setBool:(BOOL)value forKey:(NSString *)key;
- (void)setFloat:(float)value forKey:(NSString *)key;
- (void)setDouble:(double)value forKey:(NSString *)key;
- (void)removeObjectForKey:(NSString *)key;
- (void)registerDefaults:(NSDictionary *)values;
- (NSDictionary *)dictionaryRepresentation;
- (BOOL)synchronize;
/* Registered defaults are a fallback and are not saved, so register them at each launch before the
   first read. With 5 registered, integerForKey: gives 5; after setInteger:0 it gives 0, and after
   removeObjectForKey: it gives 5 again. */
@end

@interface NSUbiquitousKeyValueStore : NSObject
+ (NSUbiquitousKeyValueStore *)defaultStore;
- (id)objectForKey:(NSString *)key;
- (NSString *)stringForKey:(NSString *)key;
- (NSArray *)arrayForKey:(NSString *)key;
- (NSDictionary *)dictionaryForKey:(NSString *)key;
- (NSData *)dataForKey:(NSString *)key;
- (long long)longLongForKey:(NSString *)key;
- (double)doubleForKey:(NSString *)key;
- (BOOL)boolForKey:(NSString *)key;
- (void)setObject:(id)value forKey:(NSString *)key;
- (void)setString:(NSString *)value forKey:(NSString *)key;
- (void)setLongLong:(long long)value forKey:(NSString *)key;
- (void)setDouble:(double)value forKey:(NSString *)key;
- (void)setBool:(BOOL)value forKey:(NSString *)key;
- (void)removeObjectForKey:(NSString *)key;
- (NSDictionary *)dictionaryRepresentation;
- (BOOL)synchronize;
/* There is no registered fallback here: a missing number reads as 0, so use objectForKey: to tell
   it from a stored 0. */
@end
#endif
