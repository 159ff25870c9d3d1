#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>

namespace
{
const bool g_ParticleSystemRendererRegistered = []
{
    RegisterClassImplementation(ParticleSystemRenderer::kClassID,
                                ClassImplementation{&ProduceObject<ParticleSystemRenderer>,
                                                    int32_t(sizeof(ParticleSystemRenderer)), nullptr, nullptr,
                                                    nullptr});
    return true;
}();
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererParticleSystem)
{
}

void ParticleSystemRenderer::Render(int32_t, const ShaderChannelBindings&) {}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<ParticleSystem*>(gameObject->FindComponentDerivedFrom(ParticleSystem::kClassID))
               : nullptr;
}

void ParticleSystemRenderer::SetRenderMode(int32_t mode)
{
    m_RenderMode = mode;
    if (ParticleSystem* system = GetParticleSystem())
    {
        system->RefreshRendererMode();
    }
}

void ParticleSystemRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    if (ParticleSystem* system = GetParticleSystem())
    {
        system->OnBecameVisible();
    }
}

void ParticleSystemRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    if (ParticleSystem* system = GetParticleSystem())
    {
        system->OnBecameInvisible();
    }
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    m_RenderMode = kRenderModeBillboard;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_SortMode = kParticleSortNone;
    for (PPtr<Mesh>& mesh : m_Meshes)
    {
        mesh = PPtr<Mesh>();
    }
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // NaN fails both comparisons and takes the lower bound.
    m_MaxParticleSize = m_MaxParticleSize >= 0.0f ? m_MaxParticleSize : 0.0f;
    m_NormalDirection = m_NormalDirection >= 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
}

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    m_ParticleBounds = bounds;
    BoundsChanged();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_LocalAABB = m_ParticleBounds;
}

template <class TransferT>
void ParticleSystemRenderer::Transfer(TransferT& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystemRenderer)

template void ParticleSystemRenderer::Transfer(BinaryWriteTransfer&);
template void ParticleSystemRenderer::Transfer(BinaryReadTransfer&);
template void ParticleSystemRenderer::Transfer(SwappedReadTransfer&);
template void ParticleSystemRenderer::Transfer(SafeReadTransfer&);
template void ParticleSystemRenderer::Transfer(TypeTreeTransfer&);
template void ParticleSystemRenderer::Transfer(RemapTransfer&);
