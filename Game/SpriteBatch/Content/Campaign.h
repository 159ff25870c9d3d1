#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class TextAsset;
} // namespace VorlaEngine

namespace Game
{
struct Level;

// Every campaign level in one document.
struct LevelCollection : Managed::Object
{
    Managed::List<Level*>* Levels;

    static void Construct(LevelCollection* self);
};

// The ordered single-player campaign: its list of level names read from a text asset at start,
// the level documents found among three sets (desktop, mobile, small-screen mobile) and handed to
// the scene's level loader. A name nobody can load ends in the loader's failure path, never in an
// exception.
class Campaign : public VorlaEngine::MonoBehaviour
{
public:
    static Campaign* Instance;
    static int32_t iLastSPLevel;

    bool GenerateFullCampaignFile;
    int32_t LevelsPerStage;
    bool ForceUseOfMobileLevels;
    VorlaEngine::TextAsset* CampaignList;
    Managed::ArrayOf<Managed::String*>* LevelList;
    Game::LevelCollection* LevelCollection;
    int32_t Stage;
    Managed::ArrayOf<VorlaEngine::TextAsset*>* CampaignLevels;
    Managed::ArrayOf<VorlaEngine::TextAsset*>* CampaignLevelsMobile;
    Managed::ArrayOf<VorlaEngine::TextAsset*>* CampaignLevelsSmall;

    static void Construct(Campaign* self);

    void Start();

    void Update() {}

    int32_t get_NumLevels() const;
    // The number of levels a campaign list names, as Start will read it.
    static int32_t ListedLevelCount(VorlaEngine::TextAsset* list);
    // Only the characters of the name set survive, in their order; null raises the null-reference error.
    static Managed::String* Strip(Managed::String* str);
    void LoadSPLevel(int32_t i);
    // Waits one frame and then for the camera transition to end, then loads level i of the stage.
    Managed::Coroutine loadSPLevelNext(int32_t i);
    void LoadSPLevelNext();
    static int32_t FindCurrentCampaignLevelIndex();
    // Writes every entry's level, as the storage handler loads it (an empty one for a level it cannot
    // find), into one collection document in the engine's data folder.
    void SaveCampaign();

    static constexpr const char* kCollectionFile = "LevelCollection.xml";

private:
    // The first asset of the set whose stripped name contains the name; null for none. An empty
    // entry in the set sets `broken`.
    static VorlaEngine::TextAsset* FindLevel(Managed::ArrayOf<VorlaEngine::TextAsset*>* set, Managed::String* name,
                                             bool& broken);
};
} // namespace Game
