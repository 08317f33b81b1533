/*
 * Exercises the on-screen counter from placement through events to drawing. setLocation turns the
 * view size and the border flag into a position, an EventView with a matching tag changes the
 * value, and the world's draw puts label and value centred on that position. The constructor
 * already places the object, so the tests that check places set the view, or start the engine,
 * before creating one.
 */
#include "engine/EventStep.h"
#include "engine/EventView.h"
#include "engine/GameManager.h"
#include "engine/GraphicsManager.h"
#include "engine/ViewObject.h"
#include "engine/WorldManager.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string at(Position p) {
    return "(" + std::to_string(p.getX()) + ", " + std::to_string(p.getY()) + ")";
}

// The view belongs to the one shared world, so it stays as set here until something replaces it.
void useView(int h, int v) { WorldManager::getInstance().setView(Box(Position(0, 0), h, v)); }

} // namespace

TEST(ViewObject, DefaultsAfterConstruction) {
    useView(80, 24);
    ViewObject v;
    EXPECT_EQ(v.getType(), "ViewObject");
    EXPECT_EQ(v.getSolidness(), INTANGIBLE);
    EXPECT_EQ(v.getViewString(), "");
    EXPECT_EQ(v.getValue(), 0);
    EXPECT_TRUE(v.getBorder());
    EXPECT_EQ(v.getColor(), 7);
    EXPECT_EQ(v.getAltitude(), 0);
    EXPECT_EQ(v.getSprite(), nullptr);
    // Top centre with a border: column 3 * 80 / 6 = 40, one row down.
    EXPECT_EQ(at(v.getPosition()), "(40, 1)");

    // Registered for view events with the world: one sent there reaches it.
    EventView set("", 9, false);
    WorldManager::getInstance().onEvent(&set);
    EXPECT_EQ(v.getValue(), 9);
}

// The columns are one, three and five sixths of the width, rounded down: 80 / 6 = 13, 240 / 6 =
// 40, 400 / 6 = 66. A border moves the row inward by one, from 0 to 1 and from 24 to 23. Location
// 6 is none of the six named places and gives (0, 0).
TEST(ViewObject, PlacesOnAnEightyByTwentyFourView) {
    useView(80, 24);
    struct Case {
        int location;
        bool border;
        const char* expected;
    };
    const Case cases[] = {
        {TOP_LEFT, true, "(13, 1)"},
        {TOP_CENTER, true, "(40, 1)"},
        {TOP_RIGHT, true, "(66, 1)"},
        {BOTTOM_LEFT, true, "(13, 23)"},
        {BOTTOM_CENTER, true, "(40, 23)"},
        {BOTTOM_RIGHT, true, "(66, 23)"},
        {TOP_LEFT, false, "(13, 0)"},
        {TOP_CENTER, false, "(40, 0)"},
        {TOP_RIGHT, false, "(66, 0)"},
        {BOTTOM_LEFT, false, "(13, 24)"},
        {BOTTOM_CENTER, false, "(40, 24)"},
        {BOTTOM_RIGHT, false, "(66, 24)"},
        {6, true, "(0, 0)"},
        {6, false, "(0, 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("location " + std::to_string(c.location) +
                     (c.border ? " with border" : " without border"));
        ViewObject v;
        // Starts away from every expected place, so a setLocation that did nothing would show.
        v.setPosition(Position(30, 30));
        v.setBorder(c.border);
        v.setLocation(static_cast<ViewObjectLocation>(c.location));
        EXPECT_EQ(at(v.getPosition()), c.expected);
        EXPECT_EQ(at(v.getBox().getCorner()), c.expected);
    }
}

TEST(ViewObject, CentreColumnOfAnOddWidthView) {
    // 3 * 79 / 6 = 39: the product is divided, not the width.
    headless::open(79, 24);
    // Comes after the terminal is opened at 79 columns, because the view gets its width from this
    // start; useView is not called here.
    GameManager::getInstance();
    ASSERT_EQ(GraphicsManager::getInstance().getHorizontal(), 79);
    ViewObject v;
    EXPECT_EQ(at(v.getPosition()), "(39, 1)");
    v.setLocation(TOP_LEFT);
    EXPECT_EQ(v.getPosition().getX(), 13);
    v.setLocation(TOP_RIGHT);
    EXPECT_EQ(v.getPosition().getX(), 65);
}

TEST(ViewObject, PlaceIsComputedOnlyBySetLocation) {
    useView(80, 24);
    ViewObject v;
    v.setBorder(false);
    // setBorder alone does not move the object: row 1 still comes from the border it was
    // constructed with.
    EXPECT_EQ(at(v.getPosition()), "(40, 1)");
    useView(40, 12);
    EXPECT_EQ(at(v.getPosition()), "(40, 1)");
    // Only now do the new view and border count: 3 * 40 / 6 = 20, and the bottom row without a
    // border is 12.
    v.setLocation(BOTTOM_CENTER);
    EXPECT_EQ(at(v.getPosition()), "(20, 12)");
}

TEST(ViewObject, TakesViewEventsWithItsLabel) {
    useView(80, 24);
    ViewObject score;
    score.setViewString("Score");
    ViewObject ammo;
    ammo.setViewString("Basic Ammo");
    EventStep step;
    struct Case {
        const char* name;
        Event* p_event;
        int scoreResult;
        int scoreValue;
    };
    EventView add("Score", 5, true);
    EventView set("Score", 5, false);
    EventView negative("Score", -12, true);
    EventView lower("score", 5, true);
    EventView padded("Score ", 5, true);
    const Case cases[] = {
        {"delta adds", &add, 1, 15},
        {"no delta replaces", &set, 1, 5},
        {"negative delta", &negative, 1, -2},
        {"tag differs in case", &lower, 0, 10},
        {"tag has a trailing space", &padded, 0, 10},
        {"another type", &step, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        score.setValue(10);
        ammo.setValue(10);
        // An accepted event returns 1 and an ignored one 0 with the value untouched: from 10, a
        // delta of -12 gives -2.
        EXPECT_EQ(score.eventHandler(c.p_event), c.scoreResult);
        EXPECT_EQ(score.getValue(), c.scoreValue);
        EXPECT_EQ(ammo.eventHandler(c.p_event), 0);
        EXPECT_EQ(ammo.getValue(), 10);

        // Sent through the world, it reaches every counter and changes only the labelled one.
        score.setValue(10);
        // Without the reset to 10 just before, a delta of 5 would be added twice and give 20.
        WorldManager::getInstance().onEvent(c.p_event);
        EXPECT_EQ(score.getValue(), c.scoreValue);
        EXPECT_EQ(ammo.getValue(), 10);
    }

    // The label is the tag: relabelling changes which events it answers.
    ammo.setViewString("Score");
    EXPECT_EQ(ammo.eventHandler(&add), 1);
    EXPECT_EQ(ammo.getValue(), 15);
}

TEST(ViewObject, DrawsLabelAndValueCentred) {
    GameManager::getInstance();
    GraphicsManager& graphics = GraphicsManager::getInstance();
    struct Case {
        const char* name;
        int value;
        bool border;
        int row;
        int first;
        std::string text;
    };
    // The first column is 40 less half the text length, rounded down: 9 characters start at 40 - 4
    // = 36, 13 at 40 - 6 = 34. The border adds the leading blank; the trailing one is there either
    // way.
    const Case cases[] = {
        {"zero with border", 0, true, 1, 36, " Score 0 "},
        {"negative with border", -3, true, 1, 35, " Score -3 "},
        {"zero without border", 0, false, 0, 36, "Score 0 "},
        {"large", 12345, true, 1, 34, " Score 12345 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewObject v;
        v.setViewString("Score");
        v.setValue(c.value);
        v.setBorder(c.border);
        v.setLocation(TOP_CENTER);
        v.setColor(3);
        WorldManager::getInstance().draw();
        const std::string row = headless::rowText(c.row);
        const int last = c.first + static_cast<int>(c.text.size()) - 1;
        EXPECT_EQ(row.substr(c.first, c.text.size()), c.text);
        EXPECT_EQ(row[c.first - 1], ' ');
        EXPECT_EQ(row[last + 1], ' ');
        // With a border the text begins with a blank, so the first visible character is one column
        // further right.
        EXPECT_EQ(row.find_first_not_of(' '), static_cast<size_t>(c.first + (c.border ? 1 : 0)));
        // The blanks inside the text must carry the colour too.
        for (int x = c.first; x <= last; x++)
            EXPECT_EQ(headless::colorAt(x, c.row), 3) << "column " << x;
        // Lets the next case draw into a blank buffer.
        graphics.swapBuffers();
    }
}
