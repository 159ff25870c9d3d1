#pragma once

#include <cstdint>

namespace VorlaEngine
{
class Font;
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
// The layer of a level's own canvases, which the game camera's overlay camera draws.
inline constexpr int32_t kOverlayCanvasLayer = 5;

// The lesson prefab's parts under its `TutorialMobile`: the canvas (off until a lesson starts), the
// panels of both panel lists (hidden), the device pictures with their hand pairs, the three thumb
// texts, the pointer and the level tables (the campaign's first level runs the drag, flick and exit
// chain, its second the reveal after the info sign).
void WireTutorialPrefab(VorlaEngine::GameObject* prefab, VorlaEngine::Font* font);
} // namespace Game::Scene
