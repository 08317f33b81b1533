#pragma once

#include "Frame.h"
#include "Manager.h"

#include <cstdint>
#include <fstream>
#include <string>

class Sprite;

const int MAX_SPRITES = 10000;

// Reads sprites from text files, keeps them under their labels and lends them out.
class ResourceManager : public Manager {
public:
    static ResourceManager& getInstance();

    int startUp() override;
    void shutDown() override;

    int loadSprite(std::string filename, std::string label);
    int unloadSprite(std::string label);
    Sprite* getSprite(std::string label) const;
    // A digest of every sprite loaded (label, size, colour and frames), in load
    // order: the same files give the same digest on every machine.
    std::uint64_t getSpriteDigest() const;

private:
    ResourceManager();

    Sprite* p_sprites[MAX_SPRITES];
    int spriteCount;
};

// The sprite file reader's steps, each given the open file and the load's line counter.
void discardCR(std::string& str);
int readLineInt(std::ifstream* p_file, int* p_line_number, const char* tag);
Frame readFrame(std::ifstream* p_file, int* p_line_number, int width, int height);
