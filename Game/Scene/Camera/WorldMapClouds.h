#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
class GameObject;
struct Plane;
} // namespace VorlaEngine

namespace Game::Scene
{
// The world map's drifting clouds: a fixed set of clouds, each moving right at a speed and drawn at
// a size that grow with its height, recycled at the left once it has left the view.
class WorldMapClouds : public VorlaEngine::MonoBehaviour
{
public:
    // The design width the clouds cross.
    static constexpr float kDesignWidth = 1280.0f;
    // The spin-up counts at least one frame of this length per run, so a frame time of 0 ends it.
    static constexpr float kSpinupStep = 1.0f / 60.0f;

    Managed::ArrayOf<VorlaEngine::GameObject*>* Prefabs;
    // Values at the lowest (x) and the highest (y) spawn line.
    VorlaEngine::Vector2 SpeedRange;
    VorlaEngine::Vector2 SizeRange;
    // Fractions of the view height.
    VorlaEngine::Vector2 SpawnHeightRange;
    float SizeVariance;
    int32_t Density;
    // Seconds of drift simulated before the first frame.
    float SpinupTime;
    float Timescale;
    Managed::ArrayOf<VorlaEngine::GameObject*>* Instances;
    float lbound;
    float ubound;
    Managed::ArrayOf<VorlaEngine::Plane>* camPlanes;
    VorlaEngine::Canvas* ParentCanvas;
    VorlaEngine::GameObject* child;

    static void Construct(WorldMapClouds* self);
    void Start();
    void Update();
    void SpawnCloud(int32_t index, bool randomX);
    // The value of options between its lowest (x) and highest (y) spawn line at the cloud's height.
    float Lerp(VorlaEngine::GameObject* go, VorlaEngine::Vector2 options);
    // Where a template starts across: its own x position (fallback without a template).
    float FindInitOffset(int32_t choice, float fallback);
    void ResetPos();
};
} // namespace Game::Scene
