#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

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

template <class TransferT>
void ParticleSystemRenderer::Transfer(TransferT& transfer)
{
    Renderer::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystemRenderer)

template void ParticleSystemRenderer::Transfer(BinaryWriteTransfer&);
template void ParticleSystemRenderer::Transfer(BinaryReadTransfer&);
template void ParticleSystemRenderer::Transfer(SwappedReadTransfer&);
template void ParticleSystemRenderer::Transfer(SafeReadTransfer&);
template void ParticleSystemRenderer::Transfer(TypeTreeTransfer&);
template void ParticleSystemRenderer::Transfer(RemapTransfer&);
