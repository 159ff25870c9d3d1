#pragma once

// VorlaEngine.UI.SpriteState: a selectable control's sprite per state. The normal state has none:
// it clears the image's override sprite.
namespace VorlaEngine
{
class Sprite;
}

namespace VorlaEngine::UI
{
struct SpriteState
{
    Sprite* m_HighlightedSprite = nullptr;
    Sprite* m_PressedSprite = nullptr;
    Sprite* m_DisabledSprite = nullptr;

    Sprite* get_highlightedSprite() { return m_HighlightedSprite; }

    void set_highlightedSprite(Sprite* value) { m_HighlightedSprite = value; }

    Sprite* get_pressedSprite() { return m_PressedSprite; }

    void set_pressedSprite(Sprite* value) { m_PressedSprite = value; }

    Sprite* get_disabledSprite() { return m_DisabledSprite; }

    void set_disabledSprite(Sprite* value) { m_DisabledSprite = value; }
};
} // namespace VorlaEngine::UI
