#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Whole files as the tests lay them out and read them back, bytes as they are.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
