// The GNU library's out-of-line node routines behind std::list, std::map and std::set, and its
// reference-count helpers, for programs that link nodes themselves.
#pragma once

namespace std {
struct _List_node_base {
  _List_node_base* _M_next;
  _List_node_base* _M_prev;
  static void swap(_List_node_base& x, _List_node_base& y);
  void transfer(_List_node_base* first, _List_node_base* last);
  void reverse();
  void hook(_List_node_base* position);
  void unhook();
};

enum _Rb_tree_color { _S_red = false, _S_black = true };
struct _Rb_tree_node_base {
  _Rb_tree_color _M_color;
  _Rb_tree_node_base* _M_parent;
  _Rb_tree_node_base* _M_left;
  _Rb_tree_node_base* _M_right;
};
_Rb_tree_node_base* _Rb_tree_increment(_Rb_tree_node_base* x);
const _Rb_tree_node_base* _Rb_tree_increment(const _Rb_tree_node_base* x);
_Rb_tree_node_base* _Rb_tree_decrement(_Rb_tree_node_base* x);
const _Rb_tree_node_base* _Rb_tree_decrement(const _Rb_tree_node_base* x);
void _Rb_tree_insert_and_rebalance(bool insert_left, _Rb_tree_node_base* x, _Rb_tree_node_base* p,
                                   _Rb_tree_node_base& header);
_Rb_tree_node_base* _Rb_tree_rebalance_for_erase(_Rb_tree_node_base* z, _Rb_tree_node_base& header);
}  // namespace std

namespace __gnu_cxx {
int __exchange_and_add(volatile int* word, int value);
void __atomic_add(volatile int* word, int value);
}  // namespace __gnu_cxx
