/*
 * Keeps a private copy of the graphic's material for the mask and tells the components below when
 * the mask state changes. Enabling, disabling and a change of the sibling graphic all lead to
 * NotifyMaskStateChanged, which flags the canvas renderer, dirties the graphic's material and
 * calls the maskable components further down. GetModifiedMaterial replaces the copy on every call,
 * and its colour mask follows m_ShowMaskGraphic at that moment. The mask owns the copy and
 * destroys it on disable or before making the next one.
 */
#include "ScriptAPI/UI/Mask.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/UI/UIStencilProperties.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/ComponentListPool.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/GraphicInterfaces.h"
#include "ScriptAPI/UI/Misc.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

#include <string>

namespace VorlaEngine::UI
{
void Mask::Construct(Mask* self)
{
    self->m_ShowMaskGraphic = true;
}

// Looked up on first use and then cached. A failed lookup is not remembered, so a graphic added
// later is still found.
Graphic* Mask::get_graphic()
{
    if (VorlaEngine::Object::op_Equality(m_Graphic, nullptr))
    {
        m_Graphic = GetComponent<Graphic>();
    }
    return m_Graphic;
}

RectTransform* Mask::get_rectTransform()
{
    if (m_RectTransform == nullptr)
    {
        m_RectTransform = GetComponent<RectTransform>();
    }
    return m_RectTransform;
}

// The existing copy keeps its old colour mask; the new flag is read when GetModifiedMaterial next
// runs, which is why the graphic's material is dirtied.
void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
    {
        return;
    }
    m_ShowMaskGraphic = value;
    if (Graphic* graphic = get_graphic(); VorlaEngine::Object::op_Implicit(graphic))
    {
        graphic->SetMaterialDirty();
    }
}

// An active mask without a graphic has no shape to clip to, so it reports false and adds no level
// in MaskableGraphic::GetStencilForGraphic.
bool Mask::MaskEnabled()
{
    return IsActive() && VorlaEngine::Object::op_Implicit(get_graphic());
}

void Mask::OnSiblingGraphicEnabledDisabled()
{
    NotifyMaskStateChanged();
}

void Mask::OnEnable()
{
    UIBehaviour::OnEnable();
    NotifyMaskStateChanged();
}

// The copy is destroyed before the graphic's material is dirtied. While IsActive is false,
// GetModifiedMaterial hands the base back and makes no new copy.
void Mask::OnDisable()
{
    UIBehaviour::OnDisable();
    ClearCachedMaterial();
    NotifyMaskStateChanged();
}

// Tests the rectangle alone, not the shape the graphic draws inside it.
bool Mask::IsRaycastLocationValid(Vector2 sp, Camera* eventCamera)
{
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

// The returned copy lives until the next call or until the mask is disabled, so callers must not
// hold on to an earlier result.
Material* Mask::GetModifiedMaterial(Material* baseMaterial)
{
    // Runs ahead of the early return too, so an inactive mask or a missing base leaves no old copy
    // behind.
    ClearCachedMaterial();
    // Without a base there is nothing to copy: the graphic keeps drawing with none.
    if (!IsActive() || VorlaEngine::Object::op_Equality(baseMaterial, nullptr))
    {
        return baseMaterial;
    }
    // The managed object is allocated first and then constructed as a copy of the base, so the
    // changes below leave the base material untouched.
    m_RenderMaterial = reinterpret_cast<Material*>(Managed::NewObject(Managed::ClassOf<Material>()));
    Material::Construct(m_RenderMaterial, baseMaterial);
    const std::string baseName = Managed::ToUtf8(baseMaterial->get_name());
    m_RenderMaterial->set_name(Managed::NewString(std::string(Texts::kMaskCopyLead) + baseName + Texts::kMaskCopyTail));
    // The copy is a hidden working object that is not saved; ClearCachedMaterial is what ends its
    // life.
    m_RenderMaterial->set_hideFlags(HideFlags::HideAndDontSave);
    Managed::String* colorMask = Managed::NewString(UIStencilProperties::kColorMask);
    if (m_RenderMaterial->HasProperty(colorMask))
    {
        // A mask of 0 writes no colour channel, so the graphic stays invisible while its shape can
        // still reach the stencil buffer.
        m_RenderMaterial->SetInt(colorMask, m_ShowMaskGraphic ? UIStencilProperties::kColorMaskAll : 0);
    }
    else
    {
        // The copy is still returned, but m_ShowMaskGraphic has no effect on it. The warning names
        // the base material and passes it as context, since the copy is hidden.
        const std::string text = std::string(Texts::kColorMaskMissingLead) + baseName + Texts::kColorMaskMissingTail;
        Debug::LogWarning(Managed::NewString(text), baseMaterial);
    }
    return m_RenderMaterial;
}

// Safe to run without a graphic: the renderer part is skipped and the components below are still
// told.
void Mask::NotifyMaskStateChanged()
{
    if (Graphic* graphic = get_graphic(); VorlaEngine::Object::op_Implicit(graphic))
    {
        graphic->get_canvasRenderer()->set_isMask(IsActive());
        graphic->SetMaterialDirty();
    }
    ComponentListPool::ListType* components = ComponentListPool::Get();
    GetComponentsInChildren<Component>(components);
    const Managed::Class* maskable = Managed::ClassOf<IMaskable>();
    GameObject* own = get_gameObject();
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Component* component = (*components)[i];
        // The child search also returns components on this object. They are skipped because a mask
        // does not clip its own graphic, which was already dirtied above.
        if (!VorlaEngine::Object::op_Implicit(component) || component->get_gameObject() == own ||
            !Managed::IsInstanceOf(component->AsObject(), maskable))
        {
            continue;
        }
        // In MaskableGraphic this forces a new count of the enclosing masks and gives back the
        // held material.
        reinterpret_cast<IMaskable*>(component)->ParentMaskStateChanged();
    }
    ComponentListPool::Release(components);
}

// The pointer is reset even when the material was already destroyed elsewhere, so a dead copy is
// never kept.
void Mask::ClearCachedMaterial()
{
    if (VorlaEngine::Object::op_Implicit(m_RenderMaterial))
    {
        Misc::DestroyImmediate(m_RenderMaterial);
    }
    m_RenderMaterial = nullptr;
}

namespace
{
using M = Mask;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
// Family access goes to OnEnable and OnDisable, which are public in the C++ class but protected
// for managed code.
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// Registration happens during static initialisation. Of the four fields, m_ShowMaskGraphic alone
// is serialized; the others are caches refilled on demand.
Managed::Class* const s_Mask =
    Managed::ClassBuilder<M>(kUIImage, "VorlaEngine.UI", "Mask")
        .Parent<EventSystems::UIBehaviour>()
        .Implements<IGraphicEnabledDisabled>()
        .Implements<IMask>()
        .Implements<ICanvasRaycastFilter>()
        .Implements<IMaterialModifier>()
        .Field<&M::m_ShowMaskGraphic>("m_ShowMaskGraphic", Managed::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field<&M::m_RenderMaterial>("m_RenderMaterial", Managed::kFieldPrivate)
        .Field<&M::m_Graphic>("m_Graphic", Managed::kFieldPrivate)
        .Field<&M::m_RectTransform>("m_RectTransform", Managed::kFieldPrivate)
        .Constructor<&M::Construct>()
        .Method<&M::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&M::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&M::MaskEnabled>("MaskEnabled", kVirtual)
        .Method<&M::OnSiblingGraphicEnabledDisabled>("OnSiblingGraphicEnabledDisabled", kVirtual)
        .Method<&M::IsRaycastLocationValid>("IsRaycastLocationValid", kVirtual)
        .Method<&M::GetModifiedMaterial>("GetModifiedMaterial", kVirtual)
        .Method<&M::get_graphic>("get_graphic")
        .Method<&M::get_rectTransform>("get_rectTransform")
        .Method<&M::get_showMaskGraphic>("get_showMaskGraphic")
        .Method<&M::set_showMaskGraphic>("set_showMaskGraphic")
        .Register();

// The bool exists so that the lambda runs at static initialisation. It stands below s_Mask because
// initialisers in one source file run from top to bottom, so the class is registered first. The
// names must match those given in the method table.
const bool s_UnboxedAnswers = []
{
    using Detail::InterfaceOperation;
    using Detail::UnboxedBodyOf;
    InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<M>(), "MaskEnabled", UnboxedBodyOf<&M::MaskEnabled>());
    InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<M>(), "IsRaycastLocationValid",
                                            UnboxedBodyOf<&M::IsRaycastLocationValid>());
    return true;
}();
} // namespace
} // namespace VorlaEngine::UI
