/*
 * Chooses the material a graphic draws with, depending on the masks above it. Events such as
 * enabling, a new parent or a changed mask just set m_ShouldRecalculate; the hierarchy is walked
 * later, when get_material calls UpdateInternalState. If a mask was found, get_material takes a
 * stencil material from StencilMaterial and holds it in m_MaskMaterial. Each Add is matched by a
 * Remove through ClearMaskMaterial, which runs on disable and whenever the material is dirtied.
 */
#include "ScriptAPI/UI/MaskableGraphic.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/ComponentListPool.h"
#include "ScriptAPI/UI/GraphicInterfaces.h"
#include "ScriptAPI/UI/StencilMaterial.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
// The recalculate flag starts true so that the first get_material walks the parents instead of
// trusting unset results.
void MaskableGraphic::Construct(MaskableGraphic* self)
{
    Graphic::Construct(self);
    self->m_Maskable = true;
    self->m_ShouldRecalculate = true;
}

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
    {
        return;
    }
    m_Maskable = value;
    SetMaterialDirty();
}

// Masks above may have changed while this graphic was disabled, so the stored depth is no longer
// relied on.
void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_ShouldRecalculate = true;
}

// A disabled graphic gives its stencil material back; get_material takes another when asked again.
void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    ClearMaskMaterial();
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    m_ShouldRecalculate = true;
}

// The held material was derived from the old base material, so it is dropped here and derived
// again on the next request.
void MaskableGraphic::SetMaterialDirty()
{
    Graphic::SetMaterialDirty();
    ClearMaskMaterial();
}

// The flag is needed as well as the dirtying: SetMaterialDirty alone would drop the material but
// keep the old mask depth.
void MaskableGraphic::ParentMaskStateChanged()
{
    m_ShouldRecalculate = true;
    SetMaterialDirty();
}

// The pointer must be cleared along with the release, both to avoid removing the same material
// twice and because get_material takes a new one when it finds null.
void MaskableGraphic::ClearMaskMaterial()
{
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
}

Material* MaskableGraphic::get_material()
{
    UpdateInternalState();
    if (m_IncludeForMasking)
    {
        if (VorlaEngine::Object::op_Equality(m_MaskMaterial, nullptr))
        {
            // Turns the depth into an id with that many low bits set: depth 2 gives (1 << 2) - 1 =
            // 3, and the full depth of 8 gives 255.
            m_MaskMaterial = StencilMaterial::Add(Graphic::get_material(), (1 << m_StencilValue) - 1);
        }
        // If no stencil material came back, the graphic falls through to its unmasked material.
        if (m_MaskMaterial != nullptr)
        {
            return m_MaskMaterial;
        }
    }
    return Graphic::get_material();
}

// Sets the base material, never the stencil one, so reading the property back below a mask can
// give a different material.
void MaskableGraphic::set_material(Material* value)
{
    Graphic::set_material(value);
}

// Does the parent walks once per change; later calls return at the flag until an event sets it
// again.
void MaskableGraphic::UpdateInternalState()
{
    if (!m_ShouldRecalculate)
    {
        return;
    }
    m_StencilValue = GetStencilForGraphic();
    m_IncludeForMasking = false;
    ComponentListPool::ListType* components = ComponentListPool::Get();
    // Starts at the parent, so a mask on the graphic's own object is not counted as enclosing it.
    // The nearest hit settles the question.
    for (Transform* t = get_transform()->get_parent(); m_Maskable && t != nullptr; t = t->get_parent())
    {
        t->GetComponents(VorlaEngine::Object::TypeOf<IMask>(), components);
        if (components->Count() > 0)
        {
            m_IncludeForMasking = true;
            break;
        }
    }
    m_ShouldRecalculate = false;
    ComponentListPool::Release(components);
}

// Counts the ancestors that carry an enabled mask, all the way up to the root.
int32_t MaskableGraphic::GetStencilForGraphic()
{
    int32_t count = 0;
    ComponentListPool::ListType* components = ComponentListPool::Get();
    for (Transform* t = get_transform()->get_parent(); t != nullptr; t = t->get_parent())
    {
        t->GetComponents(VorlaEngine::Object::TypeOf<IMask>(), components);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            if (reinterpret_cast<IMask*>((*components)[i])->MaskEnabled())
            {
                // One transform adds one level however many masks it holds, hence the break. The
                // clamp keeps a ninth level at 8, so the id stays within eight bits.
                count = Mathf::Clamp(count + 1, 0, kMaxMaskDepth);
                break;
            }
        }
    }
    ComponentListPool::Release(components);
    return count;
}

namespace
{
using M = MaskableGraphic;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// Registered as abstract: managed code can derive from it but not create it directly. The method
// names here are the ones managed code sees.
Managed::Class* const s_MaskableGraphic =
    Managed::ClassBuilder<M>(kUIImage, "VorlaEngine.UI", "MaskableGraphic")
        .Abstract()
        .Parent<Graphic>()
        .Implements<IMaskable>()
        .Field<&M::m_Maskable>("m_Maskable", Managed::kFieldPrivate)
        .Field<&M::m_MaskMaterial>("m_MaskMaterial", Managed::kFieldFamily)
        .Field<&M::m_IncludeForMasking>("m_IncludeForMasking", Managed::kFieldPrivate)
        .Field<&M::m_StencilValue>("m_StencilValue", Managed::kFieldPrivate)
        .Field<&M::m_ShouldRecalculate>("m_ShouldRecalculate", Managed::kFieldPrivate)
        .Constructor<&M::Construct>()
        .Method<&M::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&M::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&M::OnTransformParentChanged>("OnTransformParentChanged", kFamilyVirtual)
        .Method<&M::SetMaterialDirty>("SetMaterialDirty", kVirtual)
        .Method<&M::get_material>("get_material", kVirtual)
        .Method<&M::set_material>("set_material", kVirtual)
        .Method<&M::ParentMaskStateChanged>("ParentMaskStateChanged", kVirtual)
        .Method<&M::get_maskable>("get_maskable")
        .Method<&M::set_maskable>("set_maskable")
        .Register();
} // namespace
} // namespace VorlaEngine::UI
