/*
 * Small helpers for time text, random numbers, file reading and replacing, terminal text and
 * coordinates. The two file functions rest on loops that carry on after short or interrupted
 * system calls, and they carry errno past their clean-up calls so the caller sees the step that
 * failed. printableText advances by the sequences utf8SequenceAt accepts.
 */
#include "Utility.h"

#include "WorldManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

char* ugetTimeString() {
    static char timeStr[30];
    const std::time_t now = std::time(nullptr);
    const std::tm* p_time = std::localtime(&now);
    std::snprintf(timeStr, sizeof(timeStr), "%02d:%02d:%02d", p_time->tm_hour, p_time->tm_min,
                  p_time->tm_sec);
    return timeStr;
}

// The counters draw their values every pass; a short string needs no allocation.
std::string intToString(int number) { return std::to_string(number); }

// A bound of 0 or less has no values to choose from; 0 keeps callers safe.
int randomStart(int bound) { return bound > 0 ? static_cast<int>(random() % bound) : 0; }

namespace {

// A write may take fewer bytes than asked: if 4 of 10 are taken, the next call starts at byte 4
// with 6 left.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// The buffer is sized to limit first, then cut back at end of file or on an error. Reaching limit
// also returns 0, so a longer file looks like one of exactly that length.
int readUpTo(int fd, std::size_t limit, std::string& bytes) {
    bytes.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t count = read(fd, &bytes[got], limit - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            bytes.resize(got);
            return count < 0 ? -1 : 0;
        }
        got += static_cast<std::size_t>(count);
    }
    return 0;
}

} // namespace

int readRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                    mode_t* p_mode) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    int result = 0;
    // The open descriptor is examined, not the path, so type and mode belong to the very file that
    // is then read.
    if (fstat(fd, &status) != 0) {
        result = -1;
    } else if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        result = -1;
    } else if (readUpTo(fd, limit, bytes) != 0) {
        result = -1;
    } else if (p_mode != nullptr) {
        *p_mode = status.st_mode & 07777;
    }
    const int error = errno;
    close(fd);
    errno = error;
    return result;
}

int replaceFile(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return -1;
    // mkstemp gives access to the owner alone, so the wanted mode is set here; fsync precedes the
    // rename so that the data is written out before the name points at it.
    bool written = fchmod(fd, mode) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    // The descriptor is closed on every path, but an error from close counts only if nothing
    // failed earlier, so the first error is reported.
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        errno = error;
        return -1;
    }
    return 0;
}

namespace {

// The length of the valid UTF-8 sequence of two or more bytes at the index, 0 if none starts
// there; overlong forms, surrogates and code points beyond U+10FFFF are not valid.
std::size_t utf8SequenceAt(const std::string& text, std::size_t index) {
    // Past the end this gives 0, which no range below accepts, so a sequence cut short by the end
    // of the text is invalid.
    const auto byteAt = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned lead = byteAt(index);
    std::size_t length = 0;
    // Only the second byte's range depends on the lead: E0 80 falls below A0 and is overlong, ED
    // A0 lies above 9F and is a surrogate.
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; i++) {
        const unsigned next = byteAt(index + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

std::string printableText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceAt(text, i);
        // U+0080 to U+009F, the C1 controls, are the two-byte sequences C2 80 to C2 9F.
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (length > 0) {
            shown += c1 ? std::string("?") : text.substr(i, length);
            i += length;
            continue;
        }
        // ASCII and bytes outside valid sequences get here, one at a time: a stray 9B becomes '?',
        // a stray E9 is kept.
        const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
        shown += control ? '?' : static_cast<char>(byte);
        i++;
    }
    return shown;
}

long long sleepTime(long long time_left, long long frame_time) {
    // With a frame time of 33, 50 left gives 33 and -5 left gives 0.
    return std::min(std::max(time_left, 0LL), std::max(frame_time, 0LL));
}

bool positionsIntersect(Position a, Position b) {
    return a.getX() == b.getX() && a.getY() == b.getY();
}

Position worldToView(Position world_pos) {
    const Position corner = WorldManager::getInstance().getView().getCorner();
    return Position(world_pos.getX() - corner.getX(), world_pos.getY() - corner.getY());
}
