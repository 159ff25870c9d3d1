#pragma once

namespace VorlaEngine
{
class Font;
}

namespace Game::Scene
{
class AchievementManager2;
class PrefabArtSource;

// The achievements screen, built from the achievement table: its canvas (off once the manager has
// started; a menu shows it by enabling the manager's Canvas, its back control flings away from it)
// with the scroll view, title, reference block and row template, the holder of one achievement object
// per table entry, the pop-up on a canvas of its own drawn by its own camera, and the pop-up's sound.
// The icons come from `art` by their table names.
AchievementManager2* BuildAchievementsScreen(VorlaEngine::Font* font, PrefabArtSource& art);
} // namespace Game::Scene
