/*
 * Tests the build settings, the player settings and the table of startup methods. Stored data is
 * imitated by writing an object with its own type tree and reading it back through the checked
 * read, which lets a test offer a file with a single field or an old field name. Derived values
 * are checked after the after-load or consistency step that produces them. The colour space and
 * startup tests also touch process-wide state and put it back before they end.
 */
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A stand-alone record with one field whose name is chosen at run time. Its type tree holds that
// field alone, so reading it acts like a file that lacks all the others.
template <class T>
struct OneField
{
    const char* name;
    T value;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, name);
    }
};

// Feeds one named field to the settings through a full store and read. The type of the value is
// the stored type, which is why callers spell out int32_t or EngineString.
template <class T>
void ReadOneField(PlayerSettings& settings, const char* name, T value)
{
    OneField<T> stored{name, value};
    StoreAndRead(stored, settings, "PlayerSettings");
}

// Makes hashes that differ in their first byte only, so the order of a table can be read straight
// from the numbers.
Hash128 HashOf(uint8_t first)
{
    Hash128 hash{};
    hash.hashData.bytes[0] = first;
    return hash;
}
} // namespace

TEST(BuildSettings, SceneFilesAndNames)
{
    ObjectPtr<BuildSettings> build = MakeObject<BuildSettings>();
    build->levels = {EngineString("Scenes/Menu.scn"), EngineString("Scenes/Game.scn"), EngineString("Scenes/End.scn")};
    // File and scene names are derived here from the scene paths, so it must run again after the
    // list changes.
    build->AfterLoad(0);
    // The first scene lives in "mainData" and the ones after it count from zero: scene 1 is
    // "level0", scene 2 is "level1". Indices outside the list, negative ones included, give an
    // empty text.
    EXPECT_EQ(Str(build->GetLevelPathName(0)), "mainData");
    EXPECT_EQ(Str(build->GetLevelPathName(1)), "level0");
    EXPECT_EQ(Str(build->GetLevelPathName(2)), "level1");
    EXPECT_EQ(Str(build->GetLevelPathName(3)), "");
    EXPECT_EQ(Str(build->GetLevelPathName(-1)), "");
    // The scene name drops folder and extension, so "Scenes/End.scn" becomes "End". The look-up by
    // name below ignores case.
    EXPECT_EQ(Str(build->GetLevelName(2)), "End");
    EXPECT_EQ(Str(build->GetLevelName(3)), "");
    EXPECT_EQ(build->GetLevelIndex("game"), 1);
    EXPECT_EQ(build->GetLevelIndex("Missing"), -1);

    build->levels.clear();
    build->AfterLoad(0);
    // An empty scene list still yields one level, "mainData", without a name.
    ASSERT_EQ(build->GetLevelCount(), 1);
    EXPECT_EQ(Str(build->GetLevelPathName(0)), "mainData");
    EXPECT_EQ(Str(build->GetLevelName(0)), "");
}

TEST(BuildSettings, VersionAndHashTablesFromAFile)
{
    ObjectPtr<BuildSettings> build = MakeObject<BuildSettings>();
    // The value before anything has been read; the stored version replaces it below.
    EXPECT_EQ(build->GetPackedVersion(), 0x01608000u);

    ObjectPtr<BuildSettings> source = MakeObject<BuildSettings>();
    source->version = "5.0.4f1";
    // Stored out of order: look-ups must still find them.
    source->runtimeClassHashes = {{114, {HashOf(3)}}, {-1, {HashOf(1)}}, {20, {HashOf(2)}}};
    source->scriptHashes = {{{HashOf(9)}, {HashOf(90)}}, {{HashOf(4)}, {HashOf(40)}}};
    StoreAndRead(*source, *build, "BuildSettings");
    build->AfterLoad(0);

    // Read in hex groups, 5.0.4f1 becomes 05, 0, 4, then 8 for the "f" and 001 for the number
    // after it.
    EXPECT_EQ(build->GetPackedVersion(), 0x05048001u);
    EXPECT_EQ(build->GetClassHash(20), HashOf(2));
    // Class ids are signed, and -1 is an ordinary key that sorts before the others.
    EXPECT_EQ(build->GetClassHash(-1), HashOf(1));
    EXPECT_EQ(build->GetClassHash(114), HashOf(3));
    // A key that is not in the table gives an invalid hash rather than a neighbouring entry.
    EXPECT_FALSE(build->GetClassHash(21).IsValid());
    EXPECT_EQ(build->GetScriptHash(HashOf(4)), HashOf(40));
    EXPECT_EQ(build->GetScriptHash(HashOf(9)), HashOf(90));
    EXPECT_FALSE(build->GetScriptHash(HashOf(5)).IsValid());
}

TEST(PlayerSettings, DefaultsFromCode)
{
    // These are also the values that remain when a file lacks the field, so changing one alters
    // how such files load.
    ObjectPtr<PlayerSettings> settings = MakeObject<PlayerSettings>();
    EXPECT_EQ(Str(settings->bundleIdentifier), "com.Company.ProductName");
    EXPECT_EQ(Str(settings->bundleVersion), "1.0");
    EXPECT_EQ(settings->defaultScreenOrientation, 4);
    EXPECT_EQ(settings->targetIOSGraphics, -1);
    EXPECT_EQ(settings->accelerometerFrequency, 60);
    EXPECT_EQ(settings->defaultScreenWidth, 1024);
    EXPECT_EQ(settings->macFullscreenMode, 2);
    EXPECT_TRUE(settings->supportedAspectRatios.others && settings->supportedAspectRatios.ratio16x9);
    EXPECT_TRUE(settings->submitAnalytics);
    EXPECT_FALSE(settings->gpuSkinning);
}

TEST(PlayerSettings, StoredValuesAreNormalised)
{
    struct Case
    {
        const char* field;
        int32_t stored;
        // A pointer to member lets one loop check different fields of the settings.
        int32_t PlayerSettings::*member;
        int32_t expected;
    };

    // Some stored numbers are translated while reading and others pass through: 9000 becomes 4 but
    // 3 stays 3, and for the resolution 1 becomes 6 and 2 becomes 0 while 3 stays.
    const Case cases[] = {
        {"targetIOSGraphics", 9000, &PlayerSettings::targetIOSGraphics, 4},
        {"targetIOSGraphics", 3, &PlayerSettings::targetIOSGraphics, 3},
        {"targetGlesGraphics", 0, &PlayerSettings::targetGlesGraphics, -1},
        {"targetResolution", 1, &PlayerSettings::targetResolution, 6},
        {"targetResolution", 2, &PlayerSettings::targetResolution, 0},
        {"targetResolution", 3, &PlayerSettings::targetResolution, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        // Fresh settings for each case, so that no value is left over from the one before.
        ObjectPtr<PlayerSettings> settings = MakeObject<PlayerSettings>();
        ReadOneField(*settings, c.field, c.stored);
        EXPECT_EQ((*settings).*c.member, c.expected);
    }

    ObjectPtr<PlayerSettings> settings = MakeObject<PlayerSettings>();
    settings->renderingPath = 7;
    settings->activeColorSpace = 5;
    // Values are clamped to the nearest end of their range: 7 becomes 3 for the rendering path and
    // 5 becomes 1 for the colour space. The negative values below both end at 0.
    settings->CheckConsistency();
    EXPECT_EQ(settings->renderingPath, 3);
    EXPECT_EQ(settings->activeColorSpace, 1);
    settings->renderingPath = -2;
    settings->activeColorSpace = -1;
    settings->CheckConsistency();
    EXPECT_EQ(settings->renderingPath, 0);
    EXPECT_EQ(settings->activeColorSpace, 0);
}

TEST(PlayerSettings, OldFieldNamesAreRead)
{
    ObjectPtr<PlayerSettings> settings = MakeObject<PlayerSettings>();
    // Three separate reads into the same object. Each offers one field under its old name, and
    // none of them may undo what an earlier one stored.
    ReadOneField(*settings, "iPhoneBundleIdentifier", EngineString("com.example.puzzle"));
    ReadOneField(*settings, "defaultWebScreenWidth", int32_t(800));
    ReadOneField(*settings, "enableHWStatistics", false);
    EXPECT_EQ(Str(settings->bundleIdentifier), "com.example.puzzle");
    EXPECT_EQ(settings->defaultScreenWidthWeb, 800);
    // The default is true, so false shows that the old field was found and taken over without
    // being inverted.
    EXPECT_FALSE(settings->submitAnalytics);
    // Fields the file lacks keep their values.
    EXPECT_EQ(Str(settings->bundleVersion), "1.0");
}

TEST(PlayerSettings, WritesAndReadsEveryField)
{
    ObjectPtr<PlayerSettings> source = MakeObject<PlayerSettings>();
    // Touches different kinds of field: text, vector, object reference, array, number, nested flag
    // and plain flag.
    source->companyName = "Company";
    source->cursorHotspot = {3.5f, -1.0f};
    source->defaultCursor.pathID = 12;
    source->preloadedAssets.resize(2);
    // Only the second element is changed, so the read must keep both the length and the position.
    source->preloadedAssets[1].fileID = 1;
    source->xboxSpeechDB = 7;
    source->supportedAspectRatios.ratio5x4 = false;
    source->xboxOneDisableKinectGpuReservation = true;
    ObjectPtr<PlayerSettings> target = MakeObject<PlayerSettings>();
    StoreAndRead(*source, *target, "PlayerSettings");
    EXPECT_EQ(Str(target->companyName), "Company");
    EXPECT_EQ(target->cursorHotspot.x, 3.5f);
    EXPECT_EQ(target->defaultCursor.pathID, 12);
    ASSERT_EQ(target->preloadedAssets.size(), 2u);
    EXPECT_EQ(target->preloadedAssets[1].fileID, 1);
    EXPECT_EQ(target->xboxSpeechDB, 7u);
    EXPECT_FALSE(target->supportedAspectRatios.ratio5x4);
    // The neighbouring flag stays on, which shows that the aspect ratios are stored one by one.
    EXPECT_TRUE(target->supportedAspectRatios.ratio16x10);
    EXPECT_TRUE(target->xboxOneDisableKinectGpuReservation);
}

TEST(PlayerSettings, AutorotationIndexOutOfRange)
{
    ObjectPtr<PlayerSettings> settings = MakeObject<PlayerSettings>();
    settings->allowedAutorotateToLandscapeLeft = false;
    EXPECT_TRUE(settings->GetAutorotationAllowed(0));
    // Valid indices run from 0 to 3, and 3 is landscape left, the one switched off above.
    EXPECT_FALSE(settings->GetAutorotationAllowed(3));
    // Starts as true so that false must come from the call; index 4 is reported and refused.
    bool allowed = true;
    const std::string reports = CaptureReports([&] { allowed = settings->GetAutorotationAllowed(4); });
    EXPECT_FALSE(allowed);
    EXPECT_EQ(CountOccurrences(reports, "orientation out of range"), 1u);
}

TEST(PlayerSettings, ActiveColorSpaceFollowsTheSlotAndTheDevice)
{
    // Needs an empty slot: with no player settings the active colour space is uninitialised, not
    // gamma.
    ASSERT_EQ(GetPlayerSettings(), nullptr);
    UpdateActiveColorSpace();
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);

    ObjectPtr<PlayerSettings> settings = MakeObject<PlayerSettings>();
    settings->activeColorSpace = 1;
    SetManagerBySlot(kPlayerSettingsSlot, settings.get());
    // The settings ask for linear (1), but a device without sRGB support forces gamma (0). The
    // stored wish is kept, so linear returns once the device supports it. No explicit update is
    // needed after the device flag changes.
    SetGraphicsDeviceSupportsSRGB(false);
    EXPECT_EQ(settings->GetEffectiveColorSpace(), 0);
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);
    SetGraphicsDeviceSupportsSRGB(true);
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);

    // Deleting the settings empties their slot and also takes the active colour space back to
    // uninitialised.
    settings.reset();
    EXPECT_EQ(GetPlayerSettings(), nullptr);
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    // The device flag is global; it is switched off again for the tests that follow.
    SetGraphicsDeviceSupportsSRGB(false);
}

namespace
{
// Records each call; a class or method named "Missing" does not exist, "Throws" throws inside
// the scripts (the invoker logs it and reports success).
class RecordingInvoker : public StartupMethodInvoker
{
public:
    // False means that the method was not found, and such a call leaves no record. Found methods
    // are recorded in call order.
    bool InvokeStartupMethod(std::string_view assembly, std::string_view ns, std::string_view klass,
                             std::string_view method) override
    {
        if (klass == "Missing" || method == "Missing")
        {
            return false;
        }
        // An empty namespace still leaves its dot, as in "Engine:.Boot::Start".
        calls.push_back(std::string(assembly) + ":" + std::string(ns) + "." + std::string(klass) +
                        "::" + std::string(method));
        return true;
    }

    std::vector<std::string> calls;
};

// Classes name their assembly and namespace by index, and methods name their class by index.
// "Boot" keeps index 0 for both, giving "Engine" and the empty namespace; "Level" uses 1 and 1,
// giving "Game" and "Puzzle". The last method points at class 7 of only three, to test a bad
// index.
ObjectPtr<RuntimeInitializeOnLoadManager> MakeStartupTable()
{
    ObjectPtr<RuntimeInitializeOnLoadManager> table = MakeObject<RuntimeInitializeOnLoadManager>();
    table->assemblyNames = {EngineString("Engine"), EngineString("Game")};
    table->namespaceNames = {EngineString(""), EngineString("Puzzle")};
    table->classInfos.resize(3);
    table->classInfos[0].className = "Boot";
    table->classInfos[1] = {1, 1, EngineString("Level"), 2, 0, false};
    table->classInfos[2] = {1, 1, EngineString("Missing"), 1, 0, false};
    table->classMethodInfos = {{0, EngineString("Start"), 0},
                               {1, EngineString("Load"), 0},
                               {1, EngineString("Missing"), 0},
                               {2, EngineString("Run"), 0},
                               {7, EngineString("BadClass"), 0}};
    return table;
}
} // namespace

TEST(RuntimeInitializeOnLoadManager, EngineListRunsBeforeTheProjectList)
{
    RecordingInvoker invoker;
    SetStartupMethodInvoker(&invoker);
    ObjectPtr<RuntimeInitializeOnLoadManager> table = MakeStartupTable();
    // Both order lists are still empty: a method that is merely in the table does not run.
    table->ExecuteInitializeOnLoad();
    EXPECT_TRUE(invoker.calls.empty());

    // Missing classes and methods and out-of-range indices are skipped; a listed index runs twice.
    table->methodExecutionOrders = {1, 2, 3, 4, 99, -1, 1};
    // Set second yet run first: the engine's own list goes ahead of the project's.
    table->vorlaMethodExecutionOrders = {0};
    table->ExecuteInitializeOnLoad();
    EXPECT_EQ(invoker.calls,
              (std::vector<std::string>{"Engine:.Boot::Start", "Game:Puzzle.Level::Load", "Game:Puzzle.Level::Load"}));
    // The invoker is a local, so the global pointer has to be cleared before it goes out of scope.
    SetStartupMethodInvoker(nullptr);
}

TEST(RuntimeInitializeOnLoadManager, ReadKeepsExactlyTheStoredRecords)
{
    ObjectPtr<RuntimeInitializeOnLoadManager> source = MakeStartupTable();
    source->classInfos.resize(1);
    source->vorlaMethodExecutionOrders = {0, 0};
    // The target starts with three classes while one is stored, so the read has to shrink the
    // list, not just overwrite its front.
    ObjectPtr<RuntimeInitializeOnLoadManager> target = MakeStartupTable();
    StoreAndRead(*source, *target, "RuntimeInitializeOnLoadManager");
    ASSERT_EQ(target->classInfos.size(), 1u);
    EXPECT_EQ(Str(target->classInfos[0].className), "Boot");
    EXPECT_EQ(target->classMethodInfos.size(), 5u);
    // Repeated indices survive the round trip; the order list is not reduced to distinct entries.
    EXPECT_EQ(target->vorlaMethodExecutionOrders, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(Str(target->namespaceNames[1]), "Puzzle");
}
