#pragma once

#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <cstdint>

// VorlaEngine.UI.ContentSizeFitter: sizes its own rectangle, per axis, to the min or preferred size
// the layout elements on it report. A size that is not finite is not written.
namespace VorlaEngine::UI
{
class ContentSizeFitter : public EventSystems::UIBehaviour
{
public:
    enum class FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2,
    };

    FitMode m_HorizontalFit;
    FitMode m_VerticalFit;
    RectTransform* m_Rect;
    DrivenRectTransformTracker m_Tracker;

    static void Construct(ContentSizeFitter* self);

    FitMode get_horizontalFit() { return m_HorizontalFit; }

    void set_horizontalFit(FitMode value);

    FitMode get_verticalFit() { return m_VerticalFit; }

    void set_verticalFit(FitMode value);

    RectTransform* get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    virtual void SetLayoutHorizontal();
    virtual void SetLayoutVertical();

    void SetDirty();

private:
    void HandleSelfFittingAlongAxis(int32_t axis);
};
} // namespace VorlaEngine::UI
