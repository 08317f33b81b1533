#pragma once

#include "ObjectListIterator.h"

class Object;

const int MAX_OBJECTS = 5000;

// A fixed-capacity list of object pointers it does not own; copies are snapshots.
class ObjectList {
public:
    ObjectList() : count(0) {}
    ObjectList(const ObjectList& other);
    ObjectList& operator=(const ObjectList& other);
    ~ObjectList() {}

    // Inline: the collision queries insert every object they find, hundreds of thousands a pass.
    int insert(Object* p_o) {
        if (isFull())
            return -1;
        list[count++] = p_o;
        return 0;
    }
    int remove(Object* p_o);
    void clear() { count = 0; }
    int getCount() const { return count; }
    bool isEmpty() const { return count <= 0; }
    bool isFull() const { return count == MAX_OBJECTS; }
    ObjectListIterator createIterator() const { return ObjectListIterator(this); }

private:
    friend class ObjectListIterator;

    int count;
    Object* list[MAX_OBJECTS];
};

inline bool ObjectListIterator::isDone() const { return index == p_list->count; }

inline Object* ObjectListIterator::currentObject() const { return p_list->list[index]; }
