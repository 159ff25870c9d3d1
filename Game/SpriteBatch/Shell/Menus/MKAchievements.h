#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>
#include <string>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
struct MenuSystem;
struct Message;

// The achievements screen: 24 icons in a grid of 8 by 3, in colour when won and grey with a padlock
// otherwise. The icon under the mouse grows, glows and shows its large picture; while the desktop
// service runs, a locked counting achievement shows its progress once per pointing. The back caption
// or Escape slides back to the main menu. An achievement has three indices: its number (icons,
// pictures, the service's records), its flag in the progress record, and its slot in the grid.
struct MKAchievements : Managed::Object
{
    static constexpr int32_t kSlots = 24;

    // The hidden partner of the slides into and out of this screen; its offset moves the grid.
    static MenuSystem* decoyMenu;
    float distanceBetweenY;
    float distanceBetweenX;
    VorlaEngine::Vector2 layout;
    VorlaEngine::Vector2 origin;
    VorlaEngine::Vector2 origin128;
    VorlaEngine::Vector2 origin512;
    VorlaEngine::Vector2 position512;
    Managed::ArrayOf<float>* scale;
    Managed::ArrayOf<VorlaEngine::Rect>* mouseRect;
    Managed::ArrayOf<VorlaEngine::Vector2>* position;
    VorlaEngine::Vector2 vec16;
    // The slot under the mouse; -1 for none.
    int32_t currentSelection;
    int32_t oldSelection;
    // Slot to achievement number.
    Managed::List<int32_t>* Reorder;
    // Slot to flag index.
    Managed::List<int32_t>* Saves;
    // Achievement number to flag index.
    Managed::List<int32_t>* TexToSave;
    Message* msgBack;
    Managed::ArrayOf<float>* gamePadTimer;
    // Pictures found missing and reported, one bit per role; not a field of the script class.
    uint64_t reportedMissing;

    static void Construct(MKAchievements* self);
    static MKAchievements* New();

    void Init();
    void Update();
    void Draw();

    // Whether the slot's achievement is won; false, with a report, for indices outside the tables
    // or the progress record.
    bool SlotUnlocked(int32_t slot);

private:
    // The slot's achievement number, or -1 (reported) when the table lacks it.
    int32_t NumberOfSlot(int32_t slot);
    // The picture, or null after one report per role.
    VorlaEngine::Texture2D* Picture(VorlaEngine::Texture2D* texture, int32_t role, const char* what);
    VorlaEngine::Texture2D* FromArray(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures, int32_t index, int32_t role,
                                      const char* what);
    void ShowProgress(int32_t slot);
    void ReportOnce(int32_t role, const std::string& text);
};
} // namespace Game
