#include "SpatialGrid.h"

#include "Object.h"
#include "ObjectList.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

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
// slots all buckets together are given in advance.
const size_t BUCKET_ROOM = 16;
const size_t ROOM_FOR_ALL = size_t{1} << 19;
// Holes are swept out once they outnumber the live entries and this many.
const int SWEEP_AT = 64;
// Up to this many found entries are put in order by sorting; more, by counting passes over
// digits of this many bits.
const size_t SORT_AT_MOST = 48;
const int DIGIT_BITS = 7;
const size_t DIGITS = size_t{1} << DIGIT_BITS;

bool fits(long long at) { return at >= INT_MIN && at <= INT_MAX; }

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
    if (box.right - box.left >= REACH || box.bottom - box.top >= REACH || !fits(box.left) ||
        !fits(box.right) || !fits(box.top) || !fits(box.bottom))
        return overflow();
    return down.bucketAt(box.top) * across.count + across.bucketAt(box.left);
}

SpatialGrid::Slot SpatialGrid::slotFor(int e, int bucket) const {
    if (bucket == overflow())
        return Slot{0, 0, 0, 0, e};
    const Edges box = edgesOf(objects[e]->getBox());
    return Slot{static_cast<int>(box.left), static_cast<int>(box.right), static_cast<int>(box.top),
                static_cast<int>(box.bottom), e};
}

// The object's entry after e, or -1. Only a world that lists an object twice pays for the walk.
int SpatialGrid::nextEntry(const Object* p_o, int e) const {
    if (repeats == 0)
        return -1;
    for (size_t next = static_cast<size_t>(e) + 1; next < entries.size(); next++)
        if (objects[next] == p_o)
            return static_cast<int>(next);
    return -1;
}

void SpatialGrid::place(int e, int bucket) {
    entries[e].bucket = bucket;
    if (bucket == NOWHERE)
        return;
    std::vector<Slot>& held = buckets[bucket];
    if (held.size() == held.capacity())
        makeRoom(held.size() * 2);
    entries[e].slot = static_cast<int>(held.size());
    held.push_back(slotFor(e, bucket));
}

// The bucket's last slot takes the place of the one that goes.
void SpatialGrid::unplace(int e) {
    const int bucket = entries[e].bucket;
    if (bucket == NOWHERE)
        return;
    std::vector<Slot>& held = buckets[bucket];
    const int slot = entries[e].slot;
    held[slot] = held.back();
    entries[held[slot].entry].slot = slot;
    held.pop_back();
}

// The crowd that filled one bucket walks on into the others, so all of them are given the
// room it needed, while that stays within ROOM_FOR_ALL; beyond it, buckets grow one by one.
void SpatialGrid::makeRoom(size_t room) {
    if (room * buckets.size() <= ROOM_FOR_ALL)
        for (std::vector<Slot>& bucket : buckets)
            bucket.reserve(room);
}

void SpatialGrid::add(Object* p_o) {
    const int e = static_cast<int>(entries.size());
    objects.push_back(p_o);
    entries.push_back(Entry{NOWHERE, 0});
    // A query finds each entry at most once.
    hits.resize(entries.size());
    ordered.resize(entries.size());
    if (p_o->indexEntry == Object::NOT_INDEXED)
        p_o->indexEntry = e;
    else
        repeats++;
    place(e, bucketFor(edgesOf(p_o->getBox()), p_o->isSolid()));
}

void SpatialGrid::remove(Object* p_o) {
    const int first = p_o->indexEntry;
    if (first == Object::NOT_INDEXED)
        return;
    int removed = 0;
    for (int e = first; e != -1; e = nextEntry(p_o, e)) {
        unplace(e);
        objects[e] = nullptr;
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
        // Most moves keep the box's corner in its bucket, and only its slot changes.
        if (bucket != entries[e].bucket) {
            unplace(e);
            place(e, bucket);
        } else if (bucket != NOWHERE) {
            buckets[bucket][entries[e].slot] = slotFor(e, bucket);
        }
    }
}

// The live entries close up in their order, so entry numbers keep following the world's list,
// and go in the buckets afresh.
void SpatialGrid::rebuild() {
    for (std::vector<Slot>& bucket : buckets)
        bucket.clear();
    int live = 0;
    for (size_t e = 0; e < entries.size(); e++) {
        Object* const p_o = objects[e];
        if (p_o == nullptr)
            continue;
        if (p_o->indexEntry == static_cast<int>(e))
            p_o->indexEntry = live;
        objects[live] = p_o;
        place(live, bucketFor(edgesOf(p_o->getBox()), p_o->isSolid()));
        live++;
    }
    objects.resize(live);
    entries.resize(live);
    holes = 0;
}

// Appends to hits every entry of the bucket whose box, as box_of reads it from its slot, meets
// the query's. No branch depends on the outcome, which is a toss-up in the crowded buckets of a
// horde.
template <typename BoxOf>
void SpatialGrid::gather(const std::vector<Slot>& bucket, const Edges& box, size_t& count,
                         BoxOf box_of) const {
    int* const p_hits = hits.data();
    for (const Slot& slot : bucket) {
        p_hits[count] = slot.entry;
        count += static_cast<size_t>(meet(box_of(slot), box));
    }
}

// The first count hits by entry number, that is in the order of the world's list. A crowd's
// many are counted into place a digit at a time, which takes no branch on the numbers.
const int* SpatialGrid::putInOrder(size_t count) const {
    int* p_from = hits.data();
    if (count <= SORT_AT_MOST) {
        std::sort(p_from, p_from + count);
        return p_from;
    }
    int* p_to = ordered.data();
    for (int shift = 0; ((entries.size() - 1) >> shift) != 0; shift += DIGIT_BITS) {
        // The last pass needs only as many digits as the highest entry number has.
        const size_t digits = std::min(DIGITS, ((entries.size() - 1) >> shift) + 1);
        int starts[DIGITS];
        std::fill_n(starts, digits, 0);
        for (size_t i = 0; i < count; i++)
            starts[(p_from[i] >> shift) & (DIGITS - 1)]++;
        // Summed in a register: through the array, each sum would wait for the one before.
        int sum = 0;
        for (size_t d = 0; d < digits; d++)
            sum += std::exchange(starts[d], sum);
        for (size_t i = 0; i < count; i++)
            p_to[starts[(p_from[i] >> shift) & (DIGITS - 1)]++] = p_from[i];
        std::swap(p_from, p_to);
    }
    return p_from;
}

void SpatialGrid::query(const Object* p_self, Box box, ObjectList& result) const {
    const Edges asker = edgesOf(box);
    // The corners of the boxes that can meet the asker's: less than the reach back from its
    // corner, or within its columns and rows.
    const int col0 = across.bucketAt(asker.left - REACH + 1);
    const int row0 = down.bucketAt(asker.top - REACH + 1);
    const int col1 = across.bucketAt(std::max(asker.left, asker.right));
    const int row1 = down.bucketAt(std::max(asker.top, asker.bottom));
    // Each bucket is a stream of its own: all are asked for at once, not each after the last.
    for (int r = row0; r <= row1; r++)
        for (int c = col0; c <= col1; c++)
            __builtin_prefetch(buckets[r * across.count + c].data());
    const auto inSlot = [](const Slot& s) { return Edges{s.left, s.right, s.top, s.bottom}; };
    size_t count = 0;
    for (int r = row0; r <= row1; r++)
        for (int c = col0; c <= col1; c++)
            gather(buckets[r * across.count + c], asker, count, inSlot);
    // The overflow bucket's few boxes are read from their objects.
    const auto inObject = [this](const Slot& s) { return edgesOf(objects[s.entry]->getBox()); };
    gather(buckets.back(), asker, count, inObject);
    const int* const p_found = putInOrder(count);
    for (size_t i = 0; i < count; i++) {
        Object* const p_o = objects[p_found[i]];
        if (p_o != p_self)
            result.insert(p_o);
    }
}

// Whether live entry e is in the slot that its object's present box and solidness give it.
bool SpatialGrid::isStored(size_t e) const {
    const Edges box = edgesOf(objects[e]->getBox());
    const int bucket = entries[e].bucket;
    if (bucket != bucketFor(box, objects[e]->isSolid()))
        return false;
    if (bucket == NOWHERE)
        return true;
    const std::vector<Slot>& held = buckets[bucket];
    const size_t slot = static_cast<size_t>(entries[e].slot);
    const auto fields = [](const Slot& s) {
        return std::tie(s.left, s.right, s.top, s.bottom, s.entry);
    };
    return slot < held.size() && fields(held[slot]) == fields(slotFor(static_cast<int>(e), bucket));
}

bool SpatialGrid::validate(const ObjectList& list) const {
    size_t e = 0;
    size_t listed = 0;
    size_t placed = 0;
    for (ObjectListIterator li = list.createIterator(); !li.isDone(); li.next()) {
        if (li.currentObject() == nullptr)
            continue;
        while (e < entries.size() && objects[e] == nullptr)
            e++;
        if (e == entries.size() || objects[e] != li.currentObject() || !isStored(e))
            return false;
        listed++;
        placed += entries[e].bucket == NOWHERE ? 0 : 1;
        e++;
    }
    // Each placed entry's slot carries its number, so equal counts leave no slot unaccounted.
    size_t stored = 0;
    for (const std::vector<Slot>& bucket : buckets)
        stored += bucket.size();
    return listed + static_cast<size_t>(holes) == entries.size() && stored == placed;
}
