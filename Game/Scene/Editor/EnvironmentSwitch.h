#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Sprite;
class SpriteRenderer;

namespace UI
{
class Image;
}
} // namespace VorlaEngine

namespace Game
{
enum class LevelStyle : int32_t;
}

namespace Game::Scene
{
// Gives a sprite, or an editor image, the picture of the level's environment style, so one prefab
// serves every style. A level sprite is dressed once; an editor image follows the style every frame.
class EnvironmentSwitch : public VorlaEngine::MonoBehaviour
{
public:
    Game::LevelStyle Style;
    // One picture per style slot (see VersionIndex).
    Managed::ArrayOf<VorlaEngine::Sprite*>* Versions;
    VorlaEngine::SpriteRenderer* sr;
    VorlaEngine::UI::Image* LevelEditorImage;
    VorlaEngine::Sprite* sprite;

    // The picture slot of a style: Tropics, Desert and Swamp take slots 0 to 2 in that order, the
    // next three styles their own numbers, and any other style slot 0.
    static int32_t VersionIndex(Game::LevelStyle style);

    void Awake();
    void Start();
    void Update();
    // Dresses the own sprite when it differs, otherwise the editor image when that differs.
    void SetStyle();
    // The picture of the style of the level in the editor, else of the loaded level; with neither
    // the style last read.
    VorlaEngine::Sprite* GetStyle();

private:
    void ReadStyle();
};
} // namespace Game::Scene
