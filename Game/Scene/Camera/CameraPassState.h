#pragma once

// What the camera passes read of play: whether a level is being played, and whether the level editor
// exists without a level of its own. The rooms that own those (the loader, the editor) fill it at
// start-up; until then no level is played and there is no editor.
namespace Game::Scene
{
struct CameraPassState
{
    using Query = bool (*)();

    static Query LevelPlayed;
    static Query EditorWithoutLevel;

    static bool IsLevelPlayed() { return LevelPlayed != nullptr && LevelPlayed(); }

    static bool IsEditorWithoutLevel() { return EditorWithoutLevel != nullptr && EditorWithoutLevel(); }
};
} // namespace Game::Scene
