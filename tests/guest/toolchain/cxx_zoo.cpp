// Linker check program (C++), second object: another class and the shared inline classes.
#include "animals.h"

struct Dog : Animal {
    const char *sound() const { return "woof"; }
};

Animal *make_dog() { return new Dog; }
int count_legs(Animal *a) { Bird b; return a->legs() + b.legs(); }
