#pragma once

// Pickups and barriers wear out alike: a period of their life goes on their first step and
// every 30 steps after it. True on each step that finds their life used up.
inline bool wearOut(int& lifetime, int& step_count) {
    bool worn_out = false;
    if (step_count % 30 == 0) {
        lifetime--;
        worn_out = lifetime <= 0;
        step_count = 0;
    }
    step_count++;
    return worn_out;
}
