#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Terrain/TreeDatabase.h"

// What the tree shaders read of one mesh tree drawn as a mesh in one frame.
struct MeshTreeProperties
{
    Matrix4x4f bend;            // "_TerrainEngineBendTree": sway then bend, no translation or scale
    Vector4f color;             // "_TreeInstanceColor"
    Vector4f scale;             // "_TreeInstanceScale"
    Vector4f squashPlaneNormal; // "_SquashPlaneNormal": camera forward, half the scaled width
    float squashAmount = 1.0f;  // "_SquashAmount": 1 unsquashed, 0.04 flat at the fade end
    Vector4f wind;              // "_Wind"
};

// `fade` is the tree's cross-fade (1 nearest), `wind` the summed wind-zone force at the tree's world
// position `world`, `time` seconds since the level loaded, `verticalFactor` the imposters' steep-view
// factor (1 without render textures).
MeshTreeProperties ComputeMeshTreeProperties(const TreeDatabase::Prototype& prototype, const TreeInstance& tree,
                                             const Vector3f& world, float fade, const Vector4f& wind, float time,
                                             const Vector3f& cameraForward, float verticalFactor);
