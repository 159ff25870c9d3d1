/*
 * Start switches the component off and hands over to a coroutine that waits for the camera, caches
 * the canvas and the rectangles, and then settles the enabled state by comparing the measured
 * screen with the limit. The comparison runs once, so a later change of the limit or the screen
 * has no effect.
 */
#include "Game/Scene/Front/FitPhysicalSize.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
void FitPhysicalSize::Construct(FitPhysicalSize* self)
{
    self->MaxScreenSizeInches = 6.5f;
}

void FitPhysicalSize::Start()
{
    set_enabled(false);
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(start().ToObject()));
}

Managed::Coroutine FitPhysicalSize::start()
{
    // Yielding null checks again on the next frame, so the measurement below comes after the
    // camera exists; the component stays off meanwhile.
    while (!VorlaEngine::Object::op_Implicit(CamMobile::Instance))
    {
        co_yield nullptr;
    }
    Canvas = GetComponentInParent<VorlaEngine::Canvas>();
    ScreenRect = VorlaEngine::Object::op_Implicit(Canvas)
                     ? dynamic_cast<VorlaEngine::RectTransform*>(Canvas->get_transform())
                     : nullptr;
    myRect = dynamic_cast<VorlaEngine::RectTransform*>(get_transform());
    set_enabled(true);
    // The limit itself counts as too large: with the default of 6.5, a screen of 6.5 inches ends
    // disabled and one of 6.4 stays enabled.
    if (CamMobile::CalculateScreenInches() >= MaxScreenSizeInches)
    {
        set_enabled(false);
    }
}

namespace
{
using F = FitPhysicalSize;

Managed::Class* const s_FitPhysicalSize = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "FitPhysicalSize")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Field<&F::MaxScreenSizeInches>("MaxScreenSizeInches")
                                              .Field<&F::Canvas>("Canvas")
                                              .Field<&F::ScreenRect>("ScreenRect")
                                              .Field<&F::myRect>("myRect")
                                              .Constructor<&F::Construct>()
                                              .Method<&F::Start>("Start", Managed::kMethodPrivate)
                                              .Method<&F::Update>("Update", Managed::kMethodPrivate)
                                              .Method<&F::start>("start", Managed::kMethodPrivate)
                                              .Register();
} // namespace
} // namespace Game::Scene
