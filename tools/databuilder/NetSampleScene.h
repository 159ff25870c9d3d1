#pragma once

#include "tools/databuilder/DataBuilder.h"

#include <vector>

namespace Vorla
{
class GameObject;
}

// The network sample's first scene: an orthographic camera over a dark background and a white square
// sprite, "Marker", at (-3, 0, 0). The marker carries a network view (reliable delta-compressed,
// observing its Transform, scene id 1) and the sample script "NetworkSampleMarker" of
// "VorlaSamples.dll", whose script asset lies in the shared assets.
struct NetSampleContent
{
    static constexpr float kOrthographicSize = 4.0f;
    static constexpr float kCameraZ = -10.0f;
    static constexpr float kMarkerStartX = -3.0f;
    static constexpr int32_t kMarkerTextureSize = 32;
    static constexpr float kPixelsPerUnit = 32.0f;

    NetSampleContent() = default;
    NetSampleContent(const NetSampleContent&) = delete;
    NetSampleContent& operator=(const NetSampleContent&) = delete;
    ~NetSampleContent();

    FirstScene scene;
    std::vector<Vorla::GameObject*> objects;
    std::vector<Object*> assets;
};

// False (reported) when a class it needs is missing.
bool MakeNetSampleContent(NetSampleContent& content);
