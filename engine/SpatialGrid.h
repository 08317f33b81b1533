#pragma once

#include "Box.h"

#include <cstddef>
#include <vector>

class Object;
class ObjectList;

// The world's solid objects by place, so that a collision query reads a few buckets instead of
// the whole list.
//
// The region of the world is cut into buckets of 2 by 2 cells. Each occurrence of an object in
// the world's list has an entry, numbered in the order of that list (an object listed twice has
// two). A solid entry is stored in the bucket of its box corner, the box's top-left cell, as a
// slot that carries the box's edges beside the entry's number, so that a query reads each
// bucket as one stream. A box more than the reach of 3 cells wide or tall, or with an edge
// beyond 32 bits, goes in the overflow bucket instead, whose boxes are read from the objects.
//
// Two boxes meet when, along each axis, the corner of one lies within the other. So a box in a
// cell bucket meets the asker's only if its corner lies less than the reach left of the asker's
// corner, or within the asker's columns, and likewise for the rows: the query reads the buckets
// over those cells and the overflow bucket, and keeps the boxes that meet the asker's box. It
// then puts them in entry order: entry numbers follow the list (a removed entry leaves a hole
// until the holes are swept out), so the answer is what a walk of the whole list would find, in
// the order it would find it.
class SpatialGrid {
public:
    SpatialGrid();

    // The part of the world the buckets cover; boxes outside it go in the edge buckets.
    void setRegion(Box region);

    // The object was appended to the world's list.
    void add(Object* p_o);
    // Every occurrence of the object left the world's list.
    void remove(Object* p_o);
    // The object's box or solidness changed.
    void refresh(Object* p_o);

    // Appends to result every listed solid object other than p_self whose box meets box
    // (boxIntersectBox), in the order of the world's list.
    void query(const Object* p_self, Box box, ObjectList& result) const;

    // Whether the live entries are the non-null occurrences of list, in its order, each stored
    // once where its object's box and solidness put it.
    bool validate(const ObjectList& list) const;

private:
    // A box's edges as boxIntersectBox reckons them, in 64 bits: the right edge is left +
    // horizontal - 1, left of the left edge for a box of no extent, and likewise downwards.
    struct Edges {
        long long left;
        long long right;
        long long top;
        long long bottom;
    };

    // The buckets along one axis: where the first starts, their side as a shift, how many.
    struct Axis {
        long long origin;
        int shift;
        int count;
        int bucketAt(long long at) const;
    };

    struct Entry {
        int bucket; // NOWHERE when not solid; not read once left
        int slot;   // its place in the bucket
    };

    // An entry as its bucket holds it; in the overflow bucket the edges are left at 0.
    struct Slot {
        int left;
        int right;
        int top;
        int bottom;
        int entry;
    };

    static const int NOWHERE = -1;

    static Edges edgesOf(Box box);
    static int meet(const Edges& a, const Edges& b);
    static Axis axisOver(long long origin, int extent);
    int overflow() const { return static_cast<int>(buckets.size()) - 1; }
    int bucketFor(const Edges& box, bool solid) const;
    Slot slotFor(int e, int bucket) const;
    int nextEntry(const Object* p_o, int e) const;
    bool isStored(std::size_t e) const;
    void place(int e, int bucket);
    void unplace(int e);
    void makeRoom(std::size_t room);
    void rebuild();
    template <typename BoxOf>
    void gather(const std::vector<Slot>& bucket, const Edges& box, std::size_t& count,
                BoxOf box_of) const;
    const int* putInOrder(std::size_t count) const;

    Axis across;
    Axis down;
    // The cell buckets row by row, then the overflow bucket.
    std::vector<std::vector<Slot>> buckets;
    // By entry: its object, null once the occurrence has left the list; where it is stored.
    std::vector<Object*> objects;
    std::vector<Entry> entries;
    int holes;
    // Entries that are not their object's first: while there are none, an object has one entry.
    int repeats;
    // A query's scratch: the entries it found, and room to order them in.
    mutable std::vector<int> hits;
    mutable std::vector<int> ordered;
};
