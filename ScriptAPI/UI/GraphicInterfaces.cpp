/*
 * Registers five interfaces with the managed type system and gives each a C++ member that forwards
 * to the object implementing it. The registrations are namespace-scope constants, so they run as
 * part of static initialization, while each member builds its operation on its first call and
 * keeps it for later ones. A call passes `this` as the target, with any arguments in a pointer
 * array. An operation finds its method by name, so the string in a member must stay equal to the
 * one registered for its interface.
 */
#include "ScriptAPI/UI/GraphicInterfaces.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
namespace
{
constexpr const char* kNamespace = "VorlaEngine.UI";

// The template signature has to agree with the C++ member below, because the argument array and
// the result cast there carry no types of their own.
Managed::Class* const s_IMaterialModifier =
    Managed::ClassBuilder<IMaterialModifier>(kUIImage, kNamespace, "IMaterialModifier")
        .Interface()
        .AbstractMethod<Material*(Material*)>("GetModifiedMaterial")
        .Register();

Managed::Class* const s_IVertexModifier =
    Managed::ClassBuilder<IVertexModifier>(kUIImage, kNamespace, "IVertexModifier")
        .Interface()
        .AbstractMethod<void(Managed::List<UIVertex>*)>("ModifyVertices")
        .Register();

Managed::Class* const s_IGraphicEnabledDisabled =
    Managed::ClassBuilder<IGraphicEnabledDisabled>(kUIImage, kNamespace, "IGraphicEnabledDisabled")
        .Interface()
        .AbstractMethod<void()>("OnSiblingGraphicEnabledDisabled")
        .Register();

Managed::Class* const s_IMask = Managed::ClassBuilder<IMask>(kUIImage, kNamespace, "IMask")
                                    .Interface()
                                    .AbstractMethod<bool()>("MaskEnabled")
                                    .Register();

Managed::Class* const s_IMaskable = Managed::ClassBuilder<IMaskable>(kUIImage, kNamespace, "IMaskable")
                                        .Interface()
                                        .AbstractMethod<void()>("ParentMaskStateChanged")
                                        .Register();
} // namespace

Material* IMaterialModifier::GetModifiedMaterial(Material* baseMaterial)
{
    static Detail::InterfaceOperation operation(Managed::TypeSlot<IMaterialModifier>(), "GetModifiedMaterial");
    // The slot holds the material pointer itself, not the address of the parameter.
    void* args[] = {baseMaterial};
    // The cast checks nothing at run time; it relies on the registered return type being
    // Material*.
    return reinterpret_cast<Material*>(operation.Call(this, args));
}

void IVertexModifier::ModifyVertices(Managed::List<UIVertex>* verts)
{
    static Detail::InterfaceOperation operation(Managed::TypeSlot<IVertexModifier>(), "ModifyVertices");
    void* args[] = {verts};
    operation.Call(this, args);
}

void IGraphicEnabledDisabled::OnSiblingGraphicEnabledDisabled()
{
    static Detail::InterfaceOperation operation(Managed::TypeSlot<IGraphicEnabledDisabled>(),
                                                "OnSiblingGraphicEnabledDisabled");
    // There are no parameters, so no argument array is passed.
    operation.Call(this, nullptr);
}

bool IMask::MaskEnabled()
{
    static Detail::InterfaceOperation operation(Managed::TypeSlot<IMask>(), "MaskEnabled");
    // The result is a plain bool rather than an object pointer, hence CallValue instead of Call
    // with a cast.
    return operation.CallValue<bool>(this);
}

void IMaskable::ParentMaskStateChanged()
{
    static Detail::InterfaceOperation operation(Managed::TypeSlot<IMaskable>(), "ParentMaskStateChanged");
    operation.Call(this, nullptr);
}
} // namespace VorlaEngine::UI
