/*
 * Fills a sprite with frames up to a fixed capacity and hands them back by index, as a copy or by
 * reference, through one shared bounds check.
 */
#include "Sprite.h"

#include <utility>

namespace {
const Frame EMPTY_FRAME;
}

// A negative capacity holds no frames.
Sprite::Sprite(int max_frames)
    : width(0), height(0), maxFrameCount(max_frames < 0 ? 0 : max_frames), frameCount(0), color(7) {
}

Sprite::~Sprite() {}

void Sprite::setLabel(std::string new_label) { label = std::move(new_label); }

int Sprite::addFrame(Frame new_frame) {
    if (frameCount == maxFrameCount)
        return -1;
    // Growth may move the stored frames, so a reference from frameAt must not be kept across this
    // call.
    p_frame.push_back(std::move(new_frame));
    frameCount++;
    return 0;
}

Frame Sprite::getFrame(int frame_number) const { return frameAt(frame_number); }

const Frame& Sprite::frameAt(int frame_number) const {
    if (frame_number < 0 || frame_number >= frameCount)
        return EMPTY_FRAME;
    return p_frame[frame_number];
}
