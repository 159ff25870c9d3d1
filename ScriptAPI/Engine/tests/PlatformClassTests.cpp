// The script-side classes over the platform layer and engine-wide state: preferences, random
// numbers, input and touches, the location service, the on-screen keyboard, layer masks and the
// graphics capabilities.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Platform/InputTouchSource.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Platform/LocationService.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Cursor.h"
#include "ScriptAPI/Engine/Device.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/LayerMask.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/ScriptableObject.h"
#include "ScriptAPI/Engine/SystemClock.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace EngineAPITest
{
namespace
{
using Managed::NewString;

// The input and tag managers the internal calls read, made once as a new project's would be.
void EnsurePlatformTestManagers()
{
    // Each slot is tested by itself, so repeated calls leave existing managers and their state in
    // place. That is why the input fixture resets the axes separately.
    if (GetInputManager() == nullptr)
    {
        SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
    }
    if (GetTagManager() == nullptr)
    {
        SetManagerBySlot(kTagManagerSlot, CreateManagerFromCode(kTagManagerSlot));
        // The defaults supply the built-in layer names, such as Default and UI, that the layer
        // mask test looks up. They are applied just when the manager is made here.
        GetTagManager()->ResetToDefaults();
    }
}

TEST(ScriptPlayerPrefs, KindsAreStrictAndKeysShareTheirAtSigns)
{
    using VorlaEngine::PlayerPrefs;
    // The preferences are one store shared by the whole process, so the test empties it before and
    // after its work.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(NewString("a@b"), 12);
    PlayerPrefs::SetFloat(NewString("ratio"), 0.5f);
    // Written as "a@b" and read as "a_b": both spellings lead to the same entry.
    EXPECT_EQ(PlayerPrefs::GetInt(NewString("a_b")), 12);
    // The entry exists but holds an integer. Asking for it as a float gives the caller's default
    // of 2 and not a converted 12; the next line checks the opposite direction.
    EXPECT_EQ(PlayerPrefs::GetFloat(NewString("a_b"), 2.0f), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetInt(NewString("ratio"), 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat(NewString("ratio")), 0.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey(NewString("a@b")));
    // A missing string is the empty string, never null; a null key is the empty key.
    EXPECT_EQ(Text(PlayerPrefs::GetString(NewString("missing"))), "");
    PlayerPrefs::SetString(nullptr, NewString("unnamed"));
    EXPECT_EQ(Text(PlayerPrefs::GetString(NewString(""))), "unnamed");
    PlayerPrefs::Save();
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey(NewString("ratio")));
}

TEST(ScriptRandom, EqualBoundsDrawNothingAndTheLargestDrawIsOne)
{
    using VorlaEngine::Random;
    RandomGenerator& generator = GetGlobalRandomGenerator();
    // A copy of the state, not a reference, so that a draw would show as a difference from it.
    const RandomGenerator before = generator;
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(generator.w, before.w);
    EXPECT_EQ(generator.x, before.x);
    for (int i = 0; i < 200; ++i)
    {
        // With reversed bounds the first one is still included and the second still excluded:
        // Range(10, 0) gives 1 to 10 and never 0.
        const int32_t value = Random::Range(10, 0);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 10);
    }
    // With x, y and z zero the next draw is w ^ (w >> 19): 0x7FFFF0 gives all 23 low bits set.
    generator.x = generator.y = generator.z = 0;
    // The shift leaves 0x7FFFF0 >> 19 = 0xF, and 0x7FFFF0 ^ 0xF = 0x7FFFFF, the largest 23-bit
    // number, which get_value turns into exactly 1.
    generator.w = 0x7FFFF0;
    EXPECT_EQ(Random::get_value(), 1.0f);
    // The draw above moved the generator on, so the state is set again to get the same draw.
    generator.x = generator.y = generator.z = 0;
    generator.w = 0x7FFFF0;
    // The float range runs against the draw: the largest draw gives the first bound, not the
    // second.
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 0.0f);
}

class ScriptInput : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlatformTestManagers();
        // The input manager is shared with other tests, so keys they left held are released first.
        GetInputManager()->ResetInputAxes();
    }

    void TearDown() override
    {
        // Ends the frame so that pressed edges made by a test do not show up as new presses in the
        // next one.
        GetInputManager()->InputEndFrame();
        GetInputManager()->ResetInputAxes();
        // Detaches the touch test's local source, so that no later test reads through a pointer to
        // it.
        SetInputTouchSource(nullptr);
    }
};

TEST_F(ScriptInput, KeyCodesAndMouseButtonsOutsideTheirRangesRaise)
{
    using VorlaEngine::Input;
    // Raising is kept for codes outside the accepted range, on both sides of it. Code 0 below is
    // accepted and simply reads as not held.
    EXPECT_EQ(RaisedBy([] { Input::GetKeyInt(570); }), "System.ArgumentException: Invalid KeyCode enum.");
    EXPECT_EQ(RaisedBy([] { Input::GetKeyDownInt(-1); }), "System.ArgumentException: Invalid KeyCode enum.");
    EXPECT_FALSE(Input::GetKeyInt(0));
    EXPECT_EQ(RaisedBy([] { Input::GetMouseButton(7); }), "System.ArgumentException: Invalid mouse button index.");
    EXPECT_EQ(RaisedBy([] { Input::GetMouseButtonUp(-1); }), "System.ArgumentException: Invalid mouse button index.");
    // One state change is seen through the key code, the button index and the any-key query. The
    // down queries hold because no frame has ended since the change.
    GetInputManager()->SetKeyState(kMouseButton0, true);
    EXPECT_TRUE(Input::GetKey(VorlaEngine::KeyCode::Mouse0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::get_anyKeyDown());
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(ScriptInput, PointerAndCompositionMembersReachTheInputManager)
{
    using VorlaEngine::Input;
    GetInputManager()->SetMousePosition(Vector2f(3.0f, 4.0f));
    GetInputManager()->SetMouseScrollDelta(Vector2f(0.0f, -1.0f));
    // The manager keeps two coordinates; the script side gets a three-part vector whose z is 0.
    const VorlaEngine::Vector3 position = Input::get_mousePosition();
    EXPECT_EQ(position.x, 3.0f);
    EXPECT_EQ(position.y, 4.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(Input::get_mouseScrollDelta().y, -1.0f);
    Input::set_imeCompositionMode(VorlaEngine::IMECompositionMode::On);
    EXPECT_EQ(GetInputManager()->GetCompositionMode(), 1);
    Input::set_compositionCursorPos(VorlaEngine::Vector2(5.0f, 6.0f));
    EXPECT_EQ(GetInputManager()->GetCompositionCursorPosition().y, 6.0f);
    EXPECT_EQ(Text(Input::get_compositionString()), "");
    EXPECT_FALSE(Input::get_mousePresent());
    // Touch support is reported although this test sets no touch source.
    EXPECT_TRUE(Input::get_touchSupported());
}

// A source with one touch whose second index the pool cannot deliver.
class OneTouchSource final : public InputTouchSource
{
public:
    // One more than GetTouch can deliver. Index 1 therefore passes the range check and fails
    // inside the source, which is a different error from an index out of range.
    int32_t GetTouchCount() const override { return 2; }

    bool GetTouch(int32_t index, TouchRecord& touch) const override
    {
        if (index != 0)
        {
            return false;
        }
        // In order: finger 4, position, raw position, one more vector, time delta 0.25, tap count
        // 2 and phase 3, which the script side reads as Ended. The numbers differ so that swapped
        // members would be noticed.
        touch = TouchRecord{4, Vector2f(10.0f, 20.0f), Vector2f(11.0f, 21.0f), Vector2f(1.0f, 0.0f), 0.25f, 2, 3};
        return true;
    }
};

TEST_F(ScriptInput, TouchesComeFromTheTouchSource)
{
    using VorlaEngine::Input;
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(0); }), "System.ArgumentException: Index out of bounds.");
    // Without touches the result is an array of length 0 and not null, so scripts can loop over it
    // unchecked.
    Managed::ArrayOf<VorlaEngine::Touch>* none = Input::get_touches();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(Managed::GetArrayLength(none), 0);

    OneTouchSource source;
    // The source is held by pointer, so it has to stay alive while touches are read.
    SetInputTouchSource(&source);
    const VorlaEngine::Touch touch = Input::GetTouch(0);
    EXPECT_EQ(touch.get_fingerId(), 4);
    EXPECT_EQ(touch.get_position().y, 20.0f);
    EXPECT_EQ(touch.m_RawPosition.x, 11.0f);
    EXPECT_EQ(touch.m_TimeDelta, 0.25f);
    EXPECT_EQ(touch.m_TapCount, 2);
    EXPECT_EQ(touch.get_phase(), VorlaEngine::TouchPhase::Ended);
    // Index 1 is below the count of 2, but the source refuses it: an internal error. Index 2
    // equals the count and is rejected as a bad argument.
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(1); }), "VorlaEngine.VorlaException: Internal error.");
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(2); }), "System.ArgumentException: Index out of bounds.");
}

TEST_F(ScriptInput, TheLocationServiceWithoutASourceRefusesAStart)
{
    using VorlaEngine::Input;
    VorlaEngine::LocationService* location = Input::get_location();
    ASSERT_NE(location, nullptr);
    // Repeated calls return the same object, so a script may keep it.
    EXPECT_EQ(Input::get_location(), location);
    EXPECT_FALSE(location->get_isEnabledByUser());
    EXPECT_EQ(location->get_status(), VorlaEngine::LocationServiceStatus::Stopped);
    // Start only moves the status to Initializing. The failure for want of a source shows after
    // the next Update, so a script has to poll the status.
    location->Start(10.0f, 5.0f);
    EXPECT_EQ(location->get_status(), VorlaEngine::LocationServiceStatus::Initializing);
    ::LocationService::Update();
    EXPECT_EQ(location->get_status(), VorlaEngine::LocationServiceStatus::Failed);
    VorlaEngine::LocationInfo info;
    // Reading data while the service is not running does not raise. It reports a message and
    // returns a record whose latitude is 0.
    const std::string reports = CaptureReports([&] { info = location->get_lastData(); });
    EXPECT_NE(reports.find("Location service updates are not enabled. Check LocationService.status before querying "
                           "last location."),
              std::string::npos);
    EXPECT_EQ(info.get_latitude(), 0.0f);
    ::LocationService::ResetLastData();
}

// A controller that records what the records ask of it.
struct RecordingKeyboardController
{
    // The functions below capture nothing, so what they share has to be static. It outlives a
    // test, which is why the test clears the log before installing them.
    static inline std::vector<std::string> calls;
    static inline std::string text;
    static inline bool open = false;

    static OnScreenKeyboardFunctions Functions()
    {
        OnScreenKeyboardFunctions functions;
        functions.open = [](int32_t type, bool autocorrection, bool multiline, bool secure, bool alert,
                            const char* initial, const char* placeholder)
        {
            // Flags are appended as letters in a fixed order, and a null initial text is written
            // as "null" to tell it from an empty one. Type 7 with autocorrection and secure input,
            // text "name" and placeholder "who" gives "open 7as name who".
            calls.push_back("open " + std::to_string(type) + (autocorrection ? "a" : "") + (multiline ? "m" : "") +
                            (secure ? "s" : "") + (alert ? "!" : "") + " " + (initial != nullptr ? initial : "null") +
                            " " + placeholder);
            text = initial != nullptr ? initial : "";
            open = true;
        };
        functions.close = []
        {
            calls.push_back("close");
            open = false;
        };
        // Text changes are stored but not logged, so the expected call list holds just opens,
        // closes and input hiding.
        functions.setText = [](const char* value)
        {
            text = value;
        };
        functions.getText = [](std::string& value)
        {
            value = text;
        };
        functions.active = []
        {
            return open;
        };
        functions.done = []
        {
            // Done is simply the opposite of open, so closing the keyboard by any path also makes
            // it done.
            return !open;
        };
        functions.canceled = []
        {
            return false;
        };
        functions.setInputHidden = [](bool hidden)
        {
            calls.push_back(hidden ? "hide input" : "show input");
        };
        return functions;
    }
};

TEST(ScriptKeyboard, RecordsDriveTheOneControllerAndADestroyedOneAnswersAsNone)
{
    using VorlaEngine::TouchScreenKeyboard;
    // Without a controller nothing opens and every answer is empty.
    TouchScreenKeyboard* none =
        TouchScreenKeyboard::Open(NewString("x"), VorlaEngine::TouchScreenKeyboardType::Default, false, false);
    EXPECT_EQ(Text(none->get_text()), "");
    EXPECT_FALSE(none->get_active());
    EXPECT_FALSE(TouchScreenKeyboard::get_visible());
    none->Destroy();

    // The keyboard opened above had no controller. Clearing here and installing the controller
    // next makes the log start with the first real opening.
    RecordingKeyboardController::calls.clear();
    SetOnScreenKeyboardFunctions(RecordingKeyboardController::Functions());
    // Other tests may leave records alive, so the checks compare with this count and not with
    // zero.
    const int32_t liveBefore = NativeTouchScreenKeyboard::GetLiveCount();
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::Open(NewString("name"), VorlaEngine::TouchScreenKeyboardType::EmailAddress, true, false,
                                  true, false, NewString("who"));
    ASSERT_NE(keyboard->keyboardWrapper, nullptr);
    const NativeTouchScreenKeyboard& native = *static_cast<const NativeTouchScreenKeyboard*>(keyboard->keyboardWrapper);
    // The options are kept in the native record and not just passed on, because reopening has to
    // send them again.
    EXPECT_EQ(native.keyboardType, 7);
    EXPECT_TRUE(native.autocorrection);
    EXPECT_TRUE(native.secure);
    EXPECT_FALSE(native.alert);
    EXPECT_EQ(native.placeholder, "who");
    EXPECT_EQ(Text(keyboard->get_text()), "name");
    // The new text goes to the controller and is read back from it, so both calls need the record
    // and an installed controller.
    keyboard->set_text(NewString("critter"));
    EXPECT_EQ(Text(keyboard->get_text()), "critter");
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_EQ(TouchScreenKeyboard::get_visible(), keyboard->get_active());
    TouchScreenKeyboard::set_hideInput(true);
    // Reopening: the stored options and no text.
    keyboard->set_active(true);
    // Closing through the record keeps the record itself: the live count below is still one above
    // the start, and the keyboard can be opened again.
    keyboard->set_active(false);
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_EQ(NativeTouchScreenKeyboard::GetLiveCount(), liveBefore + 1);
    // Opened once more so that Destroy meets an open keyboard and its effect on the record can be
    // told from its effect on the controller.
    keyboard->set_active(true);

    // Releases the native record and clears the pointer to it, but sends no close to the
    // controller.
    keyboard->Destroy();
    EXPECT_EQ(keyboard->keyboardWrapper, nullptr);
    EXPECT_EQ(NativeTouchScreenKeyboard::GetLiveCount(), liveBefore);
    // The keyboard stays open, but the record is gone.
    EXPECT_EQ(Text(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    EXPECT_FALSE(keyboard->get_active());
    // The wrapper has no record any more, so these calls have nothing to act on. Had
    // set_active(false) reached the controller, the log would hold one more "close".
    keyboard->set_text(NewString("ignored"));
    keyboard->set_active(false);
    keyboard->Destroy();
    // A level load closes the open keyboard.
    ASSERT_NE(GetLevelLoaderHooks().hideOnScreenKeyboard, nullptr);
    GetLevelLoaderHooks().hideOnScreenKeyboard();
    // The first open carries the text. The two that follow come from set_active(true), with the
    // same options and a null text. The first close comes from set_active(false), the last from
    // the level loader's hook.
    EXPECT_EQ(RecordingKeyboardController::calls,
              (std::vector<std::string>{"open 7as name who", "hide input", "open 7as null who", "close",
                                        "open 7as null who", "close"}));
    // The functions are global, so an empty set is put back to leave later tests without a
    // controller.
    SetOnScreenKeyboardFunctions(OnScreenKeyboardFunctions());
}

TEST(ScriptKeyboard, TheFinalizerReleasesOnTheMainThread)
{
    using VorlaEngine::TouchScreenKeyboard;
    // Taken before opening, so the record made by Open counts as one above it until the release
    // has really happened.
    const int32_t liveBefore = NativeTouchScreenKeyboard::GetLiveCount();
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::Open(NewString(""), VorlaEngine::TouchScreenKeyboardType::Default, false, false);
    // The collector's finalizer thread stands in as another thread.
    std::thread([keyboard] { TouchScreenKeyboard::Finalize(keyboard); }).join();
    // The join guarantees that the finalizer has finished. It cleared the wrapper's pointer but
    // left the native record alive, because the release is queued for the main thread.
    EXPECT_EQ(keyboard->keyboardWrapper, nullptr);
    EXPECT_EQ(NativeTouchScreenKeyboard::GetLiveCount(), liveBefore + 1);
    // Runs the queued releases on this thread; the count falls back to its start here and not
    // earlier.
    DrainMainThreadReleases();
    EXPECT_EQ(NativeTouchScreenKeyboard::GetLiveCount(), liveBefore);
}

// The registered native reads this variable at each call, so a test can change the platform
// without registering again, which would not affect a call that is already resolved.
int32_t g_TestPlatformCode = 8;

int32_t TestApplicationPlatform()
{
    return g_TestPlatformCode;
}

TEST(ScriptKeyboard, SupportFollowsThePlatformCode)
{
    using VorlaEngine::TouchScreenKeyboard;
    // Has to come before the first get_isSupported below, because resolving the call fixes the
    // function it uses.
    Managed::RegisterInternalCall("VorlaEngine.Application::get_platform",
                                  reinterpret_cast<Managed::InternalCallFunction>(&TestApplicationPlatform));
    g_TestPlatformCode = 8;
    EXPECT_TRUE(TouchScreenKeyboard::get_isSupported());
    g_TestPlatformCode = 24;
    EXPECT_FALSE(TouchScreenKeyboard::get_isSupported());
    // IsSupportedOn takes the code as an argument and does not ask the platform call, so many
    // codes can be checked without touching the variable. The supported codes are not one range:
    // 23 and 26 are in, 24 and 25 are not.
    for (int32_t code : {11, 21, 22, 23, 26})
    {
        EXPECT_TRUE(TouchScreenKeyboard::IsSupportedOn(code)) << code;
    }
    for (int32_t code : {0, 3, 9, 25, 27})
    {
        EXPECT_FALSE(TouchScreenKeyboard::IsSupportedOn(code)) << code;
    }
}

TEST(ScriptLayerMask, MasksOfNamesAndNamesOfLayers)
{
    using VorlaEngine::LayerMask;
    EnsurePlatformTestManagers();
    // NewArray returns an untyped array. The cast is right because the element class passed in is
    // the string class.
    auto* names =
        reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(Managed::NewArray(Managed::GetCorlib().string, 3));
    Managed::ArrayAt<Managed::String*>(names, 0) = NewString("Default");
    Managed::ArrayAt<Managed::String*>(names, 1) = NewString("no such layer");
    Managed::ArrayAt<Managed::String*>(names, 2) = NewString("UI");
    // Default is layer 0 and gives 1, UI is layer 5 and gives 0x20; the unknown name adds no bit
    // and raises nothing. Together that is 0x21.
    EXPECT_EQ(LayerMask::GetMask(names), 0x21);
    auto* empty =
        reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(Managed::NewArray(Managed::GetCorlib().string, 0));
    EXPECT_EQ(LayerMask::GetMask(empty), 0);
    // A null array raises, unlike an empty one, which gives 0. The search at position 0 compares
    // just the start of the text, so the rest of the message may vary.
    EXPECT_EQ(RaisedBy([] { LayerMask::GetMask(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    // The nearest indices on either side of the valid 0 to 31. Both give a report and an empty
    // name where an exception might be expected.
    for (int32_t layer : {32, -1})
    {
        Managed::String* name = nullptr;
        const std::string reports = CaptureReports([&] { name = LayerMask::LayerToName(layer); });
        EXPECT_NE(reports.find("Layer index out of bounds"), std::string::npos) << layer;
        EXPECT_EQ(Text(name), "");
    }
    EXPECT_EQ(Text(LayerMask::LayerToName(5)), "UI");
    EXPECT_EQ(LayerMask::FromInt(0x21).get_value(), 0x21);
}

TEST(ScriptSystemInfo, RenderTextureFormatsBeyondTheKnownOnesRaise)
{
    using VorlaEngine::RenderTextureFormat;
    using VorlaEngine::SystemInfo;
    // Format 21 is the last one accepted and 22 the first one refused. An empty result from
    // RaisedBy means nothing was raised, whatever the support answer was.
    EXPECT_EQ(RaisedBy([] { SystemInfo::SupportsRenderTextureFormat(static_cast<RenderTextureFormat>(21)); }), "");
    EXPECT_EQ(RaisedBy([] { SystemInfo::SupportsRenderTextureFormat(static_cast<RenderTextureFormat>(22)); }),
              "System.ArgumentException: Failed SupportsRenderTextureFormat; format is not a valid "
              "RenderTextureFormat");
    EXPECT_GE(SystemInfo::get_processorCount(), 1);
    // The cursor calls do nothing on this platform, and the device generation is not known yet.
    VorlaEngine::Cursor::set_visible(false);
    VorlaEngine::Cursor::set_lockState(VorlaEngine::CursorLockMode::Confined);
    EXPECT_EQ(VorlaEngine::iOS::Device::get_generation(), VorlaEngine::iOS::DeviceGeneration::Unknown);
}

// A script-defined asset class, as game code declares one.
class GameSettingsAsset : public VorlaEngine::ScriptableObject
{
public:
    // Passes the object on to the base constructor, which is where the creation call is made.
    // Without this step the object would exist but never reach the internal call.
    static void Construct(GameSettingsAsset* self) { VorlaEngine::ScriptableObject::Construct(self); }
};

// The names given here are what the class is known by at run time. The constructor has to be
// registered for RunConstructor to find it.
Managed::Class* const s_GameSettingsAsset =
    Managed::ClassBuilder<GameSettingsAsset>("Assembly-CSharp.dll", "Game", "GameSettingsAsset")
        .Parent<VorlaEngine::ScriptableObject>()
        .Constructor<&GameSettingsAsset::Construct>()
        .Register();

// Test natives under the creation calls' names: the engine's own need the script components and
// are covered with the core bindings. Only this test reaches the wrappers, so their call sites
// resolve to these.
std::vector<Managed::Object*> g_CreatedForSelf;
// The type received by the latest type-based creation call, compared with the expected class in
// the test.
Managed::Object* g_RequestedType = nullptr;

void TestCreateScriptableObject(VorlaEngine::ScriptableObject* self)
{
    g_CreatedForSelf.push_back(self->AsObject());
}

VorlaEngine::ScriptableObject* TestCreateInstanceFromType(Managed::TypeObject* type)
{
    // Recorded before the null test, so a null request overwrites the type of the previous one.
    // The test therefore checks the type before it makes its null request.
    g_RequestedType = type;
    // Allocates the object without running its constructor, so this path does not itself add to
    // g_CreatedForSelf.
    return type ? reinterpret_cast<VorlaEngine::ScriptableObject*>(Managed::NewObject(type->m_Class)) : nullptr;
}

TEST(ScriptScriptableObject, NewAndCreateInstanceReachTheirInternalCalls)
{
    // Both registrations must come before the first construction or creation, since that resolves
    // the calls.
    Managed::RegisterInternalCall("VorlaEngine.ScriptableObject::Internal_CreateScriptableObject",
                                  reinterpret_cast<Managed::InternalCallFunction>(&TestCreateScriptableObject));
    Managed::RegisterInternalCall("VorlaEngine.ScriptableObject::CreateInstanceFromType",
                                  reinterpret_cast<Managed::InternalCallFunction>(&TestCreateInstanceFromType));
    Managed::Object* made = Managed::NewObject(s_GameSettingsAsset);
    Managed::Object* exception = nullptr;
    // Allocation and construction are separate steps. The constructor runs through
    // GameSettingsAsset::Construct and the base class to the test native, which records the same
    // object as self.
    Managed::RunConstructor(made, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_EQ(g_CreatedForSelf.size(), 1u);
    EXPECT_EQ(g_CreatedForSelf[0], made);

    // The type argument is turned into a type object for the internal call, and the result comes
    // back with the script-defined class, not the base class.
    GameSettingsAsset* created = VorlaEngine::ScriptableObject::CreateInstance<GameSettingsAsset>();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Managed::GetObjectClass(created->AsObject()), s_GameSettingsAsset);
    EXPECT_EQ(Managed::GetClassFromSystemType(g_RequestedType), s_GameSettingsAsset);
    EXPECT_EQ(VorlaEngine::ScriptableObject::CreateInstance(static_cast<Managed::TypeObject*>(nullptr)), nullptr);
    // Drops the recorded object pointers, so none are kept beyond the test.
    g_CreatedForSelf.clear();
}

TEST(ScriptSystemClock, NowIsLocalTimeNotUniversalTime)
{
    const char* previous = std::getenv("TZ");
    // Copied at once, because the text getenv points to may change when the variable is set below.
    const std::string kept = previous ? previous : "";
    // Five hours east of universal time, without daylight saving.
    setenv("TZ", "<+05>-5", 1);
    // Makes the C library read the variable again. The number in the zone text counts hours west
    // of universal time as positive, so -5 means five hours east.
    tzset();
    const Managed::DateTime local = VorlaEngine::SystemClock::get_now();
    const Managed::DateTime universal = Managed::DateTime::get_UtcNow();
    // The zone is restored before anything is checked. An unset variable is removed again and not
    // set to an empty text, since the two can mean different zones.
    if (previous)
    {
        setenv("TZ", kept.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
    const int64_t offset = local.get_Ticks() - universal.get_Ticks();
    // The clocks are read one after the other, so the difference is not exact: 18000 seconds are
    // expected, with 5 seconds of slack.
    EXPECT_NEAR(static_cast<double>(offset) / Managed::DateTime::kTicksPerSecond, 5.0 * 3600.0, 5.0);
}

TEST(ScriptSystemClock, CalendarDatesRoundTrip)
{
    struct Case
    {
        int32_t year, month, day, hour, minute, second;
        // Counted from the start of year 1 in units of a ten-millionth of a second, as the row for
        // 1970 shows: 719162 days of 86400 seconds, times ten million.
        int64_t ticks;
    };

    // The first row is the zero point, the second the Unix epoch. 2000 is a leap year despite
    // being a century year, as it divides by 400, so its 29 February tests that rule just before
    // midnight.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 621355968000000000},
        {2000, 2, 29, 23, 59, 58, 630874655980000000},
        {2026, 12, 16, 6, 30, 15, 639329994150000000},
    };
    for (const Case& c : cases)
    {
        // Both directions are covered: the parts become ticks, which are compared with a fixed
        // number, and the ticks are then split into parts again.
        const Managed::DateTime moment =
            Managed::DateTime::FromCivil(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(moment.get_Ticks(), c.ticks) << c.year;
        EXPECT_EQ(moment.get_Year(), c.year);
        EXPECT_EQ(moment.get_Month(), c.month);
        EXPECT_EQ(moment.get_Day(), c.day);
        EXPECT_EQ(moment.get_Hour(), c.hour);
        EXPECT_EQ(moment.get_Minute(), c.minute);
        EXPECT_EQ(moment.get_Second(), c.second);
    }
}

TEST(ScriptEnumerations, MembersCarryTheEngineCodes)
{
    struct Case
    {
        const char* namespaze;
        const char* type;
        const char* member;
        int32_t code;
    };

    // Scripts may store these values as plain numbers, so a code must not shift when members are
    // added or reordered. The rows include neighbours such as 19 and 20 and a far-off value such
    // as 10003.
    const Case cases[] = {
        {"VorlaEngine", "KeyCode", "Mouse0", 323},
        {"VorlaEngine", "KeyCode", "KeypadEnter", 271},
        {"VorlaEngine", "KeyCode", "Joystick8Button19", 509},
        {"VorlaEngine", "KeyCode", "F15", 296},
        {"VorlaEngine.iOS", "DeviceGeneration", "iPad5Gen", 19},
        {"VorlaEngine.iOS", "DeviceGeneration", "iPadMini2Gen", 20},
        {"VorlaEngine.iOS", "DeviceGeneration", "iPodTouchUnknown", 10003},
        {"VorlaEngine", "TouchPhase", "Canceled", 4},
        {"VorlaEngine", "CursorLockMode", "Confined", 2},
    };
    for (const Case& c : cases)
    {
        Managed::Class* klass = Managed::FindClassInAnyImage(c.namespaze, c.type);
        // A fatal check, because the loop below reads the class's fields; a missing type ends the
        // test with its name in the message.
        ASSERT_NE(klass, nullptr) << c.type;
        const Managed::Field* found = nullptr;
        for (const Managed::Field* field : klass->fields)
        {
            // Keeps the earlier match when a field's name differs, so the loop can run to the end.
            // If no member has the name, found stays null and the check below stops the test.
            found = field->name == c.member ? field : found;
        }
        ASSERT_NE(found, nullptr) << c.member;
        // An enumeration member is a static field, and its code is read straight from the field's
        // storage. This relies on the listed enumerations being stored as 32-bit integers.
        EXPECT_EQ(*static_cast<const int32_t*>(found->staticAddress), c.code) << c.member;
    }
}
} // namespace
} // namespace EngineAPITest
