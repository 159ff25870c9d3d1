#pragma once

#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <cstdint>

// VorlaEngine.UI.AspectRatioFitter: keeps its own rectangle at a width-to-height ratio, deriving one
// side from the other or fitting into or covering the parent, centred. It adjusts the rectangle
// outside the layout passes. A ratio that is not a finite number above 0 leaves the rectangle as it
// is (the stored ratio is kept).
namespace VorlaEngine::UI
{
class AspectRatioFitter : public EventSystems::UIBehaviour
{
public:
    enum class AspectMode : int32_t
    {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };

    AspectMode m_AspectMode;
    float m_AspectRatio;
    RectTransform* m_Rect;
    DrivenRectTransformTracker m_Tracker;

    static void Construct(AspectRatioFitter* self);

    AspectMode get_aspectMode() { return m_AspectMode; }

    void set_aspectMode(AspectMode value);

    float get_aspectRatio() { return m_AspectRatio; }

    void set_aspectRatio(float value);

    RectTransform* get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    virtual void SetLayoutHorizontal() {}

    virtual void SetLayoutVertical() {}

    void SetDirty();

private:
    void UpdateRect();
    Vector2 GetParentSize();
    float GetSizeDeltaToProduceSize(float size, int32_t axis);
};
} // namespace VorlaEngine::UI
