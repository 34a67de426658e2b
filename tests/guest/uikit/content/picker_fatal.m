/* A data source answering more components than a picker takes. */
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface Many : NSObject
@end
@implementation Many
- (NSInteger)numberOfComponentsInPickerView:(UIPickerView *)p { return 257; }
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    UIPickerView *p = [[UIPickerView alloc] initWithFrame:CGRectMake(0, 0, 320, 216)];
    [p setDataSource:[[Many alloc] init]];
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_components
    [p selectedRowInComponent:0];
#endif
    [pool drain];
    return 0;
}
