/* Weak references as automatic reference counting compiles them: __weak locals and weak
   properties read nil once their object is gone; blocks capture strongly and weakly. */
#import <Foundation/Foundation.h>
#include <stdio.h>

@interface Node : NSObject
@property (nonatomic, weak) Node *parent;
@property (nonatomic, strong) Node *child;
@property (nonatomic, assign) int tag;
@end

@implementation Node
- (void)dealloc {
    printf("dealloc node %d\n", self.tag);
}
@end

static Node *make(int tag) {
    Node *n = [Node new];
    n.tag = tag;
    return n;
}

int main(void) {
    @autoreleasepool {
        __weak Node *weak_local;
        @autoreleasepool {
            Node *strong = make(1);
            weak_local = strong;
            printf("weak local while alive: %d\n", weak_local.tag);
        }
        printf("weak local after release: %s\n", weak_local ? "set" : "nil");

        Node *orphan;
        @autoreleasepool {
            Node *root = make(2);
            root.child = make(3);
            root.child.parent = root;
            printf("child's parent: %d\n", root.child.parent.tag);
            orphan = root.child;
        }
        printf("orphan's parent after its pool: %s\n", orphan.parent ? "set" : "nil");
        orphan = nil;

        __weak Node *weak_captured;
        void (^strong_block)(void);
        void (^weak_block)(void);
        @autoreleasepool {
            Node *captured = make(4);
            weak_captured = captured;
            strong_block = ^{ printf("strong block sees %d\n", captured.tag); };
            weak_block = ^{ printf("weak block sees %s\n", weak_captured ? "node" : "nil"); };
        }
        strong_block();
        weak_block();
        strong_block = nil;
        weak_block();
    }
    printf("done\n");
    return 0;
}
