/* Linker check program (Objective-C): the classes shared by shapes.m and objc_main.m. */
#import <Foundation/Foundation.h>

@protocol Named
- (NSString *)name;
@end

@interface Shape : NSObject <Named>
@property (nonatomic, assign) int sides;
@property (nonatomic, copy) NSString *label;
- (int)area;
@end

@interface Square : Shape
@end

@interface Shape (Describe)
- (NSString *)describe;
@end
