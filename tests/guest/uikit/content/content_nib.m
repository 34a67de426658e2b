/* Content views decoded from a nib: the scroll views' keys and their truthiness rule, the
   picker's data source, delegate and indicator, the image view's images. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface Owner : NSObject
@end
@implementation Owner
- (NSInteger)numberOfComponentsInPickerView:(UIPickerView *)p { return 3; }
- (NSInteger)pickerView:(UIPickerView *)p numberOfRowsInComponent:(NSInteger)c { return 4; }
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Owner *owner = [[Owner alloc] init];
    NSArray *top = [[NSBundle mainBundle] loadNibNamed:@"Content" owner:owner options:nil];
    for (id o in top) {
        if ([o isKindOfClass:[UIScrollView class]]) {
            UIScrollView *s = o;
            printf("scroll %ld: contentSize %g %g, paging %d, scrollEnabled %d, clips %d, bounces %d\n", (long)[s tag],
                   [s contentSize].width, [s contentSize].height, [s isPagingEnabled], [s isScrollEnabled],
                   [s clipsToBounds], [s bounces]);
        } else if ([o isKindOfClass:[UIPickerView class]]) {
            UIPickerView *p = o;
            printf("picker: height %g, data source is the owner %d, delegate %d, indicator %d, components %ld, "
                   "clips %d\n", [p frame].size.height, [p dataSource] == owner, [p delegate] == owner,
                   [p showsSelectionIndicator], (long)[p numberOfComponents], [p clipsToBounds]);
        } else if ([o isKindOfClass:[UIImageView class]]) {
            UIImageView *v = o;
            printf("image view: image %d, highlighted image %d, same %d\n", [v image] != nil,
                   [v highlightedImage] != nil, [v image] == [v highlightedImage]);
        }
    }
    [pool drain];
    return 0;
}
