#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Canvas;

namespace UI
{
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
// Copies SourceText's font size to DestinationText every frame and hides the source, unless the
// canvas it sits under is switched off.
class MatchFontSize : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::UI::Text* DestinationText;
    VorlaEngine::UI::Text* SourceText;
    VorlaEngine::Canvas* Canvas;

    void Start();
    void Update();
};
} // namespace Game::Scene
