#pragma once

// Script classes the graphic tests put on their objects: a plain graphic, a vertex modifier that
// counts its calls, a graphic that dirties another while it fills, a raycast filter with a set
// answer, a behaviour that records the colours handed to it, and one that counts dirty callbacks.
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/MaskableGraphic.h"

#include <cstdint>

namespace UITesting
{
class PlainGraphic : public VorlaEngine::UI::MaskableGraphic
{
public:
    static void Construct(PlainGraphic* self);
};

class CountingModifier : public VorlaEngine::MonoBehaviour
{
public:
    int32_t m_Calls;
    int32_t m_SeenCount;

    void ModifyVertices(Managed::List<VorlaEngine::UIVertex>* verts);
};

class DirtiesDuringRebuild : public VorlaEngine::UI::MaskableGraphic
{
public:
    VorlaEngine::UI::Graphic* m_Target;

    static void Construct(DirtiesDuringRebuild* self);
    void OnFillVBO(VertexList* vbo) override;
};

class AnswerFilter : public VorlaEngine::MonoBehaviour
{
public:
    bool m_Answer;

    bool IsRaycastLocationValid(VorlaEngine::Vector2 sp, VorlaEngine::Camera* eventCamera);
};

class ColorSink : public VorlaEngine::MonoBehaviour
{
public:
    // The first colours handed over; m_Count counts them all.
    VorlaEngine::Color m_Colors[8];
    int32_t m_Count;

    void OnColor(VorlaEngine::Color color);
    // A new listener bound to OnColor.
    VorlaEngine::Events::VorlaAction<VorlaEngine::Color>* Action();
};

class DirtyCounter : public VorlaEngine::MonoBehaviour
{
public:
    int32_t m_Layout;
    int32_t m_Vertices;

    void OnLayout() { ++m_Layout; }

    void OnVertices() { ++m_Vertices; }

    VorlaEngine::Events::VorlaAction<>* LayoutAction();
    VorlaEngine::Events::VorlaAction<>* VerticesAction();
};
} // namespace UITesting
