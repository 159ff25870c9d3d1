/*
 * Turns layer names into a bit mask by way of the engine's name lookup and registers the LayerMask
 * value type; the two lookups themselves go straight to the engine.
 */
#include "ScriptAPI/Engine/LayerMask.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_LayerToName("VorlaEngine.LayerMask::LayerToName(System.Int32)");
constinit Managed::InternalCallSite s_NameToLayer("VorlaEngine.LayerMask::NameToLayer(System.String)");
} // namespace

Managed::String* LayerMask::LayerToName(int32_t layer)
{
    return s_LayerToName.Get<Managed::String*(int32_t)>()(layer);
}

int32_t LayerMask::NameToLayer(Managed::String* layerName)
{
    return s_NameToLayer.Get<int32_t(Managed::String*)>()(layerName);
}

int32_t LayerMask::GetMask(Managed::ArrayOf<Managed::String*>* layerNames)
{
    if (!layerNames)
    {
        Managed::RaiseNullReference();
    }
    int32_t mask = 0;
    const int32_t count = Managed::GetArrayLength(layerNames);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t layer = NameToLayer(Managed::ArrayAt<Managed::String*>(layerNames, i));
        // The test has to come before the shift: -1 & 31 is 31, so an unknown name would otherwise
        // select layer 31.
        if (layer != -1)
        {
            // Layers 0 and 8 give 1 | 256 = 257, and a repeated name changes nothing. The shift is
            // done unsigned so that layer 31 can reach the top bit, which makes the resulting
            // int32_t negative.
            mask |= static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u));
        }
    }
    return mask;
}

namespace
{
using M = LayerMask;

// Both conversions share the name op_Implicit and are told apart by their parameter and return
// types.
Managed::Class* const s_LayerMask = Managed::ClassBuilder<M>(kEngineImage, "VorlaEngine", "LayerMask")
                                        .Field<&M::m_Mask>("m_Mask", Managed::kFieldPrivate)
                                        .Method<&M::get_value>("get_value")
                                        .Method<&M::set_value>("set_value")
                                        .Method<&M::ToInt>("op_Implicit")
                                        .Method<&M::FromInt>("op_Implicit")
                                        .Method<&M::LayerToName>("LayerToName")
                                        .Method<&M::NameToLayer>("NameToLayer")
                                        .Method<&M::GetMask>("GetMask")
                                        .Register();
} // namespace
} // namespace VorlaEngine
