// Hands arbitrary bytes to the demo reader; whatever it accepts must be a demo it writes back
// and reads the same, byte for byte in this build's own version but for the checksum, which a
// fuzz build does not check.
#include "engine/Demo.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(p_data), size);
    Demo demo;
    std::string why;
    if (Demo::decode(bytes, demo, why) != 0) {
        // Every refusal says why, on one line.
        if (why.empty() || why.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    const std::string written = demo.encode();
    Demo again;
    if (demo.check(why) != 0 || Demo::decode(written, again, why) != 0 || again.encode() != written)
        std::abort();
    // The version is the byte after the magic; the one before this build's is written anew.
    if (bytes[4] == Demo::FORMAT_VERSION &&
        (written.size() != bytes.size() ||
         written.compare(0, written.size() - 4, bytes, 0, bytes.size() - 4) != 0))
        std::abort();
    return 0;
}
