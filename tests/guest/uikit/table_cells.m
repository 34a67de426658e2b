/* UITableViewCell from the app's side: the setup, the labels made on first use with their fonts
   and colours, the layout beside the accessory and the image, selection telling the labels, reuse
   and the owned views. One line per case. */
#import <UIKit/UIKit.h>
#include <objc/runtime.h>
#include <stdio.h>

static int highlight_calls;
static IMP original_set_highlighted;
static void counting_set_highlighted(id self, SEL cmd, BOOL on) {
    highlight_calls++;
    ((void (*)(id, SEL, BOOL))original_set_highlighted)(self, cmd, on);
}

static void frame(const char *label, UIView *v) {
    CGRect f = v.frame;
    printf("%s: (%g, %g, %g, %g)\n", label, f.origin.x, f.origin.y, f.size.width, f.size.height);
}
static void colour(const char *label, UIColor *c) {
    CGFloat r = -1, g = -1, b = -1, a = -1;
    [c getRed:&r green:&g blue:&b alpha:&a];
    printf("%s: %.2f %.2f %.2f %.2f\n", label, r, g, b, a);
}
static void label_look(const char *label, UILabel *l) {
    printf("%s: font %g %s", label, l.font.pointSize, [l.font.fontName UTF8String]);
    colour(", text", l.textColor);
}

@interface MyCell : UITableViewCell
@end
@implementation MyCell
- (UILabel *)textLabel {
    printf("MyCell textLabel override\n");
    return [super textLabel];
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Method m = class_getInstanceMethod([UILabel class], @selector(setHighlighted:));
    original_set_highlighted = method_setImplementation(m, (IMP)counting_set_highlighted);

    UITableViewCell *c = [[UITableViewCell alloc] initWithStyle:UITableViewCellStyleSubtitle reuseIdentifier:@"Cell"];
    frame("style 3 cell", c);
    frame("content view", c.contentView);
    printf("content mask %u, class %s, subviews of content %u, selection style %d\n",
           (unsigned)c.contentView.autoresizingMask, object_getClassName(c.contentView),
           (unsigned)c.contentView.subviews.count, (int)c.selectionStyle);
    colour("background", c.backgroundColor);
    printf("reuseIdentifier equal %d, a new string %d\n", [c.reuseIdentifier isEqual:@"Cell"],
           c.reuseIdentifier != c.reuseIdentifier);
    label_look("subtitle text", c.textLabel);
    label_look("subtitle detail", c.detailTextLabel);
    printf("labels in content view %u\n", (unsigned)c.contentView.subviews.count);
    [c release];

    UITableViewCell *d = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
    printf("style 0: detail nil %d, subviews of content %u, identifier nil %d\n", d.detailTextLabel == nil,
           (unsigned)d.contentView.subviews.count, d.reuseIdentifier == nil);
    printf("text before any label: nil %d, label made %d\n", d.text == nil, d.contentView.subviews.count == 1);
    label_look("default text", d.textLabel);
    colour("default highlighted", d.textLabel.highlightedTextColor);
    UITableViewCell *v1 = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleValue1 reuseIdentifier:nil] autorelease];
    printf("style 1 detail twice same %d\n", v1.detailTextLabel == v1.detailTextLabel);
    label_look("value1 text", v1.textLabel);
    label_look("value1 detail", v1.detailTextLabel);
    UITableViewCell *v2 = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleValue2 reuseIdentifier:nil] autorelease];
    label_look("value2 text", v2.textLabel);
    label_look("value2 detail", v2.detailTextLabel);

    /* Frames before and after layout, per style. */
    frame("label before layout", d.textLabel);
    d.accessoryType = UITableViewCellAccessoryDisclosureIndicator;
    [d layoutSubviews];
    frame("disclosure: content", d.contentView);
    frame("disclosure: text", d.textLabel);
    UIView *acc = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 30, 30)] autorelease];
    d.accessoryView = acc;
    [d layoutSubviews];
    frame("accessory view", acc);
    frame("accessory view: content", d.contentView);
    printf("accessory view is a subview of the cell %d, retain count %u\n", acc.superview == d, (unsigned)[acc retainCount]);
    d.accessoryView = acc;
    printf("same accessory view again: retain count %u\n", (unsigned)[acc retainCount]);
    d.accessoryView = nil;
    printf("accessory view removed: superview nil %d, retain count %u\n", acc.superview == nil, (unsigned)[acc retainCount]);
    [v1 layoutSubviews];
    frame("value1 text", v1.textLabel);
    frame("value1 detail", v1.detailTextLabel);
    printf("value1 detail alignment %d\n", (int)v1.detailTextLabel.textAlignment);
    [v2 layoutSubviews];
    frame("value2 text", v2.textLabel);
    frame("value2 detail", v2.detailTextLabel);
    printf("value2 text alignment %d\n", (int)v2.textLabel.textAlignment);
    UITableViewCell *s3 = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleSubtitle reuseIdentifier:nil] autorelease];
    s3.textLabel.text = @"a";
    s3.detailTextLabel.text = @"b";
    [s3 layoutSubviews];
    frame("subtitle text", s3.textLabel);
    frame("subtitle detail", s3.detailTextLabel);

    /* An image beside the text: scaled to at most the cell's height, the text 20 points after it. */
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 40), NO, 2);
    UIImage *small = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(100, 100), NO, 1);
    UIImage *big = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    UITableViewCell *ic = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
    ic.textLabel.text = @"x";
    ic.image = small;
    printf("image forwarded to the image view %d, image view in the content view %d\n", ic.imageView.image == small,
           ic.imageView.superview == ic.contentView);
    [ic layoutSubviews];
    frame("80 x 80 pixels at scale 2", ic.imageView);
    frame("text after it", ic.textLabel);
    ic.imageView.image = big;
    [ic layoutSubviews];
    frame("100 x 100 points", ic.imageView);
    frame("text after it", ic.textLabel);

    /* Selection tells the labels once per change; prepareForReuse clears only the flags. */
    highlight_calls = 0;
    [v1 setSelected:YES];
    [v1 setSelected:YES animated:NO];
    printf("selected twice: %d setHighlighted: calls, selected %d, label highlighted %d\n", highlight_calls,
           v1.isSelected, [v1.textLabel isHighlighted]);
    v1.highlighted = YES;
    [v1 prepareForReuse];
    printf("after prepareForReuse: selected %d highlighted %d, label still highlighted %d\n", v1.isSelected,
           v1.isHighlighted, [v1.textLabel isHighlighted]);
    highlight_calls = 0;
    UITableViewCell *bare = [[[UITableViewCell alloc] initWithFrame:CGRectMake(0, 0, 100, 20)] autorelease];
    [bare setSelected:YES];
    printf("selecting a cell without labels: %d calls, labels made %u\n", highlight_calls,
           (unsigned)bare.contentView.subviews.count);

    /* Forwarding goes through the cell's own textLabel. */
    MyCell *mine = [[[MyCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
    mine.text = @"forwarded";
    printf("forwarded text: %s\n", [mine.textLabel.text UTF8String]);

    [pool release];
    return 0;
}
