#include "Runtime/Textures/CaptureTextureBias.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Textures/Texture.h"

#include <cmath>
#include <vector>

namespace
{
struct RememberedBias
{
    InstanceID texture;
    float bias;
};

std::vector<RememberedBias> g_CaptureBiases;
int32_t g_CaptureAnisoMinimum = 0;
int32_t g_CaptureAnisoMaximum = 0;
} // namespace

void BeginCaptureTextureBias(int32_t factor)
{
    g_CaptureBiases.clear();
    const float lowered = -1.0f - std::log2(float(factor));
    std::vector<Object*> textures;
    FindObjectsOfClass(Texture::kClassID, &textures, false);
    for (Object* object : textures)
    {
        Texture& texture = static_cast<Texture&>(*object);
        const float bias = texture.GetSettings().m_MipBias;
        g_CaptureBiases.push_back(RememberedBias{texture.GetInstanceID(), bias});
        if (texture.HasMipMap() && texture.GetDimension() == 2)
        {
            texture.GetSettings().m_MipBias = bias + lowered;
        }
        texture.ApplySettings();
    }
    Texture::GetGlobalAnisoLimits(g_CaptureAnisoMinimum, g_CaptureAnisoMaximum);
    Texture::SetGlobalAnisoLimits(16, 16);
}

void EndCaptureTextureBias()
{
    Texture::SetGlobalAnisoLimits(g_CaptureAnisoMinimum, g_CaptureAnisoMaximum);
    for (const RememberedBias& remembered : g_CaptureBiases)
    {
        // A texture a pass destroyed has no bias to restore.
        Object* object = FindLoadedObject(remembered.texture);
        if (object == nullptr)
        {
            continue;
        }
        Texture& texture = static_cast<Texture&>(*object);
        texture.GetSettings().m_MipBias = remembered.bias;
        texture.ApplySettings();
    }
    g_CaptureBiases.clear();
}
