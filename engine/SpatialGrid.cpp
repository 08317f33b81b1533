#include "SpatialGrid.h"

#include "Object.h"
#include "ObjectList.h"

#include <algorithm>

namespace {

// Buckets of 2 by 2 cells, sides of a power of two so that finding one is shifting: the corners
// that a query of a 3 by 3 box looks at lie in 5 by 5 cells, which they cover with little spare.
const int CELL_SHIFT = 1;
// However large the region, the buckets stay few enough to lay out at once.
const long long MAX_BUCKETS_PER_AXIS = 256;
// The widest and tallest box kept in a cell bucket: the game's, but for the few large ones (a
// shotgun's blast, the title), which would make every query look further back.
const long long REACH = 3;
// Room for a crowd in every bucket from the start, so that moves seldom grow one; and the most
// room all buckets together are given in advance.
const size_t BUCKET_ROOM = 16;
const size_t ROOM_FOR_ALL = size_t{1} << 21;
// Holes are swept out once they outnumber the live entries and this many.
const int SWEEP_AT = 64;
// Up to this many found entries are put in order by sorting; more, through a bit per entry.
const size_t SORT_AT_MOST = 48;

} // namespace

SpatialGrid::SpatialGrid() : holes(0), repeats(0) { setRegion(Box()); }

void SpatialGrid::setRegion(Box region) {
    across = axisOver(region.getCorner().getX(), region.getHorizontal());
    down = axisOver(region.getCorner().getY(), region.getVertical());
    buckets.resize(across.count * down.count + 1);
    makeRoom(BUCKET_ROOM);
    rebuild();
}

// The fewest buckets of the smallest side that cover extent cells, at most MAX_BUCKETS_PER_AXIS.
SpatialGrid::Axis SpatialGrid::axisOver(long long origin, int extent) {
    const long long cells = std::max(extent, 1);
    int shift = CELL_SHIFT;
    while ((cells >> shift) >= MAX_BUCKETS_PER_AXIS)
        shift++;
    return Axis{origin, shift, static_cast<int>(((cells - 1) >> shift) + 1)};
}

// Places outside the region fall into its edge buckets, so the grid answers for any box.
int SpatialGrid::Axis::bucketAt(long long at) const {
    return static_cast<int>(std::clamp((at - origin) >> shift, 0LL, count - 1LL));
}

SpatialGrid::Edges SpatialGrid::edgesOf(Box box) {
    const long long left = box.getCorner().getX();
    const long long top = box.getCorner().getY();
    return Edges{left, left + box.getHorizontal() - 1, top, top + box.getVertical() - 1};
}

// Whether two boxes meet, as boxIntersectBox decides, as 0 or 1 and without branches.
int SpatialGrid::meet(const Edges& a, const Edges& b) {
    const auto within = [](long long value, long long low, long long high) {
        return static_cast<int>(low <= value) & static_cast<int>(value <= high);
    };
    const int x = within(a.left, b.left, b.right) | within(b.left, a.left, a.right);
    const int y = within(a.top, b.top, b.bottom) | within(b.top, a.top, a.bottom);
    return x & y;
}

int SpatialGrid::bucketFor(const Edges& box, bool solid) const {
    if (!solid)
        return NOWHERE;
    if (box.right - box.left >= REACH || box.bottom - box.top >= REACH)
        return static_cast<int>(buckets.size()) - 1;
    return down.bucketAt(box.top) * across.count + across.bucketAt(box.left);
}

// The object's entry after e, or -1. Only a world that lists an object twice pays for the walk.
int SpatialGrid::nextEntry(const Object* p_o, int e) const {
    if (repeats == 0)
        return -1;
    for (size_t next = static_cast<size_t>(e) + 1; next < entries.size(); next++)
        if (entries[next].p_o == p_o)
            return static_cast<int>(next);
    return -1;
}

void SpatialGrid::place(int e, int bucket) {
    entries[e].bucket = bucket;
    if (bucket == NOWHERE)
        return;
    std::vector<int>& held = buckets[bucket];
    if (held.size() == held.capacity())
        makeRoom(held.size() * 2);
    held.push_back(e);
}

void SpatialGrid::unplace(int e) {
    const int bucket = entries[e].bucket;
    if (bucket == NOWHERE)
        return;
    std::vector<int>& held = buckets[bucket];
    *std::find(held.begin(), held.end(), e) = held.back();
    held.pop_back();
    entries[e].bucket = NOWHERE;
}

// The crowd that filled one bucket walks on into the others, so all of them are given the
// room it needed, while that stays within ROOM_FOR_ALL; beyond it, buckets grow one by one.
void SpatialGrid::makeRoom(size_t room) {
    if (room * buckets.size() > ROOM_FOR_ALL)
        return;
    for (std::vector<int>& bucket : buckets)
        bucket.reserve(room);
}

void SpatialGrid::add(Object* p_o) {
    const int e = static_cast<int>(entries.size());
    entries.push_back(Entry{p_o, NOWHERE});
    edges.push_back(edgesOf(p_o->getBox()));
    // A query finds each entry at most once.
    hits.resize(entries.size());
    if (p_o->indexEntry == Object::NOT_INDEXED)
        p_o->indexEntry = e;
    else
        repeats++;
    place(e, bucketFor(edges.back(), p_o->isSolid()));
}

void SpatialGrid::remove(Object* p_o) {
    const int first = p_o->indexEntry;
    if (first == Object::NOT_INDEXED)
        return;
    int removed = 0;
    for (int e = first; e != -1; e = nextEntry(p_o, e)) {
        unplace(e);
        entries[e].p_o = nullptr;
        removed++;
    }
    holes += removed;
    repeats -= removed - 1;
    p_o->indexEntry = Object::NOT_INDEXED;
    if (holes >= SWEEP_AT && holes * 2 > static_cast<int>(entries.size()))
        rebuild();
}

void SpatialGrid::refresh(Object* p_o) {
    const Edges box = edgesOf(p_o->getBox());
    const int bucket = bucketFor(box, p_o->isSolid());
    for (int e = p_o->indexEntry; e != -1; e = nextEntry(p_o, e)) {
        edges[e] = box;
        // Most moves keep the box's corner in its bucket.
        if (bucket != entries[e].bucket) {
            unplace(e);
            place(e, bucket);
        }
    }
}

// The live entries close up in their order, so entry numbers keep following the world's list,
// and go in the buckets afresh.
void SpatialGrid::rebuild() {
    for (std::vector<int>& bucket : buckets)
        bucket.clear();
    int live = 0;
    for (size_t e = 0; e < entries.size(); e++) {
        Object* const p_o = entries[e].p_o;
        if (p_o == nullptr)
            continue;
        if (p_o->indexEntry == static_cast<int>(e))
            p_o->indexEntry = live;
        entries[live] = entries[e];
        edges[live] = edges[e];
        place(live, bucketFor(edges[live], p_o->isSolid()));
        live++;
    }
    entries.resize(live);
    edges.resize(live);
    holes = 0;
}

// Appends to hits every entry of the bucket whose box meets the query's. No branch depends on
// the outcome, which is a toss-up in the crowded buckets of a horde.
void SpatialGrid::gather(const std::vector<int>& bucket, const Edges& box, size_t& count) const {
    int* const p_hits = hits.data();
    const Edges* const p_edges = edges.data();
    for (const int e : bucket) {
        p_hits[count] = e;
        count += static_cast<size_t>(meet(p_edges[e], box));
    }
}

// Sorts the first count hits by entry number, that is in the order of the world's list.
void SpatialGrid::putInOrder(size_t count) const {
    if (count <= SORT_AT_MOST) {
        std::sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(count));
        return;
    }
    found.resize(entries.size() / 64 + 1, 0);
    for (size_t i = 0; i < count; i++)
        found[hits[i] / 64] |= std::uint64_t{1} << (hits[i] % 64);
    size_t i = 0;
    for (size_t word = 0; word < found.size(); word++) {
        for (std::uint64_t bits = found[word]; bits != 0; bits &= bits - 1)
            hits[i++] = static_cast<int>(word * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
        found[word] = 0;
    }
}

void SpatialGrid::query(const Object* p_self, Box box, ObjectList& result) const {
    const Edges asker = edgesOf(box);
    // The corners of the boxes that can meet the asker's: less than the reach back from its
    // corner, or within its columns and rows.
    const int col0 = across.bucketAt(asker.left - REACH + 1);
    const int row0 = down.bucketAt(asker.top - REACH + 1);
    const int col1 = across.bucketAt(std::max(asker.left, asker.right));
    const int row1 = down.bucketAt(std::max(asker.top, asker.bottom));
    size_t count = 0;
    for (int r = row0; r <= row1; r++)
        for (int c = col0; c <= col1; c++)
            gather(buckets[r * across.count + c], asker, count);
    gather(buckets.back(), asker, count);
    putInOrder(count);
    for (size_t i = 0; i < count; i++) {
        Object* const p_o = entries[hits[i]].p_o;
        if (p_o != p_self)
            result.insert(p_o);
    }
}

// Whether live entry e has its object's present box, in the bucket that box puts it in, once.
bool SpatialGrid::isStored(size_t e) const {
    const Object* const p_o = entries[e].p_o;
    const Edges box = edgesOf(p_o->getBox());
    const Edges& kept = edges[e];
    if (kept.left != box.left || kept.right != box.right || kept.top != box.top ||
        kept.bottom != box.bottom || entries[e].bucket != bucketFor(box, p_o->isSolid()))
        return false;
    if (entries[e].bucket == NOWHERE)
        return true;
    const std::vector<int>& held = buckets[entries[e].bucket];
    return std::count(held.begin(), held.end(), static_cast<int>(e)) == 1;
}

bool SpatialGrid::validate(const ObjectList& list) const {
    size_t e = 0;
    size_t listed = 0;
    size_t placed = 0;
    for (ObjectListIterator li = list.createIterator(); !li.isDone(); li.next()) {
        if (li.currentObject() == nullptr)
            continue;
        while (e < entries.size() && entries[e].p_o == nullptr)
            e++;
        if (e == entries.size() || entries[e].p_o != li.currentObject() || !isStored(e))
            return false;
        listed++;
        placed += entries[e].bucket == NOWHERE ? 0 : 1;
        e++;
    }
    size_t stored = 0;
    for (const std::vector<int>& bucket : buckets)
        stored += bucket.size();
    return listed + static_cast<size_t>(holes) == entries.size() && stored == placed;
}
