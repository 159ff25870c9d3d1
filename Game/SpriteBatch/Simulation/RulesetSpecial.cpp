// The special levels' rules: one block per level chosen by the level's name, their death and button
// handlers, the boss cycle, the completion text and the two timers.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/PowerupWeapons.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <numbers>
#include <string>

namespace Game
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// NextBoss adds one of these offsets to the y of the first player's target. Y grows downwards, so
// a negative value puts the boss above the target: with the target at y 700 the saw boss starts at
// 604 and the bomb boss at 252.
float Ruleset::BossHeightBomb = -448.0f;
float Ruleset::BossHeightSaw = -96.0f;
float Ruleset::BossHeightFlame = -160.0f;
float Ruleset::BossHeightDrillZap = -384.0f;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
// How far from the target point the three lights stand when a wave begins. The reach shrinks from
// this value as the wave's time runs.
constexpr float kLightReach = 1024.0f;
// The last value of flayCounter that still runs a wave. One more, 11, is the finished state that
// starts the end delay.
constexpr int32_t kFlayWaves = 10;
// A fireball falls at least this far from the saw's column.
constexpr float kFireballClearance = 256.0f;
// Draws for a clear column before the fireball takes the end of its range farthest from the saw.
constexpr int32_t kFireballDraws = 64;

// Compares the text and not the pointers, so two separate string objects with the same characters
// match. A null level, level name or wanted name gives false, which means a level without a name
// runs none of the rule blocks.
bool Named(const Level* level, const Managed::String* name)
{
    return level != nullptr && level->Name != nullptr && name != nullptr &&
           Managed::ToUtf8(level->Name) == Managed::ToUtf8(name);
}

bool IsText(const Managed::String* text, const char* value)
{
    return text != nullptr && Managed::ToUtf8(text) == value;
}

Managed::String* DecimalText(int32_t value)
{
    return Managed::NewString(std::to_string(value));
}

// The first two decimal digits of the thousandths: built from the integer, so the text does not
// depend on the platform's float formatting or locale.
Managed::String* HundredthsText(float timer)
{
    std::string digits = std::to_string(int32_t(std::trunc(timer * 1000.0f)));
    if (digits.size() > 2)
    {
        digits.resize(2);
    }
    return Managed::NewString(digits);
}

void Beep()
{
    if (MKMain::Audio != nullptr && AudioManager::sndBeepGreat != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndBeepGreat);
    }
}

float CentreX()
{
    return MKMain::TITLESAFEAREA.center().x;
}

// A missing font or text counts as zero width, so a caller that subtracts the result from
// CentreX() then starts its text at the centre instead of failing.
float HalfWidth(SpriteFont* font, Managed::String* text)
{
    return font != nullptr && text != nullptr ? font->Measurestring(text).x / 2.0f : 0.0f;
}

// Sets flags and nothing else, so UpdateSpecial can call it on frame after frame until the
// end-level check reads true. Making msgSpecialComplete visible also triggers the choice of
// completion text and stops NextBoss.
void ShowEndMessages()
{
    MKIngame* session = MKMain::MKIngame;
    if (session == nullptr)
    {
        return;
    }
    for (Message* msg : {session->msgSpecialComplete, session->msgSpecialRetry, session->msgSpecialQuit})
    {
        if (msg != nullptr)
        {
            msg->Visible = true;
        }
    }
}

bool CompleteShown()
{
    const MKIngame* session = MKMain::MKIngame;
    return session != nullptr && session->msgSpecialComplete != nullptr && session->msgSpecialComplete->Visible;
}

// Finds the handler by its name in the method table of the object's class, then binds it to the
// object. The names passed in are plain strings, so renaming CountDeaths or CountDeathsSaw means
// changing those strings too: the compiler will not notice a mismatch, and the result is then
// null.
DeathEventHandler* NewDeathHandler(Ruleset* self, const char* name)
{
    for (const Managed::Method* method : Managed::GetObjectClass(self)->methods)
    {
        if (method->name == name)
        {
            return reinterpret_cast<DeathEventHandler*>(
                Managed::NewDelegate(Managed::ClassOf<DeathEventHandler>(), self, method));
        }
    }
    return nullptr;
}

// Joins the critter death event once, however often the level's first frame comes round again.
void JoinDeaths(Ruleset* self, DeathEventHandler*& slot, const char* name)
{
    // The old delegate has to leave the event before the slot is overwritten. Otherwise the event
    // would still hold it with no pointer left to remove it by, and one death would be counted
    // twice.
    if (slot != nullptr)
    {
        Critter::remove_DeathHandler(slot);
    }
    slot = NewDeathHandler(self, name);
    Critter::add_DeathHandler(slot);
}

void Missing(const char* levelName, const char* what)
{
    VorlaEngine::Debug::LogWarning(
        Managed::NewString(std::string(levelName) + ": the level has no " + what + "; that rule is skipped"));
}

// Polar to screen coordinates: the point lies at distance reach from target in the direction angle
// + offset, in radians. Target (100, 100), angle and offset 0 and reach 1024 give (1124, 100). The
// offset keeps the lights apart while they share one angle.
Vector2 LightPosition(Vector2 target, float angle, float offset, float reach)
{
    return target + Vector2(std::cos(angle + offset), std::sin(angle + offset)) * reach;
}
} // namespace

// Changes the number and its text together. Scores should be set through here, as the text is what
// gets measured and centred.
void Ruleset::set_Special_Score(int32_t value)
{
    special_score = value;
    Special_strScore = DecimalText(value);
}

void Ruleset::UnsubscribeSpecial()
{
    // Walks the addresses of the three members rather than their values, so that each one can be
    // set to null once its delegate has left the event. A second call then finds nothing to
    // remove.
    for (DeathEventHandler** slot : {&eSawDeath, &eLaserDeath, &eBossDeath})
    {
        if (*slot != nullptr)
        {
            Critter::remove_DeathHandler(*slot);
            *slot = nullptr;
        }
    }
    if (eBossButton != nullptr)
    {
        GameEvents::remove_ButtonHandler(eBossButton);
        eBossButton = nullptr;
    }
    // Torn down, the level joins its events again on its next first frame, and a laser level played
    // again follows its new shot's beam rather than the one that ended the last run.
    bFirstRun = false;
    testObj = nullptr;
}

// Runs once a frame in three stages: the rule block whose name the level carries, the choice of
// the completion text, then the count-up timers. The order matters: a block that pauses the timer
// stops it in that same frame, and messages a block has just shown get their text before the frame
// ends.
void Ruleset::UpdateSpecial(Level* level)
{
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    const float dt = VorlaEngine::Time::get_deltaTime();
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    // Read once before the blocks, so every test in this frame sees the same answer.
    const bool endChecked = MKIngame::get_EndLevelCheck();

    if (Named(level, strNamePigeons))
    {
        // While bFirstRun is false the level's set-up has not been done. The same flag serves all
        // six levels, and UnsubscribeSpecial clears it so that the next run sets up again.
        if (!bFirstRun)
        {
            JoinDeaths(this, eLaserDeath, "CountDeaths");
            const LevelObject* left = nullptr;
            const LevelObject* right = nullptr;
            for (int32_t k = 0; k < objects->Count(); ++k)
            {
                LevelObject* obj = (*objects)[k];
                if (obj == nullptr)
                {
                    continue;
                }
                // Integer division maps colours 1, 3 and 5 to slots 0, 1 and 2 (5 / 2 is 2). Where
                // two lights share a colour, the later one in the list takes the slot.
                if (obj->Kind == LevelObjectKind::ButtonLight &&
                    (obj->ColorIndex == 1 || obj->ColorIndex == 3 || obj->ColorIndex == 5))
                {
                    (*flayLights)[obj->ColorIndex / 2] = obj;
                }
                else if (obj->Kind == LevelObjectKind::Powerup)
                {
                    (obj->get_Position().x < CentreX() ? left : right) = obj;
                }
            }
            // The left marker gives the rectangle's origin and the right marker its far corner:
            // markers at (100, 200) and (900, 500) give x 100, y 200, width 800, height 300. Every
            // target point is drawn from this area.
            if (left != nullptr && right != nullptr)
            {
                const Vector2 a = left->get_Position();
                const Vector2 b = right->get_Position();
                flayRect = Rect(std::trunc(a.x), std::trunc(a.y), std::trunc(b.x - a.x), std::trunc(b.y - a.y));
            }
            else
            {
                Missing(SessionTexts::kNamePigeons, "pair of power-up markers");
            }
            for (int32_t i = 0; i < 3; ++i)
            {
                if ((*flayLights)[i] == nullptr)
                {
                    Missing(SessionTexts::kNamePigeons,
                            ("button light of colour " + std::to_string(2 * i + 1)).c_str());
                }
            }
            // The offsets set below are 0, 2π/3 and 4π/3 radians, a third of a turn apart, so the
            // three lights stand at the corners of an equilateral triangle around the target and
            // close in on it evenly.
            flayTarget = Vector2(VorlaEngine::Random::Range(flayRect.xMin(), flayRect.xMax()),
                                 VorlaEngine::Random::Range(flayRect.yMin(), flayRect.yMax()));
            (*flayOffset)[0] = 0.0f;
            (*flayOffset)[1] = 2.0943952f;
            (*flayOffset)[2] = 4.1887903f;
            for (int32_t i = 0; i < 3; ++i)
            {
                if (LevelObject* light = (*flayLights)[i])
                {
                    light->Scale = 0.0f;
                    light->Visible = false;
                    light->set_Position(LightPosition(flayTarget, flayAngle, (*flayOffset)[i], kLightReach));
                }
            }
            bFirstRun = true;
        }
        // One timer measures both the pause and the wave. It is therefore set to zero at each
        // switch between the two, or the time spent in one would count towards the other.
        flayTimer += dt;
        if (flayPaused)
        {
            if (flayTimer >= flayTimerPause)
            {
                flayPaused = false;
                flayTimer = 0.0f;
            }
        }
        else if (flayCounter <= kFlayWaves)
        {
            // The ring turns by π radians a second, half a turn, whatever the frame rate.
            flayAngle += dt * kPi;
            // The part of the wave still to run. In a 5 s wave, at 2.5 s it is 0.5, so the lights
            // are at half scale and 512 units from the target.
            const float left = 1.0f - flayTimer / flayTimerLength;
            for (int32_t i = 0; i < 3; ++i)
            {
                if (LevelObject* light = (*flayLights)[i])
                {
                    light->Scale = flayTimer / flayTimerLength;
                    light->set_Position(LightPosition(flayTarget, flayAngle, (*flayOffset)[i], left * kLightReach));
                }
            }
            LevelObject* first = (*flayLights)[0];
            LevelObject* second = (*flayLights)[1];
            // Two lights a third of a turn apart are √3 times their reach from each other, so a
            // gap of 5 units corresponds to a reach of about 2.9. The first two lights decide
            // this; the third is moved along but not tested.
            if (first != nullptr && second != nullptr &&
                Vector2::Distance(first->get_Position(), second->get_Position()) <= 5.0f)
            {
                // The explosion belongs to the wave that has just closed, so it must be created
                // before flayTarget is drawn anew below.
                if (MKMain::ParticleManager != nullptr)
                {
                    MKMain::ParticleManager->CreateFX_Explosion(flayTarget);
                }
                flayTarget = Vector2(VorlaEngine::Random::Range(flayRect.xMin(), flayRect.xMax()),
                                     VorlaEngine::Random::Range(flayRect.yMin(), flayRect.yMax()));
                for (int32_t i = 0; i < 3; ++i)
                {
                    if (LevelObject* light = (*flayLights)[i])
                    {
                        light->Scale = 0.0f;
                        light->Visible = false;
                        light->set_Position(LightPosition(flayTarget, flayAngle, (*flayOffset)[i], kLightReach));
                    }
                }
                flayPaused = true;
                flayTimer = 0.0f;
                // Pace for the coming wave, chosen before the counter goes up. Counter 3 still
                // gives a 1 s pause and a 5 s wave, 4 to 6 give 0.5 s and 3.5 s, and from 7 on 0 s
                // and 2 s. A pause of 0 still takes one frame, since it is ended by the next
                // update.
                flayTimerPause = flayCounter <= 3 ? 1.0f : (flayCounter <= 6 ? 0.5f : 0.0f);
                flayTimerLength = flayCounter <= 3 ? 5.0f : (flayCounter <= 6 ? 3.5f : 2.0f);
                ++flayCounter;
            }
            else if (first == nullptr || second == nullptr)
            {
                // Without its lights no wave can close; the level ends rather than waiting for ever.
                flayCounter = kFlayWaves + 1;
            }
        }
        if (flayCounter >= kFlayWaves + 1)
        {
            // Holds the end messages back for half a second after the last wave has closed.
            flayEndTimer += dt;
            if (flayEndTimer >= 0.5f && !endChecked)
            {
                ShowEndMessages();
            }
        }
    }

    if (Named(level, strNameSaws))
    {
        if (!bFirstRun)
        {
            Tracker_ListofSaws = Managed::NewList<LevelObject*>();
            for (int32_t k = 0; k < objects->Count(); ++k)
            {
                // The filter by Kind is what makes the cast to Buzzsaw in the loop below valid;
                // nothing else may be added to this list.
                if ((*objects)[k] != nullptr && (*objects)[k]->Kind == LevelObjectKind::Buzzsaw)
                {
                    Tracker_ListofSaws->Add((*objects)[k]);
                }
            }
            Special_strTenths = Managed::NewString(SessionTexts::kDoubleZero);
            JoinDeaths(this, eSawDeath, "CountDeathsSaw");
            bFirstRun = true;
        }
        // Runs from the end because RemoveAt shifts the later items down; a forward loop would
        // pass over the item after each removed saw. A saw leaves the list once it is bloodied, so
        // the count is the number of saws still to hit.
        for (test = Tracker_ListofSaws->Count() - 1; test >= 0; --test)
        {
            const auto* saw = static_cast<const Buzzsaw*>((*Tracker_ListofSaws)[test]);
            if (saw->Bloodied)
            {
                Tracker_ListofSaws->RemoveAt(test);
                Beep();
            }
        }
        // The run is over when no saw is left. A level that holds no saw at all meets this on its
        // first frame.
        if (Tracker_ListofSaws->Count() == 0 && !endChecked)
        {
            Special_TimerPaused = true;
            ShowEndMessages();
        }
    }

    if (Named(level, strNameArena))
    {
        const Rect safe = MKMain::TITLESAFEAREA;
        // A random column inside the title-safe area, kept margin units from both sides. With an
        // area from 64 to 1216 and a margin of 32 the range is 96 to 1184.
        const auto dropX = [safe](float margin)
        {
            return VorlaEngine::Random::Range(safe.xMin() + margin, safe.xMax() - margin);
        };
        if (!bFirstRun)
        {
            JoinDeaths(this, eLaserDeath, "CountDeaths");
            auto* saw = reinterpret_cast<Buzzsaw*>(Managed::NewObject(Managed::ClassOf<Buzzsaw>()));
            Buzzsaw::ConstructEditor(saw, Rect(0.0f, 0.0f, 128.0f, 128.0f), 10);
            saw->set_Position(Vector2(dropX(64.0f), -96.0f));
            objects->Add(saw);
            arenaSaw = saw;
            // Counts the lights already placed for each pair. The second light of colour 4 finds
            // pair 2 with a count of 1 and goes to index 5; a third of that colour is left out,
            // which keeps the index within the eight slots.
            int32_t lit[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < objects->Count(); ++k)
            {
                LevelObject* obj = (*objects)[k];
                if (obj == nullptr)
                {
                    continue;
                }
                if (obj->Kind == LevelObjectKind::Critter)
                {
                    arenaCrit = obj;
                }
                else if (obj->Kind == LevelObjectKind::Zapper)
                {
                    arenaZapper = obj;
                }
                else if (obj->Kind == LevelObjectKind::ButtonLight)
                {
                    // Colours 1, 3, 4 and 5 fill the pairs 0/1, 2/3, 4/5 and 6/7.
                    const int32_t pair = obj->ColorIndex == 1   ? 0
                                         : obj->ColorIndex == 3 ? 1
                                         : obj->ColorIndex == 4 ? 2
                                         : obj->ColorIndex == 5 ? 3
                                                                : -1;
                    if (pair >= 0 && lit[pair] < 2)
                    {
                        (*arenaLight)[pair * 2 + lit[pair]++] = obj;
                    }
                }
            }
            if (arenaCrit == nullptr)
            {
                Missing(SessionTexts::kNameArena, "critter to aim the bombs at");
            }
            if (arenaZapper == nullptr)
            {
                Missing(SessionTexts::kNameArena, "zapper");
            }
            bFirstRun = true;
        }
        // The saw waits above the screen until this timer has passed 5 s, and after that it moves
        // every frame.
        if (arenaTimerSaw <= 5.0f)
        {
            arenaTimerSaw += dt;
        }
        else if (arenaSaw != nullptr)
        {
            arenaSaw->set_Position(arenaSaw->get_Position() + arenaVecSaw * (arenaSawSpeed * dt));
            // The extra 96 units let the saw leave the screen completely before it goes back above
            // the top in a new column, 16 units a second faster on each pass.
            if (arenaSaw->get_Position().y > MKMain::SCREENAREA.height() + 96.0f)
            {
                arenaSaw->set_Position(Vector2(dropX(64.0f), -96.0f));
                arenaSawSpeed += 16.0f;
                arenaSaw->TextureID = 10;
            }
        }
        arenaTimerFire += dt;
        if (arenaTimerFire >= arenaTimerFireThreshold)
        {
            arenaTimerFire = 0.0f;
            // Every fireball shortens the next wait by a tenth: 10 s would become 9 s, then 8.1 s.
            // The bomb threshold below shrinks in the same way. However short the wait gets, at
            // most one of each is dropped per frame.
            arenaTimerFireThreshold *= 0.9f;
            puFireball* ball = puFireball::New(Vector2(0.0f, -96.0f), Vector2(0.0f, 0.0f));
            ball->Gravity = 550.0f;
            const float sawX = arenaSaw != nullptr ? arenaSaw->get_Position().x : 0.0f;
            float x = dropX(32.0f);
            // The draw above counts as the first, so up to 63 more follow. With the saw at x 640,
            // columns between 384 and 896 are rejected.
            for (int32_t draw = 1; draw < kFireballDraws && std::fabs(x - sawX) < kFireballClearance; ++draw)
            {
                x = dropX(32.0f);
            }
            // Tested again because the loop can also stop on its draw limit, with x still too near
            // the saw.
            if (std::fabs(x - sawX) < kFireballClearance)
            {
                // A title-safe area too narrow for a clear column would keep the draws going for ever.
                const float left = safe.xMin() + 32.0f;
                const float right = safe.xMax() - 32.0f;
                // With ends at 96 and 400 and the saw at 200 the distances are 104 and 200, so the
                // ball falls at 400. At equal distances the right end is taken.
                x = std::fabs(left - sawX) > std::fabs(right - sawX) ? left : right;
            }
            ball->set_Position(Vector2(x, -96.0f));
        }
        arenaTimerBomb += dt;
        if (arenaTimerBomb >= arenaTimerBombThreshold)
        {
            arenaTimerBomb = 0.0f;
            arenaTimerBombThreshold *= 0.9f;
            puBomb* bomb = puBomb::New(Vector2(dropX(32.0f), -96.0f), Vector2(0.0f, 0.0f));
            if (arenaCrit != nullptr)
            {
                // The aim is taken once, from where the critter is when the bomb is made; a
                // critter that moves on is not followed here.
                bomb->Velocity = Helper::NormVec2(arenaCrit->get_Position() - bomb->get_Position()) * 256.0f;
            }
        }
        arenaTimerZap += dt;
        const float zapAt = arenaTimerZapThreshold;
        const auto enable = [this](int32_t a, int32_t b)
        {
            for (int32_t i : {a, b})
            {
                if ((*arenaLight)[i] != nullptr)
                {
                    (*arenaLight)[i]->Enabled = true;
                }
            }
        };
        // A countdown in lights before the zapper starts. With a threshold of 20 s, lights 6 and 7
        // come on at 17 s, 4 and 5 at 18 s, 2 and 3 at 19 s, and the last pair together with the
        // zapper at 20 s.
        if (arenaTimerZap >= zapAt - 3.0f)
        {
            enable(7, 6);
        }
        if (arenaTimerZap >= zapAt - 2.0f)
        {
            enable(5, 4);
        }
        if (arenaTimerZap >= zapAt - 1.0f)
        {
            enable(3, 2);
        }
        if (arenaTimerZap >= zapAt)
        {
            enable(1, 0);
            if (arenaZapper != nullptr)
            {
                arenaZapper->Enabled = true;
            }
        }
        // Has to come after the enabling steps. Their conditions still hold in this frame, so if
        // they ran later they would switch the lights and the zapper straight back on.
        if (arenaTimerZap >= zapAt + arenaTimerZapLength)
        {
            if (arenaZapper != nullptr)
            {
                arenaZapper->Enabled = false;
            }
            for (int32_t i = 0; i < 8; ++i)
            {
                if ((*arenaLight)[i] != nullptr)
                {
                    (*arenaLight)[i]->Enabled = false;
                }
            }
            arenaTimerZap = 0.0f;
            const int32_t draw = VorlaEngine::Random::Range(0, 3);
            arenaTimerZapThreshold = draw == 0 ? 20.0f : (draw == 1 ? 33.0f : 42.0f);
        }
    }

    if (Named(level, strNameMass))
    {
        if (!bFirstRun)
        {
            JoinDeaths(this, eLaserDeath, "CountDeaths");
            Special_Timer = 1.0f;
            bFirstRun = true;
        }
        // The massacre counts down: Special_Timer falls from 1 to 0 within each second, and
        // Special_TimerSeconds holds the whole seconds. The time is up when the fraction runs out
        // with the seconds already at 0.
        if (!Special_TimerPaused)
        {
            Special_Timer -= dt;
            Special_strTenths = HundredthsText(Special_Timer);
            if (Special_Timer <= 0.0f)
            {
                if (Special_TimerSeconds == 0 && !endChecked)
                {
                    // CountDeaths recognises the end of the time by exactly this text together
                    // with 0 seconds. HundredthsText cannot supply it, because an integer turned
                    // into text never reads "00". Change the two places together.
                    Special_strTenths = Managed::NewString(SessionTexts::kDoubleZero);
                    Special_TimerPaused = true;
                    ShowEndMessages();
                }
                else
                {
                    Special_TimerSeconds -= 1;
                    Special_Timer = 1.0f;
                    Special_strSeconds = DecimalText(Special_TimerSeconds);
                    const std::string shown = Managed::ToUtf8(Special_strSeconds) + Managed::ToUtf8(mp_strColon) +
                                              Managed::ToUtf8(Special_strTenths);
                    // Centred again whenever the seconds change, as a step such as 10 to 9 alters
                    // the width of the text.
                    Special_vecTimer.x = CentreX() - HalfWidth(MKMain::Font48, Managed::NewString(shown));
                }
            }
        }
    }

    if (Named(level, strNameLaser))
    {
        if (!bFirstRun)
        {
            JoinDeaths(this, eLaserDeath, "CountDeaths");
            bFirstRun = true;
        }
        // The search stops at the first beam it meets from the end of the list. That object then
        // stays in testObj, and later frames only look at its ScheduleRemoval flag until
        // UnsubscribeSpecial lets go of it.
        for (int32_t k = objects->Count() - 1; testObj == nullptr && k >= 0; --k)
        {
            if ((*objects)[k] != nullptr && (*objects)[k]->Kind == LevelObjectKind::puLaserBeam)
            {
                testObj = (*objects)[k];
            }
        }
        // The level ends once no beam is in play and the slot the level filled has been used.
        if ((testObj == nullptr || testObj->ScheduleRemoval) && MKIngame::PowerupSlot2[0] == PowerupType::None &&
            !MKMain::bTransitioning && !endChecked)
        {
            ShowEndMessages();
        }
    }

    if (Named(level, strNameBoss))
    {
        if (!bFirstRun)
        {
            // As with the death events, an earlier delegate is removed first, so that one button
            // press does not call CreateBomb twice.
            if (eBossButton != nullptr)
            {
                GameEvents::remove_ButtonHandler(eBossButton);
            }
            for (const Managed::Method* method : Managed::GetObjectClass(this)->methods)
            {
                if (method->name == "CreateBomb")
                {
                    eBossButton = reinterpret_cast<ButtonEventHandler*>(
                        Managed::NewDelegate(Managed::ClassOf<ButtonEventHandler>(), this, method));
                }
            }
            GameEvents::add_ButtonHandler(eBossButton);
            JoinDeaths(this, eBossDeath, "CountDeaths");
            bFirstRun = true;
        }
        // CreateBomb sets this flag and ignores buttons while it is set, so at least a second
        // passes between two bombs.
        if (bBombCalled)
        {
            Tracker_BombReset += dt;
            if (Tracker_BombReset >= 1.0f)
            {
                Tracker_BombReset = 0.0f;
                bBombCalled = false;
            }
        }
    }

    // The completion text, chosen once when the end messages appear.
    MKIngame* session = MKMain::MKIngame;
    Message* complete = session != nullptr ? session->msgSpecialComplete : nullptr;
    if (complete != nullptr && complete->Visible && IsText(complete->Text, ""))
    {
        const PlayerStoredInfo* info = MKMain::PlayerInfo;
        int32_t result = 0;
        int32_t best = 0;
        bool lowerWins = false;
        // Without stored player info, or on a level that none of the names below match, known ends
        // up false and the text stays kSpecialShort whatever the result was.
        bool known = info != nullptr;
        if (Named(level, strNamePigeons))
        {
            result = special_score;
            best = known ? info->Special_FlayPigeonsScore : 0;
        }
        else if (Named(level, strNameSaws))
        {
            // Seconds, then thousandths of the stopped second, as the score check stores them; a
            // stored 0 s and 0 thousandths means no record yet.
            lowerWins = true;
            // Puts the time into one number so that two times can be compared directly: 12 s and a
            // timer of 0.5 give 12500, which beats a stored 13 s and 250 thousandths, 13250.
            result = Special_TimerSeconds * 1000 + int32_t(Special_Timer * 1000.0f);
            best = known ? info->Special_SawsSeconds * 1000 + info->Special_SawsTenths : 0;
            // With no record stored, the largest integer stands in for the best time, so that a
            // first finish counts as a record.
            if (best == 0)
            {
                best = INT32_MAX;
            }
        }
        else if (Named(level, strNameMass))
        {
            result = special_score;
            best = known ? info->Special_MassacreScore : 0;
        }
        else if (Named(level, strNameLaser))
        {
            result = special_score;
            best = known ? info->Special_LaserScore : 0;
        }
        else if (Named(level, strNameArena))
        {
            // Survival time in whole seconds: 2 minutes and 5 seconds compare as 125.
            result = Special_TimerMinutes * 60 + Special_TimerSeconds;
            best = known ? info->Special_RainMinutes * 60 + info->Special_RainSeconds : 0;
        }
        else if (Named(level, strNameBoss))
        {
            result = special_score;
            best = known ? info->Special_BossScore : 0;
        }
        else
        {
            known = false;
        }
        const char* text = SessionTexts::kSpecialShort;
        if (known && (lowerWins ? result < best : result > best))
        {
            text = SessionTexts::kSpecialRecord;
        }
        else if (known && !lowerWins && result == best)
        {
            text = SessionTexts::kSpecialEqual;
        }
        complete->Text = Managed::NewString(text);
        // Must follow the assignment of Text, because the width is measured from the words just
        // chosen.
        complete->Position.x = CentreX() - HalfWidth(complete->Font, complete->Text);
    }

    // The short timer lets the seconds run past 59 and shows fractions; the long one below carries
    // into minutes and shows none. If both are enabled the short one is used. The massacre is kept
    // out because its own block already moves Special_Timer, downwards.
    if (Special_TimerShortEnabled && !Special_TimerPaused && !Named(level, strNameMass))
    {
        Special_Timer += dt;
        Special_strTenths = HundredthsText(Special_Timer);
        if (Special_Timer >= 1.0f)
        {
            Special_TimerSeconds += 1;
            Special_Timer = 0.0f;
            Special_strSeconds = DecimalText(Special_TimerSeconds);
        }
    }
    else if (Special_TimerLongEnabled && !Special_TimerPaused)
    {
        Special_Timer += dt;
        if (Special_Timer >= 1.0f)
        {
            Special_TimerSeconds += 1;
            // Pads to two digits, so 7 becomes "07".
            Special_strSeconds =
                Managed::NewString((Special_TimerSeconds <= 9 ? std::string(SessionTexts::kZero) : "") +
                                   std::to_string(Special_TimerSeconds));
            Special_Timer = 0.0f;
        }
        // Going from 0:59, the step above makes the seconds 60 and this one turns them into 0 and
        // "00" and adds a minute, giving 1:00 within the same frame.
        if (Special_TimerSeconds > 59)
        {
            Special_TimerSeconds = 0;
            Special_strSeconds = Managed::NewString(SessionTexts::kDoubleZero);
            Special_TimerMinutes += 1;
            Special_strMinutes = DecimalText(Special_TimerMinutes);
        }
    }
}

// The death handler shared by every special level except the saw one. It looks at the current
// level's name to decide what a death means: a point if the death is of the right type, or the end
// of the run. Decoys and ghosts count for nothing.
void Ruleset::CountDeaths(Critter* critter, DeathType deathType)
{
    if (critter == nullptr || critter->IsDecoyCritter || critter->IsGhostObject)
    {
        return;
    }
    const Level* level = MKIngame::LevelCurrent;
    const auto score = [this]()
    {
        set_Special_Score(special_score + 1);
        Beep();
    };
    if (Named(level, strNamePigeons) && deathType == DeathType::Exploded)
    {
        score();
    }
    if (Named(level, strNameMass))
    {
        if (Special_TimerSeconds == 0 && IsText(Special_strTenths, SessionTexts::kDoubleZero))
        {
            // The time is up: a kill in the last frame does not count.
            Special_TimerPaused = true;
        }
        else
        {
            // A critter's death of whatever type sets a paused countdown going; the score below
            // asks for a chopped or zapped one.
            Special_TimerPaused = false;
            if (deathType == DeathType::Chopped || deathType == DeathType::Zapped)
            {
                score();
                Special_vecScore.x = CentreX() - HalfWidth(MKMain::Font48, Special_strScore);
            }
        }
    }
    // One death ends the arena run. Pausing the timer freezes the minutes and seconds that
    // UpdateSpecial then compares with the record.
    if (Named(level, strNameArena))
    {
        ShowEndMessages();
        Special_TimerPaused = true;
    }
    if (Named(level, strNameLaser) && deathType == DeathType::Zapped)
    {
        score();
    }
    // Once these messages are visible, CompleteShown makes NextBoss return early, so the score can
    // no longer rise through it.
    if (Named(level, strNameBoss))
    {
        ShowEndMessages();
    }
}

void Ruleset::CountDeathsSaw(Critter* critter, DeathType)
{
    if (critter == nullptr || critter->IsDecoyCritter || critter->IsGhostObject)
    {
        return;
    }
    // A death starts the clock while saws are left. After UpdateSpecial has emptied the list and
    // paused the timer, later deaths must not set it going again, or the finished time would
    // change.
    if (Tracker_ListofSaws != nullptr && Tracker_ListofSaws->Count() > 0)
    {
        Special_TimerPaused = false;
    }
    // Each death that counts brings a new critter to the middle of the title-safe area, so the
    // player still has one to use on the remaining saws.
    Critter* replacement = Critter::New(Rect(0.0f, 0.0f, 50.0f, 60.0f), 30);
    replacement->set_Position(MKMain::TITLESAFEAREA.center());
    AppendToCurrentLevel(replacement);
}

// Pressing a button drops a bomb from above the screen in the column of the light with the
// button's colour. Other alerts, and presses during the one-second wait, do nothing.
void Ruleset::CreateBomb(Button* button, ButtonAlert alert)
{
    const Level* level = MKIngame::LevelCurrent;
    if (button == nullptr || alert != ButtonAlert::Down || bBombCalled || level == nullptr ||
        level->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = objects->Count() - 1; k >= 0; --k)
    {
        const LevelObject* obj = (*objects)[k];
        if (obj != nullptr && obj->Kind == LevelObjectKind::ButtonLight && obj->ColorIndex == button->ColorIndex)
        {
            puBomb::New(Vector2(obj->get_Position().x, -64.0f), Vector2(0.0f, 0.0f));
            // Set only when a matching light was found, so a button whose colour has no light does
            // not start the wait.
            bBombCalled = true;
            return;
        }
    }
}

// Scores a point and brings in the next boss of a cycle of five. Tracker_BossNumber is the place
// in the cycle, with 0 for the time-bomb boss, and Tracker_BossRound counts the completed cycles.
void Ruleset::NextBoss()
{
    if (CompleteShown())
    {
        return;
    }
    set_Special_Score(special_score + 1);
    Beep();
    ++Tracker_BossNumber;
    // The defaults describe boss 0 and are what the switch's default branch relies on: after boss
    // 4 the number becomes 5, is set back to 0, and type and height keep these values.
    BossBotType type = BossBotType::Timebombs;
    float height = BossHeightBomb;
    switch (Tracker_BossNumber)
    {
        case 1:
            type = BossBotType::Buzzsaw;
            height = BossHeightSaw;
            break;
        case 2:
            type = BossBotType::Drill;
            height = BossHeightDrillZap;
            break;
        case 3:
            type = BossBotType::Flamethrower;
            height = BossHeightFlame;
            break;
        case 4:
            type = BossBotType::Zapper;
            height = BossHeightDrillZap;
            break;
        default:
            Tracker_BossNumber = 0;
            ++Tracker_BossRound;
            break;
    }
    const Target* target = MKIngame::TargetPlayer != nullptr && MKIngame::TargetPlayer->Length() > 0
                               ? (*MKIngame::TargetPlayer)[0]
                               : nullptr;
    // By this point the score and the place in the cycle have already moved on; without a target
    // just the new boss is left out.
    if (target == nullptr)
    {
        Missing(SessionTexts::kNameBoss, "target to place the next boss by");
        return;
    }
    BossBot* boss = BossBot::New(Rect(0.0f, 0.0f, 256.0f, 256.0f), 48);
    boss->BossType = type;
    boss->set_Position(Vector2(CentreX(), target->get_Position().y + height));
    AppendToCurrentLevel(boss);
}
} // namespace Game
