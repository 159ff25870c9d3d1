#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/UI/ColorTween.h"

// VorlaEngine.UI.CoroutineTween.TweenRunner`1: runs at most one tween at a time as a coroutine on a
// host behaviour. A new tween stops the previous one where it stands; on an inactive host the tween
// jumps to its end value at once.
namespace VorlaEngine
{
class MonoBehaviour;
}

namespace VorlaEngine::UI::CoroutineTween
{
template <class T>
class TweenRunner : public Managed::Object
{
public:
    MonoBehaviour* m_CoroutineContainer;
    Managed::Object* m_Tween;

    void Init(MonoBehaviour* coroutineContainer) { m_CoroutineContainer = coroutineContainer; }

    void StartTween(T info);

    // The routine over a copy of `tweenInfo`; nothing of it runs before the first resumption.
    static Managed::Coroutine Start(T tweenInfo);

    static TweenRunner* New();
};

using ColorTweenRunner = TweenRunner<ColorTween>;

extern template class TweenRunner<ColorTween>;
} // namespace VorlaEngine::UI::CoroutineTween
