#pragma once

#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/GISampleFiles.h"

#include <vector>

namespace Vorla
{
class GameObject;
}

// The GI sample's first scene: a camera inside the room looking at its back wall, and the scene's
// lightmap settings with real-time lightmaps on and the room's scene mapping (its systems in one
// atlas). Destroys what it made.
struct GISampleSceneContent
{
    GISampleSceneContent() = default;
    GISampleSceneContent(const GISampleSceneContent&) = delete;
    GISampleSceneContent& operator=(const GISampleSceneContent&) = delete;
    ~GISampleSceneContent();

    FirstScene scene;
    Vorla::GameObject* camera = nullptr;
    Object* lightmapSettings = nullptr;
};

// False (reported) when a class it needs is missing.
bool MakeGISampleSceneContent(const GISample& sample, GISampleSceneContent& content);
