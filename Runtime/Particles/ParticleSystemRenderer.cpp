#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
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
