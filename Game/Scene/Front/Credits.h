#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Canvas;
class RectTransform;

namespace UI
{
class Text;
}
} // namespace VorlaEngine

namespace Game
{
struct SpriteFont;
}

namespace Game::Scene
{
enum class HorizontalPosition : int32_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};

// The credits roll: at start one text line per credit, cloned from `TextTemplate`, laid out in rows
// (a right-aligned line shares the row of the line before it) below enough blank rows to start out of
// sight; then hidden. `Begin` shows it from the top and scrolls it up at `ScrollPercentPerSecond` of
// the canvas height per second of game time until Escape or `Close`.
class Credits : public VorlaEngine::MonoBehaviour
{
public:
    static Credits* Instance;

    VorlaEngine::UI::Text* TextTemplate;
    VorlaEngine::RectTransform* ScrollArea;
    VorlaEngine::RectTransform* ScrollPanel;
    float ScrollPercentPerSecond;
    // Kept with the screen; Escape opens the level loader's main menu canvas instead.
    VorlaEngine::Canvas* MainMenuCanvas;
    VorlaEngine::Canvas* Canvas;
    VorlaEngine::RectTransform* rtDefault;
    VorlaEngine::Vector2 vecStoredAnchorPos;
    Managed::List<VorlaEngine::UI::Text*>* ListCredits;
    // Rows: the lines that are not right-aligned.
    int32_t iSpaces;

    static void Construct(Credits* self);

    void Awake();
    void Start();
    void Update();

    // The font and the number are not used.
    void AddCredits(Managed::String* text, HorizontalPosition hpos, Game::SpriteFont* font, int32_t i);
    void AddCredits(Managed::String* text, HorizontalPosition hpos, Game::SpriteFont* font);
    // A blank row.
    void AddCredits(bool b);

    void Begin();
    void Close();
};
} // namespace Game::Scene
