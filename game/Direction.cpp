/*
 * Fetches the four sprites of one stem from the resource manager and reports the first gap.
 */
#include "Direction.h"

#include "engine/ResourceManager.h"

std::string lookUpFourSprites(const std::string& stem, Sprite*& p_up, Sprite*& p_down,
                              Sprite*& p_left, Sprite*& p_right) {
    ResourceManager& resources = ResourceManager::getInstance();
    std::string missing;
    const auto lookUp = [&](Sprite*& p_sprite, const char* way) {
        const std::string label = stem + way;
        p_sprite = resources.getSprite(label);
        // Only the first miss is kept: with Down and Left absent the result names Down, yet all
        // four pointers are still assigned.
        if (p_sprite == nullptr && missing.empty())
            missing = label;
    };
    lookUp(p_up, "Up");
    lookUp(p_down, "Down");
    lookUp(p_left, "Left");
    lookUp(p_right, "Right");
    return missing;
}
