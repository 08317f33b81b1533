/*
 * Exercises the fixed-capacity object list through its public calls: inserting up to the limit,
 * removing, clearing, iterating and copying. Most cases fill a list with listOf() or insert() and
 * read it back with contents(), which walks the iterator and compares the number of elements seen
 * with getCount(), so each read-back also checks that the two agree. Fake pointers serve as
 * elements except in the clear case, which needs objects the world knows.
 */
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/WorldManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The list never follows its pointers, so numbered stand-ins do where real objects would
// only cost time.
Object* standIn(int i) {
    // Adding 1 keeps standIn(0) from being a null pointer: 0 becomes address 16 and 1 becomes 32.
    // The result must not be dereferenced, as no object lies behind it.
    return reinterpret_cast<Object*>(static_cast<std::uintptr_t>(i + 1) * 16);
}

ObjectList listOf(const std::vector<Object*>& objects) {
    ObjectList list;
    for (Object* p_o : objects)
        EXPECT_EQ(list.insert(p_o), 0);
    return list;
}

std::vector<Object*> contents(const ObjectList& list) {
    std::vector<Object*> objects;
    for (ObjectListIterator li = list.createIterator(); !li.isDone(); li.next())
        objects.push_back(li.currentObject());
    EXPECT_EQ(objects.size(), static_cast<size_t>(list.getCount()));
    return objects;
}

} // namespace

TEST(ObjectList, HoldsAtMostMaxObjects) {
    ObjectList list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.isFull());
    std::vector<Object*> inserted;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        ASSERT_FALSE(list.isFull()) << i;
        ASSERT_EQ(list.insert(standIn(i)), 0) << i;
        inserted.push_back(standIn(i));
    }
    EXPECT_TRUE(list.isFull());
    // A refused insert returns -1 and must leave both the count and the contents as they were.
    EXPECT_EQ(list.insert(standIn(MAX_OBJECTS)), -1);
    EXPECT_EQ(list.getCount(), MAX_OBJECTS);
    EXPECT_EQ(contents(list), inserted);

    const ObjectList full_copy = list;
    EXPECT_EQ(contents(full_copy), inserted);

    // Removing the first element moves the most others. It frees exactly one slot, so the next
    // insert succeeds and fills the list again.
    EXPECT_EQ(list.remove(standIn(0)), 0);
    inserted.erase(inserted.begin());
    EXPECT_FALSE(list.isFull());
    EXPECT_EQ(list.getCount(), MAX_OBJECTS - 1);
    EXPECT_EQ(contents(list), inserted);
    EXPECT_EQ(list.insert(standIn(MAX_OBJECTS)), 0);
    EXPECT_TRUE(list.isFull());
}

TEST(ObjectList, RemoveTakesTheFirstOccurrenceAndKeepsTheOrder) {
    Object* const a = standIn(0);
    Object* const b = standIn(1);
    Object* const c = standIn(2);
    struct Case {
        const char* name;
        std::vector<Object*> before;
        Object* removed;
        int result;
        std::vector<Object*> after;
    };
    // Removing a from {a, b, a} must give {b, a}; taking the last match would leave {a, b}. The
    // row for the first of three rules out filling the gap with the last element, which would give
    // {c, b}.
    const Case cases[] = {
        {"middle of three", {a, b, c}, b, 0, {a, c}},
        {"first of three", {a, b, c}, a, 0, {b, c}},
        {"last of three", {a, b, c}, c, 0, {a, b}},
        {"only one", {a}, a, 0, {}},
        {"first of a pair of twins", {a, b, a}, a, 0, {b, a}},
        {"one of two twins", {a, a}, a, 0, {a}},
        {"absent", {a, b}, c, -1, {a, b}},
        {"from an empty list", {}, a, -1, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ObjectList list = listOf(row.before);
        EXPECT_EQ(list.remove(row.removed), row.result);
        EXPECT_EQ(contents(list), row.after);
        EXPECT_EQ(list.isEmpty(), row.after.empty());
    }
}

TEST(ObjectList, ClearEmptiesTheListAndLeavesTheObjectsAlone) {
    // Real objects are needed here because constructing them puts them in the world, and the
    // world's list is what shows that they outlive the clear.
    Object first;
    Object second;
    ObjectList list = listOf({&first, &second});
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_TRUE(list.createIterator().isDone());
    EXPECT_EQ(contents(WorldManager::getInstance().getAllObjects()),
              (std::vector<Object*>{&first, &second}));
    EXPECT_EQ(list.insert(&second), 0);
    EXPECT_EQ(contents(list), std::vector<Object*>{&second});
}

TEST(ObjectList, IteratorSeesElementsAppendedDuringTheWalk) {
    const ObjectList empty;
    EXPECT_TRUE(empty.createIterator().isDone());

    ObjectList list = listOf({standIn(0), standIn(1)});
    ObjectListIterator li(&list);
    std::vector<Object*> visited;
    // Visiting element 1 appends 2, and visiting 2 appends 3, so the walk yields four elements
    // from a list that began with two. An end fixed when the iterator was made would stop after
    // two.
    for (; !li.isDone(); li.next()) {
        visited.push_back(li.currentObject());
        if (li.currentObject() == standIn(1))
            list.insert(standIn(2));
        if (li.currentObject() == standIn(2))
            list.insert(standIn(3));
    }
    EXPECT_EQ(visited, (std::vector<Object*>{standIn(0), standIn(1), standIn(2), standIn(3)}));

    li.first();
    ASSERT_FALSE(li.isDone());
    EXPECT_EQ(li.currentObject(), standIn(0));
}

TEST(ObjectList, CopyIsASnapshot) {
    ObjectList original = listOf({standIn(0), standIn(1), standIn(2)});
    const ObjectList copy = original;
    ObjectList assigned = listOf({standIn(10), standIn(11), standIn(12), standIn(13), standIn(14)});
    assigned = original;
    const std::vector<Object*> snapshot = {standIn(0), standIn(1), standIn(2)};

    original.remove(standIn(0));
    original.insert(standIn(3));
    EXPECT_EQ(contents(copy), snapshot);
    EXPECT_EQ(contents(assigned), snapshot);
    original.clear();
    EXPECT_EQ(contents(copy), snapshot);

    // A list that held more before the assignment holds exactly the copied elements, and
    // grows from there.
    EXPECT_EQ(assigned.insert(standIn(4)), 0);
    EXPECT_EQ(contents(assigned),
              (std::vector<Object*>{standIn(0), standIn(1), standIn(2), standIn(4)}));
    EXPECT_TRUE(original.isEmpty());

    // Through the alias, source and target are one list. An assignment that emptied the target
    // before copying would lose all four elements.
    ObjectList& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.getCount(), 4);
}
