#include "Runtime/Terrain/ImposterRenderTexture.h"

#include "Runtime/Terrain/TreeDatabase.h"

#include <limits>

ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& trees)
    : m_Trees(trees)
    , m_LastPitch(std::numeric_limits<float>::infinity())
    , m_LastYaw(std::numeric_limits<float>::infinity())
{
    m_CameraMatrix.SetIdentity();
}

ImposterRenderTexture::~ImposterRenderTexture() = default;

bool ImposterRenderTexture::UpdateImposters(const Camera&)
{
    return false;
}

void ImposterRenderTexture::GetBillboardParams(float& first, float& second) const
{
    first = 0.0f;
    second = 0.1f;
}

RenderTexture* ImposterRenderTexture::GetTexture() const
{
    return m_MipmappedInUse ? m_MipmappedTexture : m_PlainTexture;
}

void ImposterRenderTexture::Render(float, float) {}

void ImposterRenderTexture::RenderPrototype(size_t) {}
