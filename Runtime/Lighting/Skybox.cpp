/*
 * Makes the skybox component known to the engine's class table, resolves its material reference on
 * demand and moves its stored fields through the transfer types. The reference is kept as an ID
 * and looked up at each call, so a material that goes away simply stops resolving.
 */
#include "Runtime/Lighting/Skybox.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"

#include <type_traits>

namespace
{
// The type-tree meta flag the stored material carries.
constexpr int32_t kSkyboxMaterialFlag = 0x800;

const bool g_SkyboxRegistered = []
{
    RegisterClassImplementation(Skybox::kClassID, ClassImplementation{&ProduceObject<Skybox>, int32_t(sizeof(Skybox)),
                                                                      nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

Skybox::Skybox(MemLabelIdentifier label)
    : Behaviour(label)
{
}

Material* Skybox::GetMaterial() const
{
    const int32_t id = m_CustomSkybox.GetInstanceID();
    // ID 0 means no material; the cast gives null when the ID names an object of another class.
    return id != 0 ? dynamic_cast<Material*>(DereferenceInstanceID(id)) : nullptr;
}

// The body exists only in this file, so each transfer type needs its explicit instantiation below.
template <class TransferT>
void Skybox::Transfer(TransferT& transfer)
{
    // Both branches run this one list, which keeps the field order the same for each transfer
    // type.
    const auto fields = [&]
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kSkyboxMaterialFlag);
    };
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // A record found corrupt part-way leaves the component as it was.
        Vorla::GameObject* const gameObject = GetGameObjectPtr();
        const uint8_t enabled = EnabledByteForTransfer();
        const PPtr<Material> material = m_CustomSkybox;
        fields();
        // The base class's fields are put back too, since they were read before the corruption
        // showed.
        if (transfer.IsCorrupt())
        {
            SetGameObjectInternal(gameObject);
            EnabledByteForTransfer() = enabled;
            m_CustomSkybox = material;
        }
    }
    else
    {
        fields();
    }
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(Skybox, "Skybox")

template void Skybox::Transfer(BinaryWriteTransfer&);
template void Skybox::Transfer(BinaryReadTransfer&);
template void Skybox::Transfer(SwappedReadTransfer&);
template void Skybox::Transfer(SafeReadTransfer&);
template void Skybox::Transfer(TypeTreeTransfer&);
template void Skybox::Transfer(RemapTransfer&);
