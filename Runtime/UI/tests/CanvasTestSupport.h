#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Text/UIVertex.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <gtest/gtest.h>

#include <vector>

class Material;

namespace CanvasTest
{
// Four vertices of the axis-aligned quad (x, y)-(x + w, y + h), white.
std::vector<UIVertex> Quad(float x, float y, float w, float h);

// Game objects with rect transforms, canvases and canvas renderers; everything made goes with the
// fixture.
class CanvasScene : public ::testing::Test
{
protected:
    void TearDown() override;

    // A game object with a rect transform under `parent` (a root when none).
    Vorla::GameObject& MakeObject(const char* name, Vorla::GameObject* parent = nullptr);
    UI::Canvas& AddCanvas(Vorla::GameObject& gameObject);
    UI::CanvasRenderer& AddRenderer(Vorla::GameObject& gameObject);
    UI::CanvasGroup& AddGroup(Vorla::GameObject& gameObject);
    // A root canvas object with its canvas (world space unless told).
    UI::Canvas& MakeCanvas(const char* name, int32_t renderMode = UI::kRenderModeWorldSpace);
    // A renderer object under `parent` showing a quad with `material`.
    UI::CanvasRenderer& MakeImage(const char* name, Vorla::GameObject& parent, Material* material, float x, float y,
                                  float w, float h);
    Material& MakeMaterial();
    // A material over a shader of the given text (its Properties block is what HasProperty sees).
    Material& MakeShaderMaterial(const char* shaderText);

    static Vorla::GameObject& GameObjectOf(Vorla::Component& component) { return *component.GetGameObjectPtr(); }

    static Transform& TransformOf(Vorla::Component& component)
    {
        return *static_cast<Transform*>(component.GetGameObjectPtr()->GetTransform());
    }

private:
    std::vector<Vorla::GameObject*> m_Roots;
    std::vector<Object*> m_Objects;
};
} // namespace CanvasTest
