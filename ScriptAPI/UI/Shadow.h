#pragma once

#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/BaseVertexEffect.h"

#include <cstdint>

// VorlaEngine.UI.Shadow and Outline: a drop shadow drawn under the graphic, one offset copy of its
// vertices (the outline: four, diagonally around it). The copies come first in the list, the
// untouched vertices after them, so the graphic draws over its shadow.
namespace VorlaEngine::UI
{
class Shadow : public BaseVertexEffect
{
public:
    // The farthest the shadow moves on either axis.
    static constexpr float kMaxEffectDistance = 600.0f;

    Color m_EffectColor;
    Vector2 m_EffectDistance;
    bool m_UseGraphicAlpha;

    static void Construct(Shadow* self);

    Color get_effectColor() { return m_EffectColor; }

    void set_effectColor(Color value);

    Vector2 get_effectDistance() { return m_EffectDistance; }

    void set_effectDistance(Vector2 value);

    bool get_useGraphicAlpha() { return m_UseGraphicAlpha; }

    void set_useGraphicAlpha(bool value);

    void ModifyVertices(Managed::List<UIVertex>* verts) override;

protected:
    // Turns [start, end) into the shadow copy in place and appends the untouched vertices.
    void ApplyShadow(Managed::List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x, float y);
};

class Outline : public Shadow
{
public:
    static void Construct(Outline* self);

    void ModifyVertices(Managed::List<UIVertex>* verts) override;
};
} // namespace VorlaEngine::UI
