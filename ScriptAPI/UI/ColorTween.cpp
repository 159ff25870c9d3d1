#include "ScriptAPI/UI/ColorTween.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI::CoroutineTween
{
void ColorTween::ColorTweenCallback::Construct(ColorTweenCallback* self)
{
    Events::VorlaEventFields::Construct(self);
}

void ColorTween::TweenValue(float floatPercentage)
{
    if (!ValidTarget())
    {
        return;
    }
    Color newColor = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
    if (m_TweenMode == ColorTweenMode::RGB)
    {
        newColor.a = m_StartColor.a;
    }
    else if (m_TweenMode == ColorTweenMode::Alpha)
    {
        newColor.r = m_StartColor.r;
        newColor.g = m_StartColor.g;
        newColor.b = m_StartColor.b;
    }
    m_Target->Invoke(newColor);
}

void ColorTween::AddOnChangedCallback(Events::VorlaAction<Color>* callback)
{
    if (m_Target == nullptr)
    {
        m_Target = Events::NewEvent<ColorTweenCallback>();
    }
    m_Target->AddListener(callback);
}

namespace
{
using CT = ColorTween;
constexpr const char* kNamespace = "VorlaEngine.UI.CoroutineTween";
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_ITweenValue = Managed::ClassBuilder<ITweenValue>(kUIImage, kNamespace, "ITweenValue")
                                          .Interface()
                                          .AbstractMethod<void(float)>("TweenValue")
                                          .AbstractMethod<bool()>("get_ignoreTimeScale")
                                          .AbstractMethod<float()>("get_duration")
                                          .AbstractMethod<bool()>("ValidTarget")
                                          .Register();

UI::Detail::EnumMember<CT::ColorTweenMode> s_ModeMembers[] = {
    {"All", CT::ColorTweenMode::All}, {"RGB", CT::ColorTweenMode::RGB}, {"Alpha", CT::ColorTweenMode::Alpha}};
Managed::Class* const s_ColorTweenMode =
    UI::Detail::RegisterEnum(kNamespace, "ColorTween/ColorTweenMode", s_ModeMembers);

Managed::Class* const s_ColorTweenCallback =
    Managed::ClassBuilder<CT::ColorTweenCallback>(kUIImage, kNamespace, "ColorTween/ColorTweenCallback")
        .Parent<Events::VorlaEvent<Color>>()
        .Serializable()
        .Constructor<&CT::ColorTweenCallback::Construct>()
        .Register();

Managed::Class* const s_ColorTween = Managed::ClassBuilder<CT>(kUIImage, kNamespace, "ColorTween")
                                         .Implements<ITweenValue>()
                                         .Field<&CT::m_Target>("m_Target", Managed::kFieldPrivate)
                                         .Field<&CT::m_StartColor>("m_StartColor", Managed::kFieldPrivate)
                                         .Field<&CT::m_TargetColor>("m_TargetColor", Managed::kFieldPrivate)
                                         .Field<&CT::m_TweenMode>("m_TweenMode", Managed::kFieldPrivate)
                                         .Field<&CT::m_Duration>("m_Duration", Managed::kFieldPrivate)
                                         .Field<&CT::m_IgnoreTimeScale>("m_IgnoreTimeScale", Managed::kFieldPrivate)
                                         .Method<&CT::get_startColor>("get_startColor")
                                         .Method<&CT::set_startColor>("set_startColor")
                                         .Method<&CT::get_targetColor>("get_targetColor")
                                         .Method<&CT::set_targetColor>("set_targetColor")
                                         .Method<&CT::get_tweenMode>("get_tweenMode")
                                         .Method<&CT::set_tweenMode>("set_tweenMode")
                                         .Method<&CT::get_duration>("get_duration", kVirtual)
                                         .Method<&CT::set_duration>("set_duration")
                                         .Method<&CT::get_ignoreTimeScale>("get_ignoreTimeScale", kVirtual)
                                         .Method<&CT::set_ignoreTimeScale>("set_ignoreTimeScale")
                                         .Method<&CT::TweenValue>("TweenValue", kVirtual)
                                         .Method<&CT::AddOnChangedCallback>("AddOnChangedCallback")
                                         .Method<&CT::GetDuration>("GetDuration")
                                         .Method<&CT::GetIgnoreTimescale>("GetIgnoreTimescale")
                                         .Method<&CT::ValidTarget>("ValidTarget", kVirtual)
                                         .Register();
} // namespace
} // namespace VorlaEngine::UI::CoroutineTween
