// A tree whose links lead back to themselves: the tree routines stop instead of climbing forever.
#include <cxx_nodes.h>
#include <stdio.h>

int main() {
    std::_Rb_tree_node_base loop;
    loop._M_color = std::_S_black;
    loop._M_parent = loop._M_left = loop._M_right = &loop;
    printf("walking\n");
    fflush(stdout);
    std::_Rb_tree_increment(&loop);
    printf("not reached\n");
    return 0;
}
