#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/LayerMask.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>
#include <string>

namespace VorlaEngine
{
class GameObject;
class Material;
class MeshRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game
{
struct Level;
struct MenuSystem;
enum class GameState : int32_t;

// The fixed texts of level loading: folders and markers joined into level locations.
struct TransitionNames
{
    static constexpr const char* kSeparator = "/";
    // Level files and bundle levels are looked for in this sub-folder first, then beside it.
    static constexpr const char* kLevelSubFolder = "PC/";
    static constexpr const char* kLevelExtension = ".lvl";
    static constexpr const char* kSpecialMarker = "Special";
    static constexpr const char* kSharedMarker = "Subscribed";
    // The folder of the campaign's levels, in the bundle and below the data folder.
    static constexpr const char* kCampaignFolder = "Levels/Campaign";
    static constexpr const char* kQuotation = "\"";
    static constexpr const char* kCoverCameraName = "Transition Camera";
    static constexpr const char* kRefusedLog = "Transition: a cover is already running; this one is refused";
};

// The switches between menus, levels, the editor's test play and the credits, each made behind a
// quad that closes over the screen, waits while the switch is made, and opens again. One instance
// lives in the scene; every cover coroutine runs on it. Times are frame seconds, not game time.
class Transition : public VorlaEngine::MonoBehaviour
{
public:
    static Transition* Instance;
    // A cover is on screen or moving.
    static bool IsTransitioning;
    // The scroll offset of the name card's background.
    static VorlaEngine::Vector2 vecInterLevelOffset;
    // The level LoadLevelAsync delivered, until its waiting coroutine takes it.
    static Level* levelAsync;

    VorlaEngine::GameObject* TransitionObj;
    VorlaEngine::Transform* TransitionTrans;
    VorlaEngine::MeshRenderer* TransitionRenderer;
    // Seconds the cover takes to close, and again to open.
    float TransitionLength;
    VorlaEngine::LayerMask Mask;
    VorlaEngine::Material* MatNextUp;
    VorlaEngine::Vector3 vecDefaultPos;
    VorlaEngine::Vector3 vecFullPos;
    // Set by StorageHandler::RetrieveLevelSP once the loaded level is handed out.
    bool bLevelRetrieved;
    // The level file the last load by folder and name asked for: what the menus chose.
    Managed::String* RequestedPath;
    Managed::String* RequestedName;
    bool RequestedResourcePath;
    // The editor's level is being copied into the play session.
    bool bCloning;

    static void Construct(Transition* self);
    // An instance outside any scene, for callers that only read its flags.
    static Transition* New();

    // Starts one of the coroutines below on this behaviour.
    void Run(Managed::Coroutine routine);

    // Copies the scene's quad and material, sizes the quad to the screen's diagonal, places its open
    // and closed positions in front of this object's camera and makes the camera that draws it.
    void Start();
    // While a cover runs, the name card is drawn for the quad and its background scrolls.
    void Update();
    // Places the quad between its open (0) and closed (1) positions; t is clamped.
    void LerpPos(float t);

    // Each cover coroutine is refused with a log line while another cover runs, so the first one's
    // end cannot clear IsTransitioning under the second.
    Managed::Coroutine TransitionFull();
    Managed::Coroutine TransitionCredits(bool alreadyInCredits);
    Managed::Coroutine TransitionEndCustomLevel(MenuSystem* menuToActivate);
    // A copy of the level is put into play; a null level returns to the main menu after the
    // file-not-found box.
    Managed::Coroutine TransitionWaitForLevelLoad(Level* level);
    Managed::Coroutine TransitionWaitForLevelLoad(Level* level, GameState switchToState);
    // A level read by folder and name is put into play; one that cannot be found or read shows the
    // file-not-found box and returns to the main menu.
    Managed::Coroutine TransitionWaitForLevelLoad(Managed::String* levelPath, Managed::String* levelName,
                                                  bool isResourcePath, GameState switchToState);
    // Test play of the editor's level; a copy that fails returns to the editor.
    Managed::Coroutine TransitionLevelEditorPreview(Level* level);
    Managed::Coroutine CloneLevelEditorLevel(Level* level);

    // The bundle form reads the level's text asset in the background and delivers the level (null
    // when it cannot be found or read) in levelAsync. Names that fail the level-name rule load nothing.
    static Managed::Coroutine LoadLevelAsync(Managed::String* levelPath, Managed::String* levelName,
                                             bool isResourcePath);
    // The level, or null (after the file-not-found box) when it cannot be found or read.
    static Level* LoadLevel(Managed::String* levelPath, Managed::String* levelName, bool isResourcePath);

    // Where a level is looked for: the sub-folder location first, then the one beside it. False when
    // the name fails the level-name rule or the location would leave the folder.
    struct LevelLocation
    {
        std::string primary;
        std::string fallback;
        bool special = false;
        bool shared = false;
    };

    static bool LocateLevel(Managed::String* levelPath, Managed::String* levelName, bool isResourcePath,
                            LevelLocation& location);
    // The level read from a level document's text; null (after a log line) when it is refused.
    static Level* ReadLevel(const std::string& text, const std::string& where);

private:
    // Starts a cover: false, after a log line, when another one runs.
    bool BeginCover();
    // One frame of closing or opening; false once that half has ended.
    bool CloseStep(float& timer);
    bool OpenStep(float& timer);
    // The common end of every failed level switch: the file-not-found box.
    static void ShowFileNotFound();
    static void FinishLoad(Level* level, const LevelLocation& location);
    void EnterLevel(Level* level, GameState returnState);
    Managed::Coroutine LevelCopyCover(Level* level, bool switchState, GameState switchToState);
};
} // namespace Game
