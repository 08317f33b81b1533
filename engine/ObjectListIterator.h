#pragma once

class Object;
class ObjectList;

// Walks an ObjectList front to back, reading its live count, so elements appended during
// the walk are visited too.
class ObjectListIterator {
public:
    explicit ObjectListIterator(const ObjectList* p_init_list) : index(0), p_list(p_init_list) {}
    ~ObjectListIterator() {}

    void first() { index = 0; }
    void next() { index++; }
    bool isDone() const;
    Object* currentObject() const;

private:
    int index;
    const ObjectList* p_list;
};
