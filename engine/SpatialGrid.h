#pragma once

#include "Box.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;
class ObjectList;

// The world's index of its solid objects by place: each is kept in the bucket of its corner
// cell, and a collision query looks only at the buckets where the corners of boxes that meet its
// own can lie, yet answers exactly as a walk of the world's whole list would, in that list's
// order. Every occurrence of an object in the list has an entry; entries are kept in list order,
// so an entry's number orders the answer.
class SpatialGrid {
public:
    SpatialGrid();

    SpatialGrid(const SpatialGrid&) = delete;
    SpatialGrid& operator=(const SpatialGrid&) = delete;

    // Lays the buckets over the part of the world where objects live; objects outside it fall
    // into the edge buckets, so any region answers correctly.
    void setRegion(Box region);

    // A new occurrence of the object at the end of the world's list.
    void add(Object* p_o);
    // The first occurrence of a pointer leaves the world's list.
    void removeFirst(Object* p_o);
    // The object is gone while occurrences of it are still listed: they lie dormant, never
    // answered, until an object is built at the same address, which they then stand for.
    void forget(Object* p_o);
    // A new object at p_o takes over the occurrences left there by a destroyed one.
    void revive(Object* p_o);
    // The object's box or solidness has changed.
    void refresh(Object* p_o);

    // Appends to result every listed solid object other than p_self whose box meets box
    // (boxIntersectBox), in the order of the world's list.
    void query(const Object* p_self, Box box, ObjectList& result) const;

private:
    // Where an entry sits: in no bucket (left, or not solid), in the overflow list that every
    // query reads, or in the bucket of its corner cell.
    enum Placement : std::uint8_t { PARKED, IN_OVERFLOW, IN_BUCKET };

    // A box's edges as boxIntersectBox reckons them, in 64 bits: the right edge is left +
    // horizontal - 1, left of the left edge for a box of no extent, and likewise downwards.
    struct Edges {
        long long left;
        long long right;
        long long top;
        long long bottom;
    };

    struct Range {
        int col0;
        int row0;
        int col1;
        int row1;
        long long span() const {
            return static_cast<long long>(col1 - col0 + 1) * (row1 - row0 + 1);
        }
    };

    struct Entry {
        Object* p_o; // null once the occurrence has left
        int next;    // the entry of the object's next occurrence, or -1
        int bucket;  // the bucket it is in, when placed IN_BUCKET
        int width;   // the extents it is counted under in widths and heights, when in a bucket
        int height;
        Placement placement;
        bool solid;
        bool dormant; // p_o points at no object; the list still holds it
    };

    static Edges edgesOf(Box box);
    static int meet(const Edges& a, const Edges& b);
    Range candidateRange(const Edges& box) const;
    int column(long long x) const;
    int row(long long y) const;
    int bucketOf(const Edges& edges) const;
    void take(int e, Object* p_o);
    void place(int e);
    void unplace(int e);
    void makeRoom(std::size_t room);
    void compact();
    void rebuild();
    void gather(const std::vector<int>& candidates, const Edges& box, std::size_t& count) const;
    void answer(const Object* p_self, std::size_t count, ObjectList& result) const;

    long long originX;
    long long originY;
    int columnShift;
    int rowShift;
    int columns;
    int rows;
    std::vector<std::vector<int>> buckets;
    std::size_t bucketRoom; // what every bucket has room for
    std::vector<int> overflow;
    // How many bucketed entries have each extent across and down: a query looks back from its
    // box by the largest, for the corners of the boxes that reach into it.
    std::vector<int> widths;
    std::vector<int> heights;
    std::vector<Entry> entries;
    std::vector<Edges> edges;
    int deadCount;
    std::vector<int> dormant;
    std::vector<int> renumbered;
    // A query's scratch: the entries it found, and the same as bits when there are many.
    mutable std::vector<int> hits;
    mutable std::vector<std::uint64_t> found;
};
