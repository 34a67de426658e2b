// Linker check program (C++): virtual calls, a static constructor, new/delete and a throw.
#include <stdio.h>
#include "animals.h"

struct Announce {
    int value;
    Announce() : value(42) { printf("static constructor\n"); }
    ~Announce() { printf("static destructor\n"); }
};
static Announce announce;

int main() {
    Animal *zoo[2] = {make_dog(), new Bird};
    for (int i = 0; i < 2; i++)
        printf("%s %d %d\n", zoo[i]->sound(), zoo[i]->legs(), count_legs(zoo[i]));
    for (int i = 0; i < 2; i++)
        delete zoo[i];
    try {
        throw announce.value;
    } catch (int e) {
        printf("caught %d\n", e);
    }
    return 0;
}
