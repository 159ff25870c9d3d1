/*
 * Tracks one achievement per component: it loads the stored progress, tests a condition in a
 * coroutine chosen by name, and stores and reports changes. Awake starts a delayed load that fills
 * iValue, Progress and Achieved; Evaluate starts the routine named by CoroutineName, which calls
 * Achieve when its condition holds or Save for partial progress. iValue is the stored form, a
 * count or packed flags, and Save derives Progress from it or from bValues. Routines that must
 * remember something between evaluations keep it in marker objects, and some subscribe signal
 * handlers whose changes a later evaluation reads.
 */
#include "Game/Scene/Front/Achievement2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Front/AchievementManager2.h"
#include "Game/Scene/Front/AchievementNames.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/AchievementMarker.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Fire2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LevelSolidObject2.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Services/GameCenterPlugin.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/Scene/Services/Steam2.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/SocialPlatforms/GameCenterPlatform.h"
#include "ScriptAPI/Engine/SocialPlatforms/Social.h"
#include "ScriptAPI/Engine/SocialPlatforms/SocialInterfaces.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace Game::Scene
{
// True while a coroutine waits to flush PlayerPrefs. It is shared by all achievements, so many
// saves during a level lead to one flush.
bool Achievement2::bHardSave = false;
// A restart waiting to be counted. routine03 clears it as it adds 1, so one restart counts once
// however often the routine runs.
bool Achievement2::bConfirmRestart = false;

namespace
{
namespace N = AchievementNames;
using VorlaEngine::Object;

// The flags are packed into one int32_t; 31 of them stay clear of its sign bit.
constexpr int32_t kMaxFlags = 31;
constexpr float kLoadDelay = 1.0f;

bool IsPhone()
{
    return VorlaEngine::Application::get_platform() == VorlaEngine::RuntimePlatform::IPhonePlayer;
}

bool IsEmpty(const Managed::String* text)
{
    return text == nullptr || text->m_Length == 0;
}

std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// Output longer than 511 characters is cut off, not overrun. The arguments reach a C variadic
// function, so strings must be passed as c_str().
template <class... Args>
std::string Format(const char* format, Args... args)
{
    char line[512];
    std::snprintf(line, sizeof(line), format, args...);
    return line;
}

// Null when no level is loaded, when it has no rules or when the rules are of another class. The
// instance test is what makes the reinterpret_cast valid, and callers treat null as a condition
// not met.
RulesSP* CurrentRules()
{
    Game::Level* level = LevelLoader::LevelCurrent;
    if (level == nullptr || level->Rules == nullptr ||
        !Managed::IsInstanceOf(level->Rules, Managed::ClassOf<RulesSP>()))
    {
        return nullptr;
    }
    return reinterpret_cast<RulesSP*>(level->Rules);
}

bool LevelIsDone()
{
    RulesSP* rules = CurrentRules();
    return rules != nullptr && rules->LevelIsDone();
}

// Both the loader and its container are checked here, so callers need only compare the result with
// null.
VorlaEngine::Transform* LevelContainer()
{
    LevelLoader* loader = LevelLoader::Instance;
    if (!Object::op_Implicit(loader) || !Object::op_Implicit(loader->LevelContainer))
    {
        return nullptr;
    }
    return loader->LevelContainer;
}

// The class must match exactly: a record class derived from Game::Critter is not accepted.
bool IsCritterRecord(const LevelObject2* object)
{
    return object->Type != nullptr &&
           Managed::GetClassFromSystemType(object->Type) == Managed::ClassOf<Game::Critter>();
}

// The live critter behind a level object, null when it is something else.
Critter2* AsCritter(LevelObject2* object)
{
    // Both tests matter: the first looks at the record the object was made from, the second at the
    // object itself, which makes the static_cast below valid.
    if (!Object::op_Implicit(object) || !IsCritterRecord(object) ||
        !Managed::IsInstanceOf(reinterpret_cast<Managed::Object*>(object), Managed::ClassOf<Critter2>()))
    {
        return nullptr;
    }
    return static_cast<Critter2*>(object);
}

Managed::String* Literal(const std::string& text)
{
    return Managed::NewString(text);
}

// The handler is given by name, so the string has to match a method registered at the end of this
// file. Renaming a handler means changing both places.
Game::IOResult* Receiver(Achievement2* self, const char* method)
{
    return InputOutput::Handler(self->AsObject(), Managed::ClassOf<Achievement2>(), method);
}

void SubscribeDeaths(Achievement2* self, const char* method)
{
    InputOutput::Subscribe(Literal(SceneNames::kCritterDeathSignal), Receiver(self, method));
}

// The death kind a death signal carries; false for any other argument.
bool DeathOf(Managed::Object* args, DeathType& death)
{
    if (args == nullptr)
    {
        return false;
    }
    const Managed::Class* kind = Managed::GetObjectClass(args);
    // A death may arrive boxed as the enumeration or as a plain int32; both are read through the
    // same cast. On false, `death` is left as the caller set it.
    if (kind != Managed::ClassOf<DeathType>() && kind != Managed::GetCorlib().int32)
    {
        return false;
    }
    death = *static_cast<const DeathType*>(Managed::Unbox(args));
    return true;
}

// The flag of each death kind the death-kinds achievement collects; -1 for the others.
int32_t DeathFlag(DeathType death)
{
    // These numbers are positions in the packed flags that get stored, so reordering them would
    // change the meaning of progress already saved.
    switch (death)
    {
        case DeathType::Burned:
            return 0;
        case DeathType::Chopped:
            return 1;
        case DeathType::Exploded:
            return 2;
        case DeathType::Fell:
            return 3;
        case DeathType::Impaled:
            return 4;
        case DeathType::Zapped:
            return 5;
        default:
            return -1;
    }
}

// A flag outside the array is ignored, as is a missing array. This changes memory alone; the
// caller must follow with Save to pack, count and store the flags.
void SetFlag(Achievement2* self, int32_t flag)
{
    if (self->bValues != nullptr && flag >= 0 && flag < self->bValues->Length())
    {
        (*self->bValues)[flag] = true;
    }
}

bool Flag(Achievement2* self, int32_t flag)
{
    return self->bValues != nullptr && flag >= 0 && flag < self->bValues->Length() && (*self->bValues)[flag];
}

// The set perfect marks among the first `count` levels (no more than the array holds).
int32_t PerfectsAmongFirst(int32_t count)
{
    Managed::ArrayOf<bool>* perfect = ProgressManager::Instance->bPerfectScore;
    // A count of 25 with an array of 20 marks looks at 20.
    const int32_t end = std::min(count, perfect->Length());
    int32_t set = 0;
    for (int32_t i = 0; i < end; ++i)
    {
        set += (*perfect)[i] ? 1 : 0;
    }
    return set;
}

// Must hold before PerfectsAmongFirst is called, since that reads the progress manager and its
// array unchecked. The campaign is tested too because both callers take their level count from it.
bool PerfectsKnown()
{
    return Object::op_Implicit(ProgressManager::Instance) && Object::op_Implicit(Game::Campaign::Instance) &&
           ProgressManager::Instance->bPerfectScore != nullptr;
}

// The first level object under the level container made from a drum record.
LevelObject2* FindDrum()
{
    VorlaEngine::Transform* container = LevelContainer();
    if (container == nullptr)
    {
        return nullptr;
    }
    Managed::ArrayOf<LevelObject2*>* objects = container->GetComponentsInChildren<LevelObject2>();
    for (int32_t i = 0; objects != nullptr && i < objects->Length(); ++i)
    {
        LevelObject2* object = (*objects)[i];
        if (Object::op_Implicit(object) && object->Type != nullptr &&
            Managed::GetClassFromSystemType(object->Type) == Managed::ClassOf<Game::Oildrum>())
        {
            return object;
        }
    }
    return nullptr;
}
} // namespace

// The defaults describe a single-step achievement: an Int with a goal of 1 that one success
// completes.
void Achievement2::Construct(Achievement2* self)
{
    self->IngameOnly = true;
    self->Type = AchievementTrackerType::Int;
    self->MaxProgress = 1;
    self->SpecificLevel = Managed::NewString("");
    self->PrefsName = Managed::NewString("");
    self->CoroutineName = Managed::NewString("");
    self->SteamAchievement = Managed::NewString("");
    self->SteamStat = Managed::NewString("");
    // routine05 reads entry 0 alone, and falls back to the same constant when the array is null or
    // empty.
    auto* names =
        reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(Managed::NewArray(Managed::GetCorlib().string, 2));
    (*names)[0] = Managed::NewString(N::kDrumMarker);
    (*names)[1] = Managed::NewString(N::kDrumMarkerSpare);
    self->routine05string = names;
}

// Manager may stay null when no parent carries one; the other methods test it before use. The
// lower-case awake is a separate coroutine that does the loading.
void Achievement2::Awake()
{
    Manager = GetComponentInParent<AchievementManager2>();
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(awake().ToObject()));
}

Managed::Coroutine Achievement2::awake()
{
    // Loaded stays false through this wait and turns true near the end of the coroutine.
    co_yield VorlaEngine::WaitForSeconds::New(kLoadDelay);
    // The object's name becomes the storage key, so renaming an object without a PrefsName would
    // cut it off from its stored progress.
    if (IsEmpty(PrefsName))
    {
        PrefsName = get_gameObject()->get_name();
    }
    // Scene data outside what the stored value holds would divide by zero or never complete.
    if (MaxProgress < 1)
    {
        VorlaEngine::Debug::LogWarning(Literal(Format(N::kMaxProgressRaised, Utf8(PrefsName).c_str(), MaxProgress)));
        MaxProgress = 1;
    }
    else if (Type == AchievementTrackerType::BoolArray && MaxProgress > kMaxFlags)
    {
        VorlaEngine::Debug::LogWarning(Literal(Format(N::kMaxProgressLowered, Utf8(PrefsName).c_str(), MaxProgress)));
        MaxProgress = kMaxFlags;
    }
    // An achievement without a manager is stored. Under a manager with LoadSaveAchievements off,
    // it starts from 0 instead of the saved value.
    const bool stored = !Object::op_Implicit(Manager) || Manager->LoadSaveAchievements;
    iValue = stored ? LoadValue() : 0;
    if (Type == AchievementTrackerType::BoolArray)
    {
        // For flags, Progress is how many are set, not the packed number.
        bValues = Game::AchievementManager::IntToBoolArray(iValue, MaxProgress);
        Progress = Game::AchievementManager::BoolArrayToUnlockTotal(bValues);
    }
    else
    {
        // A stored 12 with a goal of 10 gives Progress 10, while iValue stays 12.
        Progress = std::clamp(iValue, 0, MaxProgress);
    }
    // Achieved is set directly rather than through Achieve, so an achievement stored as complete
    // is not announced and saved again at each load.
    if (Progress >= MaxProgress)
    {
        Achieved = true;
    }
    if (IsPhone())
    {
        iOScheevo = VorlaEngine::Social::CreateAchievement();
        if (iOScheevo != nullptr)
        {
            // Set after the fallback above, so the identifier is the same PrefsName that Save
            // reports under.
            iOScheevo->set_id(PrefsName);
        }
        VorlaEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ShowDefaultAchievementCompletionBanner(true);
    }
    Loaded = true;
    // The list's first refresh ran before any achievement had loaded; without this it would show
    // nothing stored until the next store.
    if (Object::op_Implicit(Manager))
    {
        Manager->UpdateProgress();
    }
}

// A key that was never stored reads as 0, meaning no progress.
int32_t Achievement2::LoadValue()
{
    return VorlaEngine::PlayerPrefs::GetInt(PrefsName, 0);
}

// Safe to repeat: Achieved is set before the manager is notified, so later or nested calls return
// at once. This lets routines call it from inside a loop or at each evaluation.
void Achievement2::Achieve()
{
    if (Achieved)
    {
        return;
    }
    Progress = MaxProgress;
    Achieved = true;
    // Save recomputes Progress from the flags or from iValue, so these must be filled first.
    // Otherwise an Int achievement with a goal of 10 and iValue 3 would drop back to Progress 3.
    if (Type == AchievementTrackerType::BoolArray)
    {
        for (int32_t i = 0; bValues != nullptr && i < bValues->Length(); ++i)
        {
            (*bValues)[i] = true;
        }
    }
    else
    {
        iValue = MaxProgress;
    }
    if (Object::op_Implicit(Manager))
    {
        Manager->NotifyOfAchievement(this);
    }
    Save();
}

// The order is derive, refresh, store: the manager's list must see the new Progress, and
// PlayerPrefs needs the newly packed iValue. Progress assigned by a caller is overwritten, so
// callers change iValue or bValues.
void Achievement2::Save()
{
    if (Type == AchievementTrackerType::BoolArray)
    {
        iValue = Game::AchievementManager::BoolArrayToInt(bValues);
        Progress = Game::AchievementManager::BoolArrayToUnlockTotal(bValues);
    }
    else
    {
        Progress = iValue;
    }
    const bool managed = Object::op_Implicit(Manager);
    if (managed)
    {
        Manager->UpdateProgress();
        // The list has been refreshed by now; a manager with saving off skips just the storing,
        // the reporting and the flush.
        if (!Manager->LoadSaveAchievements)
        {
            return;
        }
    }
    if (!Steam2::IsActive())
    {
        VorlaEngine::PlayerPrefs::SetInt(PrefsName, iValue);
    }
    if (IsPhone())
    {
        VorlaEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ShowDefaultAchievementCompletionBanner(false);
        _ReportAchievement(PrefsName, float(Percent()));
    }
    // SetInt changes the preferences in memory; the write to disk is left to the scheduled flush.
    ScheduleHardSave();
}

// The fraction is cut, not rounded: 2 of 3 gives 66. Progress above the goal stays at 100. A goal
// below 1, possible before awake has corrected it, is handled apart to avoid dividing by zero.
int32_t Achievement2::Percent() const
{
    if (MaxProgress < 1)
    {
        return Progress > 0 ? 100 : 0;
    }
    const float percent = std::clamp(float(Progress) / float(MaxProgress) * 100.0f, 0.0f, 100.0f);
    return int32_t(percent);
}

void Achievement2::ScheduleHardSave()
{
    if (bHardSave)
    {
        return;
    }
    // Set before the coroutine starts, because with no level loaded the coroutine may run straight
    // through and clear it. Setting it afterwards would then leave it true and block later
    // flushes.
    bHardSave = true;
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(scheduleHardSave().ToObject()));
}

Managed::Coroutine Achievement2::scheduleHardSave()
{
    // Checks once a frame until no level is current, which keeps the disk write out of play.
    while (LevelLoader::LevelCurrent != nullptr)
    {
        co_yield nullptr;
    }
    VorlaEngine::PlayerPrefs::Save();
    // There is no yield between the flush and this reset, so a value stored afterwards finds the
    // flag clear and schedules a flush of its own.
    bHardSave = false;
    VorlaEngine::Debug::Log(Literal(std::string(N::kHardSaveLog) + std::to_string(VorlaEngine::Time::get_time())));
}

// The coroutine is started by its registered name; HasRoutine tells beforehand whether
// CoroutineName fits one.
void Achievement2::Evaluate()
{
    StartCoroutine(CoroutineName);
}

void Achievement2::_ReportAchievement(Managed::String* achievementID, float progress)
{
    // The named string keeps the characters alive for the call below; a null identifier becomes an
    // empty one.
    const std::string identifier = Utf8(achievementID);
    ReportAchievementToPlugin(identifier.c_str(), progress);
}

// Accepts a name that begins with "routine" and belongs to a registered method without parameters.
// So routine07evalDeath is refused for its two parameters and tallyDeath for its prefix, as both
// are signal handlers, not conditions.
bool Achievement2::HasRoutine() const
{
    if (IsEmpty(CoroutineName))
    {
        return false;
    }
    const std::string name = Managed::ToUtf8(CoroutineName);
    if (name.rfind("routine", 0) != 0)
    {
        return false;
    }
    for (const Managed::Method* method : Managed::ClassOf<Achievement2>()->methods)
    {
        if (method->name == name && method->GetParamCount() == 0)
        {
            return true;
        }
    }
    return false;
}

// Tests completion alone; which level is running is not looked at here, so the caller has to
// choose when to evaluate it.
Managed::Coroutine Achievement2::routine01()
{
    if (LevelIsDone())
    {
        Achieve();
    }
    // With no co_yield in the body, this statement is what makes the function a coroutine.
    co_return;
}

Managed::Coroutine Achievement2::routine02()
{
    if (LevelIsDone())
    {
        Achieve();
    }
    co_return;
}

// Counts confirmed restarts in iValue, which Save stores, so the count carries over from one level
// to the next. The goal is tested on each run, not just after a new restart.
Managed::Coroutine Achievement2::routine03()
{
    if (bConfirmRestart)
    {
        bConfirmRestart = false;
        iValue += 1;
        Save();
        VorlaEngine::Debug::Log(Literal(std::string(N::kRestartCountLog) + std::to_string(iValue)));
    }
    if (iValue >= MaxProgress)
    {
        Achieve();
    }
    co_return;
}

// One oiled critter is enough. The loop runs on after a find, but further Achieve calls return at
// once.
Managed::Coroutine Achievement2::routine04()
{
    Managed::List<LevelObject2*>* objects = LevelLoader::ListAllObjects;
    for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i)
    {
        Critter2* critter = AsCritter((*objects)[i]);
        if (critter != nullptr && critter->IsOiled)
        {
            Achieve();
        }
    }
    co_return;
}

// Collects two ways of finishing a level: flag 0 with the drum's marker present, flag 1 without
// it. With a goal of 2, the first way brings Progress to 1 and the other to 2. It needs the
// BoolArray type, since Save counts bValues for that type alone.
Managed::Coroutine Achievement2::routine05()
{
    if (!Object::op_Implicit(routine05drum))
    {
        routine05drum = FindDrum();
    }
    if (Object::op_Implicit(routine05drum) && !Object::op_Implicit(routine05markerBubble))
    {
        auto* body = routine05drum->GetComponent<VorlaEngine::Rigidbody2D>();
        // The marker is made once the drum's gravity scale is exactly 0. From then on it stands
        // for that fact, even if the scale changes again.
        if (Object::op_Implicit(body) && body->get_gravityScale() == 0.0f)
        {
            const bool named = routine05string != nullptr && routine05string->Length() > 0;
            routine05markerBubble =
                AchievementMarker::Create(named ? (*routine05string)[0] : Literal(N::kDrumMarker), false);
        }
    }
    if (Object::op_Implicit(routine05markerBubble))
    {
        // Bool keeps the flag from being saved again at each evaluation while the level stays
        // done. In the other branch the stored flag 1 does the same job.
        if (!routine05markerBubble->Bool && LevelIsDone())
        {
            routine05markerBubble->Bool = true;
            SetFlag(this, 0);
            Save();
        }
    }
    else if (!Flag(this, 1) && LevelIsDone())
    {
        SetFlag(this, 1);
        Save();
    }
    // Save has just recounted Progress, so the second flag can complete the achievement in the
    // same run.
    if (Progress >= MaxProgress)
    {
        Achieve();
    }
    co_return;
}

// The critter must meet all three conditions at one evaluation: captured, not oiled and HP
// strictly below 0.3, so 0.29 passes and 0.3f does not.
Managed::Coroutine Achievement2::routine06()
{
    Managed::List<LevelObject2*>* objects = LevelLoader::ListAllObjects;
    for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i)
    {
        Critter2* critter = AsCritter((*objects)[i]);
        if (critter != nullptr && critter->Captured && critter->HP < 0.3f && !critter->IsOiled)
        {
            Achieve();
        }
    }
    co_return;
}

Managed::Coroutine Achievement2::routine07()
{
    // The marker also shows that the subscription was made: while it exists, later evaluations do
    // not subscribe again, which would run the handler more than once per death.
    if (!Object::op_Implicit(achieve07marker))
    {
        achieve07marker = AchievementMarker::Create(Literal(N::kDeathKindsMarker), false);
        SubscribeDeaths(this, "routine07evalDeath");
    }
    // The handler below sets the flags and its Save updates Progress; completion is noticed here,
    // at the next evaluation.
    if (Progress >= MaxProgress)
    {
        Achieve();
    }
    co_return;
}

// A death kind seen before sets the same flag again, so Progress counts different kinds, not
// deaths. Kinds without a flag return before anything is saved.
void Achievement2::routine07evalDeath(LevelObject2*, Managed::Object* args)
{
    DeathType death{};
    if (!DeathOf(args, death))
    {
        return;
    }
    const int32_t flag = DeathFlag(death);
    if (flag < 0)
    {
        return;
    }
    SetFlag(this, flag);
    Save();
}

Managed::Coroutine Achievement2::routine08thru10()
{
    if (!Object::op_Implicit(achieve0810marker))
    {
        // The goal is part of the marker's name, so a goal of 50 and one of 100 get differently
        // named markers although they share this routine.
        achieve0810marker = AchievementMarker::Create(
            Literal(std::string(N::kDeathTallyMarkerPrefix) + std::to_string(MaxProgress)), false);
        SubscribeDeaths(this, "tallyDeath");
    }
    if (Progress >= MaxProgress)
    {
        Achieve();
    }
    co_return;
}

// Each signal counts as one death, whatever its kind. The count does not stop at the goal; awake
// clamps Progress on loading and Percent stops at 100.
void Achievement2::tallyDeath(LevelObject2*, Managed::Object*)
{
    iValue += 1;
    Save();
}

// Tests whether the level's critters die in quick succession. The marker's Int starts at
// SaveableCritters and falls by 1 per death, Bool means the test is armed, and the subscribed
// handler works on the same marker.
Managed::Coroutine Achievement2::routine11()
{
    if (!Object::op_Implicit(achieve11marker))
    {
        achieve11marker = AchievementMarker::Create(Literal(N::kQuickDeathsMarker), false);
        co_yield reinterpret_cast<Managed::Object*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>()));
        // The rules are fetched after the wait, and the marker is tested again, because either may
        // have gone while the coroutine was suspended.
        RulesSP* rules = CurrentRules();
        if (!Object::op_Implicit(achieve11marker) || rules == nullptr)
        {
            co_return;
        }
        achieve11marker->Int = rules->SaveableCritters;
        // A level with fewer than two saveable critters is left unarmed, so a single death cannot
        // earn this.
        if (achieve11marker->Int >= 2)
        {
            SubscribeDeaths(this, "routine11eval");
            achieve11marker->Bool = true;
        }
    }
    // With 3 critters, the third death brings Int to 0, and Timer must then read 1 or less at this
    // evaluation. Without the Bool test, a level with no saveable critters could pass, as its Int
    // is 0 from the start.
    if (Object::op_Implicit(achieve11marker) && achieve11marker->Bool && achieve11marker->Int <= 0 &&
        achieve11marker->Timer <= 1.0f)
    {
        Achieve();
    }
}

void Achievement2::routine11eval(LevelObject2*, Managed::Object*)
{
    // The subscription may outlast the marker, so a signal without one is ignored.
    if (!Object::op_Implicit(achieve11marker))
    {
        return;
    }
    achieve11marker->SetTimer(true);
    achieve11marker->Int -= 1;
}

// Recounts the perfect marks among the first stage's levels on each run, so the result follows the
// marks instead of adding up. It relies on the Int type: for flags, Save would replace iValue with
// the packed bValues.
Managed::Coroutine Achievement2::routine12()
{
    if (!PerfectsKnown())
    {
        co_return;
    }
    const int32_t perfects = PerfectsAmongFirst(Game::Campaign::Instance->LevelsPerStage);
    iValue = perfects;
    Progress = perfects;
    if (perfects >= MaxProgress && !Achieved)
    {
        iValue = MaxProgress;
        Achieve();
    }
    // The achievement can be lost again: with a goal of 25 and 24 marks left, Achieved is cleared
    // and 24 is stored.
    if (Progress < MaxProgress && Achieved)
    {
        Achieved = false;
        Save();
    }
}

// Tests whether blood decals have touched each listed block. The first run gathers the blocks'
// bounds in the marker's Generic; the handler crosses them off and sets Bool when none are left,
// and a later run then achieves.
Managed::Coroutine Achievement2::routine13()
{
    if (!Object::op_Implicit(routine13marker))
    {
        routine13marker = AchievementMarker::Create(Literal(N::kDecalBlocksMarker), false);
        co_yield reinterpret_cast<Managed::Object*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>()));
        VorlaEngine::Transform* container = LevelContainer();
        if (!Object::op_Implicit(routine13marker) || container == nullptr)
        {
            co_return;
        }
        Managed::ArrayOf<LevelSolidObject2*>* blocks = container->GetComponentsInChildren<LevelSolidObject2>();
        if (blocks == nullptr || blocks->Length() == 0)
        {
            co_return;
        }
        // Subscribing before the list exists does no harm, as the handler returns while Generic is
        // null.
        InputOutput::Subscribe(Literal(SceneNames::kBloodDecalSignal), Receiver(this, "routine13eval"));
        Managed::List<VorlaEngine::Bounds>* boxes = Managed::NewList<VorlaEngine::Bounds>();
        for (int32_t i = 0; i < blocks->Length(); ++i)
        {
            VorlaEngine::Transform* block = (*blocks)[i]->get_transform();
            // The collider is looked for on the second child, index 1, so a block with fewer than
            // two children is passed over.
            if (block->get_childCount() < 2)
            {
                continue;
            }
            auto* collider = block->GetChild(1)->GetComponent<VorlaEngine::Collider2D>();
            if (Object::op_Implicit(collider))
            {
                boxes->Add(collider->get_bounds());
            }
        }
        routine13marker->Generic = reinterpret_cast<Managed::Object*>(boxes);
    }
    if (Object::op_Implicit(routine13marker) && routine13marker->Bool)
    {
        Achieve();
    }
}

void Achievement2::routine13eval(LevelObject2*, Managed::Object* args)
{
    // The argument must be a boxed Vector3 exactly; that is what makes the unboxing below valid.
    if (!Object::op_Implicit(routine13marker) || routine13marker->Generic == nullptr || args == nullptr ||
        Managed::GetObjectClass(args) != Managed::ClassOf<VorlaEngine::Vector3>())
    {
        return;
    }
    // z carries the decal's size, not its depth. A decal of (3, 2, 0.5) becomes a cube of edge 0.5
    // centred on (3, 2, 1), reaching from 2.75 to 3.25 in x. The cube also has depth, from 0.75 to
    // 1.25, so a block must overlap that range too.
    const VorlaEngine::Vector3 decal = *static_cast<const VorlaEngine::Vector3*>(Managed::Unbox(args));
    const VorlaEngine::Bounds box(VorlaEngine::Vector3(decal.x, decal.y, 1.0f),
                                  VorlaEngine::Vector3(decal.z, decal.z, decal.z));
    auto* boxes = reinterpret_cast<Managed::List<VorlaEngine::Bounds>*>(routine13marker->Generic);
    // Runs backwards because RemoveAt moves later entries down: after entry 2 is removed, the old
    // entry 3 sits at 2 and has already been checked. One decal may cross off several blocks.
    for (int32_t i = boxes->Count() - 1; i >= 0; --i)
    {
        if ((*boxes)[i].Intersects(box))
        {
            boxes->RemoveAt(i);
        }
    }
    if (boxes->Count() == 0)
    {
        routine13marker->Bool = true;
    }
}

// The time comes from a marker made at the first evaluation that finds the game unpaused. The
// routine therefore has to be evaluated from the start of play for Timer to cover the whole run;
// exactly 30 still passes.
Managed::Coroutine Achievement2::routine14()
{
    if (!Object::op_Implicit(routine14marker) && Object::op_Implicit(PauseIngame::Instance) &&
        !PauseIngame::Instance->IsPaused)
    {
        routine14marker = AchievementMarker::Create(Literal(N::kSpeedRunMarker), true);
    }
    if (LevelIsDone() && Object::op_Implicit(routine14marker) && routine14marker->Timer <= 30.0f)
    {
        Achieve();
    }
    co_return;
}

// Needs a finished level as well as the count: 5 saved of 5 saveable passes, and so does 6 of 5.
Managed::Coroutine Achievement2::routine15()
{
    RulesSP* rules = CurrentRules();
    if (rules != nullptr && rules->LevelIsDone() && rules->CrittersSaved >= rules->SaveableCritters)
    {
        Achieve();
    }
    co_return;
}

// Counts the fires burning at the moment of evaluation, not over time. Permanent ones are left
// out, so 39 others beside 10 permanent ones do not reach 40.
Managed::Coroutine Achievement2::routine16()
{
    int32_t burning = 0;
    Managed::List<Fire2*>* fires = Fire2::Fires;
    for (int32_t i = 0; fires != nullptr && i < fires->Count(); ++i)
    {
        Fire2* fire = (*fires)[i];
        if (Object::op_Implicit(fire) && !fire->Permanent)
        {
            ++burning;
        }
    }
    if (burning >= 40)
    {
        Achieve();
    }
    co_return;
}

// Several achievements can share this routine since it tests completion alone; they differ in
// their own component data.
Managed::Coroutine Achievement2::routine17thru21()
{
    if (LevelIsDone())
    {
        Achieve();
    }
    co_return;
}

// Works as routine12 does, but over the campaign's whole level list, and it too takes the
// achievement back when the marks fall below the goal.
Managed::Coroutine Achievement2::routine22()
{
    if (!PerfectsKnown())
    {
        co_return;
    }
    Managed::ArrayOf<Managed::String*>* levels = Game::Campaign::Instance->LevelList;
    // Without a level list the count is 0, which also leaves Progress at 0.
    const int32_t perfects = PerfectsAmongFirst(levels != nullptr ? levels->Length() : 0);
    iValue = perfects;
    Progress = perfects;
    if (perfects >= MaxProgress && !Achieved)
    {
        iValue = MaxProgress;
        Achieve();
    }
    if (Progress < MaxProgress && Achieved)
    {
        iValue = Progress;
        Achieved = false;
        Save();
    }
}

// Achieved by finishing the level without the watched critter having risen fully above
// CamMobile::Height. The critter is looked up once, when the marker is made, and it is the first
// one found under the level container.
Managed::Coroutine Achievement2::routine23()
{
    if (!Object::op_Implicit(routine23marker))
    {
        routine23marker = AchievementMarker::Create(Literal(N::kLowCritterMarker), false);
        VorlaEngine::Transform* container = LevelContainer();
        if (container != nullptr)
        {
            routine23marker->Critter2 = container->GetComponentInChildren<Critter2>();
        }
    }
    auto* critter = static_cast<Critter2*>(routine23marker->Critter2);
    if (Object::op_Implicit(critter) && !routine23marker->Bool && Object::op_Implicit(critter->Collider))
    {
        const VorlaEngine::Bounds bounds = critter->Collider->get_bounds();
        // Centre minus extent is the collider's lower edge: with a centre at 10 and an extent of
        // 1, it is 9 that must exceed the height. Bool then stays set, so coming back down does
        // not undo it.
        if (bounds.center().y - bounds.extents().y > CamMobile::Height)
        {
            routine23marker->Bool = true;
        }
    }
    if (!routine23marker->Bool && LevelIsDone())
    {
        Achieve();
    }
    co_return;
}

// Needs strictly more saved than saveable, such as 6 of 5, and unlike routine15 does not wait for
// the level to be done.
Managed::Coroutine Achievement2::routine24()
{
    RulesSP* rules = CurrentRules();
    if (rules != nullptr && rules->CrittersSaved > rules->SaveableCritters)
    {
        Achieve();
    }
    co_return;
}

namespace
{
using A = Achievement2;

// Registration takes the address of each enumeration value, so the values need storage that lasts
// as long as the registered class.
AchievementTrackerType s_TrackerTypes[] = {AchievementTrackerType::Int, AchievementTrackerType::BoolArray};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_TrackerType =
    Managed::ClassBuilder<AchievementTrackerType>(kGameImage, "Game.Scene", "AchievementTrackerType")
        .StaticField<AchievementTrackerType>("Int", &s_TrackerTypes[0], kMember)
        .StaticField<AchievementTrackerType>("BoolArray", &s_TrackerTypes[1], kMember)
        .Register();

// Puts the shared flags back along with the other game statics. A bHardSave left true would make
// ScheduleHardSave return early and hold back later flushes.
const GameStaticsReset s_Reset(
    []
    {
        A::bHardSave = false;
        A::bConfirmRestart = false;
    });

// The method names here are looked up at run time: Evaluate starts a routine by name, HasRoutine
// searches this list and signal handlers are bound by string. A new routine or handler has to be
// added here to be found.
Managed::Class* const s_Achievement2 = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "Achievement2")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&A::Icon>("Icon")
                                           .Field<&A::Name>("Name")
                                           .Field<&A::Description>("Description")
                                           .Field<&A::Achieved>("Achieved")
                                           .Field<&A::DoubleCheck>("DoubleCheck")
                                           .Field<&A::Loaded>("Loaded")
                                           .Field<&A::CampaignOnly>("CampaignOnly")
                                           .Field<&A::IngameOnly>("IngameOnly")
                                           .Field<&A::Type>("Type")
                                           .Field<&A::Progress>("Progress")
                                           .Field<&A::MaxProgress>("MaxProgress")
                                           .Field<&A::SpecificLevel>("SpecificLevel")
                                           .Field<&A::PrefsName>("PrefsName")
                                           .Field<&A::CoroutineName>("CoroutineName")
                                           .Field<&A::SteamAchievement>("SteamAchievement")
                                           .Field<&A::SteamStat>("SteamStat")
                                           .Field<&A::iOScheevo>("iOScheevo")
                                           .Field<&A::iValue>("iValue")
                                           .Field<&A::bValues>("bValues")
                                           .Field<&A::Manager>("Manager")
                                           .StaticField<bool>("bHardSave", &A::bHardSave)
                                           .StaticField<bool>("bConfirmRestart", &A::bConfirmRestart)
                                           .Field<&A::routine05drum>("routine05drum")
                                           .Field<&A::routine05markerBubble>("routine05markerBubble")
                                           .Field<&A::routine05string>("routine05string")
                                           .Field<&A::achieve07marker>("achieve07marker")
                                           .Field<&A::achieve0810marker>("achieve0810marker")
                                           .Field<&A::achieve11marker>("achieve11marker")
                                           .Field<&A::routine13marker>("routine13marker")
                                           .Field<&A::routine14marker>("routine14marker")
                                           .Field<&A::routine23marker>("routine23marker")
                                           .Field<&A::bRoutineMissing>("bRoutineMissing")
                                           .Constructor<&A::Construct>()
                                           .Method<&A::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&A::awake>("awake", Managed::kMethodPrivate)
                                           .Method<&A::LoadValue>("LoadValue")
                                           .Method<&A::Achieve>("Achieve")
                                           .Method<&A::Save>("Save")
                                           .Method<&A::ScheduleHardSave>("ScheduleHardSave")
                                           .Method<&A::scheduleHardSave>("scheduleHardSave", Managed::kMethodPrivate)
                                           .Method<&A::Evaluate>("Evaluate")
                                           .Method<&A::_ReportAchievement>("_ReportAchievement")
                                           .Method<&A::routine01>("routine01")
                                           .Method<&A::routine02>("routine02")
                                           .Method<&A::routine03>("routine03")
                                           .Method<&A::routine04>("routine04")
                                           .Method<&A::routine05>("routine05")
                                           .Method<&A::routine06>("routine06")
                                           .Method<&A::routine07>("routine07")
                                           .Method<&A::routine08thru10>("routine08thru10")
                                           .Method<&A::routine11>("routine11")
                                           .Method<&A::routine12>("routine12")
                                           .Method<&A::routine13>("routine13")
                                           .Method<&A::routine14>("routine14")
                                           .Method<&A::routine15>("routine15")
                                           .Method<&A::routine16>("routine16")
                                           .Method<&A::routine17thru21>("routine17thru21")
                                           .Method<&A::routine22>("routine22")
                                           .Method<&A::routine23>("routine23")
                                           .Method<&A::routine24>("routine24")
                                           .Method<&A::routine07evalDeath>("routine07evalDeath")
                                           .Method<&A::tallyDeath>("tallyDeath")
                                           .Method<&A::routine11eval>("routine11eval")
                                           .Method<&A::routine13eval>("routine13eval")
                                           .Register();
} // namespace
} // namespace Game::Scene
