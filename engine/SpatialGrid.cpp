#include "SpatialGrid.h"

#include "Object.h"
#include "ObjectList.h"

#include <algorithm>
#include <cstddef>

namespace {

// Buckets of 2 by 2 cells: the corners that a query of one of the game's 3 by 3 boxes must look
// at lie in a square of 5 by 5 cells, which such buckets cover with little to spare. Bucket
// sides are powers of two, so placing is shifting.
const int CELL_SHIFT = 1;
// However large the region, the buckets stay few enough to lay out at once.
const long long MAX_BUCKETS_PER_AXIS = 256;
// A box wider or taller than this is kept in the overflow list, so that one large box does not
// make every query look far back for corners.
const int MAX_BUCKETED_EXTENT = 8;
// The entries a bucket has room for before it first grows.
const size_t BUCKET_ROOM = 16;
// The most entries all buckets together are given room for in advance.
const size_t ROOM_FOR_ALL = size_t{1} << 21;
// Left entries are swept out once they outnumber the live ones and this many.
const int COMPACT_AT = 64;
// Up to this many found entries are put in order by sorting; more, through a bit per entry.
const size_t SORT_AT_MOST = 48;

// The smallest shift whose buckets cover extent cells in at most MAX_BUCKETS_PER_AXIS.
int shiftFor(long long extent) {
    int shift = CELL_SHIFT;
    while ((extent >> shift) >= MAX_BUCKETS_PER_AXIS)
        shift++;
    return shift;
}

void removeValue(std::vector<int>& values, int value) {
    const std::vector<int>::iterator at = std::find(values.begin(), values.end(), value);
    if (at == values.end())
        return;
    *at = values.back();
    values.pop_back();
}

} // namespace

SpatialGrid::SpatialGrid()
    : originX(0), originY(0), columnShift(CELL_SHIFT), rowShift(CELL_SHIFT), columns(1), rows(1),
      buckets(1), bucketRoom(0), widths(MAX_BUCKETED_EXTENT + 1), heights(MAX_BUCKETED_EXTENT + 1),
      deadCount(0) {}

void SpatialGrid::setRegion(Box region) {
    const long long width = std::max(region.getHorizontal(), 1);
    const long long height = std::max(region.getVertical(), 1);
    originX = region.getCorner().getX();
    originY = region.getCorner().getY();
    columnShift = shiftFor(width);
    rowShift = shiftFor(height);
    columns = static_cast<int>(((width - 1) >> columnShift) + 1);
    rows = static_cast<int>(((height - 1) >> rowShift) + 1);
    buckets.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    // Room for a crowd from the start, so that moves seldom have to grow a bucket.
    makeRoom(std::max(bucketRoom, BUCKET_ROOM));
    rebuild();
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

// Places outside the region fall into its edge buckets, so the grid answers for any box.
int SpatialGrid::column(long long x) const {
    return static_cast<int>(
        std::clamp((x - originX) >> columnShift, 0LL, static_cast<long long>(columns - 1)));
}

int SpatialGrid::row(long long y) const {
    return static_cast<int>(
        std::clamp((y - originY) >> rowShift, 0LL, static_cast<long long>(rows - 1)));
}

int SpatialGrid::bucketOf(const Edges& box) const {
    return row(box.top) * columns + column(box.left);
}

// A box meets the query's across when its left edge lies within the query's columns, or the
// query's left edge within its own: so its left edge lies no further left than the widest
// bucketed box reaches back, nor further right than the query's own edges. Likewise down. The
// overflow list holds the boxes too large for this to stay near.
SpatialGrid::Range SpatialGrid::candidateRange(const Edges& box) const {
    int reach_x = MAX_BUCKETED_EXTENT;
    while (reach_x > 1 && widths[static_cast<size_t>(reach_x)] == 0)
        reach_x--;
    int reach_y = MAX_BUCKETED_EXTENT;
    while (reach_y > 1 && heights[static_cast<size_t>(reach_y)] == 0)
        reach_y--;
    return Range{column(box.left - reach_x + 1), row(box.top - reach_y + 1),
                 column(std::max(box.left, box.right)), row(std::max(box.top, box.bottom))};
}

void SpatialGrid::take(int e, Object* p_o) {
    entries[static_cast<size_t>(e)].solid = p_o->isSolid();
    edges[static_cast<size_t>(e)] = edgesOf(p_o->getBox());
}

void SpatialGrid::place(int e) {
    Entry& entry = entries[static_cast<size_t>(e)];
    entry.placement = PARKED;
    if (entry.p_o == nullptr || entry.dormant || !entry.solid)
        return;
    const Edges& box = edges[static_cast<size_t>(e)];
    // A box of no extent still reaches its corner cell.
    const long long width = std::max(box.right - box.left + 1, 1LL);
    const long long height = std::max(box.bottom - box.top + 1, 1LL);
    if (width > MAX_BUCKETED_EXTENT || height > MAX_BUCKETED_EXTENT) {
        entry.placement = IN_OVERFLOW;
        overflow.push_back(e);
        return;
    }
    entry.placement = IN_BUCKET;
    entry.bucket = bucketOf(box);
    entry.width = static_cast<int>(width);
    entry.height = static_cast<int>(height);
    widths[static_cast<size_t>(entry.width)]++;
    heights[static_cast<size_t>(entry.height)]++;
    std::vector<int>& bucket = buckets[static_cast<size_t>(entry.bucket)];
    if (bucket.size() == bucket.capacity())
        makeRoom(bucket.size() * 2);
    bucket.push_back(e);
}

// The crowd that filled one bucket walks on into the others, so all of them are given the
// room it needed, while that stays within ROOM_FOR_ALL; beyond it, buckets grow one by one.
void SpatialGrid::makeRoom(size_t room) {
    if (room * buckets.size() > ROOM_FOR_ALL)
        return;
    bucketRoom = room;
    for (std::vector<int>& bucket : buckets)
        bucket.reserve(room);
}

void SpatialGrid::unplace(int e) {
    Entry& entry = entries[static_cast<size_t>(e)];
    if (entry.placement == IN_OVERFLOW) {
        removeValue(overflow, e);
    } else if (entry.placement == IN_BUCKET) {
        removeValue(buckets[static_cast<size_t>(entry.bucket)], e);
        widths[static_cast<size_t>(entry.width)]--;
        heights[static_cast<size_t>(entry.height)]--;
    }
    entry.placement = PARKED;
}

void SpatialGrid::rebuild() {
    for (std::vector<int>& bucket : buckets)
        bucket.clear();
    overflow.clear();
    std::fill(widths.begin(), widths.end(), 0);
    std::fill(heights.begin(), heights.end(), 0);
    for (size_t e = 0; e < entries.size(); e++)
        place(static_cast<int>(e));
}

void SpatialGrid::add(Object* p_o) {
    const int e = static_cast<int>(entries.size());
    entries.push_back(Entry{p_o, -1, 0, 0, 0, PARKED, false, false});
    edges.push_back(Edges{0, 0, 0, 0});
    take(e, p_o);
    // The world's list only appends, so a new occurrence is the object's last.
    if (p_o->indexEntry == Object::NOT_INDEXED) {
        p_o->indexEntry = e;
    } else {
        int last = p_o->indexEntry;
        while (entries[static_cast<size_t>(last)].next != -1)
            last = entries[static_cast<size_t>(last)].next;
        entries[static_cast<size_t>(last)].next = e;
    }
    place(e);
}

void SpatialGrid::removeFirst(Object* p_o) {
    int e = Object::NOT_INDEXED;
    // A pointer with dormant occurrences points at no object, and is not followed. A pointer's
    // dormant entries are in entry order, so the first found is its first in the list.
    const std::vector<int>::iterator at = std::find_if(dormant.begin(), dormant.end(), [&](int d) {
        return entries[static_cast<size_t>(d)].p_o == p_o;
    });
    if (at != dormant.end()) {
        e = *at;
        dormant.erase(at);
    } else {
        e = p_o->indexEntry;
        if (e == Object::NOT_INDEXED)
            return;
        unplace(e);
        p_o->indexEntry = entries[static_cast<size_t>(e)].next;
    }
    Entry& entry = entries[static_cast<size_t>(e)];
    entry.p_o = nullptr;
    entry.next = -1;
    entry.dormant = false;
    deadCount++;
    if (deadCount >= COMPACT_AT && deadCount * 2 > static_cast<int>(entries.size()))
        compact();
}

void SpatialGrid::forget(Object* p_o) {
    for (int e = p_o->indexEntry; e != -1;) {
        Entry& entry = entries[static_cast<size_t>(e)];
        unplace(e);
        entry.dormant = true;
        dormant.push_back(e);
        e = entry.next;
        entry.next = -1;
    }
    p_o->indexEntry = Object::NOT_INDEXED;
}

void SpatialGrid::revive(Object* p_o) {
    if (dormant.empty() || p_o->indexEntry != Object::NOT_INDEXED)
        return;
    int last = -1;
    for (size_t i = 0; i < dormant.size();) {
        const int e = dormant[i];
        Entry& entry = entries[static_cast<size_t>(e)];
        if (entry.p_o != p_o) {
            i++;
            continue;
        }
        dormant.erase(dormant.begin() + static_cast<std::ptrdiff_t>(i));
        entry.dormant = false;
        take(e, p_o);
        if (last == -1)
            p_o->indexEntry = e;
        else
            entries[static_cast<size_t>(last)].next = e;
        last = e;
        place(e);
    }
}

void SpatialGrid::refresh(Object* p_o) {
    const Edges box = edgesOf(p_o->getBox());
    const bool solid = p_o->isSolid();
    for (int e = p_o->indexEntry; e != -1; e = entries[static_cast<size_t>(e)].next) {
        Entry& entry = entries[static_cast<size_t>(e)];
        const Edges was = edges[static_cast<size_t>(e)];
        edges[static_cast<size_t>(e)] = box;
        entry.solid = solid;
        // Most moves keep the box's size and its corner's bucket.
        const bool same_size = box.right - box.left == was.right - was.left &&
                               box.bottom - box.top == was.bottom - was.top;
        if (entry.placement == IN_BUCKET && solid && same_size && bucketOf(box) == entry.bucket)
            continue;
        if (entry.placement == PARKED && !solid)
            continue;
        unplace(e);
        place(e);
    }
}

// Left entries are dropped and the live ones close up in their order, so entry numbers keep
// following the world's list.
void SpatialGrid::compact() {
    renumbered.assign(entries.size(), -1);
    int live = 0;
    for (size_t e = 0; e < entries.size(); e++)
        if (entries[e].p_o != nullptr)
            renumbered[e] = live++;
    for (size_t e = 0; e < entries.size(); e++) {
        if (entries[e].p_o == nullptr)
            continue;
        Entry moved = entries[e];
        if (moved.next != -1)
            moved.next = renumbered[static_cast<size_t>(moved.next)];
        if (!moved.dormant && moved.p_o->indexEntry == static_cast<int>(e))
            moved.p_o->indexEntry = renumbered[e];
        const size_t to = static_cast<size_t>(renumbered[e]);
        entries[to] = moved;
        edges[to] = edges[e];
    }
    entries.resize(static_cast<size_t>(live));
    edges.resize(static_cast<size_t>(live));
    for (int& e : dormant)
        e = renumbered[static_cast<size_t>(e)];
    deadCount = 0;
    rebuild();
}

// Appends to hits every candidate whose box meets the query's. No branch depends on the
// outcome, which is a toss-up in the crowded buckets of a horde.
void SpatialGrid::gather(const std::vector<int>& candidates, const Edges& box,
                         size_t& count) const {
    if (hits.size() < count + candidates.size())
        hits.resize(std::max(hits.size() * 2, count + candidates.size()));
    int* const p_hits = hits.data();
    const Edges* const p_edges = edges.data();
    for (const int e : candidates) {
        p_hits[count] = e;
        count += static_cast<size_t>(meet(p_edges[e], box));
    }
}

// The found entries in entry order, that is the world's, but for the asking object's own.
void SpatialGrid::answer(const Object* p_self, size_t count, ObjectList& result) const {
    int* const p_hits = hits.data();
    if (count <= SORT_AT_MOST) {
        std::sort(p_hits, p_hits + count);
        for (size_t i = 0; i < count; i++) {
            Object* const p_o = entries[static_cast<size_t>(p_hits[i])].p_o;
            if (p_o != p_self)
                result.insert(p_o);
        }
        return;
    }
    if (found.size() * 64 < entries.size())
        found.resize(entries.size() / 64 + 1, 0);
    size_t low = found.size();
    size_t high = 0;
    for (size_t i = 0; i < count; i++) {
        const size_t e = static_cast<size_t>(p_hits[i]);
        found[e / 64] |= std::uint64_t{1} << (e % 64);
        low = std::min(low, e / 64);
        high = std::max(high, e / 64);
    }
    for (size_t word = low; word <= high; word++) {
        std::uint64_t bits = found[word];
        found[word] = 0;
        while (bits != 0) {
            const size_t e = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
            if (entries[e].p_o != p_self)
                result.insert(entries[e].p_o);
            bits &= bits - 1;
        }
    }
}

void SpatialGrid::query(const Object* p_self, Box box, ObjectList& result) const {
    const Edges edges_of_box = edgesOf(box);
    const Range range = candidateRange(edges_of_box);
    // A box over most of the grid is answered by reading the entries in order instead.
    if (range.span() * 2 > static_cast<long long>(columns) * rows) {
        for (size_t e = 0; e < entries.size(); e++) {
            if (entries[e].placement != PARKED && entries[e].p_o != p_self &&
                meet(edges[e], edges_of_box))
                result.insert(entries[e].p_o);
        }
        return;
    }
    size_t count = 0;
    for (int r = range.row0; r <= range.row1; r++)
        for (int c = range.col0; c <= range.col1; c++)
            gather(buckets[static_cast<size_t>(r * columns + c)], edges_of_box, count);
    gather(overflow, edges_of_box, count);
    answer(p_self, count, result);
}
