#pragma once

namespace VorlaEngine
{
class Font;
class GameObject;
class Material;
} // namespace VorlaEngine

namespace Game::Scene
{
// The news item's template for the title screen, left inactive: a frame one unit wide (the tweet's
// own width), an avatar quad, the name, handle, message and date text meshes in the game's font, a
// box collider and the tweet component. The news feed
// makes the shown copy.
VorlaEngine::GameObject* BuildTweetPrefab(VorlaEngine::Font* font, VorlaEngine::Material* fontMaterial);
} // namespace Game::Scene
