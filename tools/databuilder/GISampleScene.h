#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/GISampleFiles.h"

#include <vector>

namespace Vorla
{
class GameObject;
}

// The GI sample's first scene: the room's five quads as "Standard" mesh objects in world space
// (white, one red and one green wall, albedo 0.8), each with lightmap texture coordinates (channel
// 1) over its whole side and its place in the room's real-time atlas; a directional light shining
// in through the open side; a camera inside the room looking at its back wall; the scene's lightmap
// settings with real-time lightmaps on, the room's scene mapping (renderers, systems, atlas) and a
// light-probe asset holding the sample's probe set. Destroys what it made.
struct GISampleSceneContent
{
    // Where the light comes from: pitched down and turned towards the green wall.
    static inline const Vector3f kLightEulerAngles{35.0f, 25.0f, 0.0f};

    GISampleSceneContent() = default;
    GISampleSceneContent(const GISampleSceneContent&) = delete;
    GISampleSceneContent& operator=(const GISampleSceneContent&) = delete;
    ~GISampleSceneContent();

    FirstScene scene;
    std::vector<Vorla::GameObject*> objects;
    std::vector<Object*> assets;
    Object* lightmapSettings = nullptr;
};

// False (reported) when a class or built-in shader it needs is missing, or when the probe asset's
// cells cannot be made from the sample's probe positions.
bool MakeGISampleSceneContent(const GISample& sample, GISampleSceneContent& content);
