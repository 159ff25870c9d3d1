/*
 * Keeps a best score and a perfect mark for each campaign level in two parallel arrays, moves them
 * to and from two packed texts in the player preferences, and paints the level-select buttons from
 * them. Start launches a coroutine that fills the arrays, and Update repaints when bLookForCanvas
 * is raised and the canvas is enabled. SaveProgressSP changes one level's entry, packs both arrays
 * again and flushes the preferences. Levels are indexed across the whole campaign, with stage s
 * starting at s times LevelsPerStage. The static objects at the end reset Instance and register
 * the class with the managed runtime.
 */
#include "Game/Scene/Services/ProgressManager.h"

#include "Game/Scene/Services/ProgressButton.h"
#include "Game/Scene/Services/ServiceLinks.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>
#include <string>

namespace Game::Scene
{
ProgressManager* ProgressManager::Instance = nullptr;

namespace
{
// Zero stands for no campaign or no level list. ReadStored then makes empty arrays, and
// IsLastLevel answers true for any index from -1 up.
int32_t CampaignLength()
{
    Game::Campaign* campaign = Game::Campaign::Instance;
    return campaign != nullptr && campaign->LevelList != nullptr ? campaign->LevelList->Length() : 0;
}

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// A two-character field as a signed 16-bit decimal reads it: blanks around an optional sign and
// digits. False when the field holds anything else or is cut short.
bool ReadField(const std::u16string& field, int32_t& value)
{
    size_t i = 0;
    while (i < field.size() && field[i] == u' ')
    {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
    {
        negative = field[i] == u'-';
        ++i;
    }
    int32_t number = 0;
    size_t digits = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i, ++digits)
    {
        number = number * 10 + int32_t(field[i] - u'0');
    }
    while (i < field.size() && field[i] == u' ')
    {
        ++i;
    }
    // Leftover characters fail the field just as missing digits do: " 7" gives 7 and "-5" gives
    // -5, while "7x" and "+ " fail. On failure value is left untouched.
    if (digits == 0 || i != field.size())
    {
        return false;
    }
    value = negative ? -number : number;
    return true;
}

// Null becomes an empty text, which lets LoadProgressSP pass null to ReadStored for nothing
// stored.
std::u16string Text(const Managed::String* text)
{
    return text != nullptr ? std::u16string(text->Chars(), size_t(text->m_Length)) : std::u16string();
}
} // namespace

void ProgressManager::Construct(ProgressManager* self)
{
    // Starts raised so that the first showing of the canvas paints the buttons without a call to
    // ManualUpdate.
    self->bLookForCanvas = true;
}

void ProgressManager::Awake()
{
    Instance = this;
}

void ProgressManager::Start()
{
    Instance = this;
    if (!VorlaEngine::Object::op_Implicit(Canvas))
    {
        Canvas = GetComponent<VorlaEngine::Canvas>();
    }
    // Without a routine the arrays stay null, and Update holds the repaint back until
    // SaveProgressSP makes them.
    if (Managed::Object* routine = LoadProgressSP().ToObject())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

Managed::Coroutine ProgressManager::LoadProgressSP()
{
    co_yield reinterpret_cast<VorlaEngine::WaitForEndOfFrame*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>()));
    Managed::String* const scoreKey = Managed::InternString(ServiceNames::kProgressScoreKey);
    // The score key alone decides whether progress is stored; the perfect text is read only along
    // with it.
    if (VorlaEngine::PlayerPrefs::HasKey(scoreKey))
    {
        Managed::String* const perfectKey = Managed::InternString(ServiceNames::kProgressPerfectKey);
        ReadStored(VorlaEngine::PlayerPrefs::GetString(scoreKey, Managed::NewString("")),
                   VorlaEngine::PlayerPrefs::GetString(perfectKey, Managed::NewString("")));
    }
    else
    {
        // The defaults read as every level unbeaten, so fresh arrays are what they give.
        ReadStored(nullptr, nullptr);
    }
}

// Sizes all three arrays by the current campaign, not by the stored texts: levels past the end of
// a text stay 0 and not perfect, and surplus characters are ignored. With three levels, "07120x"
// gives scores 7, 12 and 0, and the unreadable "0x" goes to the third kept field.
void ProgressManager::ReadStored(Managed::String* scores, Managed::String* perfects)
{
    const int32_t count = CampaignLength();
    auto* best = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), count));
    auto* perfect = reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::ClassOf<bool>(), count));
    auto* kept = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), count));
    const std::u16string scoreText = Text(scores);
    const std::u16string perfectText = Text(perfects);
    const std::u16string token = Text(Managed::InternString(ServiceNames::kProgressPerfectToken));
    for (int32_t k = 0; k < count; ++k)
    {
        const size_t at = size_t(k) * 2;
        if (scores != nullptr && at < scoreText.size())
        {
            // At the end of a text of odd length substr returns one character. The size check
            // below refuses it, so a "12" cut to "1" is kept as text and not read as a score of 1.
            const std::u16string field = scoreText.substr(at, 2);
            int32_t value = 0;
            if (field.size() == 2 && ReadField(field, value))
            {
                (*best)[k] = value;
            }
            else
            {
                (*kept)[k] = Managed::NewStringUtf16(field.data(), int32_t(field.size()));
            }
        }
        if (size_t(k) < perfectText.size())
        {
            (*perfect)[k] = perfectText.compare(size_t(k), 1, token) == 0;
        }
    }
    // The three arrays are put in place together with the same length, replacing whatever was
    // there before.
    iBestScore = best;
    bPerfectScore = perfect;
    KeptScoreFields = kept;
}

// Works as an edge trigger: while the canvas is disabled the flag is raised on every update, and
// the first update with it enabled repaints once and clears the flag. A score saved while the
// canvas is hidden therefore appears at the next showing.
void ProgressManager::Update()
{
    if (!VorlaEngine::Object::op_Implicit(Canvas))
    {
        return;
    }
    if (!Canvas->get_enabled())
    {
        bLookForCanvas = true;
        return;
    }
    // A refresh due before the load has made the arrays waits for it.
    if (bLookForCanvas && iBestScore != nullptr && bPerfectScore != nullptr)
    {
        SetButtonStates();
        bLookForCanvas = false;
    }
}

void ProgressManager::ManualUpdate()
{
    bLookForCanvas = true;
}

// A level outside the array, or asked for before the load, reads 0 just like an unbeaten one.
// SetButtonStates relies on this when it walks six stages of a campaign that has fewer levels.
int32_t ProgressManager::Score(int32_t level) const
{
    return iBestScore != nullptr && level >= 0 && level < iBestScore->Length() ? (*iBestScore)[level] : 0;
}

bool ProgressManager::Perfect(int32_t level) const
{
    return bPerfectScore != nullptr && level >= 0 && level < bPerfectScore->Length() && (*bPerfectScore)[level];
}

// Paints each stage in two parts: the buttons up to the last but one, then the last, which depends
// on all the others. With ten levels a stage, stage 2 covers levels 20 to 29; its loop handles 20
// to 28 and the code after it handles 29.
void ProgressManager::SetButtonStates()
{
    Game::Campaign* campaign = Game::Campaign::Instance;
    const int32_t perStage = campaign != nullptr ? campaign->LevelsPerStage : 0;
    if (perStage <= 0 || ButtonLists == nullptr)
    {
        return;
    }
    // A missing list or button is skipped: the scene may hold fewer than six stages.
    const auto set = [this](int32_t j, LevelButtonStatus status)
    {
        if (Buttons != nullptr && j >= 0 && j < Buttons->Length() && VorlaEngine::Object::op_Implicit((*Buttons)[j]))
        {
            (*Buttons)[j]->SetButtonStatus(status);
        }
    };
    for (int32_t s = 0; s < kStages; ++s)
    {
        ProgressButtonList* list = s < ButtonLists->Length() ? (*ButtonLists)[s] : nullptr;
        // The set lambda reads this field, so it must be changed before the stage's first button
        // is painted. Null makes every set call for the stage do nothing.
        Buttons = VorlaEngine::Object::op_Implicit(list) ? list->Buttons : nullptr;
        const int32_t first = s * perStage;
        bool locked = false;
        // A later stage opens once the level just before it has a score: with ten levels a stage,
        // stage 2 waits for level 19. The first stage has nothing before it, so its own levels 0
        // and 1 act as the gate. A first of 1 occurs only with one level a stage and leaves that
        // stage open.
        if (first > 1)
        {
            locked = Score(first - 1) == 0;
        }
        else if (first == 0)
        {
            locked = Score(0) == 0 || Score(1) == 0;
        }
        // Starts from the stage's own lock, and a single unbeaten level in the loop is then enough
        // to raise it.
        bool lockLast = locked;
        for (int32_t j = 0; j <= perStage - 2; ++j)
        {
            const int32_t c = first + j;
            if (locked)
            {
                set(j, LevelButtonStatus::Locked);
            }
            else if (Score(c) == 0)
            {
                set(j, LevelButtonStatus::Unbeaten);
                lockLast = true;
            }
            else if (Perfect(c))
            {
                set(j, LevelButtonStatus::Perfect);
            }
            else if (Score(c) >= 1)
            {
                set(j, LevelButtonStatus::Beaten);
            }
            // Comes after the normal status so that it overrides it, and skips the first-stage
            // case below, which would otherwise paint over it.
            if (bDebugUnlock)
            {
                set(j, LevelButtonStatus::DebugUnlock);
                continue;
            }
            // While level 0 or 1 has no score the whole first stage was just painted Locked, so
            // these two buttons are reopened in turn. With no score on level 0, button 0 becomes
            // Unbeaten. With 5 on level 0 and 0 on level 1, button 1 becomes Unbeaten and button 0
            // is shown as Perfect.
            if (first == 0)
            {
                if (j == 0 && Score(0) == 0)
                {
                    set(0, LevelButtonStatus::Unbeaten);
                }
                else if (j == 1 && Score(1) == 0 && Score(0) >= 1)
                {
                    set(1, LevelButtonStatus::Unbeaten);
                    set(0, LevelButtonStatus::Perfect);
                }
            }
        }
        const int32_t j = perStage - 1;
        const int32_t last = first + j;
        // The last level stays shut until every other level of its stage has a score: with ten
        // levels a stage and level 14 unbeaten, button 9 is Locked even if level 19 has a score.
        if (lockLast)
        {
            set(j, LevelButtonStatus::Locked);
        }
        else if (Score(last) == 0)
        {
            set(j, LevelButtonStatus::Unbeaten);
        }
        else if (Perfect(last))
        {
            set(j, LevelButtonStatus::Perfect);
        }
        else
        {
            set(j, LevelButtonStatus::Beaten);
        }
        if (bDebugUnlock)
        {
            set(j, LevelButtonStatus::DebugUnlock);
        }
    }
}

// A toggle that affects only what is painted. The stored scores are untouched, so a second call
// brings the real states back at the next repaint.
void ProgressManager::DebugUnlock()
{
    bDebugUnlock = !bDebugUnlock;
    bLookForCanvas = true;
    Log(std::string(ServiceNames::kProgressDebugUnlockLog) + (bDebugUnlock ? "True" : "False"));
}

// DeleteAll removes every preference, not just the two progress keys, and Save flushes the
// deletion at once.
void ProgressManager::DebugWipePlayerPrefs()
{
    VorlaEngine::PlayerPrefs::DeleteAll();
    VorlaEngine::PlayerPrefs::Save();
    if (int32_t(VorlaEngine::Application::get_platform()) == 8)
    {
        VorlaEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ResetAllAchievements(nullptr);
    }
}

void ProgressManager::DebugBlackout()
{
    ServiceLinks::ToggleBlackBackground();
}

// An array that already has the campaign's length keeps its contents; one of another length is
// replaced by a fresh one and its values are dropped. Without a campaign both end up empty.
void ProgressManager::MakeEntries()
{
    const int32_t count = CampaignLength();
    if (iBestScore == nullptr || iBestScore->Length() != count)
    {
        iBestScore =
            reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), count));
    }
    if (bPerfectScore == nullptr || bPerfectScore->Length() != count)
    {
        bPerfectScore = reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::ClassOf<bool>(), count));
    }
}

void ProgressManager::EncodeScores()
{
    std::u16string text;
    const int32_t count = iBestScore != nullptr ? iBestScore->Length() : 0;
    for (int32_t k = 0; k < count; ++k)
    {
        // A field that could not be read goes back as it was stored.
        if (KeptScoreFields != nullptr && k < KeptScoreFields->Length() && (*KeptScoreFields)[k] != nullptr)
        {
            text += Text((*KeptScoreFields)[k]);
            continue;
        }
        // Each field must be exactly two characters, because ReadStored looks for level k at
        // position 2k and a wider one would shift all later levels. A 7 is written as "07" and 12
        // as "12"; a negative value read from storage goes back as "00".
        const int32_t score = std::clamp((*iBestScore)[k], 0, ServiceNames::kProgressMaxScore);
        std::string field = score <= 9 ? ServiceNames::kProgressPad : "";
        field += std::to_string(score);
        text.append(field.begin(), field.end());
    }
    // Only sets the preference. SaveProgressSP calls Save once both texts are set.
    VorlaEngine::PlayerPrefs::SetString(Managed::NewString(ServiceNames::kProgressScoreKey),
                                        Managed::NewStringUtf16(text.data(), int32_t(text.size())));
}

// Each token has to stay one character long, since ReadStored compares the single character at
// index k. Marks of true, false, true become "101".
void ProgressManager::EncodePerfects()
{
    std::string text;
    const int32_t count = bPerfectScore != nullptr ? bPerfectScore->Length() : 0;
    for (int32_t k = 0; k < count; ++k)
    {
        text += (*bPerfectScore)[k] ? ServiceNames::kProgressPerfectToken : ServiceNames::kProgressNotPerfectToken;
    }
    VorlaEngine::PlayerPrefs::SetString(Managed::NewString(ServiceNames::kProgressPerfectKey),
                                        Managed::NewString(text));
}

// The log line comes first, so a refused call is logged too. A stored 40 stays 40 after a result
// of 25, and a result of 130 is stored as 99.
void ProgressManager::SaveProgressSP(int32_t iLevel, int32_t iScore, bool wasPerfect)
{
    Log(std::string(ServiceNames::kProgressSaveLog) + std::to_string(iLevel) + ServiceNames::kProgressSaveScoreLog +
        std::to_string(iScore) + ServiceNames::kProgressSavePerfectLog + (wasPerfect ? "True" : "False"));
    if (iBestScore == nullptr || bPerfectScore == nullptr || iBestScore->Length() == 0)
    {
        MakeEntries();
    }
    // Also catches the case without a campaign: MakeEntries then leaves empty arrays and even
    // level 0 is refused before anything is indexed or written.
    if (iLevel < 0 || iLevel >= iBestScore->Length() || iLevel >= bPerfectScore->Length())
    {
        Log(std::string(ServiceNames::kProgressNoLevelLog) + std::to_string(iLevel));
        return;
    }
    // The kept text must go before EncodeScores runs, which prefers it to the number and would
    // write the old unreadable field back in place of the new score.
    if (KeptScoreFields != nullptr && iLevel < KeptScoreFields->Length())
    {
        (*KeptScoreFields)[iLevel] = nullptr;
    }
    // A replay with a lower result keeps the player's record.
    (*iBestScore)[iLevel] = std::max((*iBestScore)[iLevel], std::min(iScore, ServiceNames::kProgressMaxScore));
    EncodeScores();
    if (wasPerfect)
    {
        (*bPerfectScore)[iLevel] = true;
    }
    // Packed even when no mark changed, so that both texts are written on every accepted save; the
    // flush follows once both are set.
    EncodePerfects();
    VorlaEngine::PlayerPrefs::Save();
}

// In a campaign of 60 levels, 59 and anything above it count as last.
bool ProgressManager::IsLastLevel(int32_t levelIndex)
{
    return levelIndex >= CampaignLength() - 1;
}

// The boss answer comes first, so it holds even for index -1 or without a campaign. The scores are
// reached through Instance because the method is static.
bool ProgressManager::IsNextLevelAvailable(int32_t levelIndex, bool bossLevel)
{
    if (bossLevel)
    {
        return true;
    }
    if (levelIndex == -1)
    {
        return false;
    }
    Game::Campaign* campaign = Game::Campaign::Instance;
    const int32_t perStage = campaign != nullptr ? campaign->LevelsPerStage : 0;
    if (perStage <= 0)
    {
        return false;
    }
    // Integer division rounds down to the stage's first level: with ten levels a stage, level 23
    // gives 20.
    const int32_t first = (levelIndex / perStage) * perStage;
    Managed::ArrayOf<int32_t>* scores = Instance != nullptr ? Instance->iBestScore : nullptr;
    const int32_t stored = scores != nullptr ? scores->Length() : 0;
    // Leaves out the stage's last level and stops at the end of the stored scores. With no scores
    // the bound is -1, so for a level of 0 or more the loop never runs, the null array is not
    // touched and the answer is true.
    const int32_t last = std::min(first + perStage - 2, stored - 1);
    for (int32_t j = first; j <= last; ++j)
    {
        if ((*scores)[j] == 0)
        {
            // The first level without a score settles the answer. With ten levels a stage and
            // level 24 unbeaten, level 28 gives false because level 29 is still locked, while
            // level 25 gives true.
            return levelIndex - first != perStage - 2;
        }
    }
    return true;
}

namespace
{
// Puts the static pointer back to null on a statics reset, after which IsNextLevelAvailable works
// as if no scores were stored until a manager's Awake or Start sets it again.
const GameStaticsReset s_Reset([] { ProgressManager::Instance = nullptr; });

using P = ProgressManager;

// The initialiser runs the whole chain during static initialisation, so registering the class
// needs no explicit call. The quoted names are separate from the member pointers: renaming a C++
// member leaves its registered name as it was.
Managed::Class* const s_ProgressManager = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "ProgressManager")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .StaticField<ProgressManager*>("Instance", &P::Instance)
                                              .Field<&P::Canvas>("Canvas")
                                              .Field<&P::ButtonLists>("ButtonLists")
                                              .Field<&P::Buttons>("Buttons")
                                              .Field<&P::bLookForCanvas>("bLookForCanvas")
                                              .Field<&P::iBestScore>("iBestScore")
                                              .Field<&P::bPerfectScore>("bPerfectScore")
                                              .Field<&P::bDebugUnlock>("bDebugUnlock")
                                              .Constructor<&P::Construct>()
                                              .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                              .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                              .Method<&P::Update>("Update", Managed::kMethodPrivate)
                                              .Method<&P::LoadProgressSP>("LoadProgressSP")
                                              .Method<&P::ManualUpdate>("ManualUpdate")
                                              .Method<&P::SetButtonStates>("SetButtonStates")
                                              .Method<&P::DebugUnlock>("DebugUnlock")
                                              .Method<&P::DebugWipePlayerPrefs>("DebugWipePlayerPrefs")
                                              .Method<&P::DebugBlackout>("DebugBlackout")
                                              .Method<&P::EncodeScores>("EncodeScores")
                                              .Method<&P::EncodePerfects>("EncodePerfects")
                                              .Method<&P::SaveProgressSP>("SaveProgressSP")
                                              .Method<&P::IsLastLevel>("IsLastLevel")
                                              .Method<&P::IsNextLevelAvailable>("IsNextLevelAvailable")
                                              .Register();
} // namespace
} // namespace Game::Scene
