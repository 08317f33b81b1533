#include "Asciicast.h"

#include <cassert>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence that starts `left` bytes from the end of a
// text, at p; 0 where none starts there (a continuation byte, an overlong form, a surrogate, a
// code point beyond U+10FFFF, or a sequence cut short).
size_t sequenceLength(const unsigned char* p, size_t left) {
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // The range of the second byte, narrower than every other continuation byte's for the
    // leads whose shortest or highest forms it tells apart.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; i++)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

} // namespace

const char* const Asciicast::PROLOGUE = "\033[H\033[2J";

Asciicast::Asciicast(int width, int height, const std::string& title, const std::string& term)
    : prologueSent(false) {
    lines = "{\"version\": 2, \"width\": " + std::to_string(width) +
            ", \"height\": " + std::to_string(height) + ", \"title\": ";
    appendString(lines, title);
    lines += ", \"env\": {\"TERM\": ";
    appendString(lines, term);
    lines += "}}\n";
}

void Asciicast::addPass(std::int64_t pass, const std::string& sent) {
    if (sent.empty())
        return;
    lines += '[';
    appendTime(lines, pass);
    lines += ", \"o\", ";
    if (prologueSent) {
        appendString(lines, sent);
    } else {
        // Escaped as one string, so that the prologue and what follows are one event.
        appendString(lines, PROLOGUE + sent);
        prologueSent = true;
    }
    lines += "]\n";
}

void Asciicast::appendString(std::string& out, const std::string& bytes) {
    const unsigned char* const p_bytes = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    out += '"';
    for (size_t i = 0; i < size;) {
        const unsigned char byte = p_bytes[i];
        if (byte >= 0x80) {
            const size_t length = sequenceLength(p_bytes + i, size - i);
            if (length == 0) {
                out += "\\ufffd";
                i++;
            } else {
                out.append(bytes, i, length);
                i += length;
            }
            continue;
        }
        i++;
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[7];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
                out += escaped;
            } else {
                out += static_cast<char>(byte);
            }
        }
    }
    out += '"';
}

void Asciicast::appendTime(std::string& out, std::int64_t pass) {
    assert(pass >= 0 && pass <= INT64_MAX / PASS_MS);
    const std::int64_t ms = pass * PASS_MS;
    char time[32];
    std::snprintf(time, sizeof(time), "%" PRId64 ".%03" PRId64, ms / 1000, ms % 1000);
    out += time;
}
