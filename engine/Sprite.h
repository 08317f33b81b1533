#pragma once

#include "Frame.h"

#include <string>
#include <vector>

// A labelled sequence of frames with a size and a colour, owned by the resource manager and
// lent to objects by pointer.
class Sprite {
public:
    explicit Sprite(int max_frames);
    ~Sprite();

    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    int getWidth() const { return width; }
    void setWidth(int new_width) { width = new_width; }
    int getHeight() const { return height; }
    void setHeight(int new_height) { height = new_height; }
    int getColor() const { return color; }
    void setColor(int new_color) { color = new_color; }
    int getFrameCount() const { return frameCount; }
    std::string getLabel() const { return label; }
    void setLabel(std::string new_label);

    int addFrame(Frame new_frame);
    Frame getFrame(int frame_number) const;
    // The frame itself, for drawing without a copy; an empty frame when out of range.
    const Frame& frameAt(int frame_number) const;

private:
    int width;
    int height;
    int maxFrameCount;
    int frameCount;
    int color;
    // Grows with the frames added, never past maxFrameCount, so a capacity read from a file
    // costs nothing until frames fill it.
    std::vector<Frame> p_frame;
    std::string label;
};
