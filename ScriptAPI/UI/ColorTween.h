#pragma once

#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"

#include <cstdint>

// VorlaEngine.UI.CoroutineTween: one colour fade as a value (start and target colour, duration,
// time-scale choice, the channels that change) and the event that receives each colour. ITweenValue
// is the face a tween runner drives it through.
namespace VorlaEngine::UI::CoroutineTween
{
struct ITweenValue : Managed::Object
{
};

struct ColorTween
{
    enum class ColorTweenMode : int32_t
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
    };

    class ColorTweenCallback : public Events::VorlaEvent<Color>
    {
    public:
        static void Construct(ColorTweenCallback* self);
    };

    // Copies share the event once it exists.
    ColorTweenCallback* m_Target = nullptr;
    Color m_StartColor;
    Color m_TargetColor;
    ColorTweenMode m_TweenMode = ColorTweenMode::All;
    float m_Duration = 0.0f;
    bool m_IgnoreTimeScale = false;

    Color get_startColor() { return m_StartColor; }

    void set_startColor(Color value) { m_StartColor = value; }

    Color get_targetColor() { return m_TargetColor; }

    void set_targetColor(Color value) { m_TargetColor = value; }

    ColorTweenMode get_tweenMode() { return m_TweenMode; }

    void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }

    float get_duration() { return m_Duration; }

    void set_duration(float value) { m_Duration = value; }

    bool get_ignoreTimeScale() { return m_IgnoreTimeScale; }

    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    float GetDuration() { return m_Duration; }

    bool GetIgnoreTimescale() { return m_IgnoreTimeScale; }

    // Applies the fade at `floatPercentage` (clamped to 0..1) and hands the colour to the event.
    void TweenValue(float floatPercentage);
    void AddOnChangedCallback(Events::VorlaAction<Color>* callback);

    bool ValidTarget() { return m_Target != nullptr; }
};
} // namespace VorlaEngine::UI::CoroutineTween
