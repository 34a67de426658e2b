// Linker check program (C++): classes whose inline virtual functions, vtables and type
// information both objects define, so the linker keeps one copy of each.
struct Animal {
    virtual ~Animal() {}
    virtual const char *sound() const = 0;
    virtual int legs() const { return 4; }
};

struct Bird : Animal {
    const char *sound() const { return "tweet"; }
    int legs() const { return 2; }
};

Animal *make_dog();
int count_legs(Animal *a);
