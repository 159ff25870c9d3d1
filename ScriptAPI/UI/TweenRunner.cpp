/*
 * StartTween drops the routine m_Tween still names, then either applies the end value at once on
 * an inactive host or builds a routine with Start, keeps its enumerator in m_Tween and gives it to
 * the host. The host's resumptions then drive Start, one frame's time per step. The ColorTween
 * instance is also registered with the managed class system here.
 */
#include "ScriptAPI/UI/TweenRunner.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

namespace VorlaEngine::UI::CoroutineTween
{
template <class T>
TweenRunner<T>* TweenRunner<T>::New()
{
    return reinterpret_cast<TweenRunner*>(Managed::NewObject(Managed::ClassOf<TweenRunner>()));
}

template <class T>
Managed::Coroutine TweenRunner<T>::Start(T tweenInfo)
{
    if (!tweenInfo.ValidTarget())
    {
        co_return;
    }
    float elapsedTime = 0.0f;
    while (elapsedTime < tweenInfo.get_duration())
    {
        // Time is added before the value is applied, so the first step already shows progress:
        // with duration 0.25 and frames of 0.1 the steps give 0.4, 0.8, then 0.3 / 0.25 clamped to
        // 1.
        elapsedTime += tweenInfo.get_ignoreTimeScale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
        const float percentage = Mathf::Clamp01(elapsedTime / tweenInfo.get_duration());
        tweenInfo.TweenValue(percentage);
        co_yield nullptr;
    }
    // A duration of zero skips the loop, so such a tween still lands on its end value.
    tweenInfo.TweenValue(1.0f);
}

template <class T>
void TweenRunner<T>::StartTween(T info)
{
    if (VorlaEngine::Object::op_Equality(m_CoroutineContainer, nullptr))
    {
        Debug::LogWarning(Managed::NewString(Texts::kTweenRunnerWithoutHost));
        return;
    }
    // Nothing clears m_Tween when a routine runs out, so it may name a finished one. The stop
    // precedes the activity test so that an old tween cannot write over the end value set there.
    if (m_Tween != nullptr)
    {
        m_CoroutineContainer->StopCoroutine(reinterpret_cast<Enumerator*>(m_Tween));
        m_Tween = nullptr;
    }
    if (!m_CoroutineContainer->get_gameObject()->get_activeInHierarchy())
    {
        info.TweenValue(1.0f);
        return;
    }
    m_Tween = Start(info).ToObject();
    // The runner stops its routine by the enumerator and hands the handle to nobody, so it gives the
    // handle back at once: the record then goes when the routine ends, not when a finalizer runs.
    if (Coroutine* handle = m_CoroutineContainer->StartCoroutine(reinterpret_cast<Enumerator*>(m_Tween)))
    {
        handle->ReleaseCoroutine();
    }
}

template class TweenRunner<ColorTween>;

namespace
{
using R = ColorTweenRunner;

Managed::Class* const s_ColorTweenRunner =
    Managed::ClassBuilder<R>(kUIImage, "VorlaEngine.UI.CoroutineTween", "TweenRunner`1")
        .Field<&R::m_CoroutineContainer>("m_CoroutineContainer", Managed::kFieldFamily)
        .Field<&R::m_Tween>("m_Tween", Managed::kFieldFamily)
        .Method<&R::Init>("Init")
        .Method<&R::StartTween>("StartTween")
        .Method<&R::Start>("Start", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine::UI::CoroutineTween
