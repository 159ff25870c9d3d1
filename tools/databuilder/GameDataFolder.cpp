#include "tools/databuilder/GameDataFolder.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Loading/SceneTags.h"
#include "Game/SpriteBatch/Shell/MouseAxes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/GameContentBuilder.h"
#include "tools/databuilder/GameFontBuilder.h"
#include "tools/databuilder/GameLevelBuilder.h"
#include "tools/databuilder/SceneAnimators.h"

#include <vector>

void ApplyGameProjectSettings(GameManager& manager)
{
    if (auto* input = dynamic_cast<InputManager*>(&manager))
    {
        Game::ApplyGameMouseAxes(*input);
    }
    // The scene generation's sorting layers and the tag of its merged solid colliders.
    if (auto* tags = dynamic_cast<TagManager*>(&manager))
    {
        Game::Scene::AddSceneTagsAndSortingLayers(*tags);
    }
    // The launch scene first, then the front end's desktop and phone scenes it loads.
    if (auto* build = dynamic_cast<BuildSettings*>(&manager))
    {
        build->levels.clear();
        for (const char* name : Game::Scene::SceneNames::kGameSceneNames)
        {
            build->levels.emplace_back(name);
        }
    }
}

bool BuildGameDataFolder(const std::string& folder, const std::filesystem::path& levelsFolder, DataBuildReport* report,
                         std::string& error)
{
    AuthoredLevels levels;
    if (!ReadAuthoredLevels(levelsFolder, levels, error))
    {
        return false;
    }
    std::vector<MadeTextAsset> made;
    ScriptResources resources;
    int64_t localID = 1;
    for (const StoredText& text : LevelResourceTexts(levels))
    {
        MadeTextAsset asset = MakeStoredTextAsset(text);
        if (asset == nullptr)
        {
            error = "the text assets of the levels cannot be made";
            return false;
        }
        resources.push_back(ScriptResource{text.path, StoredObject{localID++, asset.get(), 0}});
        made.push_back(std::move(asset));
    }
    // The shell's start-up loads these before either content bundle is in, from the resources.
    StartUpAssets startUp;
    if (!MakeStartUpAssets(folder, startUp))
    {
        error = folder + ": the start-up art and song cannot be made";
        return false;
    }
    // The scene generation builds its prefabs at start-up, before either bundle is streamed in, so
    // their pictures are resources too.
    if (!MakeScenePrefabArt(startUp))
    {
        error = folder + ": the scene prefabs' pictures cannot be made";
        return false;
    }
    if (!MakeConsoleArt(startUp))
    {
        error = folder + ": the log console's pictures cannot be made";
        return false;
    }
    if (!MakeSceneMixer(startUp))
    {
        error = folder + ": the scene's mixer cannot be made";
        return false;
    }
    if (!MakeSceneSounds(folder, startUp))
    {
        error = folder + ": the scene's sound clips cannot be made";
        return false;
    }
    // The animated prefabs' controllers and clips are resources beside the prefabs' pictures.
    std::vector<SceneAnimatorAsset> animators;
    std::string animatorError;
    if (!MakeSceneAnimators(animators, &animatorError))
    {
        error = "the scene's animator controllers cannot be made: " + animatorError;
        return false;
    }
    for (const SceneAnimatorAsset& animator : animators)
    {
        startUp.made.emplace_back(animator.object);
        startUp.assets.emplace_back(animator.path, animator.object);
    }
    for (const auto& [name, asset] : startUp.assets)
    {
        resources.push_back(ScriptResource{name, StoredObject{localID++, asset, 0}});
    }
    // The first scene stores only the game's font; the player builds the rest of the bootstrap scene
    // in code from the marker.
    GameFontSceneContent scene;
    if (!MakeGameFontScene(scene, FindGameFontSource()))
    {
        error = "the game's font scene cannot be made from " + FindGameFontSource();
        return false;
    }
    // The two front-end scenes hold only their marker; the player builds the game over it.
    LaterScenes frontEnd;
    for (size_t i = 1; i < std::size(Game::Scene::SceneNames::kGameSceneNames); ++i)
    {
        Vorla::GameObject& marker = NewGameObjectWithComponents(Game::Scene::SceneNames::kFrontEndSceneMarker, true,
                                                                HideFlags(0), "Transform", nullptr);
        frontEnd.push_back({{1, &marker}, {2, marker.GetTransform()}});
    }
    if (!BuildDataFolder(folder.c_str(), report, &scene.scene, &resources, &ApplyGameProjectSettings, &frontEnd))
    {
        error = folder + ": the data files were not written";
        return false;
    }
    if (!WriteGameContent(folder, LevelBundleTexts(levels)))
    {
        error = folder + ": the content bundles were not written";
        return false;
    }
    if (!WriteGameBootstrap(folder))
    {
        error = folder + ": the bootstrap marker was not written";
        return false;
    }
    return true;
}
