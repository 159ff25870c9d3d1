#pragma once

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
class HateBot2;
class PrefabArtSource;

// The parts of the boss robot's prefab that its description cannot say as data: the bouncy body
// that gravity leaves alone, its three voices (the taunt on the description's own source), its six attack modules
// (disabled, each with its animation suffix) and their attachments (inactive): the saw arm, the drill with its tip, the
// flamethrower, the shield and the zapper.
void WireBoss(VorlaEngine::GameObject* prefab, HateBot2* boss, PrefabArtSource& art);
} // namespace Game::Scene
