#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "tools/databuilder/DataBuilder.h"

#include <vector>

namespace Vorla
{
class GameObject;
}

// An axis-aligned rectangle of the ground, in x and z.
struct NavSampleRect
{
    float minX;
    float minZ;
    float maxX;
    float maxZ;
};

// The navigation sample's first scene. Its navigation settings name a mesh of three 8-unit tiles at
// height 0 over x -16 to 8 and z -8 to 0: a gap two squares wide splits it into a first platform of
// one tile and a second of two, each with a box hole, and only an off-mesh link between two
// Transforms crosses the gap. A plain obstacle stands on the first platform; on the second a carving
// obstacle (carving only while stationary) is slid across the agents' way by a legacy animation from
// "Data/Animation/NavSampleSlide.clip". Four agents, drawn as red boxes, start on the first platform;
// the ground is grey, the obstacles blue, a directional light shines down, and a perspective camera
// straight above the whole area carries the sample script "NavSampleTapTarget" of "VorlaSamples.dll",
// which sends every agent to the point of the ground that a tap shows.
struct NavSampleContent
{
    static constexpr float kTileSize = 8.0f;
    static constexpr int kSquaresPerSide = 16; // half-unit squares, so the mesh can keep half a unit from the edges
    static constexpr int kFirstTileX = -2;
    static constexpr int kFirstTileZ = -1;
    static constexpr int kTilesX = 3;
    // The walkable parts, the gap between them and the holes; the link's ends lie beside the gap.
    static constexpr NavSampleRect kFirstPlatform{-16.0f, -8.0f, -9.0f, 0.0f};
    static constexpr NavSampleRect kSecondPlatform{-7.0f, -8.0f, 8.0f, 0.0f};
    static constexpr NavSampleRect kGap{-9.0f, -9.0f, -7.0f, 1.0f};
    static constexpr NavSampleRect kFirstHole{-13.0f, -3.0f, -11.0f, -1.0f};
    static constexpr NavSampleRect kSecondHole{2.0f, -7.0f, 4.0f, -5.0f};
    static inline const Vector3f kLinkStart{-9.5f, 0.0f, -4.5f};
    static inline const Vector3f kLinkEnd{-6.5f, 0.0f, -4.5f};
    // The obstacles' centres and their boxes' sides; the sliding one's centre is where its clip starts.
    static inline const Vector3f kPlainObstacle{-11.5f, 0.5f, -6.0f};
    static inline const Vector3f kPlainObstacleSize{1.0f, 1.0f, 1.0f};
    static inline const Vector3f kSlidingObstacle{-3.0f, 0.5f, -6.5f};
    static inline const Vector3f kSlidingObstacleSize{1.0f, 1.0f, 3.0f};
    // The agents are unit boxes whose pivot, their centre, stands half a unit above the mesh.
    static constexpr int kAgentCount = 4;
    static inline const Vector3f kAgentStarts[kAgentCount] = {
        {-15.0f, 0.5f, -6.5f}, {-15.0f, 0.5f, -5.0f}, {-15.0f, 0.5f, -3.5f}, {-15.0f, 0.5f, -2.0f}};
    static constexpr float kAgentSide = 1.0f;
    static constexpr float kAgentRadius = 0.5f;
    static constexpr float kAgentHeight = 1.0f;
    static constexpr float kAgentBaseOffset = 0.5f;
    // The point of the second platform the sample's tap is meant for.
    static inline const Vector3f kTarget{5.0f, 0.0f, -3.0f};
    // Straight above the middle of the area, looking down with +x to the right and +z up the screen.
    static inline const Vector3f kCameraPosition{-4.0f, 23.0f, -4.0f};
    static constexpr float kCameraFieldOfView = 60.0f;
    static inline const Vector3f kSunEuler{60.0f, 30.0f, 0.0f};

    // Navigation runs as when not playing while the content lives.
    NavSampleContent();
    NavSampleContent(const NavSampleContent&) = delete;
    NavSampleContent& operator=(const NavSampleContent&) = delete;
    // Destroys the game objects and the assets.
    ~NavSampleContent();

    FirstScene scene;
    std::vector<Vorla::GameObject*> objects;
    std::vector<Object*> assets;
};

// False (reported) when a class, the built-in shader or the clip it needs is missing.
bool MakeNavSampleContent(NavSampleContent& content);
