/*
 * Computes the per-frame shader values of one mesh tree from its instance, its prototype, the wind
 * and the camera. The cross-fade drives both the motion and the squash, so a tree nearing the fade
 * end moves less and flattens. Nothing is stored between calls.
 */
#include "Runtime/Terrain/Trees/MeshTreeProperties.h"

#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

// A lightmap value of 255 keeps the colour exactly (200 * 256 >> 8 = 200), and 0 gives 0.
float LitChannel(uint8_t color, uint8_t lightmap)
{
    return float((uint32_t(color) * (uint32_t(lightmap) + 1)) >> 8) / 255.0f;
}
} // namespace

MeshTreeProperties ComputeMeshTreeProperties(const TreeDatabase::Prototype& prototype, const TreeInstance& tree,
                                             const Vector3f& world, float fade, const Vector4f& wind, float time,
                                             const Vector3f& cameraForward, float verticalFactor)
{
    MeshTreeProperties properties;
    properties.color =
        Vector4f(LitChannel(tree.color.r, tree.lightmapColor.r), LitChannel(tree.color.g, tree.lightmapColor.g),
                 LitChannel(tree.color.b, tree.lightmapColor.b), LitChannel(tree.color.a, tree.lightmapColor.a));

    float strength = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    Vector3f axis(wind.z, 0.0f, 1.0f);
    if (strength > 1e-5f)
    {
        // Horizontal and at right angles to the wind, so the tree leans downwind.
        axis = Vector3f(wind.z / strength, 0.0f, -wind.x / strength);
    }
    else
    {
        // A zero strength makes the bend angle zero, so the axis above has no effect and nothing
        // is divided by a tiny length.
        strength = 0.0f;
    }

    const float noiseX = PerlinNoise2D(world.x * 0.22f - time * 4.7f, world.x * 9.005f);
    const float noiseZ = PerlinNoise2D(world.z * 0.22f - time * 4.3f, world.z * 9.005f);
    const float k = fade * prototype.bendFactor;
    const float sway = k * kDegrees * wind.w;
    const Quaternionf swayRotation = EulerToQuaternion(
        Vector3f(sway * (noiseX + 0.69f) / 1.483f * 0.7f, 0.0f, sway * (noiseZ + 0.69f) / 1.483f * 0.5f));
    // Quaternions take half the angle: with k and strength both 1 the tree bends 7 degrees and
    // this is 3.5 in radians.
    const float half = 0.5f * k * 7.0f * kDegrees * strength;
    const float s = std::sin(half);
    const Quaternionf bendRotation(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    properties.bend.SetTRS(Vector3f(0.0f, 0.0f, 0.0f), bendRotation * swayRotation, Vector3f(1.0f, 1.0f, 1.0f));

    properties.scale = Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1.0f);
    properties.squashPlaneNormal = Vector4f(cameraForward.x, cameraForward.y, cameraForward.z,
                                            prototype.width * tree.widthScale * 0.5f * verticalFactor);
    // At a fade of 0.5 this is 0.5 + 0.5 * 0.04 = 0.52.
    properties.squashAmount = fade + (1.0f - fade) * 0.04f;
    properties.wind = wind;
    return properties;
}
