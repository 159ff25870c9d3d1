// The campaign list: its rows in stages, its unlock rules, its row drawing and notices, its one-time
// notices and its number-text cache.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace Game
{
namespace
{
// The value FirstUnlock holds while no unlock has been noted; NoteFirstUnlock writes only over
// this value.
constexpr int32_t kNoUnlockYet = 999;
// The second pass looks at every tenth row, the stage-end rows of ten-level stages.
constexpr int32_t kStageStride = 10;

// Any result other than 0 counts as beaten. A list that is missing or too short reads as 0, so
// levels it does not cover are unbeaten.
bool Beaten(int32_t i)
{
    return MKMainMenu::CampaignValue(MKMain::PlayerBestResults, i) != 0;
}

namespace T = MenuTexts;
using VorlaEngine::Vector2;

// Entry i of a per-level text list; a missing entry reads as "0", as a missing number counts as 0.
Managed::String* CampaignText(Managed::List<Managed::String*>* list, int32_t i)
{
    if (list == nullptr || i < 0 || i >= list->Count() || (*list)[i] == nullptr)
    {
        return Managed::NewString(T::kStatusZero);
    }
    return (*list)[i];
}

// Null parts are skipped, so a caption piece that was never set shortens the line instead of
// stopping the drawing.
Managed::String* Join(std::initializer_list<Managed::String*> parts)
{
    std::string joined;
    for (Managed::String* part : parts)
    {
        if (part != nullptr)
        {
            joined += Managed::ToUtf8(part);
        }
    }
    return Managed::NewString(joined);
}

// Accepts null, which lets the drawing code switch messages without testing each one.
void Show(Message* message, bool visible)
{
    if (message != nullptr)
    {
        message->Visible = visible;
    }
}

// Keeps the earliest unlock: later rows opened while FirstUnlock already holds an index do not
// replace it.
void NoteFirstUnlock(MenuSystem* menu, int32_t i)
{
    if (menu->FirstUnlock == kNoUnlockYet)
    {
        menu->FirstUnlock = i;
    }
}
} // namespace

// Fills the rows once from the campaign's names, then lays them out. All rows start closed;
// UpdateCampaignUnlocks opens them afterwards. The shadow list and PlayerBestPossible are appended
// to alongside the rows, so row i, name i and best value i belong together.
void MKMainMenu::BuildCampaignList()
{
    MenuSystem* menu = SPCampaignMenu;
    if (SPCampaignShadowList == nullptr)
    {
        SPCampaignShadowList = Managed::NewList<Managed::String*>();
    }
    Managed::ArrayOf<Managed::String*>* names = Campaign::Instance != nullptr ? Campaign::Instance->LevelList : nullptr;
    // Without levels the list gets a single placeholder row and nothing is added to the shadow
    // list. The other methods take their level count from the smaller of the two lists, which
    // keeps that row from being treated as a level.
    if (MKMain::SPCampaignList == nullptr || MKMain::SPCampaignList->Count() == 0 || names == nullptr)
    {
        menu->MenuEntryList->Add(MenuEntry(Managed::NewString(T::kNoCampaignLevels), true, false));
    }
    else
    {
        if (MKMain::PlayerBestPossible == nullptr)
        {
            MKMain::PlayerBestPossible = Managed::NewList<int32_t>();
        }
        const int32_t perStage = Campaign::Instance->LevelsPerStage;
        int32_t stage = 1;
        int32_t level = 1;
        for (int32_t i = 0; i < names->Length(); ++i)
        {
            Managed::String* name = (*names)[i];
            SPCampaignShadowList->Add(name);
            const std::string caption = std::to_string(stage) + T::kStageSeparator + std::to_string(level) +
                                        T::kLevelSeparator + (name != nullptr ? Managed::ToUtf8(name) : std::string());
            MenuEntry entry(Managed::NewString(caption), true, false);
            // The last level of a stage is marked Special and the numbering starts over. With ten
            // per stage, index 9 is captioned as stage 1, level 10, and index 10 as stage 2, level
            // 1.
            if (level >= perStage)
            {
                entry.Special = true;
                level = 1;
                ++stage;
            }
            else
            {
                ++level;
            }
            menu->MenuEntryList->Add(entry);
            // Gives each level an entry even when nothing was stored before. Values already in the
            // list stay in front, so they keep their level indices.
            MKMain::PlayerBestPossible->Add(0);
        }
    }

    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    menu->ContainsUnlockables = true;
    menu->set_SpriteFont(MKMain::Font30);
    // Height comes from one fixed reference text, so rows are equally tall whatever letters their
    // names contain.
    menu->TextHeight = WidgetDrawing::Measure(MKMain::Font30, Managed::NewString(T::kReferenceText)).y;
    menu->TextSpacing = 6.0f;
    menu->set_OffsetX(safe.x() + 96.0f);
    menu->set_OffsetY(safe.y() + 32.0f);
    menu->UpdateEntryPositions();
    menu->set_Active(false);
    const float line = menu->get_Line();
    // Four rows' worth of height is left free for what surrounds the list. A safe height of 650
    // with a line of 50 gives 13 - 4 = 9 rows. A line of 0 would divide by zero, so it gives 0
    // rows.
    menu->set_MaxDisplayEntries(line > 0.0f ? int32_t(safe.height() / line) - 4 : 0);
    // Positions are worked out again after each change to the row limit or the area, because they
    // depend on both.
    menu->UpdateEntryPositions();
    menu->FitToVerticalArea(safe.y() + 128.0f, safe.yMax() - 96.0f, true);
    menu->UpdateEntryPositions();
    menu->ResetPosition();
    // An index outside the list is ignored, but the request is cleared either way, so it cannot
    // take effect on a list built later.
    if (PendingCampaignSelection >= 0 && PendingCampaignSelection < menu->Count())
    {
        menu->set_CurrentSelection(PendingCampaignSelection);
    }
    PendingCampaignSelection = -1;
}

// An inactive list returns true, so the caller goes on with the rest of the screen. False is
// returned only after the sprite batch has been ended here, so the caller must not draw or end it
// again.
bool MKMainMenu::DrawCampaignList()
{
    MenuSystem* menu = SPCampaignMenu;
    if (!menu->get_Active())
    {
        Show(msgFastL, false);
        Show(msgFastR, false);
        return true;
    }
    // Stored before the notices are handled, because both ShowCampaignNotices and the number-text
    // cache work from this static instead of asking the menu.
    currentMenuNumber = menu->get_CurrentSelection();
    // Notices are all hidden first. Otherwise the line for the previous selection would stay up
    // during a slide or on the placeholder row, where ShowCampaignNotices is not reached.
    for (Message* notice : {msgNotBeaten, msgUnlockNeeded, msgBeatSpecial, msgBeatStage, msgPerfect, msgSomeSaved})
    {
        Show(notice, false);
    }
    Show(msgFastL, true);
    Show(msgFastR, true);

    // While another list is still sliding out, the campaign title is held back so that it does not
    // appear over the one leaving.
    const bool othersLeaving = (menuSpecialLevels != nullptr && menuSpecialLevels->TransitionOut) ||
                               (menuCustomLevels != nullptr && menuCustomLevels->TransitionOut) ||
                               (MainMenu != nullptr && MainMenu->TransitionOut);
    if (!othersLeaving)
    {
        WidgetDrawing::Picture(MKHUD::texTitleCampaign, MKHUD::vecTitlePos, MKHUD::vecTitleOrigin, MKHUD::cWhite, 1.0f,
                               0.0f);
    }
    menu->Draw();
    if (menu->get_Transitioning())
    {
        MKMain::SpriteBatch->End();
        return false;
    }

    Show(msgBack, true);
    // The placeholder row of an empty campaign is no level: it gets no padlock, result or badge.
    const int32_t levels = SPCampaignShadowList != nullptr ? std::min(menu->Count(), SPCampaignShadowList->Count()) : 0;
    // Counts the rows drawn in this frame; DrawCampaignRow advances it. Row b takes its height on
    // screen from entry number t, so with a list scrolled to start at row 5, row 5 is drawn at the
    // place of entry 0, row 6 at that of entry 1.
    t = 0;
    const int32_t end = std::min(menu->get_BoundEnd(), levels);
    for (int32_t b = menu->get_BoundStart(); b < end; ++b)
    {
        const int32_t k = t;
        DrawCampaignRow(b, k < menu->Count() ? (*menu->MenuEntryList)[k].Position.y : 0.0f);
    }

    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    WidgetDrawing::Picture(MKHUD::texIconSP, Vector2(safe.x() + 32.0f, safe.y() + 32.0f), Vector2(0.0f, 0.0f),
                           MKHUD::cWhite, 1.0f, 1.0f);
    Managed::String* counter = MKMain::strPlayerCrittersSaved;
    if (counter != nullptr && MKMain::Font48 != nullptr)
    {
        if (vecCritterCount.x == 0.0f && vecCritterCount.y == 0.0f)
        {
            vecCritterCount =
                Vector2(safe.x() + 128.0f, safe.y() + 64.0f - WidgetDrawing::Measure(MKMain::Font48, counter).y * 0.5f);
        }
        // Outline or drop shadow has to be drawn before the counter itself, which then covers it.
        // The shadow uses vec2, two units right and down.
        if (get_DrawOutlines() && MKMain::MKHUD != nullptr)
        {
            MKMain::MKHUD->DrawOutline(MKMain::Font48, counter, vecCritterCount, MKHUD::cBlack, 1.0f);
        }
        else
        {
            MKMain::SpriteBatch->Drawstring(MKMain::Font48, counter,
                                            Vector2(vecCritterCount.x + vec2.x, vecCritterCount.y + vec2.y),
                                            MKHUD::ColorDropShadow);
        }
        MKMain::SpriteBatch->Drawstring(MKMain::Font48, counter, vecCritterCount, MKHUD::cMaroon);
    }

    // Keeps the placeholder row and an unset selection away from the notices, which index the row
    // list without a test of their own.
    if (currentMenuNumber >= 0 && currentMenuNumber < levels)
    {
        ShowCampaignNotices();
    }
    return true;
}

// The index b picks the level's data, while y is the place on screen; the two differ once the list
// is scrolled. The caller keeps b within the levels.
void MKMainMenu::DrawCampaignRow(int32_t b, float y)
{
    MenuSystem* menu = SPCampaignMenu;
    const MenuEntry& row = (*menu->MenuEntryList)[b];
    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    // Half the height of a "0" in this font, measured on the first row drawn and kept; 0 marks it
    // as not yet measured.
    if (tempHeight == 0.0f)
    {
        tempHeight = WidgetDrawing::Measure(MKMain::Font24, str0).y * 0.5f;
    }
    tempVec = Vector2(safe.x() + 64.0f - vecUnlockOffset.x, y + menu->TextHeight * 0.5f - vecUnlockOffset.y);
    const int32_t best = CampaignValue(MKMain::PlayerBestResults, b);
    const int32_t possible = CampaignValue(MKMain::PlayerBestPossible, b);
    // A beaten level shows no padlock even if its row is closed at the moment. Stage-end rows get
    // the maroon one.
    if (!row.Enabled && best < 1)
    {
        WidgetDrawing::Picture(MKHUD::texLock, tempVec, MKIngame::vec32, row.Special ? MKHUD::cMaroon : MKHUD::cBlack,
                               0.75f, 1.0f);
    }

    tempstring =
        Join({CampaignText(MKMain::strPlayerBestResults, b), strSlash, CampaignText(strPlayerBestPossible, b)});
    const float textHeight = WidgetDrawing::Measure(MKMain::Font24, tempstring).y;
    // With a line height of 40, tempHeight is 20 and the text starts at y + 20 - 10, ten below the
    // row's top.
    const Vector2 at(safe.xMax() - 64.0f, y + tempHeight - 0.25f * textHeight);
    if (get_DrawOutlines() && MKMain::MKHUD != nullptr)
    {
        MKMain::MKHUD->DrawOutline(MKMain::Font24, tempstring, at, MKHUD::cWhite, 1.0f);
    }
    MKMain::SpriteBatch->Drawstring(MKMain::Font24, tempstring, at, MKHUD::cBlack);
    // Must happen once per row, since the caller takes the next row's height from it.
    t += 1;

    VorlaEngine::Texture2D* badge = nullptr;
    // With 20 possible, a best of 12 earns the first badge and 20 the second; an unbeaten level
    // earns neither. If the possible value is still 0, any result counts as perfect.
    if (best > 0 && best < possible)
    {
        badge = MKHUD::texGood;
    }
    else if (best > 0 && best >= possible)
    {
        badge = MKHUD::texPerfect;
    }
    // Measures a fixed text instead of this row's own, so the badges stand in one column although
    // the results differ in width.
    const float badgeX = safe.xMax() - WidgetDrawing::Measure(MKMain::Font24, str10Slash).x - 48.0f;
    WidgetDrawing::Picture(badge, Vector2(badgeX, at.y + tempHeight), vec32, MKHUD::cWhite, 0.75f, 1.0f);
}

// Decides from the selected level's result, its open state and `progress`, the first unbeaten
// stage-end row found by UpdateCampaignUnlocks. With `progress` at 9, closed unbeaten row 4 names
// its price, row 9 asks for the rest of its stage, and row 14 asks for the earlier stage to be
// finished.
void MKMainMenu::ShowCampaignNotices()
{
    const int32_t s = currentMenuNumber;
    const MenuEntry& e = (*SPCampaignMenu->MenuEntryList)[s];
    const int32_t P = CampaignValue(MKMain::PlayerBestResults, s);
    const int32_t possible = CampaignValue(MKMain::PlayerBestPossible, s);

    Show(msgNotBeaten, P == 0 && e.Enabled);
    const bool closedBeforeProgress = progress >= s && P < 1 && !e.Enabled;
    Show(msgUnlockNeeded, closedBeforeProgress && !e.Special);
    if (closedBeforeProgress && !e.Special && msgUnlockNeeded != nullptr)
    {
        // The text is rebuilt only when the line is shown. The price goes through the cache, which
        // formats it once per selection.
        msgUnlockNeeded->Text =
            Join({strNeed1, ReturnLastStoredstring(CampaignValue(SPCampaignCostList, s)), strNeed2});
    }
    Show(msgBeatSpecial, closedBeforeProgress && e.Special);
    Show(msgBeatStage, progress < s && P < 1);
    Show(msgSomeSaved, P > 0 && P < possible);
    if (P > 0 && P < possible && msgSomeSaved != nullptr)
    {
        msgSomeSaved->Text = Join({strSomeSave1, CampaignText(MKMain::strPlayerBestResults, s), strSomeSave2,
                                   CampaignText(strPlayerBestPossible, s), strSomeSave3});
    }
    Show(msgPerfect, P > 0 && P >= possible);
    if (P > 0 && P >= possible && msgPerfect != nullptr)
    {
        msgPerfect->Text = Join({strPerfect1, CampaignText(MKMain::strPlayerBestResults, s), strPerfect2});
    }
}

int32_t MKMainMenu::CampaignValue(Managed::List<int32_t>* list, int32_t i)
{
    if (list == nullptr || i < 0 || i >= list->Count())
    {
        return 0;
    }
    return (*list)[i];
}

// Three steps in fixed order: prices and stage ends, then `progress`, then a second look at stage
// ends. The first and last wait for the hold-off timer, while `progress` is refreshed on every
// call because the notices read it.
void MKMainMenu::UpdateCampaignUnlocks(float delta)
{
    MenuSystem* menu = SPCampaignMenu;
    if (menu == nullptr || menu->MenuEntryList == nullptr)
    {
        return;
    }
    Managed::List<MenuEntry>& rows = *menu->MenuEntryList;
    const int32_t count = rows.Count();
    // The placeholder row of an empty campaign is no level.
    const int32_t levels = SPCampaignShadowList != nullptr ? std::min(count, SPCampaignShadowList->Count()) : 0;
    const int32_t perStage = Campaign::Instance != nullptr ? Campaign::Instance->LevelsPerStage : 0;

    reachedDisabledBoss = false;
    if (UpdateBounceTimer <= 0.0f)
    {
        const int32_t critters = MKMain::get_PlayerCrittersSaved();
        for (int32_t i = 0; i < levels; ++i)
        {
            MenuEntry& row = rows[i];
            // Once an unbeaten stage-end row has been passed, every later row stays closed unless
            // beaten, whatever its price. An open but unbeaten row is closed again here when the
            // saved critters no longer cover its price.
            if (critters < CampaignValue(SPCampaignCostList, i) || reachedDisabledBoss)
            {
                // A level once beaten stays open even when its price is no longer met.
                row.Enabled = Beaten(i);
            }
            else if (row.Special)
            {
                // A beaten stage end does not raise the barrier, so the loop goes on into the next
                // stage.
                if (Beaten(i))
                {
                    continue;
                }
                reachedDisabledBoss = true;
                bool stageBeaten = true;
                // Looks at the other levels of the same stage: with ten per stage, row 19 checks
                // rows 10 to 18. The lower bound is held at 0 for a list that starts with a short
                // stage.
                for (int32_t j = std::max(0, i + 1 - perStage); j < i; ++j)
                {
                    stageBeaten = stageBeaten && Beaten(j);
                }
                row.Enabled = stageBeaten;
            }
            else if (!row.Enabled)
            {
                NoteFirstUnlock(menu, i);
                row.Enabled = true;
                // Leaves the remaining rows for the next call, so several affordable levels open
                // one after another. With one critter saved, row 0 opens first, row 1 on the next
                // call, and row 2 with its price of 2 stays closed.
                break;
            }
        }
    }

    // When every stage end is beaten, this is one past the last level, so no selection lies beyond
    // it and the "beat the stage" notice stays hidden.
    progress = levels;
    for (int32_t i = 0; i < levels; ++i)
    {
        if (rows[i].Special && !Beaten(i))
        {
            progress = i;
            break;
        }
    }

    if (UpdateBounceTimer <= 0.0f)
    {
        // Visits rows 9, 19, 29 and so on. It reaches beaten stage ends that the first pass
        // skipped without opening, for instance after the rows were built closed over stored
        // results. It also opens at most one row per call.
        for (int32_t i = kStageStride - 1; i < levels; i += kStageStride)
        {
            MenuEntry& row = rows[i];
            if (!row.Special || row.Enabled)
            {
                continue;
            }
            bool stageBeaten = true;
            for (int32_t j = i - (kStageStride - 1); j < i; ++j)
            {
                stageBeaten = stageBeaten && Beaten(j);
            }
            if (stageBeaten)
            {
                row.Enabled = true;
                NoteFirstUnlock(menu, i);
                break;
            }
        }
    }
    else
    {
        // The call that brings the timer to zero or below opens nothing itself; the unlock steps
        // run from the next call on.
        UpdateBounceTimer -= delta * MKMain::GT;
    }
}

void MKMainMenu::CheckMessages()
{
    // Asks for the current box on each use, so the second check below also notices one that
    // appeared after the first.
    const auto boxShown = []
    {
        MessageBox* box = MKHUD::get_CurrentMessageBox();
        return box != nullptr && box->get_Visible();
    };
    // A slide does not end the call while the hold-off timer still runs. In that case only the
    // aiming-tools notice can go through, because the special-level notice demands both no slide
    // and an expired timer.
    if (boxShown() || (MKMain::bTransitioning && UpdateBounceTimer <= 0.0f) || MKMain::MenuTransitioning)
    {
        return;
    }
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    // Leaving here keeps the pending flags as they are, so the notices are handled on a later call
    // once a record exists.
    if (info == nullptr)
    {
        return;
    }
    if (!NotifySpecialLevelUnlock && info->Notice_AchievemintFirstTime && !MKMain::bTransitioning &&
        UpdateBounceTimer <= 0.0f)
    {
        // Set before the save is requested and tested above, so the request is made once and not
        // on every frame.
        NotifySpecialLevelUnlock = true;
        StorageHandler::ScheduleSavePlayerProgress();
    }
    if (boxShown())
    {
        return;
    }
    if (NotifyUsedAimingTools)
    {
        // The record is changed before the save is scheduled, so the save can include it. Clearing
        // the flag keeps the next call from asking again.
        info->PatchNotice_AimingToolsFirstUseIngame = true;
        NotifyUsedAimingTools = false;
        StorageHandler::ScheduleSavePlayerProgress();
    }
}

Managed::String* MKMainMenu::ReturnLastStoredstring(int32_t i)
{
    // While the selection is unchanged, the argument is ignored and the earlier text returned, so
    // this serves one kind of number per selection; a second use for another value would get the
    // first one's text. lastMenuNumber is only read here, so the cache depends on it being updated
    // elsewhere.
    if (currentMenuNumber == lastMenuNumber && laststring != nullptr)
    {
        return laststring;
    }
    laststring = Managed::NewString(std::to_string(i));
    return laststring;
}
} // namespace Game
