#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class AudioSource;
class GameObject;
class MonoBehaviour;
class Texture;
class Texture2D;

namespace UI
{
class Button;
}
} // namespace VorlaEngine

namespace Game::Scene
{
class ComboBox;
}

// What the services ask of the level loader and the front end's combo box, which sit above them:
// answered by the front end.
namespace Game::Scene::ServiceLinks
{
// A level is current (being played or loaded).
bool LevelInPlay();
// The current level is a boss level.
bool BossLevelInPlay();
// The level editor's instance exists with its canvas enabled; the same of the credits screen.
bool EditorShown();
bool CreditsShown();
// Parents the object into the level container, so it lives and dies with the level; nothing without
// a loader or container.
void GrabIntoLevel(VorlaEngine::GameObject* object);
// Inverts the loader's black background; nothing without a loader.
void ToggleBlackBackground();

// The level's rules object exists (the level is current and assembled).
bool LevelRulesExist();
// The non-permanent critters the single-player rules counted; 0 without them.
int32_t NonPermanentCritters();
// Every critter under the level container (empty without one).
Managed::ArrayOf<VorlaEngine::MonoBehaviour*>* CrittersInLevel();
// A critter of CrittersInLevel: permanent, dead, its voice's source.
bool CritterPermanent(VorlaEngine::MonoBehaviour* critter);
bool CritterDead(VorlaEngine::MonoBehaviour* critter);
VorlaEngine::AudioSource* CritterSource(VorlaEngine::MonoBehaviour* critter);
// The pause controller exists and the game runs.
bool RunningUnpaused();
// Where the game camera is (the origin without one).
VorlaEngine::Vector3 CameraPosition();

// The critter prefab's texture swap draws `texture`; nothing without the component.
void SetCritterTexture(VorlaEngine::GameObject* prefab, VorlaEngine::Texture2D* texture);

// The combo box's entries, values and choice; a null box reads as empty and takes nothing.
bool Exists(ComboBox* box);
void SetEntries(ComboBox* box, Managed::ArrayOf<Managed::String*>* entries);
Managed::List<Managed::Object*>* Values(ComboBox* box);
int32_t CurrentIndex(ComboBox* box);
void Refresh(ComboBox* box, int32_t index);
void SetIndex(ComboBox* box, int32_t index);
// Opens or closes the box's list.
void Click(ComboBox* box);
// The box's rows, and the raw image of row `row`'s third child; null when it has none.
int32_t ItemCount(ComboBox* box);
void ShowInItem(ComboBox* box, int32_t row, VorlaEngine::Texture* texture);
// The raw image under the box's caption area shows `texture`.
void ShowInCaption(ComboBox* box, VorlaEngine::Texture* texture);
} // namespace Game::Scene::ServiceLinks
