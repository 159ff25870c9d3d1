#pragma once

#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/TerrainSamples.h"

#include <vector>

namespace Vorla
{
class GameObject;
}

class TerrainData;

// The terrain sample's first scene: the "Terrain Sample" terrain data (129 x 129 rolling hills of
// 128 x 16 x 128, two texture layers painted by height, waving grass in the nine patches nearest the
// camera and trees of one generated prefab, 30 near the camera and 150 far) in the shared assets, a
// camera at the near edge looking across the hills and pitched down, a directional light, a
// directional wind zone, three rigid spheres above three of the hills' hollows in view and a
// "Terrain" game object at the origin. The objects are made live and stored through
// `BuildDataFolder`.
struct TerrainSampleContent : TerrainSampleLayout
{
    static constexpr float kSphereRadius = 1.0f;
    static constexpr float kDropHeight = 12.0f;

    TerrainSampleContent() = default;
    TerrainSampleContent(const TerrainSampleContent&) = delete;
    TerrainSampleContent& operator=(const TerrainSampleContent&) = delete;
    // Destroys the game objects and the assets.
    ~TerrainSampleContent();

    FirstScene scene;
    std::vector<Vorla::GameObject*> objects;
    std::vector<Object*> assets;
    TerrainData* terrain = nullptr;
};

// False (reported) when a class or built-in shader it needs is missing.
bool MakeTerrainSampleContent(TerrainSampleContent& content);
