// The least level record and level object as the level file stores them: the element form with a
// registered kind, a round trip, and the out-of-bounds rectangle the constructor derives.
#include "Game/SpriteBatch/Content/LevelConverter.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/LevelObjectXNA.h"
#include "Game/SpriteBatch/Records/LevelXNA.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using Game::Level;
using Game::LevelObject;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// The level text holds no Kind element, yet the round trip expects this value on the objects it
// reads back, so it has to come from TestCrate's constructor.
constexpr auto kCrateKind = static_cast<Game::LevelObjectKind>(900);

// A kind registered for the level file the way the game's kinds are.
struct TestCrate : LevelObject
{
    int32_t Weight;

    static void Construct(TestCrate* self)
    {
        LevelObject::Construct(self);
        self->SetKind(Managed::ClassOf<TestCrate>(), kCrateKind);
        // The default differs from the weights 3 and 4 in the round trip, so a weight lost on the
        // way through the file would read back as 10 and fail.
        self->Weight = 10;
    }
};

// The initialiser does the registering while statics are set up, before the tests ask for the
// class. The names given here show up in the output: the short one as the xsi:type of a level file
// entry, the full one as LevelTest.TestCrate in the inspection log.
Managed::Class* const s_TestCrate = Managed::ClassBuilder<TestCrate>("Assembly-LevelTest.dll", "LevelTest", "TestCrate")
                                        .Parent<LevelObject>()
                                        .Field<&TestCrate::Weight>("Weight")
                                        .Constructor<&TestCrate::Construct>()
                                        .Register();

TestCrate* NewCrate(float x, float y, int32_t weight)
{
    auto* crate = reinterpret_cast<TestCrate*>(Managed::NewObject(Managed::ClassOf<TestCrate>()));
    TestCrate::Construct(crate);
    // The size has to be in place before set_Position, which centres the rectangle on the given
    // point: (100, 50) gives x = 100 - 16 = 84 and y = 50 - 8 = 42. Assigned afterwards, this
    // rectangle would put the corner back at (0, 0).
    crate->BoundingRect = Rect(0, 0, 32, 16);
    crate->set_Position(Vector2(x, y));
    crate->Weight = weight;
    return crate;
}

// Reports a missing text without ending the test, then returns npos. That is the largest size_t,
// so a missing right-hand side of EXPECT_LT would still compare as later; the check in here is
// what makes such a case fail.
size_t At(const std::string& text, const char* what)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what << " in " << text;
    return at;
}

TEST(LevelFile, ObjectsOfARegisteredKindCarryTheirTypeAndReadBackEqual)
{
    // The list holds LevelObject pointers, so the serializer has to be told which derived class
    // may stand behind one. The unregistered name at the end of this test shows the refusal.
    Managed::RegisterXmlIncludedType(Managed::ClassOf<LevelObject>(), Managed::ClassOf<TestCrate>());
    Level* level = Level::New();
    level->DateModified = Managed::DateTime::FromCivil(2021, 3, 4, 5, 6, 7);
    // Adds a quarter of a second, shown as .25 in the text, so the test also covers ticks below a
    // whole second.
    level->DateModified.ticks += Managed::DateTime::kTicksPerSecond / 4;
    // An ampersand has to be escaped in XML, so this name also checks that the escape is undone on
    // reading.
    level->Name = Managed::NewString("Crates & Ropes");
    level->LevelStyle = Game::LevelStyle::Tropics;
    level->RulesetType = Game::RulesetType::Multiplayer;
    // The opposite of what is expected after reading: the flag is run-time state, is not written,
    // and comes back false.
    level->SpecialLevel = true;
    level->ListAllObjects->Add(NewCrate(100, 50, 3));
    level->ListAllObjects->Add(NewCrate(-20.5f, 700, 4));

    const std::string text = Managed::XmlSerialize(Managed::ClassOf<Level>(), level);
    const std::string entry = "<LevelObject xsi:type=\"TestCrate\">";
    const size_t first = At(text, entry.c_str());
    // rfind gives the last entry and first is the earliest, so the offsets differ when there are
    // at least two.
    EXPECT_NE(text.rfind(entry), first) << "two entries expected";
    EXPECT_NE(text.find("<LevelStyle>Tropics</LevelStyle>"), std::string::npos);
    EXPECT_NE(text.find("<RulesetType>Multiplayer</RulesetType>"), std::string::npos);
    EXPECT_NE(text.find("<DateModified>2021-03-04T05:06:07.25"), std::string::npos) << text;
    EXPECT_LT(At(text, "<DateModified>"), At(text, "<RulesetType>"));
    EXPECT_LT(At(text, "<RulesetType>"), At(text, "<Name>"));
    EXPECT_LT(At(text, "<Name>"), At(text, "<LevelStyle>"));
    EXPECT_LT(At(text, "<LevelStyle>"), At(text, "<ListAllObjects>"));
    // Base members come before the kind's own.
    EXPECT_LT(At(text, "<Position>"), At(text, "<Weight>"));
    // Bare names are refused anywhere in the text. Those with an opening bracket are refused as
    // elements, which leaves the xsi:type attribute of the entries alone; the closed form of
    // BoundingRect matches that exact element and not a longer name that begins the same way.
    for (const char* runTime : {"SpecialLevel", "BossLevel", "rectOutOfBounds", "<BoundingRect>", "<Kind", "<Type"})
    {
        EXPECT_EQ(text.find(runTime), std::string::npos) << runTime;
    }

    auto* back = reinterpret_cast<Level*>(Managed::XmlDeserialize(Managed::ClassOf<Level>(), text));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DateModified.ticks, level->DateModified.ticks);
    EXPECT_EQ(Managed::ToUtf8(back->Name), "Crates & Ropes");
    EXPECT_EQ(back->LevelStyle, Game::LevelStyle::Tropics);
    EXPECT_EQ(back->RulesetType, Game::RulesetType::Multiplayer);
    EXPECT_FALSE(back->SpecialLevel);
    ASSERT_EQ(back->ListAllObjects->Count(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        LevelObject* original = (*level->ListAllObjects)[i];
        LevelObject* object = (*back->ListAllObjects)[i];
        // An ASSERT, because the last line of the loop casts to TestCrate, which is valid just for
        // objects of that class.
        ASSERT_EQ(Managed::GetObjectClass(object), Managed::ClassOf<TestCrate>());
        EXPECT_EQ(object->Kind, kCrateKind);
        EXPECT_EQ(object->Type, Managed::GetSystemType(Managed::ClassOf<TestCrate>()));
        EXPECT_EQ(object->get_Position().x, original->get_Position().x);
        EXPECT_EQ(object->get_Position().y, original->get_Position().y);
        EXPECT_EQ(reinterpret_cast<TestCrate*>(object)->Weight, reinterpret_cast<TestCrate*>(original)->Weight);
    }
    // Writing the copy again must give the same text, which covers stored members not compared one
    // by one above.
    EXPECT_EQ(Managed::XmlSerialize(Managed::ClassOf<Level>(), back), text);

    // A kind nobody registered for the list cannot be read.
    std::string stranger = text;
    // 20 is the length of the whole attribute, name and quotes included. find stops at the first
    // entry, so the second keeps its registered kind and one unknown name is enough to make the
    // read throw.
    stranger.replace(stranger.find("xsi:type=\"TestCrate\""), 20, "xsi:type=\"Stranger\"");
    EXPECT_THROW(Managed::XmlDeserialize(Managed::ClassOf<Level>(), stranger), Managed::ManagedException);
}

TEST(LevelRecord, ConstructorsSetTheDefaultsAndTheRoomBounds)
{
    const Rect screen = Game::MKMain::SCREENAREA;
    const Rect safe = Game::MKMain::TITLESAFEAREA;
    // Both areas are set before Level::New because the constructor derives the bounds from them.
    // Their middles coincide at (640, 360), so the bounds are the screen with half its size added
    // on each side: x from -640 with width 640 + 1280 + 640 = 2560, y from -360 with height 1440.
    Game::MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
    Game::MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
    Level* level = Level::New();
    EXPECT_EQ(level->rectOutOfBounds, Rect(-640, -360, 2560, 1440));
    EXPECT_EQ(Managed::ToUtf8(level->Name), Level::kDefaultName);
    EXPECT_EQ(level->LevelStyle, Game::LevelStyle::Swamp);
    EXPECT_EQ(level->RulesetType, Game::RulesetType::Singleplayer);
    ASSERT_NE(level->ListAllObjects, nullptr);
    EXPECT_EQ(level->ListAllObjects->Count(), 0);
    EXPECT_EQ(level->DateModified.ticks, 0);

    auto* editorLevel = reinterpret_cast<Level*>(Managed::NewObject(Managed::ClassOf<Level>()));
    Level::Construct(editorLevel, Game::RulesetType::Multiplayer);
    EXPECT_EQ(editorLevel->RulesetType, Game::RulesetType::Multiplayer);
    EXPECT_EQ(editorLevel->rectOutOfBounds, level->rectOutOfBounds);

    // An object's rectangle follows its centre.
    TestCrate* crate = NewCrate(100, 50, 1);
    EXPECT_EQ(crate->BoundingRect, Rect(84, 42, 32, 16));
    Game::MKMain::SCREENAREA = screen;
    Game::MKMain::TITLESAFEAREA = safe;
}

// Puts the records context in use back when the test ends.
struct RecordsContextScope
{
    // Copied when the scope is made, so the scope has to be declared before the test changes the
    // context.
    Game::RecordsContext saved = Game::RecordsContextInUse();

    ~RecordsContextScope() { Game::RecordsContextInUse() = saved; }
};

// At namespace scope because the lambdas put into the context have no captures. They read the
// value on each call, so a test can change it after installing them.
Level* s_LevelInPlay = nullptr;
bool s_MakingInPlay = false;

TEST(RecordsContext, RecordsReadTheGameOnlyThroughTheContextAndItsDefaultsAreAnEmptyGame)
{
    const RecordsContextScope scope;
    Game::RecordsContext& context = Game::RecordsContextInUse();
    // context is a reference, so this and the assignments below change the context the records
    // read, whatever was installed before.
    context = Game::DefaultRecordsContext();

    // Nothing loaded, nothing in play: no size, no bounds, no offset, and an object joins no level.
    Level* level = Level::New();
    EXPECT_EQ(level->rectOutOfBounds, Rect(0, 0, 0, 0));
    EXPECT_EQ(level->ScreenOffset(), Vector2(0, 0));
    TestCrate* crate = NewCrate(10, 10, 1);
    EXPECT_EQ(crate->get_Origin(), Vector2(0, 0));
    // No level is in play yet, so the object is dropped without an error; the context does not
    // know the level made above, which stays empty.
    Game::AppendToCurrentLevel(crate);
    EXPECT_EQ(level->ListAllObjects->Count(), 0);

    // A level in play counts what is made during play only, and takes what is appended either way.
    s_LevelInPlay = level;
    context.LevelInPlay = []
    {
        return s_LevelInPlay;
    };
    context.MakingInPlay = []
    {
        return s_MakingInPlay;
    };

    struct Case
    {
        bool makingInPlay;
        int32_t counted;
    };

    for (const Case& c : {Case{false, 0}, Case{true, 1}})
    {
        level->TotalObjects = 0;
        level->ListAllObjects->Clear();
        s_MakingInPlay = c.makingInPlay;
        // Counting happens during construction, which is why the count is checked before the
        // object is appended.
        LevelObject* object = LevelObject::New();
        EXPECT_EQ(level->TotalObjects, c.counted) << c.makingInPlay;
        Game::AppendToCurrentLevel(object);
        EXPECT_EQ(level->ListAllObjects->Count(), 1) << c.makingInPlay;
    }

    // The screen's areas and grid place the level.
    context.ScreenArea = []
    {
        return Rect(0, 0, 1280, 1000);
    };
    context.TitleSafeArea = []
    {
        return Rect(64, 36, 1152, 648);
    };
    // Changes the offset in place. Adding 1 makes the call visible in the result of ScreenOffset
    // below.
    context.SnapScreenOffset = [](Vector2& offset)
    {
        offset.y += 1.0f;
    };
    // The screen's middle is now at y = 500 and the title safe area's at 36 + 324 = 360, a
    // difference of 140. The top bound is -500 - 140 = -640 and the height twice 1000.
    // ScreenOffset gives 140 plus the hook's 1; its x is 0 because both middles lie at 640.
    EXPECT_EQ(Level::New()->rectOutOfBounds, Rect(-640, -640, 2560, 2000));
    EXPECT_EQ(level->ScreenOffset(), Vector2(0, 141));
    // The scope restores the context but not this variable, which would otherwise keep pointing at
    // the level.
    s_LevelInPlay = nullptr;
}

TEST(LevelConverter, InspectionLogsTheCountAndEachObjectsTypeRectangleAndPosition)
{
    Managed::RegisterXmlIncludedType(Managed::ClassOf<LevelObject>(), Managed::ClassOf<TestCrate>());
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/vorla-inspect-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/" + Game::LevelConverter::kInspectedFile;
    Level* level = Level::New();
    level->ListAllObjects->Add(NewCrate(100, 50, 1));
    level->ListAllObjects->Add(NewCrate(300, 200, 2));
    {
        // The block closes the stream, and so flushes the file, before InspectLevel reads it.
        std::ofstream out(path, std::ios::binary);
        out << Managed::XmlSerialize(Managed::ClassOf<Level>(), level);
    }
    Game::MKMain* previous = Game::MKMain::Instance;
    auto* main = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    main->ApplicationDataPath = Managed::NewString(std::string(folder) + "/");
    Game::MKMain::Instance = main;
    auto* converter =
        reinterpret_cast<Game::LevelConverter*>(Managed::NewObject(Managed::ClassOf<Game::LevelConverter>()));

    const std::string log = CaptureReports([&] { converter->InspectLevel(); });
    EXPECT_NE(log.find("2\n"), std::string::npos) << log;
    // The file stores the rectangle's size, so the one read back is centred on the position again.
    const std::string first = "LevelTest.TestCrate at " + Managed::ToUtf8(Rect(84, 42, 32, 16).ToString()) +
                              ", position " + Managed::ToUtf8(Vector2(100, 50).ToString());
    EXPECT_NE(log.find(first), std::string::npos) << log;
    EXPECT_LT(log.find(first), log.find("position " + Managed::ToUtf8(Vector2(300, 200).ToString())));

    // A missing file is the file layer's error, passed on.
    std::remove(path.c_str());
    EXPECT_THROW(converter->InspectLevel(), Managed::ManagedException);
    EXPECT_EQ(Game::LevelConverter::ButtonRect().m_Width, 128.0f);
    // Nothing recorded for a texture: no size.
    EXPECT_EQ(Game::MKMain::GetTexDimensions(Game::LevelStyle::Debug, 12345).x, 0.0f);
    rmdir(folder);
    Game::MKMain::Instance = previous;
}

TEST(OlderLevelForm, ObjectsTakeAQueuedModifierAndCentreTheirIntegerRectangle)
{
    Game::MKMain* previous = Game::MKMain::Instance;
    auto* main = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    // The object comes straight from NewObject, so the queue is made here. Each new LevelObjectXNA
    // takes one value from its front.
    main->RandomValQueue = Managed::NewQueue<float>();
    main->RandomValQueue->Enqueue(0.25f);
    main->RandomValQueue->Enqueue(0.75f);
    Game::MKMain::Instance = main;

    Game::LevelObjectXNA* first = Game::LevelObjectXNA::New();
    Game::LevelObjectXNA* second = Game::LevelObjectXNA::New();
    EXPECT_EQ(first->DrawOrderModifier, 0.25f);
    EXPECT_EQ(second->DrawOrderModifier, 0.75f);
    EXPECT_EQ(main->RandomValQueue->Count(), 0);
    EXPECT_EQ(Game::LevelObjectXNA::New()->DrawOrderModifier, 0.0f) << "an empty queue gives 0";

    // The halves are whole-number halves: 31 / 2 is 15.
    first->BoundingRectangle.Width = 31;
    first->BoundingRectangle.Height = 20;
    first->BoundingRectOffset = Game::Point(2.0f, 3.0f);
    // set_Position works out the rectangle's corner, so size and offset are set before it: x = 100
    // - 15 + 2 = 87 and y = 50 - 10 + 3 = 43. A fractional half of 15.5 would give 86.5 instead.
    first->set_Position(Game::Vector2XNA(100.0f, 50.0f));
    EXPECT_EQ(first->BoundingRectangle.x, 87);
    EXPECT_EQ(first->BoundingRectangle.y, 43);
    EXPECT_EQ(first->get_ScreenPosition().X, 100.0f);
    first->Color = VorlaEngine::Color(255.0f, 51.0f, 0.0f, 1.0f);
    // 51 / 255 is 0.2, which has no exact float form, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(first->get_Color3().y, 0.2f);
    Game::MKMain::Instance = previous;
}

TEST(OlderLevelForm, TheLevelStoresItsSharedMembersAndKeepsRunTimeStateOut)
{
    Game::LevelXNA* level = Game::LevelXNA::New();
    EXPECT_EQ(level->MP_Elevator2, -1);
    EXPECT_EQ(level->ccGRAVITY, 900.0f);
    // Compared with a new Level and not with a number, since the width depends on the screen area
    // in use.
    EXPECT_EQ(level->rectOutOfBounds.m_Width, Level::New()->rectOutOfBounds.m_Width);
    level->Name = Managed::NewString("Old");
    // Not the default: the 0 expected after reading then shows that the value was left out of the
    // file.
    level->testVar = 7;
    Game::LevelObjectXNA* object = Game::LevelObjectXNA::New();
    object->TextureID = 12;
    // Likewise differs from the 1 that a newly read object has.
    object->Alpha = 0.5f;
    object->BoundingRectangle = Game::RectXNA(1, 2, 3, 4);
    level->ListAllObjects->Add(object);

    const std::string text = Managed::XmlSerialize(Managed::ClassOf<Game::LevelXNA>(), level);
    EXPECT_EQ(text.find("testVar"), std::string::npos) << text;
    EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;
    EXPECT_EQ(text.find("position"), std::string::npos) << "private fields stay out: " << text;
    auto* back = reinterpret_cast<Game::LevelXNA*>(Managed::XmlDeserialize(Managed::ClassOf<Game::LevelXNA>(), text));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Managed::ToUtf8(back->Name), "Old");
    EXPECT_EQ(back->testVar, 0);
    ASSERT_EQ(back->ListAllObjects->Count(), 1);
    Game::LevelObjectXNA* read = (*back->ListAllObjects)[0];
    EXPECT_EQ(read->TextureID, 12);
    EXPECT_EQ(read->Alpha, 1.0f);
    EXPECT_EQ(read->BoundingRectangle.Height, 4);
    EXPECT_EQ(read->BoundingRectangle.Location.Y, 2.0f);
}
} // namespace
