/* UIControl's registrations and dispatch, and the touch rules, with a logging target and a
   stand-in touch that answers locationInView:. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <string.h>

static UIControl *control;
static id theEvent;
static char log_line[512];

static const char *name_of(id o) {
    if (o == nil) return "nil";
    if (o == control) return "control";
    if (o == theEvent) return "event";
    return "other";
}
static void note(const char *text) {
    if (log_line[0]) strlcat(log_line, " ", sizeof log_line);
    strlcat(log_line, text, sizeof log_line);
}
static void flush(const char *label) {
    printf("%s: %s\n", label, log_line[0] ? log_line : "(nothing)");
    log_line[0] = 0;
}

@interface Target : NSObject {
@public
    UIControl *watched;
}
@end
@implementation Target
- (void)fire0 { note("fire0()"); }
- (void)fire1:(id)a { char b[64]; snprintf(b, sizeof b, "fire1(%s)", name_of(a)); note(b); }
- (void)fire2:(id)a event:(id)e { char b[64]; snprintf(b, sizeof b, "fire2(%s,%s)", name_of(a), name_of(e)); note(b); }
- (void)fire3:(id)a event:(id)e more:(id)m { char b[64]; snprintf(b, sizeof b, "fire3(%s,%s)", name_of(a), name_of(e)); note(b); }
- (void)down { note("down"); }
- (void)inside { note("inside"); }
- (void)outside { note("outside"); }
- (void)adder {
    note("adder");
    [watched addTarget:self action:@selector(fire0) forControlEvents:0x40];
}
- (void)remover {
    note("remover");
    [watched removeTarget:self action:@selector(late) forControlEvents:0x40];
}
- (void)late { note("late"); }
@end

@interface FakeTouch : NSObject {
@public
    CGPoint at;
    UIView *asked;
}
@end
@implementation FakeTouch
- (CGPoint)locationInView:(UIView *)view { asked = view; return at; }
@end

@interface Parent : UIView
@end
@implementation Parent
- (void)touchesMoved:(NSSet *)t withEvent:(UIEvent *)e { note("parent got touchesMoved"); }
@end

/* A control that overrides the tracking hooks: continue answers NO from its second move on, and
   begin answers what refuse says. */
@interface Tracker : UIControl {
@public
    int moves;
    BOOL refuse;
}
@end
@implementation Tracker
- (BOOL)beginTrackingWithTouch:(UITouch *)touch withEvent:(UIEvent *)event {
    note(touch ? "begin(touch)" : "begin(nil)");
    return !refuse;
}
- (BOOL)continueTrackingWithTouch:(UITouch *)touch withEvent:(UIEvent *)event {
    char b[48];
    snprintf(b, sizeof b, "continue(inside %d)", [self isTouchInside]);
    note(b);
    return ++moves < 2;
}
- (void)endTrackingWithTouch:(UITouch *)touch withEvent:(UIEvent *)event { note("end"); }
@end

static void list_actions(const char *label, UIControl *c, id target, UIControlEvents events) {
    NSArray *a = [c actionsForTarget:target forControlEvent:events];
    printf("%s: %s\n", label, a ? [[a componentsJoinedByString:@","] UTF8String] : "nil");
}

static UIControl *fresh(CGRect frame) {
    [control release];
    control = [[UIControl alloc] initWithFrame:frame];
    return control;
}

static void end_at(Target *t, float x, float y, const char *label) {
    FakeTouch *touch = [[FakeTouch alloc] init];
    touch->at = CGPointMake(x, y);
    [control touchesEnded:[NSSet setWithObject:touch] withEvent:theEvent];
    if (touch->asked != control) note("(locationInView: not asked with the control)");
    char b[96];
    snprintf(b, sizeof b, "end at (%g, %g)", x, y);
    flush(label ? label : b);
    [touch release];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    theEvent = [[NSObject alloc] init];
    Target *t = [[Target alloc] init];

    fresh(CGRectMake(0, 0, 100, 40));
    printf("untouched: enabled %d, selected %d, alignments %d %d\n", [control isEnabled], [control isSelected],
           (int)[control contentHorizontalAlignment], (int)[control contentVerticalAlignment]);

    [control addTarget:t action:@selector(fire0) forControlEvents:0x40];
    [control addTarget:t action:@selector(fire1:) forControlEvents:0x40];
    [control addTarget:t action:@selector(fire2:event:) forControlEvents:0x40];
    [control addTarget:t action:@selector(fire3:event:more:) forControlEvents:0x40];
    [control sendActionsForControlEvents:0x40];
    flush("colons 0 to 3, nil event");
    [control sendActionsForControlEvents:0x1000];
    flush("no shared bit");

    fresh(CGRectMake(0, 0, 100, 40));
    [control addTarget:t action:@selector(fire0) forControlEvents:0x40];
    [control addTarget:t action:@selector(fire0) forControlEvents:0x40];
    [control addTarget:t action:@selector(fire1:) forControlEvents:0];
    [control addTarget:nil action:@selector(fire0) forControlEvents:0x40];
    [control sendActionsForControlEvents:0xFFFFFFFF];
    flush("duplicate twice, mask 0 and nil target silent");

    fresh(CGRectMake(0, 0, 100, 40));
    [control addTarget:t action:@selector(fire0) forControlEvents:0x41];
    [control addTarget:t action:@selector(fire1:) forControlEvents:0x80];
    [control removeTarget:t action:@selector(fire0) forControlEvents:0x40];
    [control sendActionsForControlEvents:0xFFFFFFFF];
    flush("0x41 removed by 0x40, 0x80 kept");
    [control addTarget:t action:@selector(fire0) forControlEvents:0x40];
    [control removeTarget:nil action:@selector(fire1:) forControlEvents:0xFFFFFFFF];
    [control sendActionsForControlEvents:0xFFFFFFFF];
    flush("nil target, one action removed");
    [control addTarget:t action:@selector(fire1:) forControlEvents:0x40];
    [control removeTarget:t action:NULL forControlEvents:0x40];
    [control sendActionsForControlEvents:0xFFFFFFFF];
    flush("NULL action, target's all removed");
    [control addTarget:t action:@selector(fire0) forControlEvents:0x40];
    [control addTarget:theEvent action:@selector(fire0) forControlEvents:0x40];
    [control removeTarget:nil action:NULL forControlEvents:0xFFFFFFFF];
    [control sendActionsForControlEvents:0xFFFFFFFF];
    flush("nil, NULL, all bits empty the list");

    fresh(CGRectMake(0, 0, 100, 40));
    t->watched = control;
    [control addTarget:t action:@selector(adder) forControlEvents:0x40];
    [control addTarget:t action:@selector(remover) forControlEvents:0x40];
    [control addTarget:t action:@selector(late) forControlEvents:0x40];
    [control sendActionsForControlEvents:0x40];
    flush("dispatch walks a copy");
    [control sendActionsForControlEvents:0x40];
    flush("next dispatch");

    /* Touches: highlight, touch down, then up inside or outside by the first touch's location. */
    fresh(CGRectMake(10, 10, 100, 40));
    [control addTarget:t action:@selector(down) forControlEvents:0x1];
    [control addTarget:t action:@selector(inside) forControlEvents:0x40];
    [control addTarget:t action:@selector(outside) forControlEvents:0x80];
    [control addTarget:t action:@selector(fire2:event:) forControlEvents:0x1];
    FakeTouch *touch = [[FakeTouch alloc] init];
    [control touchesBegan:[NSSet setWithObject:touch] withEvent:theEvent];
    flush("touch began with the event");
    end_at(t, 0, 0, NULL);
    end_at(t, 99.9f, 39.9f, NULL);
    end_at(t, 100, 20, NULL);
    end_at(t, 50, 40, NULL);
    end_at(t, -0.01f, 20, NULL);
    end_at(t, 50, -0.01f, NULL);
    [control touchesEnded:[NSSet set] withEvent:theEvent];
    flush("empty set");
    [control setBounds:CGRectMake(0, 0, -100, 40)];
    end_at(t, -50, 20, "negative width, (-50, 20)");
    end_at(t, 50, 20, "negative width, (50, 20)");
    [control setBounds:CGRectMake(0, 0, 100, 40)];

    [control setEnabled:NO];
    [control touchesBegan:[NSSet setWithObject:touch] withEvent:nil];
    end_at(t, 5, 5, "disabled still sends");
    printf("enabled after setEnabled:NO %d\n", [control isEnabled]);

    Parent *parent = [[Parent alloc] initWithFrame:CGRectMake(0, 0, 200, 200)];
    [parent addSubview:control];
    [control touchesMoved:[NSSet setWithObject:touch] withEvent:theEvent];
    flush("touchesMoved swallowed");
    [parent touchesMoved:[NSSet setWithObject:touch] withEvent:theEvent];
    flush("the parent itself");
    [parent release];

    /* Without a shared application sendAction:to:forEvent: reaches nobody. */
    [control sendAction:@selector(fire0) to:t forEvent:theEvent];
    flush("sendAction:to:forEvent: without an application");

    [control setSelected:YES];
    printf("selected %d\n", [control isSelected]);
    /* The highlighted flag of every control: set by the app, and by a touch until it ends. */
    const char *kinds[] = {"UIControl", "UIButton", "UISlider", "UISwitch", "UISegmentedControl", "UIPageControl",
                           "UITextField"};
    for (unsigned i = 0; i < sizeof kinds / sizeof kinds[0]; i++) {
        UIControl *c = [[NSClassFromString([NSString stringWithUTF8String:kinds[i]]) alloc]
            initWithFrame:CGRectMake(0, 0, 40, 40)];
        BOOL before = [c isHighlighted];
        [c setHighlighted:YES];
        BOOL set = [c isHighlighted];
        [c setHighlighted:NO];
        printf("highlighted %s: %d, set %d, cleared %d\n", kinds[i], before, set, [c isHighlighted]);
        [c release];
    }
    [control touchesBegan:[NSSet setWithObject:touch] withEvent:nil];
    printf("highlighted during a touch %d\n", [control isHighlighted]);
    end_at(t, 5, 5, "the highlighted touch ends");
    printf("highlighted after the touch %d\n", [control isHighlighted]);
    [control setContentHorizontalAlignment:2];
    [control setContentVerticalAlignment:1];
    printf("alignments %d %d\n", (int)[control contentHorizontalAlignment], (int)[control contentVerticalAlignment]);

    /* The state as bits: highlighted 1, disabled 2, selected 4, together. */
    fresh(CGRectMake(0, 0, 100, 40));
    unsigned states[5];
    states[0] = (unsigned)[control state];
    [control setHighlighted:YES];
    states[1] = (unsigned)[control state];
    [control setEnabled:NO];
    states[2] = (unsigned)[control state];
    [control setSelected:YES];
    states[3] = (unsigned)[control state];
    [control setHighlighted:NO];
    states[4] = (unsigned)[control state];
    printf("state: %u, highlighted %u, disabled %u, selected %u, unhighlighted %u\n", states[0], states[1], states[2],
           states[3], states[4]);

    /* What the registrations answer: targets with NSNull for nil, the events together, action names. */
    fresh(CGRectMake(0, 0, 100, 40));
    printf("no registrations: targets %u, events 0x%x\n", (unsigned)[[control allTargets] count],
           (unsigned)[control allControlEvents]);
    [control addTarget:t action:@selector(fire0) forControlEvents:0x40];
    [control addTarget:t action:@selector(fire1:) forControlEvents:0x1];
    [control addTarget:t action:@selector(outside) forControlEvents:0x80];
    [control addTarget:nil action:@selector(fire0) forControlEvents:0x1000];
    NSSet *targets = [control allTargets];
    printf("targets: %u, the target %d, NSNull for nil %d; events 0x%x\n", (unsigned)[targets count],
           [targets containsObject:t], [targets containsObject:[NSNull null]], (unsigned)[control allControlEvents]);
    list_actions("actions for 0x40", control, t, 0x40);
    list_actions("actions for 0xC1", control, t, 0xC1);
    list_actions("actions for value changed", control, t, 0x1000);
    list_actions("nil target's actions", control, nil, 0x1000);

    /* Tracking: begin, continue on each move until it answers NO, end only while tracking. */
    Tracker *tracker = [[Tracker alloc] initWithFrame:CGRectMake(0, 0, 100, 40)];
    FakeTouch *away = [[FakeTouch alloc] init];
    away->at = CGPointMake(150, 20);
    touch->at = CGPointMake(10, 10);
    printf("tracker untouched: tracking %d, inside %d\n", [tracker isTracking], [tracker isTouchInside]);
    [tracker touchesBegan:[NSSet setWithObject:touch] withEvent:theEvent];
    printf("began: tracking %d, inside %d\n", [tracker isTracking], [tracker isTouchInside]);
    [tracker touchesMoved:[NSSet setWithObject:away] withEvent:theEvent];
    printf("moved away: tracking %d, inside %d\n", [tracker isTracking], [tracker isTouchInside]);
    [tracker touchesMoved:[NSSet setWithObject:touch] withEvent:theEvent];
    printf("moved back, continue says NO: tracking %d, inside %d\n", [tracker isTracking], [tracker isTouchInside]);
    [tracker touchesMoved:[NSSet setWithObject:away] withEvent:theEvent];
    [tracker touchesEnded:[NSSet setWithObject:touch] withEvent:theEvent];
    flush("after it stopped: no continue, no end");
    tracker->moves = 0;
    [tracker touchesBegan:[NSSet set] withEvent:theEvent];
    [tracker touchesEnded:[NSSet setWithObject:touch] withEvent:theEvent];
    printf("ended while tracking: tracking %d, inside %d\n", [tracker isTracking], [tracker isTouchInside]);
    flush("hooks");
    tracker->refuse = YES;
    [tracker touchesBegan:[NSSet setWithObject:touch] withEvent:theEvent];
    [tracker touchesMoved:[NSSet setWithObject:away] withEvent:theEvent];
    printf("begin refused: tracking %d\n", [tracker isTracking]);
    [tracker touchesEnded:[NSSet setWithObject:away] withEvent:theEvent];
    flush("refused hooks");
    tracker->refuse = NO;
    [tracker touchesBegan:[NSSet setWithObject:touch] withEvent:theEvent];
    [tracker cancelTrackingWithEvent:theEvent];
    printf("cancelled: tracking %d\n", [tracker isTracking]);
    flush("cancel");
    [tracker release];
    [away release];
    [control release];
    control = nil;
    [touch release];
    [t release];
    [pool release];
    return 0;
}
