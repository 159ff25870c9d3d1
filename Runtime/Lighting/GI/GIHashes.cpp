/*
 * Reduces lights, materials and ambient settings to 128-bit keys, so that two keys can be compared
 * to find a change. The hash of one field seeds the next SpookyHash call, which makes the order
 * and byte width of the fields part of the result: reordering or widening one changes the keys.
 * Matrices and vectors are turned into integers first, while other floats go in bit for bit. The
 * light key builds on the matrix hash, the environment key on the material and vector hashes. No
 * state is kept between calls.
 */
#include "Runtime/Lighting/GI/GIHashes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
template <class T>
void HashInto(const T& value, Hash128& hash)
{
    // The raw bytes of the object are hashed, so T must have no padding, whose content is
    // indeterminate. Enums are cast to int32_t by the callers to fix their width.
    SpookyHashInto(&value, sizeof(T), hash);
}

void HashColor(const ColorRGBAf& color, Hash128& hash)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    SpookyHashInto(values, sizeof(values), hash);
}

int32_t LinearSpaceFlag()
{
    return GetActiveColorSpace() == kLinearColorSpace ? 1 : 0;
}

// The direction towards the sun; straight back along -z without one.
Vector3f SunDirection(const RenderSettings& settings)
{
    const Light* sun = settings.GetSun();
    Vorla::GameObject* gameObject = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
    const Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    const Vector3f back(0.0f, 0.0f, -1.0f);
    return transform != nullptr ? transform->TransformDirection(back) : back;
}
} // namespace

int32_t QuantizeForGIHash(float value)
{
    // 0.0016 becomes 2.1 and then 2. Truncation goes towards zero, so -0.0016 becomes -1.1 and
    // then -1, and values between about -0.0015 and 0.0005 all become 0.
    const float scaled = value * 1000.0f + 0.5f;
    // NaN fails both range comparisons below and would reach the cast, so it is caught first. The
    // infinities are caught by the clamps.
    if (std::isnan(scaled))
    {
        return 0;
    }
    // 2^31 is exact in float; every float below it truncates into range.
    if (scaled >= 2147483648.0f)
    {
        return INT32_MAX;
    }
    if (scaled <= -2147483648.0f)
    {
        return INT32_MIN;
    }
    return int32_t(scaled);
}

Hash128 HashMatrix(const Matrix4x4f& matrix)
{
    // Hashing integers lets most tiny float differences pass without a new key, and gives 0.0 and
    // -0.0 the same one.
    int32_t values[16];
    for (int i = 0; i < 16; ++i)
    {
        values[i] = QuantizeForGIHash(matrix[i]);
    }
    Hash128 hash;
    SpookyHashInto(values, sizeof(values), hash);
    return hash;
}

Hash128 HashVector(const Vector3f& vector)
{
    const int32_t values[3] = {QuantizeForGIHash(vector.x), QuantizeForGIHash(vector.y), QuantizeForGIHash(vector.z)};
    Hash128 hash;
    SpookyHashInto(values, sizeof(values), hash);
    return hash;
}

Hash128 LightHash(const Light& light)
{
    Matrix4x4f placement = light.GetWorldToLightMatrix();
    if (light.GetType() == Light::kTypeDirectional)
    {
        // Moving a directional light does not change its lighting. With the translation column
        // reset, only its rotation and scale reach the key.
        placement.Get(0, 3) = 0.0f;
        placement.Get(1, 3) = 0.0f;
        placement.Get(2, 3) = 0.0f;
        placement.Get(3, 3) = 1.0f;
    }
    Hash128 hash;
    HashInto(int32_t(light.GetType()), hash);
    HashInto(HashMatrix(placement), hash);
    // From here the floats are hashed unquantised, so even a change below a thousandth gives a new
    // key.
    HashInto(light.GetRange(), hash);
    HashInto(light.GetSpotAngle(), hash);
    HashColor(light.GetColor(), hash);
    HashInto(light.GetIntensity(), hash);
    HashInto(light.GetBounceIntensity(), hash);
    HashInto(int32_t(light.GetShadows().m_Type), hash);
    // These zeros do not vary with the light, but they are still mixed in: removing them would
    // change the key of every light.
    HashInto(int32_t(0), hash);
    HashInto(int32_t(0), hash);
    HashInto(uint64_t(0), hash);
    HashInto(kGIHashConstant, hash);
    return hash;
}

Hash128 HashMaterial(const Material* material)
{
    if (material == nullptr)
    {
        return Hash128();
    }
    const VorlaPropertySheet& saved = material->GetSavedProperties();
    std::vector<Hash128> entries;
    entries.reserve(saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size());
    const auto nameHash = [](const FastPropertyName& name)
    {
        Hash128 hash;
        const char* text = name.GetName();
        // The characters of the name are hashed without the terminator, so the entry depends on
        // the text and not on how FastPropertyName stores it.
        SpookyHashInto(text, std::strlen(text), hash);
        return hash;
    };
    for (const auto& [name, texture] : saved.m_TexEnvs)
    {
        // Each entry starts from its name's hash and chains the value on, so swapping the values
        // of two properties changes the result.
        Hash128 entry = nameHash(name);
        const float placement[4] = {texture.m_Scale.x, texture.m_Scale.y, texture.m_Offset.x, texture.m_Offset.y};
        SpookyHashInto(placement, sizeof(placement), entry);
        entries.push_back(entry);
    }
    for (const auto& [name, value] : saved.m_Floats)
    {
        Hash128 entry = nameHash(name);
        HashInto(value, entry);
        entries.push_back(entry);
    }
    for (const auto& [name, color] : saved.m_Colors)
    {
        Hash128 entry = nameHash(name);
        HashColor(color, entry);
        entries.push_back(entry);
    }
    // Sorting the finished entries removes the maps' iteration order from the result.
    std::sort(entries.begin(), entries.end());
    Hash128 hash;
    if (!entries.empty())
    {
        SpookyHashInto(entries.data(), entries.size() * sizeof(Hash128), hash);
    }
    HashInto(uint32_t(material->GetLightmapFlags()), hash);
    const EngineString& keywords = material->GetShaderKeywordsString();
    SpookyHashInto(keywords.c_str(), keywords.size(), hash);
    return hash;
}

Hash128 ComputeEnvironmentHash(const RenderSettings& settings)
{
    const float intensity = settings.m_AmbientIntensity;
    // Written as a negation so that NaN, like zero and negative intensities, counts as no
    // environment.
    if (!(intensity > 0.0f))
    {
        return Hash128();
    }
    Hash128 hash;
    // Skybox mode without a material leaves this null and ends at the flat sky colour below, the
    // same choice CaptureGIEnvironment makes.
    const Material* skybox =
        settings.m_AmbientMode == RenderSettings::kAmbientSkybox ? settings.GetSkyboxMaterial() : nullptr;
    if (skybox != nullptr)
    {
        hash = HashMaterial(skybox);
        // The capture draws the sky with the sun's direction set, so turning the sun has to change
        // the key even when the material stays the same.
        HashInto(HashVector(SunDirection(settings)), hash);
        HashInto(intensity, hash);
        HashInto(LinearSpaceFlag(), hash);
        HashInto(kGIHashConstant, hash);
        return hash;
    }
    if (settings.m_AmbientMode == RenderSettings::kAmbientTrilight)
    {
        // The product is hashed, so a colour of 0.5 at intensity 2 gives the same key as 1.0 at
        // intensity 1.
        HashColor(settings.m_AmbientSkyColor * intensity, hash);
        HashColor(settings.m_AmbientEquatorColor * intensity, hash);
        HashColor(settings.m_AmbientGroundColor * intensity, hash);
        HashInto(LinearSpaceFlag(), hash);
        HashInto(kGIHashConstant, hash);
        return hash;
    }
    const ColorRGBAf sky = settings.m_AmbientSkyColor * intensity;
    if (sky.r == 0.0f && sky.g == 0.0f && sky.b == 0.0f)
    {
        return Hash128();
    }
    HashColor(sky, hash);
    HashInto(kGIHashConstant, hash);
    return hash;
}
