#pragma once

#include <cstdint>
#include <string>

// 64-bit FNV-1a, fed byte by byte so that it reads the same on every machine: what a demo
// keeps of the sprites, and what a test keeps of a world, to compare.
class Digest {
public:
    void add(std::int64_t value);
    // The text and an end mark, so that "ab" then "c" differs from "a" then "bc".
    void add(const std::string& text);
    std::uint64_t value() const { return state; }

private:
    void addByte(unsigned char byte);

    std::uint64_t state = 0xcbf29ce484222325ULL;
};
