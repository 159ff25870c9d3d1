/*
 * Keeps a mesh reference and hands it to the mesh renderer and the mesh particle emitter on the
 * same game object. PushMesh does the work: SetSharedMesh pushes unconditionally, while loading
 * and the kDidAddComponent message push only where the target holds another mesh.
 */
#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererTransfer.h"

namespace
{
MeshFilter::MeshEmitterSetter g_MeshEmitterSetter = nullptr;

void HandleMeshFilterDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    // The cast holds because InitializeClass registers this handler for MeshFilter's own class ID.
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

// The constant exists for its initializer, which registers the class during static initialization.
const bool g_MeshFilterRegistered = []
{
    RegisterClassImplementation(MeshFilter::kClassID,
                                ClassImplementation{&ProduceObject<MeshFilter>, int32_t(sizeof(MeshFilter)),
                                                    &MeshFilter::InitializeClass, nullptr, nullptr});
    return true;
}();
} // namespace

void MeshFilter::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleMeshFilterDidAddComponent);
}

void MeshFilter::SetMeshEmitterSetter(MeshEmitterSetter setter)
{
    g_MeshEmitterSetter = setter;
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    PushMesh(false);
}

void MeshFilter::AssignMeshToRenderer()
{
    PushMesh(true);
}

void MeshFilter::PushMesh(bool onlyWhenDifferent)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // Without a game object there is no target; m_Mesh keeps the reference for a later push.
    if (gameObject == nullptr)
    {
        return;
    }
    // The exact-class search is what makes the cast to MeshRenderer valid.
    if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(MeshRenderer::kClassID)))
    {
        if (!onlyWhenDifferent || !(renderer->GetSharedMeshRef() == m_Mesh))
        {
            renderer->SetSharedMesh(m_Mesh);
        }
    }
    Vorla::Component* emitter = gameObject->FindComponentDerivedFrom(kMeshParticleEmitterClassID);
    if (emitter != nullptr && g_MeshEmitterSetter != nullptr)
    {
        // The emitter's current mesh is not visible here, so the comparison is left to the setter
        // and the flag is passed along.
        g_MeshEmitterSetter(*emitter, m_Mesh, onlyWhenDifferent);
    }
}

void MeshFilter::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    AssignMeshToRenderer();
}

template <class TransferT>
void MeshFilter::Transfer(TransferT& transfer)
{
    // The base class's fields come first. Binary data is read in the order it was written, so this
    // order has to stay.
    Vorla::Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(MeshFilter)

// For the checked read's root step and for kinds that extend the record.
template void MeshFilter::Transfer(BinaryWriteTransfer&);
template void MeshFilter::Transfer(BinaryReadTransfer&);
template void MeshFilter::Transfer(SwappedReadTransfer&);
template void MeshFilter::Transfer(SafeReadTransfer&);
template void MeshFilter::Transfer(TypeTreeTransfer&);
template void MeshFilter::Transfer(RemapTransfer&);
