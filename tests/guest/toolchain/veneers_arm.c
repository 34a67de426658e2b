/* ARM code in a Thumb program: a callee of Thumb tail calls, and tail calls into Thumb code. */
int thumb_inc(int x);
int thumb_neg(int x);

__attribute__((target("arm"))) int arm_twice(int x) { return 2 * x; }
/* Each ends in b to a Thumb function. */
__attribute__((target("arm"))) int arm_then_inc(int x) { return thumb_inc(x * 10); }
__attribute__((target("arm"))) int arm_then_neg(int x) { return thumb_neg(x + 100); }
