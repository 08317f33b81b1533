#include "ObjectList.h"

#include <algorithm>

// Copies cost what the list holds, not its capacity: slots past the count are never read.
ObjectList::ObjectList(const ObjectList& other) : count(other.count) {
    std::copy(other.list, other.list + other.count, list);
}

ObjectList& ObjectList::operator=(const ObjectList& other) {
    if (this != &other) {
        count = other.count;
        std::copy(other.list, other.list + other.count, list);
    }
    return *this;
}

int ObjectList::remove(Object* p_o) {
    Object** const end = list + count;
    Object** const found = std::find(list, end, p_o);
    if (found == end)
        return -1;
    std::copy(found + 1, end, found);
    count--;
    return 0;
}
