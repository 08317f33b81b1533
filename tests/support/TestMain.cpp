#include "HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Each test process writes its log into a folder of its own, removed when the process ends:
// after every manager, since it was made before any of them.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        char name[] = "/tmp/kestrin-test-XXXXXX";
        if (mkdtemp(name) == nullptr)
            std::abort();
        path = name;
        std::filesystem::current_path(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    static ScratchFolder scratch;
    headless::open(80, 24);
    return RUN_ALL_TESTS();
}
