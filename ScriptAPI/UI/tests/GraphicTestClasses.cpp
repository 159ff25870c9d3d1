/*
 * Implements the script components that the graphic tests attach and registers them with the
 * managed runtime. Registration runs as a side effect of initialising the static pointers at the
 * end. An event listener is made by looking a method up by name in its registered class, so the
 * string a listener method passes must equal the one given to the class builder. The components
 * only record or answer: the tests set their fields, trigger a rebuild or tween, and read the
 * fields back.
 */
#include "ScriptAPI/UI/tests/GraphicTestClasses.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/UI/GraphicInterfaces.h"

#include <string_view>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
// Flags for methods that implement an interface, which the managed runtime calls through a virtual
// slot.
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Searches only the methods held by the class itself and does not walk up to its parents. The
// first match wins, so overloads can't be told apart, and a name that isn't there gives null.
const Managed::Method* MethodNamed(Managed::Class* klass, std::string_view name)
{
    for (const Managed::Method* method : klass->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

template <class Action>
Action* Bound(Managed::Object* target, Managed::Class* klass, std::string_view name)
{
    // The cast is unchecked: Action has to be the delegate type whose parameters match the named
    // method.
    return reinterpret_cast<Action*>(Events::NewAction(Managed::ClassOf<Action>(), target, MethodNamed(klass, name)));
}
} // namespace

void PlainGraphic::Construct(PlainGraphic* self)
{
    MaskableGraphic::Construct(self);
}

void CountingModifier::ModifyVertices(Managed::List<UIVertex>* verts)
{
    ++m_Calls;
    // Overwritten on each call, so it holds the count from the latest rebuild, while m_Calls adds
    // up over them.
    m_SeenCount = verts->Count();
}

void DirtiesDuringRebuild::Construct(DirtiesDuringRebuild* self)
{
    MaskableGraphic::Construct(self);
}

void DirtiesDuringRebuild::OnFillVBO(VertexList* vbo)
{
    // The base fill comes first, so this graphic still gets its own vertices. With no target set
    // it behaves like a plain graphic.
    MaskableGraphic::OnFillVBO(vbo);
    if (m_Target != nullptr)
    {
        m_Target->SetVerticesDirty();
    }
}

bool AnswerFilter::IsRaycastLocationValid(Vector2, Camera*)
{
    return m_Answer;
}

void ColorSink::OnColor(Color color)
{
    // Once eight colours are stored the array is left alone but the count goes on. A ninth call
    // makes m_Count 9, so a tween with too many callbacks fails the test's count and doesn't write
    // past the array.
    if (m_Count < 8)
    {
        m_Colors[m_Count] = color;
    }
    ++m_Count;
}

Events::VorlaAction<Color>* ColorSink::Action()
{
    return Bound<Events::VorlaAction<Color>>(AsObject(), Managed::ClassOf<ColorSink>(), "OnColor");
}

Events::VorlaAction<>* DirtyCounter::LayoutAction()
{
    return Bound<Events::VorlaAction<>>(AsObject(), Managed::ClassOf<DirtyCounter>(), "OnLayout");
}

Events::VorlaAction<>* DirtyCounter::VerticesAction()
{
    return Bound<Events::VorlaAction<>>(AsObject(), Managed::ClassOf<DirtyCounter>(), "OnVertices");
}

namespace
{
constexpr const char* kImage = "Assembly-CSharp.dll";

Managed::Class* const s_PlainGraphic = Managed::ClassBuilder<PlainGraphic>(kImage, "", "UIPlainGraphic")
                                           .Parent<UI::MaskableGraphic>()
                                           .Constructor<&PlainGraphic::Construct>()
                                           .Register();

// No constructor is registered here, so the counters rely on a new managed object starting with
// zeroed fields.
Managed::Class* const s_CountingModifier = Managed::ClassBuilder<CountingModifier>(kImage, "", "UICountingModifier")
                                               .Parent<MonoBehaviour>()
                                               .Implements<UI::IVertexModifier>()
                                               .Field<&CountingModifier::m_Calls>("m_Calls")
                                               .Field<&CountingModifier::m_SeenCount>("m_SeenCount")
                                               .Method<&CountingModifier::ModifyVertices>("ModifyVertices", kVirtual)
                                               .Register();

Managed::Class* const s_DirtiesDuringRebuild =
    Managed::ClassBuilder<DirtiesDuringRebuild>(kImage, "", "UIDirtiesDuringRebuild")
        .Parent<UI::MaskableGraphic>()
        .Field<&DirtiesDuringRebuild::m_Target>("m_Target")
        .Constructor<&DirtiesDuringRebuild::Construct>()
        .Method<&DirtiesDuringRebuild::OnFillVBO>("OnFillVBO", Managed::kMethodFamily | Managed::kMethodVirtual)
        .Register();

Managed::Class* const s_AnswerFilter =
    Managed::ClassBuilder<AnswerFilter>(kImage, "", "UIAnswerFilter")
        .Parent<MonoBehaviour>()
        .Implements<ICanvasRaycastFilter>()
        .Field<&AnswerFilter::m_Answer>("m_Answer")
        .Method<&AnswerFilter::IsRaycastLocationValid>("IsRaycastLocationValid", kVirtual)
        .Register();

Managed::Class* const s_ColorSink = Managed::ClassBuilder<ColorSink>(kImage, "", "UIColorSink")
                                        .Parent<MonoBehaviour>()
                                        .Method<&ColorSink::OnColor>("OnColor")
                                        .Register();

Managed::Class* const s_DirtyCounter = Managed::ClassBuilder<DirtyCounter>(kImage, "", "UIDirtyCounter")
                                           .Parent<MonoBehaviour>()
                                           .Field<&DirtyCounter::m_Layout>("m_Layout")
                                           .Field<&DirtyCounter::m_Vertices>("m_Vertices")
                                           .Method<&DirtyCounter::OnLayout>("OnLayout")
                                           .Method<&DirtyCounter::OnVertices>("OnVertices")
                                           .Register();
} // namespace
} // namespace UITesting
