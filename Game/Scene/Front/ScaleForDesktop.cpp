/*
 * Enlarges or shrinks one RectTransform by a factor, in a coroutine that finishes without waiting
 * a frame.
 */
#include "Game/Scene/Front/ScaleForDesktop.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
// A factor of 1 leaves the size as it is until another value is set.
void ScaleForDesktop::Construct(ScaleForDesktop* self)
{
    self->Scale = 1.0f;
}

Managed::Coroutine ScaleForDesktop::scale()
{
    Canvas = GetComponentInParent<VorlaEngine::Canvas>();
    // The canvas serves only as a condition here: with no canvas above this object, or no rtMine,
    // the scale stays untouched.
    if (!VorlaEngine::Object::op_Implicit(Canvas) || !VorlaEngine::Object::op_Implicit(rtMine))
    {
        co_return;
    }
    rtMine->set_localScale(rtMine->get_localScale() * Scale);
}

namespace
{
using S = ScaleForDesktop;

// The lower-case coroutine is registered under its own name, which is what lets it be started by
// name.
Managed::Class* const s_ScaleForDesktop = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "ScaleForDesktop")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Field<&S::Scale>("Scale")
                                              .Field<&S::Canvas>("Canvas")
                                              .Field<&S::rtMine>("rtMine")
                                              .Constructor<&S::Construct>()
                                              .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                              .Method<&S::Update>("Update", Managed::kMethodPrivate)
                                              .Method<&S::scale>("scale", Managed::kMethodPrivate)
                                              .Register();
} // namespace
} // namespace Game::Scene
