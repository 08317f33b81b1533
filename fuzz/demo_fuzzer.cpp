// Hands arbitrary bytes to the demo reader; whatever it accepts must be a demo it writes back
// byte for byte and reads again the same.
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
    if (demo.check(why) != 0 || demo.encode() != bytes)
        std::abort();
    return 0;
}
