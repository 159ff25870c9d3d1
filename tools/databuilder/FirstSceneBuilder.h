#pragma once

#include "tools/databuilder/DataBuilder.h"

#include <vector>

namespace Vorla
{
class GameObject;
}

// The scene a new project opens with: a main camera looking along +z at a sprite at the origin,
// whose texture has four coloured quadrants, so the first frame shows that the whole drawing path
// works. The objects are made live and stored through `BuildDataFolder`.
struct FirstSceneContent
{
    // The camera: orthographic, size 2, at (0, 0, -10), clearing to a solid colour.
    static constexpr float kOrthographicSize = 2.0f;
    static constexpr float kCameraZ = -10.0f;
    static constexpr uint32_t kClearFlags = 2;
    // The sprite's texture: 64 x 64 RGBA32, point filtered, no mip maps, 32 texels per unit.
    static constexpr int32_t kTextureSize = 64;
    static constexpr float kPixelsPerUnit = 32.0f;

    FirstSceneContent() = default;
    FirstSceneContent(const FirstSceneContent&) = delete;
    FirstSceneContent& operator=(const FirstSceneContent&) = delete;
    // Destroys the game objects and the assets.
    ~FirstSceneContent();

    // The objects with their local ids; valid while this lives.
    FirstScene scene;
    Vorla::GameObject* camera = nullptr;
    Vorla::GameObject* sprite = nullptr;
    std::vector<Object*> assets;
};

// Makes the scene's objects; false (reported) when a class it needs is missing, and nothing stays.
bool MakeFirstSceneContent(FirstSceneContent& content);
