/*
 * Stores the layout sizes set on one rectangle and asks for a new layout when one of them changes.
 * The setters write through SetStruct and go on to SetDirty when it reports a change, and the
 * lifecycle callbacks end in the same SetDirty, which hands the rectangle to LayoutRebuilder.
 * Nothing is measured here: the layout pass reads the stored values back through ILayoutElement
 * and ILayoutIgnorer. Static initialisers at the end register the class, its serialized fields and
 * the getters that answer without boxing.
 */
#include "ScriptAPI/UI/Layout/LayoutElement.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
void LayoutElement::Construct(LayoutElement* self)
{
    // A new element changes nothing by itself: it takes part in its parent group, and -1 marks all
    // six sizes as unset.
    self->m_IgnoreLayout = false;
    self->m_MinWidth = -1;
    self->m_MinHeight = -1;
    self->m_PreferredWidth = -1;
    self->m_PreferredHeight = -1;
    self->m_FlexibleWidth = -1;
    self->m_FlexibleHeight = -1;
}

void LayoutElement::set_ignoreLayout(bool value)
{
    if (SetPropertyUtility::SetStruct(m_IgnoreLayout, value))
    {
        SetDirty();
    }
}

// Shared body of the six size setters; `field` is a reference to the member being set. Storing the
// value a field already holds asks for no rebuild, so a script may set the same size again each
// frame without queueing layout work.
void LayoutElement::SetSize(float& field, float value)
{
    if (SetPropertyUtility::SetStruct(field, value))
    {
        SetDirty();
    }
}

// An inactive element asks for nothing. OnEnable marks the rectangle when the element comes back,
// so sizes set in the meantime are picked up then.
void LayoutElement::SetDirty()
{
    if (!IsActive())
    {
        return;
    }
    Transform* transform = get_transform();
    // The cast below is valid only after this check, since the object may carry a plain Transform,
    // which has no layout to rebuild.
    if (transform != nullptr && Managed::IsInstanceOf(transform->AsObject(), Managed::ClassOf<RectTransform>()))
    {
        LayoutRebuilder::MarkLayoutForRebuild(static_cast<RectTransform*>(transform));
    }
}

void LayoutElement::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

// Turning the element off withdraws its sizes and its ignore flag, so the layout that used them
// has to be asked for again.
void LayoutElement::OnDisable()
{
    SetDirty();
    UIBehaviour::OnDisable();
}

// Runs while the old parent is still in place: MarkLayoutForRebuild climbs from the current
// parent, so this call reaches the group being left, and OnTransformParentChanged reaches the one
// being joined. Dropping either would leave one of the two groups with its former arrangement.
void LayoutElement::OnBeforeTransformParentChanged()
{
    SetDirty();
}

void LayoutElement::OnTransformParentChanged()
{
    SetDirty();
}

// Animation can write the fields without going through the setters, so the change is reported
// here.
void LayoutElement::OnDidApplyAnimationProperties()
{
    SetDirty();
}

namespace
{
using E = LayoutElement;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// The accessor names given here must match those of ILayoutElement and ILayoutIgnorer, because
// interface calls look methods up by name.
Managed::Class* const s_LayoutElement =
    Managed::ClassBuilder<E>(kUIImage, "VorlaEngine.UI", "LayoutElement")
        .Parent<EventSystems::UIBehaviour>()
        .Implements<ILayoutElement>()
        .Implements<ILayoutIgnorer>()
        .Field<&E::m_IgnoreLayout>("m_IgnoreLayout", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_MinWidth>("m_MinWidth", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_MinHeight>("m_MinHeight", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_PreferredWidth>("m_PreferredWidth", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_PreferredHeight>("m_PreferredHeight", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_FlexibleWidth>("m_FlexibleWidth", kPrivate)
        .Attribute<SerializeField>()
        .Field<&E::m_FlexibleHeight>("m_FlexibleHeight", kPrivate)
        .Attribute<SerializeField>()
        .Constructor<&E::Construct>()
        .Method<&E::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&E::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&E::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", kFamilyVirtual)
        .Method<&E::OnTransformParentChanged>("OnTransformParentChanged", kFamilyVirtual)
        .Method<&E::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kFamilyVirtual)
        .Method<&E::get_ignoreLayout>("get_ignoreLayout", kVirtual)
        .Method<&E::set_ignoreLayout>("set_ignoreLayout", kVirtual)
        .Method<&E::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&E::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&E::get_minWidth>("get_minWidth", kVirtual)
        .Method<&E::set_minWidth>("set_minWidth", kVirtual)
        .Method<&E::get_minHeight>("get_minHeight", kVirtual)
        .Method<&E::set_minHeight>("set_minHeight", kVirtual)
        .Method<&E::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&E::set_preferredWidth>("set_preferredWidth", kVirtual)
        .Method<&E::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&E::set_preferredHeight>("set_preferredHeight", kVirtual)
        .Method<&E::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&E::set_flexibleWidth>("set_flexibleWidth", kVirtual)
        .Method<&E::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&E::set_flexibleHeight>("set_flexibleHeight", kVirtual)
        .Method<&E::get_layoutPriority>("get_layoutPriority", kVirtual)
        .Register();

// RegisterUnboxedLayoutAnswers covers the ILayoutElement getters only, so get_ignoreLayout is
// added by hand. The constant exists to run this code at static initialisation.
const bool s_UnboxedAnswers = []
{
    RegisterUnboxedLayoutAnswers<E>(Managed::TypeSlot<E>());
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<E>(), "get_ignoreLayout",
                                                    Detail::UnboxedBodyOf<&E::get_ignoreLayout>());
    return true;
}();
} // namespace
} // namespace VorlaEngine::UI
