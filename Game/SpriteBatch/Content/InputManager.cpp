/*
 * Does the per-frame input work that spans several screens: it places the About box's link areas,
 * marks the HUD messages that were clicked and drives the developer console. Update runs these
 * steps in turn, and all three read the HUD's current message box, which the console step may
 * change. A console command goes from the text box into DebugCommand, is lower-cased and is then
 * offered to each row of a table of words and actions. The static values are registered with the
 * managed class and go back to their start values between games.
 */
#include "Game/SpriteBatch/Content/InputManager.h"

#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/Point.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/PCOperations.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/NumberParsing.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Input.h"

#include <cstdint>
#include <string_view>

namespace Game
{
bool InputManager::RecentChange = false;
// Null until the first Update builds the box with the shell's font. UpdateConsole recognises the
// console by comparing the HUD's current box with this pointer.
MessageBox* InputManager::mboxCommand = nullptr;
// Null or a length of 0 means that no command is waiting.
Managed::String* InputManager::DebugCommand = nullptr;
bool InputManager::ShowWaterMask = true;

namespace
{
using VorlaEngine::Input;

// The key codes of the keys the console reads: a letter's code is its lower-case character.
constexpr int32_t kBackQuoteKey = 96;
constexpr int32_t kMessageBoxWidth = 512;
constexpr int32_t kMessageBoxHeight = 256;
// The About box shows its links on this image.
constexpr int32_t kAboutLinksImage = 2;

bool IsLetterKey(char16_t key)
{
    // Only a to z pass, so a zero or an upper-case character counts as an unset key.
    return key >= u'a' && key <= u'z';
}

// Both settings are checked as letters before the engine is asked, so one unset key is enough to
// keep the console locked.
bool ChordHeld()
{
    const InputManager::Settings& settings = InputManager::GetSettings();
    return IsLetterKey(settings.ChordFirst) && IsLetterKey(settings.ChordSecond) &&
           Input::GetKeyInt(settings.ChordFirst) && Input::GetKeyInt(settings.ChordSecond);
}

void Toggle(bool& flag)
{
    flag = !flag;
}

// An exact row compares the whole command; a prefix row needs more than prefix + 1 characters,
// compares the prefix and reads a 16-bit number from `numberAt` on.
struct ConsoleRow
{
    // Must be written in lower case, because RunDebugCommand lower-cases the command before it is
    // compared.
    std::u16string_view word;
    bool prefix;
    // Index in the command at which the number's text starts. "bosslife" has 8 letters and its row
    // says 9, so "bosslife 50" yields "50", past the space.
    int32_t numberAt;
    // An exact row fills this pointer and a prefix row fills withNumber. RunRow picks one by the
    // prefix flag without a null check, so a new row must fill the one that matches its flag.
    void (*exact)();
    void (*withNumber)(int16_t);
};

// Takes the parsed number and ignores it, so the rows that use it are recognised but change
// nothing.
void DropNumber(int16_t) {}

// The current level's objects; null without a level.
Managed::List<LevelObject*>* CurrentObjects()
{
    return MKIngame::LevelCurrent != nullptr ? MKIngame::LevelCurrent->ListAllObjects : nullptr;
}

// The last object of the kind in the current level's list order; null when there is none.
LevelObject* LastOfKind(LevelObjectKind kind)
{
    Managed::List<LevelObject*>* objects = CurrentObjects();
    LevelObject* last = nullptr;
    for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i)
    {
        LevelObject* object = (*objects)[i];
        if (object != nullptr && object->Kind == kind)
        {
            // There is no early return: a later match replaces an earlier one, so with matches at
            // 2 and 7 the object at 7 is the result.
            last = object;
        }
    }
    return last;
}

// Every elevator is switched on; the last one takes the living critters: a switched-on critter that
// is not permanent dies by it and a switched-off one is moved into it. Without a level or an elevator
// nothing happens.
void EmptyLevelIntoElevator()
{
    Managed::List<LevelObject*>* objects = CurrentObjects();
    if (objects == nullptr)
    {
        return;
    }
    LevelObject* elevator = nullptr;
    // This pass has to end before the critters are handled, because the last elevator is known
    // only after the whole list has been walked.
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        LevelObject* object = (*objects)[i];
        if (object != nullptr && object->Kind == LevelObjectKind::Elevator)
        {
            object->Enabled = true;
            elevator = object;
        }
    }
    if (elevator == nullptr)
    {
        return;
    }
    // The count is read again on each pass, so the index stays within the list should its length
    // change while critters are killed.
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        LevelObject* object = (*objects)[i];
        if (object == nullptr || object->Kind != LevelObjectKind::Critter)
        {
            continue;
        }
        if (!object->Enabled)
        {
            object->set_Position(elevator->get_Position());
        }
        else if (!object->Permanent)
        {
            // The kind test at the top of the loop is what makes this downcast valid.
            static_cast<Critter*>(object)->Kill(DeathType::Impaled, elevator);
        }
    }
}

// Loads every campaign level in turn, as the campaign would, and lets each go again.
void LoadEveryCampaignLevel()
{
    Managed::List<Managed::String*>* names = MKMainMenu::SPCampaignShadowList;
    for (int32_t i = 0; names != nullptr && i < names->Count(); ++i)
    {
        // The level is left in LevelRetrieved, so RetrieveLevelSP has to follow before the next
        // name is scheduled.
        StorageHandler::ScheduleLoadLevel((*names)[i], LoadLevelType::Campaign, false);
        // The load is done when the call returns, so the flag is already clear.
        Level* level = nullptr;
        // Taking the level also clears the handler's reference to it, and the local pointer ends
        // with this pass, so no level is held on to here.
        StorageHandler::RetrieveLevelSP(level);
    }
}

VorlaEngine::Vector2 ScreenCentre()
{
    return MKMain::SCREENAREA.center();
}

// Each row is tested on its own and a match does not end the search, so two rows with the same
// word would both run. An exact word must equal the whole command: "bloom" toggles, "bloom" with a
// trailing space does not.
const ConsoleRow kConsoleRows[] = {
    {u"safearea", false, 0, [] { Toggle(MKHUD::ShowTitleSafeArea); }, nullptr},
    {u"fluids", false, 0, [] { Toggle(FluidManager::Debugging); }, nullptr},
    {u"elevator", false, 0, &EmptyLevelIntoElevator, nullptr},
    {u"watermask", false, 0, [] { Toggle(InputManager::ShowWaterMask); }, nullptr},
    {u"loadcampaign", false, 0, &LoadEveryCampaignLevel, nullptr},
    {u"bloom", false, 0,
     []
     {
         // Without a loaded options record the command does nothing. Only the record in memory
         // changes; no save is asked for here.
         if (MKMain::PlayerOptions != nullptr)
         {
             Toggle(MKMain::PlayerOptions->BloomEnabled);
         }
     },
     nullptr},
    {u"boxes", false, 0, [] { Toggle(MKHUD::ShowBoundingBoxes); }, nullptr},
    {u"fadein", false, 0,
     []
     {
         if (MKIngame::LevelCurrent != nullptr && MKMain::ParticleManager != nullptr)
         {
             MKMain::ParticleManager->CreateFX_TestFadeIn(ScreenCentre());
         }
     },
     nullptr},
    {u"mousemove", false, 0, [] { Toggle(MKIngame::UseMouseToMove); }, nullptr},
    {u"setcritterssaved", true, 17, nullptr,
     [](int16_t value)
     {
         MKMain::set_PlayerCrittersSaved(value);
     }},
    {u"mouserecent", false, 0, [] { MKIngame::IgnoreRecentMouseMovement = false; }, nullptr},
    {u"noop", false, 0, [] {}, nullptr},
    {u"vol_m", true, 5, nullptr, &DropNumber},
    {u"vol_s", true, 5, nullptr, &DropNumber},
    {u"vol_v", true, 5, nullptr, &DropNumber},
    {u"difficulty", true, 11, nullptr, &DropNumber},
    {u"bosslife", true, 9, nullptr,
     [](int16_t value)
     {
         if (LevelObject* boss = LastOfKind(LevelObjectKind::BossBot))
         {
             boss->HP = value;
         }
     }},
    {u"bosshit", false, 0,
     []
     {
         if (LevelObject* boss = LastOfKind(LevelObjectKind::BossBot))
         {
             // HP is set to 1 first, so the hit that follows starts from that value and not from
             // the boss's present health.
             boss->HP = 1.0f;
             static_cast<BossBot*>(boss)->TakeDamage();
         }
     },
     nullptr},
    {u"waterballoon", false, 0, [] { puWaterBalloon::New(ScreenCentre(), VorlaEngine::Vector2(0.0f, 0.0f)); }, nullptr},
};

// Tests one row and runs its action on a match. The command and the text must be the same string:
// words are compared on the view, the number is cut out of the managed string.
void RunRow(const ConsoleRow& row, Managed::String* command, std::u16string_view text)
{
    if (!row.prefix)
    {
        if (text == row.word)
        {
            row.exact();
        }
        return;
    }
    // The command must be at least two characters longer than the word. For "bosslife" the length
    // has to exceed 9: "bosslife 5" has 10 and passes, while "bosslife " has 9 and is refused
    // before the substring is taken.
    if (text.size() <= row.word.size() + 1 || text.substr(0, row.word.size()) != row.word)
    {
        return;
    }
    int16_t number = 0;
    try
    {
        number = Managed::ParseInt16(Managed::StringSubstring(command, row.numberAt));
    }
    catch (const Managed::ManagedException&)
    {
        // A text that is not a 16-bit number, such as "abc" or 40000, which is above 32767, makes
        // the row do nothing.
        return;
    }
    row.withNumber(number);
}

// Tests the position only; both callers check for themselves that the mouse button went down in
// this frame.
bool ClickedAt(const VorlaEngine::Rect& area)
{
    return Extensions::MyExtensions::Contains2(area, MKMain::MousePoint);
}

// The address is read from the settings at the click, so a changed setting takes effect at once.
// The index must be 0 to 2, as the array access does not check it.
Managed::String* LinkAddress(size_t index)
{
    return Managed::NewString(InputManager::GetSettings().LinkAddresses[index]);
}
} // namespace

InputManager::Settings& InputManager::GetSettings()
{
    // Built on the first call, so the settings can already be used from another file's static
    // initialiser.
    static Settings settings;
    return settings;
}

void InputManager::Construct(InputManager* self)
{
    // Only the sizes count here; the zero positions are overwritten in each frame in which a
    // message box is shown.
    self->AboutLink1 = VorlaEngine::Rect(0.0f, 0.0f, 142.0f, 32.0f);
    self->AboutLink2 = VorlaEngine::Rect(0.0f, 0.0f, 170.0f, 32.0f);
    self->AboutLink3 = VorlaEngine::Rect(0.0f, 0.0f, 286.0f, 32.0f);
}

void InputManager::Start()
{
    MKMain::InputManager = this;
}

void InputManager::StoreMouseInputStates()
{
    const VorlaEngine::Vector3 mouse = Input::get_mousePosition();
    const VorlaEngine::Vector2 scale = MKMain::get_ScreenMatrixMultiplier();
    // Division by the screen scale gives design pixels: a pointer at 960 with a scale of 1.5 lands
    // on 640. Both scale components must be non-zero.
    MKMain::MousePoint = Point(static_cast<int32_t>(mouse.x / scale.x), static_cast<int32_t>(mouse.y / scale.y));
    // Both points are made equal, so a comparison of the two right after this call sees no
    // movement.
    MKMain::OldMousePoint = MKMain::MousePoint;
}

void InputManager::CorrectVelocityInput(VorlaEngine::Vector2& velocity)
{
    // Only an exact zero in both components is replaced; a very small aim keeps its direction and
    // length.
    if (velocity.x == 0.0f && velocity.y == 0.0f)
    {
        velocity = VorlaEngine::Vector2(0.0f, -1.0f);
    }
}

void InputManager::StoreInputStates()
{
    RecentChange = true;
}

bool InputManager::EnterDown()
{
    constexpr int32_t kReturn = 13;
    constexpr int32_t kKeypadEnter = 271;
    return VorlaEngine::Input::GetKeyDownInt(kKeypadEnter) || VorlaEngine::Input::GetKeyDownInt(kReturn);
}

// The desktop's pointer belongs to the player, so it stays where it is.
void InputManager::CenterMouseOnButton(CommandButton*) {}

void InputManager::Update()
{
    // Tested in each frame, so the box is built on the first one and again after the reset has
    // cleared the pointer.
    if (mboxCommand == nullptr)
    {
        mboxCommand = MessageBox::New(Managed::NewString(GetSettings().ConsolePrompt), MKMain::Font24,
                                      MessageBoxPrompt::OkayAndCancel, kMessageBoxWidth, kMessageBoxHeight);
    }
    PlaceAndFollowAboutLinks();
    MKHUD::OldState = MKMain::GameState;
    // Copies the stored point without reading the engine; in this class only StoreMouseInputStates
    // does that.
    MKMain::OldMousePoint = MKMain::MousePoint;
    UpdateMessageClicks();
    // Runs last because opening or closing the console changes the current message box, which the
    // link and message steps read; they see the change in the next frame.
    UpdateConsole();
}

void InputManager::PlaceAndFollowAboutLinks()
{
    MessageBox* box = MKHUD::CurrentMessageBox;
    if (box == nullptr)
    {
        return;
    }
    // The areas follow whichever box is shown, not just the About box. A box at 100, 50 puts the
    // second link at 126, 404.
    const float x = box->DrawRectFront.x() + 26.0f;
    const float y = box->DrawRectFront.y();
    AboutLink1.set_x(x);
    AboutLink1.set_y(y + 321.0f);
    AboutLink2.set_x(x);
    AboutLink2.set_y(y + 354.0f);
    AboutLink3.set_x(x);
    AboutLink3.set_y(y + 386.0f);
    // A click counts only while the About box shows its links image, and only in the frame in
    // which the button goes down, so holding the button opens one page.
    if (MKMain::MKMainMenu == nullptr || box != MKMain::MKMainMenu->mboxInAbout ||
        box->TexCurrentImage != kAboutLinksImage || !Input::GetMouseButtonDown(0))
    {
        return;
    }
    // The second link lies over the first's area on the About page, so it is tested first.
    if (ClickedAt(AboutLink2))
    {
        PCOperations::OpenWebpage(LinkAddress(1));
    }
    else if (ClickedAt(AboutLink1))
    {
        PCOperations::OpenWebpage(LinkAddress(0));
    }
    else if (ClickedAt(AboutLink3))
    {
        PCOperations::OpenWebpage(LinkAddress(2));
    }
}

void InputManager::UpdateMessageClicks()
{
    Managed::List<Message*>* messages = MKHUD::get_MessageList();
    // A visible message box takes the click for itself: no message is marked while it is up.
    const bool boxShown = MKHUD::CurrentMessageBox != nullptr && MKHUD::CurrentMessageBox->get_Visible();
    const bool pressed = Input::GetMouseButtonDown(0);
    for (int32_t i = 0; i < messages->Count(); ++i)
    {
        Message* message = (*messages)[i];
        // Cleared for each message in each frame, so a click can be read only until the next
        // Update. Overlapping messages under the pointer are all marked.
        message->WasClicked = false;
        if (!boxShown && message->Visible && message->get_IsClickable() && ClickedAt(message->get_ClickZone()) &&
            pressed)
        {
            message->WasClicked = true;
        }
    }
}

bool InputManager::UpdateConsole()
{
    // The chord only unlocks the console; nothing in this class locks it again.
    if (ChordHeld())
    {
        MKMain::DevConsole = true;
    }
    // A console that is locked, or any console during Setup, leaves before the key is read, and a
    // waiting DebugCommand stays waiting.
    if (!MKMain::DevConsole || MKMain::GameState == GameState::Setup)
    {
        return true;
    }
    // Read once and used by both branches. Opening returns at once, so the key press that opened
    // the box cannot also close it.
    const bool backQuote = Input::GetKeyDownInt(kBackQuoteKey);
    // The console opens only when no other box is up, so it cannot replace a message the player
    // has yet to answer.
    if (MKMain::MKHUD != nullptr && MKHUD::CurrentMessageBox == nullptr && backQuote)
    {
        MKHUD::set_CurrentMessageBox(mboxCommand);
        MKMain::UIShowTextbox();
        StoreInputStates();
        return false;
    }
    if (MKMain::MKHUD != nullptr && MKHUD::CurrentMessageBox == mboxCommand && backQuote)
    {
        // The text is fetched before the box is taken off the HUD.
        DebugCommand = MKMain::UIRetrieveText();
        MKHUD::set_CurrentMessageBox(nullptr);
        for (CommandButton* shown :
             {static_cast<CommandButton*>(MKHUD::OkayButton), static_cast<CommandButton*>(MKHUD::CancelButton)})
        {
            if (shown != nullptr)
            {
                shown->set_Visible(false);
            }
        }
        // Drops any click recorded on these shared HUD buttons, so it does not count as an answer
        // to the next box.
        for (CommandButton* clicked :
             {static_cast<CommandButton*>(MKHUD::CloseButton), static_cast<CommandButton*>(MKHUD::CancelButton)})
        {
            if (clicked != nullptr)
            {
                clicked->ResetWasClicked();
            }
        }
    }
    // Tested whether or not the box closed in this frame, so a command placed in DebugCommand by
    // other code runs too once the console is unlocked.
    if (DebugCommand != nullptr && DebugCommand->m_Length > 0)
    {
        Managed::String* command = DebugCommand;
        // Replaced before the command runs, so an action that raises does not leave the same
        // command waiting for the next frame.
        DebugCommand = Managed::NewString("");
        RunDebugCommand(command);
    }
    return true;
}

void InputManager::RunDebugCommand(Managed::String* command)
{
    // The invariant form keeps the match independent of the player's language, so "BLOOM" equals
    // "bloom" everywhere.
    Managed::String* lower = Managed::StringToLowerInvariant(command);
    // The view borrows the characters of the lower-cased string, which has to stay referenced
    // until the loop ends.
    const std::u16string_view text = Managed::StringView(lower);
    for (const ConsoleRow& row : kConsoleRows)
    {
        RunRow(row, lower, text);
    }
}

namespace
{
using IM = InputManager;

// Registering the static fields lets the collector see the managed box and command string that
// they hold.
Managed::Class* const s_InputManager = Managed::ClassBuilder<IM>(kGameImage, "Game", "InputManager")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Constructor<&IM::Construct>()
                                           .StaticField<bool>("RecentChange", &IM::RecentChange)
                                           .StaticField<MessageBox*>("mboxCommand", &IM::mboxCommand)
                                           .StaticField<Managed::String*>("DebugCommand", &IM::DebugCommand)
                                           .StaticField<bool>("ShowWaterMask", &IM::ShowWaterMask)
                                           .Field<&IM::AboutLink1>("AboutLink1")
                                           .Field<&IM::AboutLink2>("AboutLink2")
                                           .Field<&IM::AboutLink3>("AboutLink3")
                                           .Method<&IM::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&IM::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&IM::StoreMouseInputStates>("StoreMouseInputStates")
                                           .Method<&IM::StoreInputStates>("StoreInputStates")
                                           .Method<&IM::CenterMouseOnButton>("CenterMouseOnButton")
                                           .Register();
} // namespace
} // namespace Game

namespace Game
{
namespace
{
// Back at their start values for the next game started in the process.
void ResetInputManagerStatics()
{
    // Only these four values go back. The console settings keep any changes, so an altered chord
    // or link carries over into the next game.
    InputManager::RecentChange = false;
    InputManager::mboxCommand = nullptr;
    InputManager::DebugCommand = nullptr;
    InputManager::ShowWaterMask = true;
}

const GameStaticsReset s_InputManagerReset(&ResetInputManagerStatics);
} // namespace
} // namespace Game
