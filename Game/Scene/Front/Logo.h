#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Canvas;

namespace UI
{
class GraphicRaycaster;
class Image;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
// The start-up logo over the main menu: it stays until its fade ends (AnimFinished) or a key or a
// touch comes, hides on the next frame, and the main menu takes clicks one frame after that.
class Logo : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Canvas* Canvas;
    VorlaEngine::UI::GraphicRaycaster* MainMenuRC;
    bool done;

    void Awake();
    void Start();
    void AnimFinished();
    Managed::Coroutine showLogo();
};

// The logo's fade: the image goes from opaque to clear over `Seconds`, then the logo hears that its
// animation has ended.
class LogoFade : public VorlaEngine::MonoBehaviour
{
public:
    Logo* Target;
    VorlaEngine::UI::Image* Image;
    // The logo's own text, faded with the cover; may be unset.
    VorlaEngine::UI::Text* Label;
    float Seconds;
    float elapsed;

    static void Construct(LogoFade* self);

    void Update();
};
} // namespace Game::Scene
