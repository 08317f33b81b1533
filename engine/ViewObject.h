#pragma once

#include "Object.h"

#include <string>

enum ViewObjectLocation {
    TOP_LEFT = 0,
    TOP_CENTER = 1,
    TOP_RIGHT = 2,
    BOTTOM_LEFT = 3,
    BOTTOM_CENTER = 4,
    BOTTOM_RIGHT = 5,
};

// An on-screen counter: a label and a value at a fixed place along the top or bottom of the
// view, changed by view events that carry its label.
class ViewObject : public Object {
public:
    ViewObject();
    ~ViewObject() override;
    int eventHandler(Event* p_e) override;
    void draw() override;

    void setLocation(ViewObjectLocation new_location);
    void setViewString(std::string new_view_string);
    std::string getViewString() const { return viewString; }
    void setValue(int new_value) { value = new_value; }
    int getValue() const { return value; }
    void setBorder(bool new_border) { border = new_border; }
    bool getBorder() const { return border; }
    void setColor(int new_color) { color = new_color; }
    int getColor() const { return color; }

private:
    std::string viewString;
    int value;
    bool border;
    int color;
};
