/*
 * Both engine callbacks start the same coroutine, differing in the flag they pass; it gives up one
 * frame, then finds the parent and sets its active state.
 */
#include "Game/Scene/Front/SetParentActive.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
void SetParentActive::OnEnable()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(setActive(true).ToObject()));
}

void SetParentActive::OnDisable()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(setActive(false).ToObject()));
}

Managed::Coroutine SetParentActive::setActive(bool active)
{
    // The wait keeps the parent's state from being changed from inside the enable or disable
    // callback that is still running.
    co_yield nullptr;
    // The parent is looked up after the wait, so an object moved in the meantime acts on its new
    // parent; one at the scene root has none and changes nothing.
    VorlaEngine::Transform* parent = get_transform()->get_parent();
    if (VorlaEngine::Object::op_Implicit(parent))
    {
        parent->get_gameObject()->SetActive(active);
    }
}

namespace
{
using S = SetParentActive;

Managed::Class* const s_SetParentActive = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SetParentActive")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                              .Method<&S::OnEnable>("OnEnable", Managed::kMethodPrivate)
                                              .Method<&S::OnDisable>("OnDisable", Managed::kMethodPrivate)
                                              .Method<&S::setActive>("setActive", Managed::kMethodPrivate)
                                              .Register();
} // namespace
} // namespace Game::Scene
