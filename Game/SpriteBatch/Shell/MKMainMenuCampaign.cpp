// The campaign list's unlock rules, its one-time notices and its number-text cache.
#include "Game/SpriteBatch/Campaign.h"
#include "Game/SpriteBatch/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Game/SpriteBatch/StorageHandler.h"
#include "Platform/Managed/Collections.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace
{
// FirstUnlock holds this value while no row has been noted. It has to stay above every real row
// index, or that row would read as nothing noted.
constexpr int32_t kNoUnlockYet = 999;
// The second pass looks at every tenth row, the stage-end rows of ten-level stages.
constexpr int32_t kStageStride = 10;

// A missing result list or an index past its end reads as 0 through CampaignValue, so such a level
// counts as not beaten.
bool Beaten(int32_t i)
{
    return MKMainMenu::CampaignValue(MKMain::PlayerBestResults, i) != 0;
}

// Only the first row noted is kept; later unlocks leave FirstUnlock alone until it is 999 again.
void NoteFirstUnlock(MenuSystem* menu, int32_t i)
{
    if (menu->FirstUnlock == kNoUnlockYet)
    {
        menu->FirstUnlock = i;
    }
}
} // namespace

// Lets the cost and result lists be null or shorter than the menu. A level without a cost entry
// costs 0, which any critter count from 0 up meets.
int32_t MKMainMenu::CampaignValue(Managed::List<int32_t>* list, int32_t i)
{
    if (list == nullptr || i < 0 || i >= list->Count())
    {
        return 0;
    }
    return (*list)[i];
}

// Two unlock passes run only once UpdateBounceTimer has run down to 0 or below; until then a call
// just shortens the timer. progress is worked out on every call, between the two passes.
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
            // The flag is set by the first unbeaten special row, so from there on a row is open
            // only if it was beaten, whatever its price.
            if (critters < CampaignValue(SPCampaignCostList, i) || reachedDisabledBoss)
            {
                // A level once beaten stays open even when its price is no longer met.
                row.Enabled = Beaten(i);
            }
            else if (row.Special)
            {
                if (Beaten(i))
                {
                    continue;
                }
                // Set before the stage is checked, so the rows behind this one stay shut even when
                // the special row itself opens.
                reachedDisabledBoss = true;
                bool stageBeaten = true;
                // Looks at the rows of the same stage before this one. With perStage 10 and i 19,
                // j runs from 10 to 18; max keeps the start at 0 for a special row nearer the top
                // of the list.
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
                // At most one ordinary row opens in a call. If rows 3 and 4 are both affordable
                // and shut, row 3 opens now and row 4 has to wait for a later call.
                break;
            }
        }
    }

    // Ends as the index of the first unbeaten special row, or as levels when there is none. With
    // 30 levels, special rows at 9, 19 and 29 and only row 9 beaten, it is 19.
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
        // Visits rows 9, 19, 29 and so on, and checks the nine rows before each. The price is not
        // looked at here, so a special row that the first pass shut for its price opens once those
        // nine are beaten.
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
        UpdateBounceTimer -= delta * MKMain::GT;
    }
}

void MKMainMenu::CheckMessages()
{
    const auto boxShown = []
    {
        MessageBox* box = MKHUD::get_CurrentMessageBox();
        return box != nullptr && box->get_Visible();
    };
    // While UpdateBounceTimer is still above 0, bTransitioning alone does not stop the call; the
    // special-level notice below tests both again for itself.
    if (boxShown() || (MKMain::bTransitioning && UpdateBounceTimer <= 0.0f) || MKMain::MenuTransitioning)
    {
        return;
    }
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    if (info == nullptr)
    {
        return;
    }
    if (!NotifySpecialLevelUnlock && info->Notice_AchievemintFirstTime && !MKMain::bTransitioning &&
        UpdateBounceTimer <= 0.0f)
    {
        NotifySpecialLevelUnlock = true;
        StorageHandler::ScheduleSavePlayerProgress();
    }
    // Asks for the current box afresh, since the save request above runs between the two checks.
    if (boxShown())
    {
        return;
    }
    // Clearing the flag makes this a one-time step: each time it is raised, the notice is recorded
    // and one save is requested.
    if (NotifyUsedAimingTools)
    {
        info->PatchNotice_AimingToolsFirstUseIngame = true;
        NotifyUsedAimingTools = false;
        StorageHandler::ScheduleSavePlayerProgress();
    }
}

// The menu numbers decide whether the cached text is used, not i: while they agree, the stored
// string comes back for any i. This method changes neither number, so as long as they differ each
// call makes a new string.
Managed::String* MKMainMenu::ReturnLastStoredstring(int32_t i)
{
    if (currentMenuNumber == lastMenuNumber && laststring != nullptr)
    {
        return laststring;
    }
    laststring = Managed::NewString(std::to_string(i));
    return laststring;
}
} // namespace Game
