// The support routines: function-local statics (also two threads meeting one), the guard calls,
// operator new and delete, the reference-count helpers, the list routines, and 1,000 keys through
// the red-black tree routines checked by a walk and the red-black rules.
#include <cxx_nodes.h>
#include <cxxabi.h>
#include <new>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

// Calls the runtime's support routines directly and prints the values and link states they leave.
// Statics and guards come first, then the heap and counter helpers, then the intrusive containers.
// For lists and trees the library only handles links: Item and Key add a payload to its node base,
// and the code here owns the nodes, chooses the insertion point and checks the result. No
// container class is involved, so the headers have to be set up by hand before use.
static int g_inits;
// The value depends on the count: one run gives 10, and a repeated initialisation would show as
// 20.
static int make_value() { return ++g_inits * 10; }
static int counted() {
    static int value = make_value();
    return value;
}

static void statics() {
    int a = counted(), b = counted(), c = counted();
    printf("static: %d %d %d, initialised %d time(s)\n", a, b, c, g_inits);
    // A guard starts at zero. Acquire returns 1 to the caller that has to run the initialiser, and
    // that caller then owes a release or an abort.
    int guard = 0;
    int first = abi::__cxa_guard_acquire(&guard);
    printf("fresh guard: %d, in progress %d\n", first, ((unsigned char *)&guard)[1]);
    abi::__cxa_guard_release(&guard);
    // Once released the object counts as initialised, so acquire returns 0.
    printf("released guard: %d\n", abi::__cxa_guard_acquire(&guard));
    int other = 0;
    abi::__cxa_guard_acquire(&other);
    // Abort is what happens when an initialiser throws: the guard goes back to its fresh state and
    // the next acquire returns 1 again.
    abi::__cxa_guard_abort(&other);
    printf("aborted guard: %d\n", abi::__cxa_guard_acquire(&other));
}

// Two threads on one static: the second waits while the first initialises it.
static volatile int g_entered, g_slow_inits;
// Sets the flag first and then spins, so that the other thread arrives while the initialiser is
// still running. One run gives 41, a second would give 42.
static int slow_value() {
    g_entered = 1;
    for (volatile int i = 0; i < 3000000; i++) {
    }
    return ++g_slow_inits + 40;
}
static int shared_static() {
    static int value = slow_value();
    return value;
}
static void *thread_main(void *) { return (void *)(long)shared_static(); }

static void threads() {
    pthread_t t;
    pthread_create(&t, 0, thread_main, 0);
    // Waits until the new thread is inside slow_value. Without this, main could get there first or
    // the two might not overlap at all.
    while (!g_entered) {
    }
    // Meets a guard held by the other thread, so the call must block until the initialiser has
    // finished and then read 41 without running it again.
    int mine = shared_static();
    void *theirs = 0;
    pthread_join(t, &theirs);
    printf("two threads: %d %ld, initialised %d time(s)\n", mine, (long)theirs, g_slow_inits);
}

static void heap() {
    // A request for zero bytes must still give a non-null pointer, and blocks alive at the same
    // time must differ.
    void *a = operator new(0), *b = operator new(0);
    void *c = operator new(0, std::nothrow), *d = operator new[](0, std::nothrow);
    printf("new(0): %s\n", a && b && c && d && a != b && c != d && a != c ? "distinct blocks" : "wrong");
    operator delete(a);
    operator delete(b);
    operator delete(c, std::nothrow);
    operator delete[](d);
    // Deleting null does nothing.
    operator delete(0);
    int *p = new int[4];
    operator delete(p + 1);
    printf("delete of a pointer inside a block returned\n");
    delete[] p;
    volatile int word = 1;
    // Returns the value from before the addition: 1 here, with 0 left in word. That is how the
    // last owner of a reference count recognises itself.
    int old = __gnu_cxx::__exchange_and_add(&word, -1);
    printf("exchange_and_add: %d, now %d\n", old, word);
    __gnu_cxx::__atomic_add(&word, 5);
    printf("atomic_add: %d\n", word);
}

typedef std::_List_node_base Node;
struct Item : Node {
    int v;
};

// The header is a sentinel without a value, so only nodes other than h are cast to Item. The
// backward walk counts the prev links; its number agrees with the values printed only if both
// directions are intact.
static void print_list(const char *what, Node *h) {
    printf("%s:", what);
    for (Node *n = h->_M_next; n != h; n = n->_M_next) printf(" %d", static_cast<Item *>(n)->v);
    int back = 0;
    for (Node *n = h->_M_prev; n != h; n = n->_M_prev) back++;
    printf(" (%d back)\n", back);
}

static void lists() {
    Node h, other;
    // An empty list is a header linked to itself in both directions. swap and reverse have to keep
    // that form.
    h._M_next = h._M_prev = &h;
    other._M_next = other._M_prev = &other;
    Node::swap(h, other);
    printf("swap of empties: %s\n", h._M_next == &h && other._M_prev == &other ? "unchanged" : "changed");
    h.reverse();
    printf("reverse of empty: %s\n", h._M_next == &h && h._M_prev == &h ? "self-linked" : "broken");
    Item items[5];
    for (int i = 0; i < 5; i++) {
        items[i].v = i;
        // hook places the node before its argument. Before the header means at the end, so the
        // order is 0 1 2 3 4.
        items[i].hook(&h);
    }
    print_list("hooked", &h);
    items[2].unhook();
    print_list("unhooked 2", &h);
    // Moves the half-open range from 3 up to but not including 4 in front of 0: 0 1 3 4 becomes 3
    // 0 1 4.
    items[0].transfer(&items[3], &items[4]);
    print_list("transferred 3 before 0", &h);
    // The range is only 1, which already stands before 4. Destination and range end are the same
    // node, a case that must leave the links alone.
    items[4].transfer(&items[1], &items[4]);
    print_list("transfer to last", &h);
    h.reverse();
    print_list("reversed", &h);
    // other is empty and h is not. The first and last nodes must be relinked to the new header,
    // and h must end up linked to itself.
    Node::swap(h, other);
    print_list("swapped into other", &other);
    printf("old header: %s\n", h._M_next == &h && h._M_prev == &h ? "self-linked" : "linked");
}

typedef std::_Rb_tree_node_base Rb;
struct Key : Rb {
    int key;
};

// Checks a subtree and returns its black height through black. A missing child counts as 1, so a
// single black node gives 2. It fails on a wrong parent link, a red node with a red child, or
// sides of unequal black height; black is then not to be relied on.
static bool rb_ok(Rb *n, Rb *parent, int &black) {
    if (!n) {
        black = 1;
        return true;
    }
    if (n->_M_parent != parent) return false;
    if (n->_M_color == std::_S_red && ((n->_M_left && n->_M_left->_M_color == std::_S_red) ||
                                       (n->_M_right && n->_M_right->_M_color == std::_S_red)))
        return false;
    int lb, rb;
    if (!rb_ok(n->_M_left, n, lb) || !rb_ok(n->_M_right, n, rb) || lb != rb) return false;
    black = lb + (n->_M_color == std::_S_black);
    return true;
}

// Walks from the leftmost node until increment returns the header. last starts at -1 because keys
// are not negative, and an equal neighbour counts as unsorted. An empty tree passes the rules with
// black height 1.
static void check_tree(const char *what, Rb &header) {
    int count = 0, last = -1;
    bool sorted = true;
    for (Rb *n = header._M_left; n != &header; n = std::_Rb_tree_increment(n)) {
        int k = static_cast<Key *>(n)->key;
        if (k <= last) sorted = false;
        last = k;
        count++;
    }
    int black = 0;
    Rb *root = header._M_parent;
    bool rules = rb_ok(root, &header, black) && (!root || root->_M_color == std::_S_black);
    Rb *rightmost = std::_Rb_tree_decrement(&header);
    printf("%s: %d nodes, %s, %s, black height %d, last %s\n", what, count, sorted ? "sorted" : "unsorted",
           rules ? "red-black" : "broken", black, rightmost == header._M_right ? "rightmost" : "wrong");
}

// Goes down to a free child slot; equal keys go right. In an empty tree the loop does not run, so
// the parent is the header and left stays true, which tells the routine to set the root and both
// ends.
static void insert(Rb &header, Key *x) {
    Rb *p = &header, *n = header._M_parent;
    bool left = true;
    while (n) {
        p = n;
        left = x->key < static_cast<Key *>(n)->key;
        n = left ? n->_M_left : n->_M_right;
    }
    std::_Rb_tree_insert_and_rebalance(left, x, p, header);
}

static void trees() {
    Rb header;
    // Header and root are each other's parent, so links alone cannot tell them apart. The red
    // header against a black root lets decrement recognise the header and return the rightmost
    // node.
    header._M_color = std::_S_red;
    header._M_parent = 0;
    header._M_left = header._M_right = &header;
    Key only;
    only.key = 1;
    insert(header, &only);
    printf("first node: root %s, leftmost %s, rightmost %s, %s\n", header._M_parent == &only ? "yes" : "no",
           header._M_left == &only ? "yes" : "no", header._M_right == &only ? "yes" : "no",
           only._M_color == std::_S_black ? "black" : "red");
    printf("increment of the only node: %s\n", std::_Rb_tree_increment(&only) == &header ? "header" : "other");
    // Only unlinks the node and returns it; the storage stays with the caller. The header must be
    // back in its empty state, since the same one is used for the next thousand keys.
    Rb *gone = std::_Rb_tree_rebalance_for_erase(&only, header);
    printf("erased only node: returned %s, root %p, ends %s\n", gone == &only ? "it" : "other", (void *)header._M_parent,
           header._M_left == &header && header._M_right == &header ? "header" : "nodes");

    static Key keys[1000];
    unsigned seed = 12345;
    for (int i = 0; i < 1000; i++) {
        seed = seed * 1103515245u + 12345u;
        // 7919 has no common factor with 1000, so i * 7919 % 1000 takes each value from 0 to 999
        // once. i = 1 gives 919 and i = 2 gives 838. Times 1000 plus a remainder below 1000, the
        // keys are distinct and arrive out of order.
        keys[i].key = int(i * 7919 % 1000 * 1000 + (seed >> 16) % 1000);
        insert(header, &keys[i]);
    }
    check_tree("inserted", header);
    // Erases the even indexes, which leaves 500 nodes scattered over the key range.
    for (int i = 0; i < 1000; i += 2) std::_Rb_tree_rebalance_for_erase(&keys[i], header);
    check_tree("half erased", header);
}

int main() {
    statics();
    threads();
    heap();
    lists();
    trees();
    return 0;
}
