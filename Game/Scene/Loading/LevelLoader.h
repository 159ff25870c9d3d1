#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>
#include <string_view>

namespace VorlaEngine
{
class Camera;
class Canvas;
class Component;
class EdgeCollider2D;
class GameObject;
class TextAsset;
class Transform;

namespace UI
{
class Text;
}
} // namespace VorlaEngine

namespace Game
{
struct Level;
enum class LevelStyle : int32_t;
} // namespace Game

namespace Game::Scene
{
class LevelObject2;
class Screenshotter;

// Whether a level object lives in the level editor's scene or in the level in play.
enum class ObjectState : int32_t
{
    LevelEditor = 0,
    Ingame = 1,
};

// Turns a level record into the playable scene: one load at a time, as a coroutine behind a load
// screen shown for at least MinimumLoadScreenTime, the level built under a fresh container that the
// next load destroys. Nearly every operation is static and acts on Instance.
//
// A load that cannot go on (a text the level reader refuses, a record without its object list, a
// campaign stage outside the style table, any error of a step) ends in FailToLoad with the level's
// name: the half-built container is destroyed, LevelCurrent is null, bLoadingLevel is false and the
// pause is as it was before the load.
class LevelLoader : public VorlaEngine::MonoBehaviour
{
public:
    static LevelLoader* Instance;

    VorlaEngine::Camera* ScreenshotCam;
    VorlaEngine::Canvas* UI_Ingame;
    VorlaEngine::Canvas* UI_Paused;
    VorlaEngine::TextAsset* DropInLevel;
    VorlaEngine::Transform* LevelContainer;
    VorlaEngine::Canvas* MainMenuCanvas;
    VorlaEngine::Canvas* CampaignCanvas;
    VorlaEngine::Canvas* LoadScreenCanvas;
    VorlaEngine::Canvas* ReloadCanvas;
    VorlaEngine::UI::Text* LoadScreenText;
    // Seconds a shown load screen stays at least, from the load's time stamp.
    float MinimumLoadScreenTime;
    Game::Scene::Screenshotter* Screenshotter;
    VorlaEngine::Canvas* canvasPrev;
    Game::Level* LevelNext;
    // -1 outside the campaign.
    static int32_t iCampaignLevelIndex;
    // Null while no level is played (menus, editor).
    static Game::Level* LevelCurrent;
    static Managed::List<LevelObject2*>* ListAllObjects;
    static VorlaEngine::Camera* PostProcessingCam;
    static Managed::List<VorlaEngine::GameObject*>* goSortList;
    bool BlackBackground;
    static bool bLoadingLevel;
    // The style each campaign stage 0 to 5 is played in.
    static Managed::ArrayOf<Game::LevelStyle>* CampaignStyles;
    static bool bConsolidating;

    static void Construct(LevelLoader* self);

    void Start();

    void Update() {}

    void LoadDropIn();
    void LoadTextAsset(VorlaEngine::TextAsset* ta);
    void SetPrevCanvas(VorlaEngine::Canvas* c);

    static void SetCampaignLevelIndex(int32_t i);
    // A second load asked for while one runs is refused with a log line; the first goes on.
    static void LoadLevel(Game::Level* level);
    Managed::Coroutine loadDropIn();
    Managed::Coroutine loadTextAsset(VorlaEngine::TextAsset* ta);
    static Managed::Coroutine loadLevel(Game::Level* level);

    // Parents the object under the level container (keeping its world place) and sorts the container;
    // during a load the sort is left to the load's one sort after the build.
    static void Grab(VorlaEngine::GameObject* go);
    // The container's children in name order: case-insensitive over UTF-16, ties lower case first,
    // then ordinal; stable.
    static void SortObjects(VorlaEngine::Transform* container);
    // The order SortObjects gives names, negative when a stands first: case-insensitive over UTF-16
    // code units (ASCII and Latin-1 letters fold, no locale), then lower case first, then ordinal.
    static int CompareNames(std::u16string_view a, std::u16string_view b);
    // Load screen and reload screen off, the previous canvas (or the main menu) on, the default
    // dialog box and the log telling of the level.
    static void FailToLoad(Managed::String* levelname);
    // The load screen's caption: a fixed text and the name, quoted when asked.
    static void SetLoadingScreenText(Managed::String* name, bool appendQuotationMarks);
    static ObjectState CheckState(VorlaEngine::MonoBehaviour* mb);
    // Disables every trigger 2D collider on the level container and below it.
    static void DisableTriggers();
    // A new component of the original's run-time type on `destination`, every public instance field
    // copied.
    static VorlaEngine::Component* CopyComponent(VorlaEngine::Component* original,
                                                 VorlaEngine::GameObject* destination);
    static Managed::Coroutine ConsolidateLSOColliders();
    // The midpoint of the edge's first two points.
    static VorlaEngine::Vector2 Center(VorlaEngine::EdgeCollider2D* e);

    // Straight edges: an edge is its first two points; fewer raise the index error.
    static bool IsHorizontal(VorlaEngine::EdgeCollider2D* edge);
    static bool YConnect(VorlaEngine::EdgeCollider2D* potentialVert, VorlaEngine::EdgeCollider2D* p1,
                         VorlaEngine::EdgeCollider2D* p2);
    static bool XConnect(VorlaEngine::EdgeCollider2D* potentialHor, VorlaEngine::EdgeCollider2D* p1,
                         VorlaEngine::EdgeCollider2D* p2);
    // The perpendicular candidates that stand at an end of edge1 and reach edge2: the first passing
    // one, and the last after it; slots may stay empty.
    static Managed::ArrayOf<VorlaEngine::EdgeCollider2D*>*
    FindConnectors(VorlaEngine::EdgeCollider2D* edge1, VorlaEngine::EdgeCollider2D* edge2,
                   Managed::List<VorlaEngine::EdgeCollider2D*>* candidates);
    static bool Overlap(VorlaEngine::EdgeCollider2D* e1, VorlaEngine::EdgeCollider2D* e2);
    // A new edge on `go` from the end nearest the origin to the farthest (both searches from
    // (9999, 9999) and (0, 0)), with two log lines.
    static VorlaEngine::EdgeCollider2D* Combine(VorlaEngine::GameObject* go, VorlaEngine::EdgeCollider2D* e1,
                                                VorlaEngine::EdgeCollider2D* e2);
    static Managed::ArrayOf<VorlaEngine::Vector2>* addPoints(VorlaEngine::Vector2 a, VorlaEngine::Vector2 b,
                                                             float scale);

    // The current level's name, or null without a current level or name.
    static Managed::String* CurrentLevelName();

    // The scene build of a load, step by step (the container, services, background, objects,
    // weather, fog, rules, tutorial, pools, canvases). Errors propagate to the load.
    static void BuildLevel(Game::Level* level);

    // Whether the last load sorted its container once at its end (the default) or at every grab.
    static bool DeferSortDuringLoad;

    // Whether the scene build runs: its grabs leave the sort to the build's end.
    static bool s_Building;
    // Set by Grab during the build: the container needs the build's sort.
    static bool s_SortPending;
};
} // namespace Game::Scene
