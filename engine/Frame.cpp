/*
 * Keeps a picture's text apart from its size: setFrame replaces the characters and leaves width
 * and height as they were.
 */
#include "Frame.h"

#include <utility>

Frame::Frame(int new_width, int new_height, std::string frame_str)
    : width(new_width), height(new_height), frameString(std::move(frame_str)) {}

void Frame::setFrame(std::string new_frame_str) { frameString = std::move(new_frame_str); }
