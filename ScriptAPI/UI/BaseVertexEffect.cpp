/*
 * Marks the vertices of the neighbouring graphic dirty when the effect is switched on or off, so
 * the graphic is built again with or without it. OnEnable and OnDisable both go through
 * DirtyGraphic, which takes the graphic from the cached lookup in get_graphic. The registration at
 * the end makes the class known to the managed runtime and leaves ModifyVertices to derived
 * effects.
 */
#include "ScriptAPI/UI/BaseVertexEffect.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/GraphicInterfaces.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
Graphic* BaseVertexEffect::get_graphic()
{
    if (VorlaEngine::Object::op_Equality(m_Graphic, nullptr))
    {
        // Only a found component ends the search: while the lookup yields null, the field stays
        // null and the next call looks again.
        m_Graphic = GetComponent<Graphic>();
    }
    return m_Graphic;
}

void BaseVertexEffect::DirtyGraphic()
{
    if (Graphic* graphic = get_graphic(); VorlaEngine::Object::op_Implicit(graphic))
    {
        graphic->SetVerticesDirty();
    }
}

void BaseVertexEffect::OnEnable()
{
    UIBehaviour::OnEnable();
    DirtyGraphic();
}

void BaseVertexEffect::OnDisable()
{
    // Mirrors OnEnable: the base goes first there and last here, so the graphic is marked before
    // the base takes its part down.
    DirtyGraphic();
    UIBehaviour::OnDisable();
}

namespace
{
using B = BaseVertexEffect;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Managed::Class* const s_BaseVertexEffect = Managed::ClassBuilder<B>(kUIImage, "VorlaEngine.UI", "BaseVertexEffect")
                                               .Abstract()
                                               .Parent<EventSystems::UIBehaviour>()
                                               .Implements<IVertexModifier>()
                                               .Field<&B::m_Graphic>("m_Graphic", Managed::kFieldPrivate)
                                               .Method<&B::OnEnable>("OnEnable", kFamilyVirtual)
                                               .Method<&B::OnDisable>("OnDisable", kFamilyVirtual)
                                               .Method<&B::get_graphic>("get_graphic", Managed::kMethodFamily)
                                               .AbstractMethod<void(Managed::List<UIVertex>*)>("ModifyVertices")
                                               .Register();
} // namespace
} // namespace VorlaEngine::UI
