/*
 * Folds each byte into one running state, numbers lowest byte first, so the order of the add()
 * calls changes the result.
 */
#include "Digest.h"

void Digest::add(std::int64_t value) {
    for (int i = 0; i < 8; i++)
        addByte(static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

void Digest::add(const std::string& text) {
    for (const char c : text)
        addByte(static_cast<unsigned char>(c));
    addByte(0);
}

void Digest::addByte(unsigned char byte) {
    state ^= byte;
    state *= 0x100000001b3ULL;
}
