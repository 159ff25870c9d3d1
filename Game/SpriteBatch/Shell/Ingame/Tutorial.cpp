/*
 * Runs two text lessons, each tied to one level by name, that slide a line of advice in from the
 * left, wait for the player to do what it asks, then slide it out and bring in the next. Update
 * picks the lesson and calls UpdateTut1 or UpdateTut2, which watch the current step's goal and
 * call Nudge when it is met. Both lessons share vecXOffset, which doubles as the state of the
 * slide: negative means coming in, zero means at rest, positive means leaving. They also share the
 * three timers, whose meaning changes with the step, so ResetTimers has to run between steps. The
 * texts are built once the main menu is reached, and drawing is skipped until then.
 */
#include "Game/SpriteBatch/Shell/Ingame/Tutorial.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Input/KeyCodes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <string>

namespace Game
{
Tutorial* Tutorial::Instance = nullptr;
// True from the start of the second lesson until its first message box shows, and cleared again by
// a restart.
bool Tutorial::DisallowPreview = false;

namespace
{
using VorlaEngine::Vector2;

constexpr int32_t kRightMouse = 324;
// Lesson one's step goals.
constexpr float kHoldSeconds = 0.5f;
// Total sideways travel, with movement in both directions added up, not the distance from the
// starting point.
constexpr float kDragPixels = 256.0f;
constexpr float kAimScale = 0.33f;
constexpr float kAimSeconds = 0.67f;
// Counted per captured critter: with two captured at once the timer gains twice the frame time, so
// the goal is met after about 0.34 seconds.
constexpr float kCaptureSeconds = 0.67f;
constexpr float kTut1NudgeDelay = 3.0f;
constexpr float kTut2NudgeDelay = 6.0f;

// Each line with the text its red span starts at and the text it ends with. The lines that name a
// key are made from the key's name between their two parts.
struct LessonLine
{
    // Null marks a line that FillLines builds around a key name. Such a row takes its table's one
    // lead and tail.
    const char* text;
    const char* start;
    const char* end;
};

// The row index is the step number in iTut1, so the order here must match the cases in UpdateTut1.
// Row 0 has no goal and leaves through the delayed nudge; the last row has no goal either and
// stays.
constexpr LessonLine kTut1[Tutorial::kTut1Lines] = {
    {"Click a critter and drag it to pick it up.", "Click", "drag it"},
    {nullptr, nullptr, "mouse button"},
    {"Drag the critter back and forth to swing it.", "back", "forth"},
    {"Pull back to aim: the arrow shows where it will fly.", "Pull", "aim"},
    {"Fling a critter into the exit elevator.", "exit", "elevator"},
    {"Well done! Save the others to finish the room.", "Save", "others"},
};
constexpr const char* kHoldLead = "While dragging, hold ";
constexpr const char* kHoldTail = " or the right mouse button to keep the critter still.";
constexpr const char* kHoldStartTail = " or";

// Indexed by iTut2 and tied to the cases in UpdateTut2 in the same way.
constexpr LessonLine kTut2[Tutorial::kTut2Lines] = {
    {"Some rooms keep their secrets behind walls.", "secrets", "walls"},
    {"Click an info point to read what it says.", "info", "point"},
    {nullptr, nullptr, "preview"},
    {"Save a critter to open the way out.", "Save", "critter"},
    {"You are ready for the campaign!", "ready", "campaign"},
};
constexpr const char* kPreviewLead = "Press ";
constexpr const char* kPreviewTail = " to preview where your flick goes.";
// Joined to the key name to form the start of the red span. With a key named P the start is "P
// to", which does not also match the P of "Press".
constexpr const char* kPreviewStartTail = " to";

Managed::ArrayOf<Managed::String*>* Texts(int32_t count)
{
    return reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(Managed::NewArray(Managed::GetCorlib().string, count));
}

std::string KeyName(VorlaEngine::KeyCode key)
{
    return KeyToString(int32_t(key)).c_str();
}

// Without a loaded font the text is kept unwrapped and the width is ignored.
Managed::String* Wrapped(const std::string& text, float width)
{
    Managed::String* line = Managed::NewString(text);
    return MKMain::Font36 != nullptr ? MKMain::Formatstring(line, MKMain::Font36, width) : line;
}

// Compares the text, not the pointers. A missing level or a null name on either side counts as no
// match, even when both are null.
bool Named(Level* level, Managed::String* name)
{
    return level != nullptr && level->Name != nullptr && name != nullptr &&
           Managed::StringView(level->Name) == Managed::StringView(name);
}

// Checks the class before the cast, so a level whose ruleset is of another kind gives null and
// callers must test for it.
Ruleset* RulesOf(Level* level)
{
    return level != nullptr && level->Ruleset != nullptr &&
                   Managed::IsInstanceOf(level->Ruleset, Managed::ClassOf<Ruleset>())
               ? reinterpret_cast<Ruleset*>(level->Ruleset)
               : nullptr;
}

bool Shown(Message* message)
{
    return message != nullptr && message->Visible;
}

// Preview counts as play, so the second lesson keeps running while the player uses the preview it
// teaches.
bool InLevelPlay()
{
    return MKMain::GameState == GameState::Ingame || MKMain::GameState == GameState::Preview;
}

// The level must not be null; a null list or null entries are skipped. The count is read again on
// each pass, so the loop follows a list that changes length during a callback.
template <class Each>
void ForEachOfKind(Level* level, LevelObjectKind kind, Each each)
{
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i)
    {
        LevelObject* object = (*objects)[i];
        if (object != nullptr && object->Kind == kind)
        {
            each(object);
        }
    }
}
} // namespace

void Tutorial::Construct(Tutorial* self)
{
    self->SwooshSpeed = 512.0f;
    self->Tut1Width = 512.0f;
    self->Tut1Pos = Vector2(128.0f, 128.0f);
    self->Tut2Width = 512.0f;
    self->Tut2Pos = Vector2(256.0f, 256.0f);
    self->strLevel1 = Managed::NewString(kLevel1);
    self->strLevel2 = Managed::NewString(kLevel2);
    // A step of -1 means the lesson has not begun; the first update in the matching level turns it
    // into 0.
    self->iTut1 = -1;
    self->iTut2 = -1;
    self->vecXOffset = Vector2(0.0f, 0.0f);
}

void Tutorial::Start()
{
    Instance = this;
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(ActuallyStart().ToObject()));
}

Managed::Coroutine Tutorial::ActuallyStart()
{
    // Waits a frame at a time for the main menu. FillLines reads the player options and the font
    // from MKMain; without them it would leave the key names blank and the lines unwrapped.
    while (MKMain::Instance == nullptr || MKMain::GameState != GameState::MainMenu)
    {
        co_yield nullptr;
    }
    FillLines();
}

// Key names are copied into the texts here, so a key rebound afterwards does not show until this
// runs again. The three arrays of a lesson are filled together with equal length, which
// SlideAndDraw relies on when it checks just the first.
void Tutorial::FillLines()
{
    PlayerOptionsInfo* options = MKMain::PlayerOptions;
    const std::string hold = options != nullptr ? KeyName(options->KeyHold) : "";
    const std::string preview = options != nullptr ? KeyName(options->KeyPreview) : "";
    strTut1 = Texts(kTut1Lines);
    strTut1Highlights = Texts(kTut1Lines);
    strTut1Endlights = Texts(kTut1Lines);
    for (int32_t i = 0; i < kTut1Lines; ++i)
    {
        // With a key named X the line reads "While dragging, hold X or the right mouse button to
        // keep the critter still.", and its red span runs from "X or" to "mouse button".
        const bool keyed = kTut1[i].text == nullptr;
        (*strTut1)[i] = Wrapped(keyed ? kHoldLead + hold + kHoldTail : kTut1[i].text, Tut1Width);
        (*strTut1Highlights)[i] = Managed::NewString(keyed ? hold + kHoldStartTail : kTut1[i].start);
        (*strTut1Endlights)[i] = Managed::NewString(kTut1[i].end);
    }
    strTut2 = Texts(kTut2Lines);
    strTut2Highlights = Texts(kTut2Lines);
    strTut2Endlights = Texts(kTut2Lines);
    for (int32_t i = 0; i < kTut2Lines; ++i)
    {
        const bool keyed = kTut2[i].text == nullptr;
        (*strTut2)[i] = Wrapped(keyed ? kPreviewLead + preview + kPreviewTail : kTut2[i].text, Tut2Width);
        (*strTut2Highlights)[i] = Managed::NewString(keyed ? preview + kPreviewStartTail : kTut2[i].start);
        (*strTut2Endlights)[i] = Managed::NewString(kTut2[i].end);
    }
}

void Tutorial::Update()
{
    MKIngame* ingame = MKMain::MKIngame;
    Level* level = MKIngame::LevelCurrent;
    const bool playing = ingame != nullptr && level != nullptr && InLevelPlay();
    // Before step 1 the second level's colored objects are painted over and its critters hidden.
    // This sits ahead of the restart check so that it also holds during a transition. UpdateTut2
    // shows the critters again at step 2.
    if (playing && Named(level, strLevel2) && iTut2 < 1)
    {
        ForEachOfKind(level, LevelObjectKind::LevelColoredObject, [](LevelObject* o) { o->Color = MKHUD::cBlackA0; });
        ForEachOfKind(level, LevelObjectKind::Critter, [](LevelObject* o) { o->Visible = false; });
    }
    // The cover transition stands for its renderer being drawn.
    const bool restarting =
        Transition::IsTransitioning ||
        (ingame != nullptr && level != nullptr && (Shown(ingame->msgEverythingDied) || Shown(ingame->msgResetLevel)));
    // Both lessons go back to -1 for as long as the cover or one of the two messages shows, so the
    // lesson starts over from its first line afterwards. The pending nudge is dropped too, or it
    // would push out the new first line early.
    if (restarting)
    {
        iTut1 = -1;
        iTut2 = -1;
        nudgeDelay = 0.0f;
        ResetTimers();
        DisallowPreview = false;
        return;
    }
    // Counts down even outside play. A nudge that falls due then leaves the offset at 1, and the
    // line starts to leave when play resumes. Setting the delay to zero first makes it fire once.
    if (nudgeDelay > 0.0f)
    {
        nudgeDelay -= VorlaEngine::Time::get_deltaTime();
        if (nudgeDelay <= 0.0f)
        {
            nudgeDelay = 0.0f;
            Nudge();
        }
    }
    // Returning here keeps the steps as they are. They go back to -1 below just when play is in a
    // level with another name.
    if (!playing)
    {
        return;
    }
    if (Named(level, strLevel1))
    {
        UpdateTut1();
    }
    else
    {
        iTut1 = -1;
    }
    if (Named(level, strLevel2))
    {
        UpdateTut2();
    }
    else
    {
        iTut2 = -1;
    }
}

void Tutorial::UpdateTut1()
{
    Level* level = MKIngame::LevelCurrent;
    const float dt = VorlaEngine::Time::get_deltaTime();
    if (iTut1 == -1)
    {
        // Puts the line's left edge one full width left of the screen's origin: -512 - 128 = -640
        // with the default values. At 512 pixels a second it takes 1.25 seconds to come to rest.
        vecXOffset.x = -Tut1Width - Tut1Pos.x;
        iTut1 = 0;
        NudgeLater(kTut1NudgeDelay);
    }
    // Goals are watched while the line is arriving or at rest. Nudge makes the offset positive,
    // which closes this gate, so a goal cannot fire twice for one step.
    if (vecXOffset.x <= 0.0f)
    {
        PhysObject* dragged = (*MKIngame::get_lvlDragObject())[0];
        switch (iTut1)
        {
            case 1:
            {
                PlayerOptionsInfo* options = MKMain::PlayerOptions;
                const bool holding = VorlaEngine::Input::GetKeyInt(kRightMouse) ||
                                     (options != nullptr && VorlaEngine::Input::GetKey(options->KeyHold));
                // The hold must be unbroken: letting go of the critter or the key sends the timer
                // back to zero.
                if (dragged != nullptr && holding)
                {
                    timer += dt;
                    if (timer >= kHoldSeconds)
                    {
                        ResetTimers();
                        Nudge();
                    }
                }
                else
                {
                    ResetTimers();
                }
                break;
            }
            case 2:
                if (dragged != nullptr)
                {
                    const float x = dragged->get_Position().x;
                    // The first sample has no earlier position to compare with, so it just records
                    // x; otherwise the distance from zero would count as travel. For x of 100,
                    // 160, then 120 the timer gains 0, 60 and 40, giving 100 of the 256 needed.
                    if (dragTracked)
                    {
                        timer += std::fabs(x - timer3);
                    }
                    dragTracked = true;
                    timer2 = x;
                    timer3 = x;
                    if (timer >= kDragPixels)
                    {
                        Nudge();
                        ResetTimers();
                    }
                }
                break;
            case 3:
                // Time adds up across separate pulls, since dropping below the scale does not
                // clear the timer.
                if (MKIngame::fArrowScale[0] > kAimScale)
                {
                    timer += dt;
                }
                if (timer > kAimSeconds)
                {
                    Nudge();
                    ResetTimers();
                }
                break;
            case 4:
                ForEachOfKind(level, LevelObjectKind::Critter,
                              [&](LevelObject* o)
                              {
                                  if (o->Captured)
                                  {
                                      timer += dt;
                                  }
                              });
                if (timer > kCaptureSeconds)
                {
                    Nudge();
                    ResetTimers();
                }
                break;
            default:
                break;
        }
    }
    // The elevator is off for steps 0 to 2 and on for 3 and 4, set anew each frame. From step 5 on
    // its state is left alone.
    if (level->Elevator1 != nullptr && iTut1 < 5)
    {
        level->Elevator1->Enabled = iTut1 >= 3;
    }
    SlideAndDraw(iTut1, Tut1Width, Tut1Pos, strTut1, strTut1Highlights, strTut1Endlights, kTut1Lines);
}

void Tutorial::UpdateTut2()
{
    Level* level = MKIngame::LevelCurrent;
    if (iTut2 == -1)
    {
        vecXOffset.x = -Tut2Width - Tut2Pos.x;
        iTut2 = 0;
        NudgeLater(kTut2NudgeDelay);
        DisallowPreview = true;
    }
    Ruleset* rules = RulesOf(level);
    const bool boxOpen = MKHUD::MessageBoxOpen;
    // A step's goal is looked for only while its line is not leaving, so it nudges once.
    const bool resting = vecXOffset.x <= 0.0f;
    switch (iTut2)
    {
        case 1:
        {
            // Repeated on each frame of step 1 without an open box, so the breakable objects are
            // destroyed and queued for removal as soon as this step is reached.
            if (!boxOpen)
            {
                ForEachOfKind(level, LevelObjectKind::LevelBreakableObject,
                              [](LevelObject* o)
                              {
                                  static_cast<LevelBreakableObject*>(o)->Destroy();
                                  o->ScheduleRemoval = true;
                              });
            }
            MessageBox* box = MKHUD::get_CurrentMessageBox();
            MKIngame* ingame = MKMain::MKIngame;
            // The pause box does not count as reading an info point. Since a box is open when the
            // goal is met, Nudge usually stays silent, and the line starts to move after the box
            // closes.
            if (resting && box != nullptr && box->get_Visible() && (ingame == nullptr || box != ingame->mboxPause))
            {
                ResetTimers();
                Nudge();
                DisallowPreview = false;
            }
            break;
        }
        case 2:
        {
            PlayerOptionsInfo* options = MKMain::PlayerOptions;
            if (resting && options != nullptr && VorlaEngine::Input::GetKeyDown(options->KeyPreview))
            {
                ResetTimers();
                // Must come after ResetTimers, which zeroes timer3. From here timer3 holds the
                // elevator's y at the key press, not a time.
                timer3 = level->Elevator1 != nullptr ? level->Elevator1->get_Position().y : 0.0f;
                Nudge();
            }
            break;
        }
        case 3:
            // Asks for exactly zero, so the line has to finish arriving even if the critter was
            // saved earlier. The test works because Slide clamps the arriving offset to 0.
            if (rules != nullptr && rules->Tracker_FirstCritterSaved && vecXOffset.x == 0.0f)
            {
                ResetTimers();
                Nudge();
            }
            break;
        default:
            break;
    }

    // Adds one saved critter when the elevator's y falls below the value noted at step 2. timer2
    // serves as a latch here: once it is 1 the count is not raised again until ResetTimers clears
    // it.
    if (level->Elevator1 != nullptr && timer3 > level->Elevator1->get_Position().y && timer2 == 0.0f)
    {
        timer2 = 1.0f;
        if (rules != nullptr)
        {
            rules->set_Tracker_CrittersSaved(rules->get_Tracker_CrittersSaved() + 1);
        }
    }
    // An open box holds the slide and the elevator switch still, while the goals above are still
    // checked.
    if (boxOpen)
    {
        return;
    }
    // The elevator is on during step 3 alone; at step 4 it keeps the state it had.
    if (level->Elevator1 != nullptr && iTut2 <= 3)
    {
        level->Elevator1->Enabled = iTut2 == 3;
    }
    // Takes the colored objects out of play and reveals the critters behind them. It is applied
    // again on each frame of the step, and nothing here reverses it for later steps.
    if (iTut2 == 2)
    {
        ForEachOfKind(level, LevelObjectKind::LevelColoredObject,
                      [](LevelObject* o)
                      {
                          o->Enabled = false;
                          o->IsSolidObject = false;
                          o->CollisionRules = CollisionRules::Intangible;
                      });
        ForEachOfKind(level, LevelObjectKind::Critter, [](LevelObject* o) { o->Visible = true; });
    }
    SlideAndDraw(iTut2, Tut2Width, Tut2Pos, strTut2, strTut2Highlights, strTut2Endlights, kTut2Lines);
}

// Ends the current line: any positive offset tells Slide to move it out, and 1 is just enough to
// leave the resting value of 0. The step itself changes later, when the line has gone.
void Tutorial::Nudge()
{
    vecXOffset.x = 1.0f;
    if (!MKHUD::MessageBoxOpen)
    {
        MenuSounds::Play(AudioManager::sndMenuMove);
    }
}

void Tutorial::ResetTimers()
{
    timer3 = 0.0f;
    timer = 0.0f;
    timer2 = 0.0f;
    dragTracked = false;
}

// The step is a reference to iTut1 or iTut2, so the lesson advances from in here. At rest, with an
// offset of 0, neither branch runs.
void Tutorial::Slide(int32_t& step, float width, Vector2 pos)
{
    const float move = SwooshSpeed * VorlaEngine::Time::get_deltaTime();
    if (vecXOffset.x < 0.0f)
    {
        // Clamped so that a long frame cannot carry the line past rest; a positive result would be
        // taken as leaving and would skip the step.
        vecXOffset.x = std::fmin(vecXOffset.x + move, 0.0f);
    }
    else if (vecXOffset.x > 0.0f)
    {
        vecXOffset.x += move;
        if (vecXOffset.x >= kSlideEnd)
        {
            ++step;
            // Starts the next line off the left edge, which makes the offset negative and so
            // begins its arrival on the next update.
            vecXOffset.x = -width - pos.x;
            MenuSounds::Play(AudioManager::sndMenuMove);
        }
    }
}

void Tutorial::SlideAndDraw(int32_t& step, float width, Vector2 pos, Managed::ArrayOf<Managed::String*>* lines,
                            Managed::ArrayOf<Managed::String*>* starts, Managed::ArrayOf<Managed::String*>* ends,
                            int32_t count)
{
    // Tested again here because a box may have opened since the caller started; the line is
    // neither moved nor drawn behind it.
    if (MKHUD::MessageBoxOpen)
    {
        return;
    }
    Slide(step, width, pos);
    // Checked after Slide, which may have just raised the step. The lines are null until FillLines
    // has run, and the array's own length is checked as well as the expected count.
    if (lines == nullptr || step < 0 || step >= count || step >= lines->Length())
    {
        return;
    }
    DrawLine(MKIngame::LevelCurrent, pos, (*lines)[step], (*starts)[step], (*ends)[step]);
}

void Tutorial::DrawLine(Level* level, Vector2 pos, Managed::String* line, Managed::String* start, Managed::String* end)
{
    Ruleset* rules = RulesOf(level);
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    // These checks come before the batch is begun, so an early return never leaves it open. The
    // text also goes away once the elevator has departed.
    if ((rules != nullptr && rules->Tracker_ElevatorDeparted) || batch == nullptr || MKMain::Font36 == nullptr ||
        line == nullptr)
    {
        return;
    }
    const Vector2 at(pos.x + vecXOffset.x, pos.y + vecXOffset.y);
    MKMain::BeginSpritebatch();
    if (MKMain::MKHUD != nullptr)
    {
        // The outline goes first so that the white and red text lands on top of it.
        MKMain::MKHUD->DrawOutline(MKMain::Font36, line, at, MKHUD::cBlack, 1.0f);
    }
    batch->Drawstring(MKMain::Font36, MKHUD::AddRichColor(line, start, end, VorlaEngine::Color::red()), at,
                      MKHUD::cWhite);
    batch->End();
}

// Drops the pointer to the old object and lifts the preview block, so neither carries over when
// the game's statics are reset.
void Tutorial::ResetStatics()
{
    Instance = nullptr;
    DisallowPreview = false;
}

namespace
{
using T = Tutorial;

// Registration runs during static initialization. The fields and methods are published under the
// names given as strings, so renaming a C++ member does not change its managed name. Helpers such
// as UpdateTut1 and Slide are left out because they are called directly from C++.
Managed::Class* const s_Tutorial = Managed::ClassBuilder<T>(kGameImage, "Game", "Tutorial")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .StaticField<T*>("Instance", &T::Instance)
                                       .Field<&T::SwooshSpeed>("SwooshSpeed")
                                       .Field<&T::Tut1Width>("Tut1Width")
                                       .Field<&T::Tut1Pos>("Tut1Pos")
                                       .Field<&T::Tut2Width>("Tut2Width")
                                       .Field<&T::Tut2Pos>("Tut2Pos")
                                       .Field<&T::strLevel1>("strLevel1")
                                       .Field<&T::strLevel2>("strLevel2")
                                       .Field<&T::strTut1>("strTut1")
                                       .Field<&T::strTut1Highlights>("strTut1Highlights")
                                       .Field<&T::strTut1Endlights>("strTut1Endlights")
                                       .Field<&T::iTut1>("iTut1")
                                       .Field<&T::strTut2>("strTut2")
                                       .Field<&T::strTut2Highlights>("strTut2Highlights")
                                       .Field<&T::strTut2Endlights>("strTut2Endlights")
                                       .Field<&T::iTut2>("iTut2")
                                       .Field<&T::vecXOffset>("vecXOffset")
                                       .Field<&T::timer>("timer")
                                       .Field<&T::timer2>("timer2")
                                       .Field<&T::timer3>("timer3")
                                       .Field<&T::dragTracked>("dragTracked", Managed::kFieldPrivate)
                                       .Field<&T::nudgeDelay>("nudgeDelay", Managed::kFieldPrivate)
                                       .StaticField<bool>("DisallowPreview", &T::DisallowPreview)
                                       .Constructor<&T::Construct>()
                                       .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                       .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                       .Method<&T::Nudge>("Nudge")
                                       .Method<&T::ResetTimers>("ResetTimers")
                                       .Method<&T::get_SwooshingOut>("get_SwooshingOut")
                                       .Register();

// Hands ResetStatics to the reset mechanism; a static added to the class needs its own line in
// that method to be cleared as well.
const GameStaticsReset s_TutorialReset(&Tutorial::ResetStatics);
} // namespace
} // namespace Game
