#pragma once

#include <string>

// One text picture: width by height characters, row after row, with no separator.
class Frame {
public:
    Frame() : width(0), height(0) {}
    Frame(int new_width, int new_height, std::string frame_str);

    int getWidth() const { return width; }
    void setWidth(int new_width) { width = new_width; }
    int getHeight() const { return height; }
    void setHeight(int new_height) { height = new_height; }
    const std::string& getString() const { return frameString; }
    void setFrame(std::string new_frame_str);

private:
    int width;
    int height;
    std::string frameString;
};
