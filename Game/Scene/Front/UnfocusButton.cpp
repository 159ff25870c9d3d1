/*
 * Clears the event system's current selection when the pointer is released over an enabled button.
 * The class registration at the end ties OnPointerUp to the pointer-up interface.
 */
#include "Game/Scene/Front/UnfocusButton.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

namespace Game::Scene
{
void UnfocusButton::OnPointerUp(VorlaEngine::EventSystems::PointerEventData*)
{
    using VorlaEngine::EventSystems::EventSystem;
    // A disabled component leaves the selection alone. The event system is tested first because
    // the next statement calls through it. Whatever object is selected gets cleared, not just this
    // one.
    if (get_enabled() && VorlaEngine::Object::op_Implicit(EventSystem::get_current()))
    {
        EventSystem::get_current()->SetSelectedGameObject(nullptr);
    }
}

namespace
{
using U = UnfocusButton;

Managed::Class* const s_UnfocusButton = Managed::ClassBuilder<U>(kGameImage, "Game.Scene", "UnfocusButton")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Implements<VorlaEngine::EventSystems::IPointerUpHandler>()
                                            .Method<&U::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&U::OnPointerUp>("OnPointerUp", Managed::kMethodVirtual)
                                            .Register();
} // namespace
} // namespace Game::Scene
