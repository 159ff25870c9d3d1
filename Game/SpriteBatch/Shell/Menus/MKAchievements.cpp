/*
 * Runs the achievements screen, a grid of 8 by 3 icons in which the one under the pointer grows,
 * glows and shows a large picture, while locked ones carry a padlock. Construct lays out the grid
 * once; Update then finds the selected slot, moves the scales and handles going back, and Draw
 * reads the results. A slot is a place in the grid: Reorder turns it into the achievement number
 * used for pictures and progress, and Saves turns it into a flag index in the player's record. Bad
 * indices and missing pictures are logged and skipped.
 */
#include "Game/SpriteBatch/Shell/Menus/MKAchievements.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <string>

namespace Game
{
MenuSystem* MKAchievements::decoyMenu = nullptr;

namespace
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
namespace T = MenuTexts;

constexpr int32_t kEscape = 27;

// From grid place to achievement number: place 0 shows achievement 18 and place 5 shows
// achievement 0. Each number from 0 to 23 appears once, so no achievement is shown twice or left
// out.
constexpr int32_t kReorder[MKAchievements::kSlots] = {18, 19, 20, 21, 17, 0,  1,  2,  3,  4,  5,  6,
                                                      23, 7,  8,  9,  10, 11, 13, 14, 15, 16, 12, 22};
// Also indexed by grid place, not by achievement number: place 5 shows achievement 0 and reads
// flag 6. Moving an achievement to another place therefore means changing this table along with
// kReorder.
constexpr int32_t kSaves[MKAchievements::kSlots] = {17, 18, 19, 20, 5,  6,  7, 8, 9, 10, 11, 12,
                                                    23, 13, 14, 15, 16, 22, 1, 2, 3, 4,  0,  21};
// Goes straight from achievement number to flag and agrees with the two tables above: achievement
// 18 sits at place 0, whose flag is 17, and entry 18 here is 17. A change to one table has to keep
// all three in step.
constexpr int32_t kTexToSave[MKAchievements::kSlots] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 22,
                                                        0, 1, 2, 3, 4,  5,  17, 18, 19, 20, 21, 23};

// The picture roles whose absence is reported once each.
constexpr int32_t kRoleTitle = 0;
constexpr int32_t kRoleGlow = 1;
constexpr int32_t kRoleLock = 2;
constexpr int32_t kRoleIcons = 3;
// Roles are bit numbers in the 64-bit mask kept by ReportOnce. With 24 slots the icons take 3 to
// 26 and the pictures 27 to 50, which leaves 62 and 63 free; more slots must not push the last
// picture up to 62.
constexpr int32_t kRolePictures = kRoleIcons + MKAchievements::kSlots;
// Index problems are reported once each as well.
constexpr int32_t kRoleSlotIndex = 62;
constexpr int32_t kRoleFlagIndex = 63;

// Taking the array by reference with its length makes the compiler reject a table declared with
// another size.
Managed::List<int32_t>* ListOf(const int32_t (&values)[MKAchievements::kSlots])
{
    Managed::List<int32_t>* list = Managed::NewList<int32_t>();
    for (int32_t value : values)
    {
        list->Add(value);
    }
    return list;
}

template <class T>
Managed::ArrayOf<T>* ValueArray(Managed::Class* klass, int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T>*>(Managed::NewArray(klass, length));
}

// A missing texture counts as 0 x 0, so the layout can be worked out without it.
Vector2 SizeOf(VorlaEngine::Texture2D* texture)
{
    return texture != nullptr ? Vector2(float(texture->get_width()), float(texture->get_height()))
                              : Vector2(0.0f, 0.0f);
}

// A missing array, an index out of range and an empty entry all give null, so callers need a
// single test.
VorlaEngine::Texture2D* Entry(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures, int32_t index)
{
    return textures != nullptr && index >= 0 && index < textures->Length() ? (*textures)[index] : nullptr;
}

void Report(const std::string& text)
{
    VorlaEngine::Debug::LogWarning(Managed::NewString("MKAchievements: " + text));
}

void DrawAt(VorlaEngine::Texture2D* texture, Vector2 at, Vector2 origin, float scale, float depth)
{
    MKMain::SpriteBatch->Draw(texture, at, static_cast<SpriteBatch2*>(nullptr), MKHUD::cWhite, 0.0f, origin, scale,
                              SpriteEffects::None, depth);
}
} // namespace

void MKAchievements::Construct(MKAchievements* self)
{
    const auto& corlib = Managed::GetCorlib();
    self->distanceBetweenY = 16.0f;
    self->distanceBetweenX = 8.0f;
    self->layout = Vector2(8.0f, 3.0f);
    // Half-size origins centre a picture on its position: (64, 64) fits a 128 x 128 icon, (128,
    // 128) a 256 x 256 glow and (256, 64) a 512 x 128 picture.
    self->origin = Vector2(64.0f, 64.0f);
    self->origin128 = Vector2(128.0f, 128.0f);
    self->origin512 = Vector2(256.0f, 64.0f);
    self->scale = ValueArray<float>(corlib.single, kSlots);
    self->mouseRect = ValueArray<Rect>(Managed::ClassOf<Rect>(), kSlots);
    self->position = ValueArray<Vector2>(Managed::ClassOf<Vector2>(), kSlots);
    // The padlock's distance from its icon's centre at full size; Draw multiplies it by the slot's
    // scale.
    self->vec16 = Vector2(48.0f, 48.0f);
    // In both fields -1 stands for no slot, so the first slot pointed at counts as a change.
    self->currentSelection = -1;
    self->oldSelection = -1;
    self->Reorder = ListOf(kReorder);
    self->Saves = ListOf(kSaves);
    self->TexToSave = ListOf(kTexToSave);
    self->gamePadTimer = ValueArray<float>(corlib.single, 4);
    MKMain::MKAchieve = self;

    self->msgBack = Message::New(Managed::NewString(T::kBack), MKMain::Font24, MKHUD::cDarkGray, 0.0f,
                                 HorizontalPosition::Right, VerticalPosition::Bottom);
    self->msgBack->MakeClickable(MKHUD::cPink);
    // Draw does not draw this message; it is handed over here, and the screen just switches its
    // Visible flag.
    MKHUD::AddMessage(self->msgBack);

    MenuSystem* decoy = MenuSystem::New(7);
    // Stands in for the icon grid in menu transitions: Update hands it to StartMenuTransition, and
    // Draw shifts the icons by its TransitionOffset.
    decoyMenu = decoy;
    decoy->set_Active(false);
    decoy->set_SpriteFont(MKMain::Font24);
    for (const char* caption : T::kDecoyEntries)
    {
        decoy->MenuEntryList->Add(MenuEntry(Managed::NewString(caption)));
    }
    const Rect& safe = MKMain::TITLESAFEAREA;
    decoy->OffsetX = safe.x() + 32.0f;
    decoy->TextHeight = WidgetDrawing::Measure(MKMain::Font24, Managed::NewString(T::kReferenceText)).y;
    decoy->TextSpacing = 24.0f;
    decoy->FitToVerticalArea(safe.y() + 128.0f, safe.yMax(), false);
    decoy->UpdateEntryPositions();
    decoy->StaticList = true;

    // The service's records are fetched by the achievement bookkeeping, which runs only with the
    // service; this platform has none.
    VorlaEngine::Debug::Log(Managed::NewString(T::kAchievementsLog));

    // Halfway between the safe area's left edge and the back message, so the message must exist by
    // now. With the edge at 40 and the message at 1000, x is 40 + 960 * 0.5 = 520.
    self->position512 = Vector2(safe.x() + (self->msgBack->Position.x - safe.x()) * 0.5f, safe.yMax() - 48.0f);

    const Rect& screen = MKMain::SCREENAREA;
    const Vector2 centre(screen.x() + screen.width() * 0.5f, screen.y() + screen.height() * 0.5f);
    // The first icon's size sets the spacing of the whole grid and the size of each mouse
    // rectangle.
    const Vector2 first = SizeOf(Entry(MKHUD::texAchievementIcon, 0));
    const int32_t columns = int32_t(self->layout.x);
    const int32_t rows = int32_t(self->layout.y);
    for (int32_t i = 0; i < rows; ++i)
    {
        for (int32_t j = 0; j < columns; ++j)
        {
            // Places run row by row: row 1, column 2 is place 10.
            const int32_t f = i * columns + j;
            const Vector2 own = SizeOf(Entry(MKHUD::texAchievementIcon, f));
            (*self->scale)[f] = 0.75f;
            // Starts at the grid's left edge and adds half an icon, as positions are centres. With
            // 128-pixel icons and the screen's centre at 640, the grid is 1080 wide, so column 0
            // lies at 640 - 540 + 64 = 164 and column 7 at 164 + 7 * 136 = 1116.
            const float x = centre.x -
                            (first.x * self->layout.x + self->distanceBetweenX * (self->layout.x - 1.0f)) * 0.5f +
                            own.x * 0.5f + float(j) * (first.x + self->distanceBetweenX);
            // The same sum for rows: with the centre at 360 they lie at 216, 360 and 504.
            const float y = centre.y -
                            (first.y * self->layout.y + self->distanceBetweenY * (self->layout.y - 1.0f)) * 0.5f +
                            own.y * 0.5f + float(i) * (first.y + self->distanceBetweenY);
            (*self->position)[f] = Vector2(x, y);
            (*self->mouseRect)[f] =
                Rect(float(int32_t(x) - int32_t(first.x * 0.44f)), float(int32_t(y) - int32_t(first.y * 0.44f)),
                     float(int32_t(first.x * 0.88f)), float(int32_t(first.y * 0.88f)));
        }
    }
}

MKAchievements* MKAchievements::New()
{
    auto* screen = reinterpret_cast<MKAchievements*>(Managed::NewObject(Managed::ClassOf<MKAchievements>()));
    Construct(screen);
    return screen;
}

void MKAchievements::Init()
{
    msgBack->Visible = true;
}

// Reorder is a list that can change after Construct, so the number found is checked as well as the
// slot. The result -1 tells the caller to skip the slot.
int32_t MKAchievements::NumberOfSlot(int32_t slot)
{
    if (slot < 0 || slot >= Reorder->Count() || (*Reorder)[slot] < 0 || (*Reorder)[slot] >= kSlots)
    {
        ReportOnce(kRoleSlotIndex, "slot " + std::to_string(slot) + " has no achievement; it is skipped");
        return -1;
    }
    return (*Reorder)[slot];
}

// Takes a grid place, not an achievement number. Whatever cannot be looked up counts as locked: no
// player, no flag array, a slot outside Saves or a flag outside the array.
bool MKAchievements::SlotUnlocked(int32_t slot)
{
    PlayerStoredInfo* player = MKMain::PlayerInfo;
    Managed::ArrayOf<bool>* flags = player != nullptr ? player->SpecialUnlocked : nullptr;
    if (slot < 0 || slot >= Saves->Count())
    {
        // Shares its bit with NumberOfSlot, so only the first bad slot met by either method is
        // logged.
        ReportOnce(kRoleSlotIndex, "slot " + std::to_string(slot) + " has no flag; it shows as locked");
        return false;
    }
    const int32_t flag = (*Saves)[slot];
    if (flags == nullptr || flag < 0 || flag >= flags->Length())
    {
        ReportOnce(kRoleFlagIndex,
                   "flag " + std::to_string(flag) + " is not in the progress record; it shows as locked");
        return false;
    }
    return (*flags)[flag];
}

VorlaEngine::Texture2D* MKAchievements::Picture(VorlaEngine::Texture2D* texture, int32_t role, const char* what)
{
    if (texture == nullptr)
    {
        ReportOnce(role, std::string("no picture for ") + what + "; it is not drawn");
    }
    // Handed back unchanged, null included, so that callers can fetch and test it in one
    // condition.
    return texture;
}

void MKAchievements::ReportOnce(int32_t role, const std::string& text)
{
    // Role 5, for example, has the mask 32. The role must lie in 0 to 63, as a longer shift of a
    // 64-bit value is undefined. The mask keeps Draw, which asks again every frame, from filling
    // the log.
    const uint64_t bit = uint64_t(1) << role;
    if ((reportedMissing & bit) == 0)
    {
        reportedMissing |= bit;
        Report(text);
    }
}

VorlaEngine::Texture2D* MKAchievements::FromArray(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures, int32_t index,
                                                  int32_t role, const char* what)
{
    const std::string name = std::string(what) + " " + std::to_string(index);
    // The role passed in is the first bit of a block and the index picks the bit within it: a
    // missing icon 4 uses bit 3 + 4 = 7.
    return Picture(Entry(textures, index), role + index, name.c_str());
}

void MKAchievements::ShowProgress(int32_t slot)
{
    PlayerStoredInfo* player = MKMain::PlayerInfo;
    if (player == nullptr)
    {
        return;
    }
    // The cases below are achievement numbers, so the slot is translated first. Numbers without a
    // case, including -1, show nothing.
    const int32_t a = NumberOfSlot(slot);
    switch (a)
    {
        case 2:
            if (player->LevelRestarts >= 1)
            {
                SteamMgr::get_Instance()->ShowAchievementProgress(a, player->LevelRestarts, 30);
            }
            break;
        case 4:
        {
            // Each field counts only when it equals 2, so one finished and one not gives 1 of 2.
            const int32_t both = (player->Ac_Despair01 == 2 ? 1 : 0) + (player->Ac_Despair02 == 2 ? 1 : 0);
            if (both > 0)
            {
                SteamMgr::get_Instance()->ShowAchievementProgress(a, both, 2);
            }
            break;
        }
        case 7:
        {
            int32_t kinds = 0;
            // A null array ends the loop at once and leaves the count at 0, which shows nothing.
            for (int32_t i = 0; player->Ac_KillTypes != nullptr && i < player->Ac_KillTypes->Length(); ++i)
            {
                kinds += (*player->Ac_KillTypes)[i] ? 1 : 0;
            }
            if (kinds > 0)
            {
                SteamMgr::get_Instance()->ShowAchievementProgress(a, kinds, 6);
            }
            break;
        }
        case 8:
        case 9:
        case 10:
            // Three achievements share one kill counter and differ in their goal: 60 kills show as
            // 60 of 100, of 250 or of 500.
            if (player->Ac_TotalKills >= 1)
            {
                SteamMgr::get_Instance()->ShowAchievementProgress(a, player->Ac_TotalKills,
                                                                  a == 8   ? 100
                                                                  : a == 9 ? 250
                                                                           : 500);
            }
            break;
        default:
            break;
    }
}

void MKAchievements::Update()
{
    // Moves the decoy along during a transition; Draw takes the icons' shift from it.
    if (MKMain::MenuTransitioning && decoyMenu != nullptr)
    {
        decoyMenu->Update();
    }
    msgBack->Visible = true;
    if (msgBack->WasClicked || VorlaEngine::Input::GetKeyDownInt(kEscape))
    {
        MenuSounds::Play(AudioManager::sndMenuClick);
        InputManager::StoreInputStates();
        msgBack->Visible = false;
        if (MKMain::MKMainMenu != nullptr)
        {
            MKMain::StartMenuTransition(decoyMenu, MKMain::MKMainMenu->MainMenu, GameState::MainMenu);
        }
    }

    currentSelection = -1;
    // The first hit is enough because the rectangles do not overlap: 128-pixel icons give
    // rectangles 112 wide, set 136 apart.
    for (int32_t s = 0; s < kSlots; ++s)
    {
        if (Extensions::MyExtensions::Contains2((*mouseRect)[s], MKMain::MousePoint))
        {
            currentSelection = s;
            break;
        }
    }

    const float frameTime = VorlaEngine::Time::get_deltaTime();
    for (int32_t j = 0; j < kSlots; ++j)
    {
        // A reference into the array, so the changes below stay in scale. The selected slot grows
        // by 1 per second and the others shrink as fast, so going from 0.75 to 1 takes a quarter
        // of a second at any frame rate. The limits stop a long frame from overshooting: 0.95 +
        // 0.1 gives 1.
        float& s = (*scale)[j];
        if (s <= 1.0f && j == currentSelection)
        {
            s = std::min(s + frameTime, 1.0f);
        }
        else if (s >= 0.75f && j != currentSelection)
        {
            s = std::max(s - frameTime, 0.75f);
        }
    }

    // Leaving the icons makes no sound, but coming back to the same one does, since oldSelection
    // was -1 in between.
    const bool changed = currentSelection != oldSelection && currentSelection != -1;
    if (changed)
    {
        MenuSounds::Play(AudioManager::sndMenuMove, 0.5f);
    }
    // Tied to the change, so progress is asked for once per move onto a locked slot and not on
    // every frame.
    if (changed && SteamMgr::get_Instance()->get_IsRunning() && !SlotUnlocked(currentSelection))
    {
        ShowProgress(currentSelection);
    }
    // Stored last, because the test above needs the value from the frame before.
    oldSelection = currentSelection;
}

// Works in three batches: the title and unselected icons, then the selected slot with its glow and
// large picture, then the padlocks. Each batch must be ended before the next begins or the method
// returns.
void MKAchievements::Draw()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    if (batch == nullptr)
    {
        return;
    }
    // Immediate mode sends each sprite as it is drawn, which lets the material change from one
    // icon to the next.
    MKMain::BeginSpritebatch(SpriteSortMode::Immediate);
    if (VorlaEngine::Texture2D* title = Picture(MKHUD::texTitleAchievements, kRoleTitle, "the title"))
    {
        DrawAt(title, MKHUD::vecTitlePos, MKHUD::vecTitleOrigin, 1.0f, 1.0f);
    }
    const Vector2 slide = decoyMenu != nullptr ? decoyMenu->TransitionOffset : Vector2(0.0f, 0.0f);
    for (int32_t s = 0; s < kSlots; ++s)
    {
        if (s == currentSelection)
        {
            // Left for the second batch, where the selected icon is drawn over its glow.
            continue;
        }
        const int32_t a = NumberOfSlot(s);
        VorlaEngine::Texture2D* icon = a >= 0 ? FromArray(MKHUD::texAchievementIcon, a, kRoleIcons, "icon") : nullptr;
        if (icon == nullptr)
        {
            continue;
        }
        // Set anew before each icon, as neighbours may differ: normal blending when unlocked,
        // greyscale when locked.
        batch->SetMaterial(SlotUnlocked(s) ? MaterialType::AlphaBlend : MaterialType::Grayscale, DrawPersistence::Once);
        const Vector2 at = (*position)[s];
        DrawAt(icon, Vector2(at.x + slide.x, at.y + slide.y), origin, (*scale)[s], 1.0f);
    }
    batch->End();
    // What follows is drawn without the slide offset, so it would stand still while the icons
    // move.
    if (MKMain::MenuTransitioning)
    {
        return;
    }

    // Sorting by depth draws larger values first, so 0.5, 0.4 and 0 put the glow behind the icon
    // and the large picture in front, whatever the order of the calls.
    MKMain::BeginSpritebatch(SpriteSortMode::BackToFront);
    const int32_t selected = currentSelection;
    // The range is tested first so that having no selection is not reported as a bad slot.
    const int32_t a = selected >= 0 && selected < kSlots ? NumberOfSlot(selected) : -1;
    if (a >= 0)
    {
        const Vector2 at = (*position)[selected];
        if (VorlaEngine::Texture2D* glow = Picture(MKHUD::texAchievementGlow, kRoleGlow, "the glow"))
        {
            DrawAt(glow, at, origin128, (*scale)[selected], 0.5f);
        }
        if (VorlaEngine::Texture2D* icon = FromArray(MKHUD::texAchievementIcon, a, kRoleIcons, "icon"))
        {
            DrawAt(icon, at, origin, (*scale)[selected], 0.4f);
        }
        if (VorlaEngine::Texture2D* picture = FromArray(MKHUD::texAchievement, a, kRolePictures, "picture"))
        {
            DrawAt(picture, position512, origin512, 1.0f, 0.0f);
        }
    }
    batch->End();

    // Comes after the selected slot's batch so that its padlock lies over the enlarged icon and
    // glow.
    MKMain::BeginSpritebatch();
    VorlaEngine::Texture2D* lock = Picture(MKHUD::texAchievementLock, kRoleLock, "the padlock");
    // Without a padlock picture the loop does not run at all.
    for (int32_t s = 0; lock != nullptr && s < kSlots; ++s)
    {
        if (SlotUnlocked(s))
        {
            continue;
        }
        const Vector2 at = (*position)[s];
        const float k = (*scale)[s];
        // The offset shrinks with the icon, so the padlock keeps to the same spot on it: for an
        // icon at (164, 216) it lies at (200, 252) at scale 0.75 and at (212, 264) at scale 1.
        DrawAt(lock, Vector2(at.x + vec16.x * k, at.y + vec16.y * k), MKIngame::vec32, k, 0.2f);
    }
    batch->End();
}

namespace
{
using A = MKAchievements;

// The helper methods and reportedMissing have no entry here, so they are not part of the
// registered class.
Managed::Class* const s_MKAchievements = Managed::ClassBuilder<A>(kGameImage, "Game", "MKAchievements")
                                             .StaticField<MenuSystem*>("decoyMenu", &A::decoyMenu)
                                             .Field<&A::distanceBetweenY>("distanceBetweenY")
                                             .Field<&A::distanceBetweenX>("distanceBetweenX")
                                             .Field<&A::layout>("layout")
                                             .Field<&A::origin>("origin")
                                             .Field<&A::origin128>("origin128")
                                             .Field<&A::origin512>("origin512")
                                             .Field<&A::position512>("position512")
                                             .Field<&A::scale>("scale")
                                             .Field<&A::mouseRect>("mouseRect")
                                             .Field<&A::position>("position")
                                             .Field<&A::vec16>("vec16")
                                             .Field<&A::currentSelection>("currentSelection")
                                             .Field<&A::oldSelection>("oldSelection")
                                             .Field<&A::Reorder>("Reorder")
                                             .Field<&A::Saves>("Saves")
                                             .Field<&A::TexToSave>("TexToSave")
                                             .Field<&A::msgBack>("msgBack")
                                             .Field<&A::gamePadTimer>("gamePadTimer")
                                             .Constructor<&A::Construct>()
                                             .Method<&A::Init>("Init")
                                             .Method<&A::Update>("Update")
                                             .Method<&A::Draw>("Draw")
                                             .Register();
} // namespace
} // namespace Game

namespace Game
{
namespace
{
// Back at their start values for the next game started in the process.
void ResetMKAchievementsStatics()
{
    // Construct fills this again when the next screen is made; while it is null, Draw uses a slide
    // of zero.
    MKAchievements::decoyMenu = nullptr;
}

const GameStaticsReset s_MKAchievementsReset(&ResetMKAchievementsStatics);
} // namespace
} // namespace Game
