#include "SpatialGrid.h"

#include "Object.h"
#include "ObjectList.h"
#include "Utility.h"

#include <algorithm>
#include <cstddef>

namespace {

// A bucket a little larger than the game's 3 by 3 sprites: a query of one such box reads
// about four buckets.
const long long CELL_WIDTH = 4;
const long long CELL_HEIGHT = 4;
// However large the region, the buckets stay few enough to lay out at once.
const long long MAX_BUCKETS_PER_AXIS = 256;
// A box across more buckets than this is kept in the overflow list rather than in each of them.
const long long MAX_SPAN = 64;
// Left entries are swept out once they outnumber the live ones and this many.
const int COMPACT_AT = 64;

long long floorDiv(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// boxIntersectBox counts the corner cell of a box with no extent as inside it (one side of
// its test), so for indexing every box reaches at least its corner cell.
long long lastCell(long long first, int extent) { return first + std::max(extent, 1) - 1; }

void removeValue(std::vector<int>& values, int value) {
    const std::vector<int>::iterator at = std::find(values.begin(), values.end(), value);
    if (at == values.end())
        return;
    *at = values.back();
    values.pop_back();
}

} // namespace

SpatialGrid::SpatialGrid()
    : originX(0), originY(0), cellWidth(CELL_WIDTH), cellHeight(CELL_HEIGHT), columns(1), rows(1),
      buckets(1), deadCount(0) {}

void SpatialGrid::setRegion(Box region) {
    const long long width = std::max(region.getHorizontal(), 1);
    const long long height = std::max(region.getVertical(), 1);
    originX = region.getCorner().getX();
    originY = region.getCorner().getY();
    cellWidth = std::max(CELL_WIDTH, (width + MAX_BUCKETS_PER_AXIS - 1) / MAX_BUCKETS_PER_AXIS);
    cellHeight = std::max(CELL_HEIGHT, (height + MAX_BUCKETS_PER_AXIS - 1) / MAX_BUCKETS_PER_AXIS);
    columns = static_cast<int>((width + cellWidth - 1) / cellWidth);
    rows = static_cast<int>((height + cellHeight - 1) / cellHeight);
    buckets.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    rebuild();
}

int SpatialGrid::column(long long x) const {
    return static_cast<int>(
        std::clamp(floorDiv(x - originX, cellWidth), 0LL, static_cast<long long>(columns - 1)));
}

int SpatialGrid::row(long long y) const {
    return static_cast<int>(
        std::clamp(floorDiv(y - originY, cellHeight), 0LL, static_cast<long long>(rows - 1)));
}

SpatialGrid::Range SpatialGrid::rangeOf(Box box) const {
    const long long left = box.getCorner().getX();
    const long long top = box.getCorner().getY();
    return Range{column(left), row(top), column(lastCell(left, box.getHorizontal())),
                 row(lastCell(top, box.getVertical()))};
}

void SpatialGrid::place(int e) {
    Entry& entry = entries[static_cast<size_t>(e)];
    entry.placement = PARKED;
    if (entry.p_o == nullptr || entry.dormant || !entry.solid)
        return;
    entry.range = rangeOf(entry.box);
    if (entry.range.span() > MAX_SPAN) {
        entry.placement = IN_OVERFLOW;
        overflow.push_back(e);
        return;
    }
    entry.placement = IN_BUCKETS;
    for (int r = entry.range.row0; r <= entry.range.row1; r++)
        for (int c = entry.range.col0; c <= entry.range.col1; c++)
            buckets[static_cast<size_t>(r * columns + c)].push_back(e);
}

void SpatialGrid::unplace(int e) {
    Entry& entry = entries[static_cast<size_t>(e)];
    if (entry.placement == IN_OVERFLOW) {
        removeValue(overflow, e);
    } else if (entry.placement == IN_BUCKETS) {
        for (int r = entry.range.row0; r <= entry.range.row1; r++)
            for (int c = entry.range.col0; c <= entry.range.col1; c++)
                removeValue(buckets[static_cast<size_t>(r * columns + c)], e);
    }
    entry.placement = PARKED;
}

void SpatialGrid::rebuild() {
    for (std::vector<int>& bucket : buckets)
        bucket.clear();
    overflow.clear();
    for (size_t e = 0; e < entries.size(); e++)
        place(static_cast<int>(e));
}

void SpatialGrid::add(Object* p_o) {
    const int e = static_cast<int>(entries.size());
    entries.push_back(
        Entry{p_o, p_o->getBox(), -1, Range{0, 0, 0, 0}, PARKED, p_o->isSolid(), false});
    if (found.size() * 64 < entries.size())
        found.resize(entries.capacity() / 64 + 1, 0);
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
        entry.box = p_o->getBox();
        entry.solid = p_o->isSolid();
        if (last == -1)
            p_o->indexEntry = e;
        else
            entries[static_cast<size_t>(last)].next = e;
        last = e;
        place(e);
    }
}

void SpatialGrid::refresh(Object* p_o) {
    const Box box = p_o->getBox();
    const bool solid = p_o->isSolid();
    for (int e = p_o->indexEntry; e != -1; e = entries[static_cast<size_t>(e)].next) {
        Entry& entry = entries[static_cast<size_t>(e)];
        const Placement was = entry.placement;
        const Range old_range = entry.range;
        entry.box = box;
        entry.solid = solid;
        if (was == IN_BUCKETS && solid) {
            const Range range = rangeOf(box);
            if (range.col0 == old_range.col0 && range.row0 == old_range.row0 &&
                range.col1 == old_range.col1 && range.row1 == old_range.row1)
                continue;
        } else if (was == PARKED && !solid) {
            continue;
        }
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
        entries[static_cast<size_t>(renumbered[e])] = moved;
    }
    entries.resize(static_cast<size_t>(live));
    for (int& e : dormant)
        e = renumbered[static_cast<size_t>(e)];
    deadCount = 0;
    rebuild();
}

void SpatialGrid::query(const Object* p_self, Box box, ObjectList& result) const {
    const Range range = rangeOf(box);
    // A box over most of the grid is answered by reading the entries in order instead.
    if (range.span() * 2 > static_cast<long long>(columns) * rows) {
        for (const Entry& entry : entries)
            if (entry.placement != PARKED && entry.p_o != p_self && boxIntersectBox(entry.box, box))
                result.insert(entry.p_o);
        return;
    }

    size_t low = found.size();
    size_t high = 0;
    const auto consider = [&](int e) {
        const Entry& entry = entries[static_cast<size_t>(e)];
        if (entry.p_o == p_self || !boxIntersectBox(entry.box, box))
            return;
        const size_t word = static_cast<size_t>(e) / 64;
        found[word] |= std::uint64_t{1} << (static_cast<unsigned>(e) % 64);
        low = std::min(low, word);
        high = std::max(high, word);
    };
    for (int r = range.row0; r <= range.row1; r++)
        for (int c = range.col0; c <= range.col1; c++)
            for (const int e : buckets[static_cast<size_t>(r * columns + c)])
                consider(e);
    for (const int e : overflow)
        consider(e);

    // Reading the found bits from the lowest up gives the entries in the world's order, each
    // once however many buckets held it.
    for (size_t word = low; word <= high && word < found.size(); word++) {
        std::uint64_t bits = found[word];
        found[word] = 0;
        while (bits != 0) {
            const int bit = __builtin_ctzll(bits);
            result.insert(entries[word * 64 + static_cast<size_t>(bit)].p_o);
            bits &= bits - 1;
        }
    }
}
