#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <string>

namespace VorlaEngine
{
class GameObject;
class RectTransform;

namespace UI
{
class Text;
}
} // namespace VorlaEngine

namespace Game::Scene
{
// The screen that plays custom levels: the own levels and the workshop's copies in one list, each
// started through the level loader from its own folder, and a workshop copy deleted.
class CustomLevels : public VorlaEngine::MonoBehaviour
{
public:
    static CustomLevels* Instance;
    // One entry: its second child is the name text; its fourth and fifth show for workshop levels.
    VorlaEngine::RectTransform* Template;
    Managed::ArrayOf<VorlaEngine::RectTransform*>* ScrollChildren;
    VorlaEngine::RectTransform* OffsetRect;
    VorlaEngine::RectTransform* ScrollPanel;
    VorlaEngine::RectTransform* LevelsPanel;
    Managed::List<VorlaEngine::GameObject*>* LevelEntries;
    VorlaEngine::RectTransform* rectParent;
    Managed::String* strDeleteLevelName;

    // The markers that follow a listed name: an own level's sorts before a workshop level's.
    static constexpr char16_t kOwnMarker = u'\u0001';
    static constexpr char16_t kWorkshopMarker = u'\u0002';

    static void Construct(CustomLevels* self);

    void Awake();
    void Start();

    void Update() {}

    void Refresh();
    void RecursiveRefresh();
    void ResetPos();
    void LoadLevel(VorlaEngine::RectTransform* entry);
    void SetDeleteLevelName(VorlaEngine::UI::Text* text);
    void DeleteWorkshopLevel();
    void OpenWorkshopLink(VorlaEngine::UI::Text* t);

    // The listed names, each with its marker, in the level loader's name order.
    static Managed::List<Managed::String*>* ListedNames();
    // The level file of a name in the own or the workshop folder; false, logged, for a refused name.
    static bool LevelPath(Managed::String* name, bool isWorkshop, const char* extension, std::string& path);

    Managed::Coroutine refresh();
    Managed::Coroutine recursiveRefresh();
    Managed::Coroutine loadLevel(Managed::String* levelName, bool isWorkshop);
};
} // namespace Game::Scene
