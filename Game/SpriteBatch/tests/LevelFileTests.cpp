// The level file with the game's stored kinds: the round trip, the refusals of hostile files, the
// values normalised on read, the copy through the file, and the placement members of the base.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Game;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// The cast is unchecked. It holds because the class handed to NewLevelObject is K's own, so K must
// be a stored kind that NewLevelObject can build.
template <class K>
K* Make()
{
    return reinterpret_cast<K*>(NewLevelObject(Managed::ClassOf<K>()));
}

// Every stored base member away from its default, varied by the object's index.
void SetBase(LevelObject* object, int32_t i)
{
    object->Permanent = true;
    // With the 33 objects of LevelOfEveryKind this runs from 1 to 33, well inside the 0 to 127
    // that the reader accepts.
    object->TextureID = 1 + i;
    object->DrawOrder = 0.25f + 0.01f * float(i);
    object->ScheduleRemoval = true;
    object->Activator = 500 + i;
    object->UniqueID = 1 + i;
    // Flags whose starting value may differ between kinds are flipped rather than set, so the
    // stored value differs from what a new object of that kind holds. A fixed true would prove
    // nothing for a kind that already starts with true.
    object->IsSolidObject = !object->IsSolidObject;
    object->IsExplosive = !object->IsExplosive;
    object->Visible = false;
    object->HP = 12.5f + float(i);
    object->Rotatable = !object->Rotatable;
    object->Toggleable = !object->Toggleable;
    object->EventSubscribed = true;
    object->Enabled = !object->Enabled;
    object->Colorable = !object->Colorable;
    // The reader refuses a colour index of 10, so the remainder keeps the value in 0 to 9. Object
    // 12, for instance, gets 2.
    object->ColorIndex = i % 10;
    object->Color = VorlaEngine::Color(0.5f, 0.25f, 0.125f, 0.75f);
    object->SpriteEffects = SpriteEffects::FlipVertically;
    object->PositionOffsetLE = Vector2(3.5f, -2.0f);
    object->BoundingRectOffset = Point(int32_t(2), int32_t(-3));
    object->Rotation = 0.1f * float(i);
    object->Scale = 1.5f;
    object->ScaleLevelEditor = 0.75f;
    object->IsModern = true;
    // The setters run in the order in which the file stores these members: rectangle, position,
    // origin. The width varies with the index, so object 3 is 67 wide, and a size read into the
    // wrong object shows up.
    object->set_BoundingRectangle(RectXNA(0, 0, 64 + i, 32));
    object->set_Position(Vector2(100.0f + 10.0f * float(i), 200.5f));
    object->set_Origin(Vector2(7.0f, 9.0f));
}

// Builds the level that the round trip and the clone test share. The casts below pick objects by
// their place in the list, so a new kind belongs at the end. Adding or removing one also changes
// the counts of 33 and 30 that those tests expect.
Level* LevelOfEveryKind()
{
    Level* level = Level::New();
    // The angle brackets and the ampersand must be escaped in the file. Written raw they would
    // break the markup around the name.
    level->Name = Managed::NewString("All <kinds> & more");
    level->LevelStyle = LevelStyle::Forest;
    level->RulesetType = RulesetType::Multiplayer;
    level->ccGRAVITY = 450.0f;
    // Four different numbers, so two of these members swapped by the writer or the reader cannot
    // cancel out unnoticed.
    level->MP_TargetPlayer1 = 3;
    level->MP_TargetPlayer2 = 4;
    level->MP_Elevator1 = 5;
    level->MP_Elevator2 = 6;
    std::vector<LevelObject*> objects = {Make<Spikes>(),
                                         Make<Target>(),
                                         Make<PhysObject>(),
                                         Make<LevelBreakableObject>(),
                                         Make<LevelSolidObject>(),
                                         Make<UtilityBox>(),
                                         Make<LightSource>(),
                                         Make<Spring>(),
                                         Make<InfoPoint>(),
                                         Make<Fan>(),
                                         Make<Livewire>(),
                                         Make<Oildrum>(),
                                         Make<Buzzsaw>(),
                                         Make<BubbleMaker>(),
                                         Make<Critter>(),
                                         Make<Glass>(),
                                         Make<Ammo>(),
                                         Make<Bullseye>(),
                                         Make<FireStarter>(),
                                         Make<Bomb>(),
                                         Make<LevelColoredObject>(),
                                         Make<Elevator>(),
                                         Make<ButtonLight>(),
                                         Make<Button>(),
                                         Make<AmmoCreator>(),
                                         Make<StopBlock>(),
                                         Make<ElevatorRope>(),
                                         Make<ElevatorDoor>(),
                                         Make<WaterPipe>(),
                                         Make<Powerup>(),
                                         Make<Zapper>(),
                                         Make<BossBot>(),
                                         Make<StopSign>()};
    // The base members are set first and the kind's own members afterwards, by index.
    for (size_t i = 0; i < objects.size(); ++i)
    {
        SetBase(objects[i], int32_t(i));
        level->ListAllObjects->Add(objects[i]);
    }
    reinterpret_cast<Spikes*>(objects[0])->Normal = Vector2(1, 0);
    auto* target = reinterpret_cast<Target*>(objects[1]);
    target->DrawOrigin = Vector2(64, 32);
    target->Velocity = Vector2(5, -6);
    target->Gravity = 10.0f;
    reinterpret_cast<PhysObject*>(objects[2])->Bounce = 0.75f;
    reinterpret_cast<LightSource*>(objects[6])->IsOrb = true;
    auto* spring = reinterpret_cast<Spring*>(objects[7]);
    spring->RectSideCollisions = Rect(1, 2, 3, 4);
    spring->DrawRect = Rect(5, 6, 7, 8);
    spring->RecoverHeight = 2.5f;
    reinterpret_cast<InfoPoint*>(objects[8])->Message = Managed::NewString("Flick them \"home\"");
    auto* saw = reinterpret_cast<Buzzsaw*>(objects[12]);
    saw->Radius = 20.0f;
    saw->Chops = true;
    auto* maker = reinterpret_cast<BubbleMaker*>(objects[13]);
    maker->EmissionTimer = 1.25f;
    // This must not be 0, because the reader replaces a stored 0 with 5 and the second text would
    // then differ from the first.
    maker->EmissionReset = 2.0f;
    auto* button = reinterpret_cast<Button*>(objects[23]);
    button->OneTouch = true;
    button->Axis = Vector2(1, 0);
    // 2 is the largest amount the reader keeps. Anything above it would come back as 2 and break
    // the comparison of the texts.
    reinterpret_cast<WaterPipe*>(objects[28])->Amount = 2;
    // A creator and its piece refer to each other.
    auto* creator = reinterpret_cast<AmmoCreator*>(objects[24]);
    auto* ammo = reinterpret_cast<Ammo*>(objects[16]);
    // This closes a cycle from ammo to creator and back to the same ammo. The writer has to cut it
    // somewhere, and the round trip test checks that the cut falls at the nested creator's Child.
    creator->Child = ammo;
    ammo->Parent = creator;
    // The target is both an entry of the list and a member of the level, so it appears in the file
    // in both places. TargetPlayer1 stays unset for the check that a null reference writes no
    // element.
    level->TargetPlayer2 = target;
    level->Elevator1 = reinterpret_cast<Elevator*>(objects[21]);
    return level;
}

// Writes the full level, reads it back and writes it again. Equal texts cover each member that
// reaches the file, while the loop compares the live objects, including state worked out from the
// stored values.
TEST(LevelFile, EveryStoredKindReadsBackEqual)
{
    Level* level = LevelOfEveryKind();
    const std::string text = level->WriteText();
    EXPECT_EQ(text.find("<TargetPlayer1"), std::string::npos) << "an unset target writes no element";
    EXPECT_NE(text.find("<TargetPlayer2>"), std::string::npos);
    EXPECT_NE(text.find("<Elevator1>"), std::string::npos);
    // find gives npos, the largest size_t, for a tag that is absent, so a missing left-hand tag
    // fails these comparisons. A missing right-hand tag would pass, which is why TargetPlayer2 and
    // Elevator1 are looked up on their own first.
    EXPECT_LT(text.find("<ListAllObjects>"), text.find("<ccGRAVITY>"));
    EXPECT_LT(text.find("<ccGRAVITY>"), text.find("<TargetPlayer2>"));
    EXPECT_LT(text.find("<Elevator1>"), text.find("<MP_TargetPlayer1>"));
    // The base's properties follow its fields, BoundingRectangle before Position, Origin last, then
    // the kind's own members.
    const size_t spikes = text.find("<LevelObject xsi:type=\"Spikes\">");
    // The searches below start at this offset, so the test stops here if the tag is missing.
    // Spikes is the first entry of the list, hence the first hits after the offset are its own
    // members.
    ASSERT_NE(spikes, std::string::npos);
    EXPECT_LT(text.find("<IsModern>", spikes), text.find("<BoundingRectangle>", spikes));
    EXPECT_LT(text.find("<BoundingRectangle>", spikes), text.find("<Position>", spikes));
    EXPECT_LT(text.find("<Position>", spikes), text.find("<Origin>", spikes));
    EXPECT_LT(text.find("<Origin>", spikes), text.find("<Normal>", spikes));

    Level* back = Level::ReadText(text);
    // An assertion and not an expectation, because the loop below indexes 33 entries in both
    // lists.
    ASSERT_EQ(back->ListAllObjects->Count(), 33);
    // The second text must match to the last character, which also requires floats such as 0.1
    // times the index to survive the trip through decimal text.
    EXPECT_EQ(back->WriteText(), text);
    for (int32_t i = 0; i < 33; ++i)
    {
        LevelObject* original = (*level->ListAllObjects)[i];
        LevelObject* copy = (*back->ListAllObjects)[i];
        SCOPED_TRACE(Managed::GetObjectClass(original)->name);
        EXPECT_EQ(Managed::GetObjectClass(copy), Managed::GetObjectClass(original));
        EXPECT_EQ(copy->Kind, original->Kind);
        EXPECT_EQ(copy->Type, original->Type);
        // Compared exactly, without a tolerance. The rectangle depends on both the stored size and
        // the stored position, so this also checks that the reader applies them with the same
        // result as the setters did.
        EXPECT_EQ(copy->BoundingRect, original->BoundingRect);
        EXPECT_EQ(copy->get_Position(), original->get_Position());
        EXPECT_EQ(copy->origin, original->origin);
        EXPECT_EQ(copy->UniqueID, original->UniqueID);
        EXPECT_EQ(copy->HP, original->HP);
        EXPECT_EQ(copy->ColorIndex, original->ColorIndex);
        EXPECT_EQ(copy->Enabled, original->Enabled);
    }
    EXPECT_EQ(Managed::ToUtf8(reinterpret_cast<InfoPoint*>((*back->ListAllObjects)[8])->Message),
              "Flick them \"home\"");
    auto* ammo = reinterpret_cast<Ammo*>((*back->ListAllObjects)[16]);
    // Read from the file, the ammo has a creator of its own, nested inside it. The link back from
    // that creator is the one the writer left out, so it is null here although the original pair
    // pointed at each other.
    ASSERT_NE(ammo->Parent, nullptr);
    EXPECT_EQ(ammo->Parent->Child, nullptr) << "the piece is left out of its own nested creator";
    ASSERT_NE(back->TargetPlayer2, nullptr);
    EXPECT_EQ(back->TargetPlayer2->DrawOrigin, Vector2(64, 32));
    EXPECT_EQ(back->MP_Elevator2, 6);
    EXPECT_EQ(back->ccGRAVITY, 450.0f);
}

// An empty list is written as an empty element, not dropped, and must come back as a list with no
// entries instead of null. The numbers are the defaults a level has when nobody has set them.
TEST(LevelFile, EmptyLevelKeepsItsListAndDefaults)
{
    Level* level = Level::New();
    const std::string text = level->WriteText();
    EXPECT_NE(text.find("<ListAllObjects />"), std::string::npos) << text;
    Level* back = Level::ReadText(text);
    ASSERT_NE(back->ListAllObjects, nullptr);
    EXPECT_EQ(back->ListAllObjects->Count(), 0);
    EXPECT_EQ(back->MP_TargetPlayer1, -1);
    EXPECT_EQ(back->ccGRAVITY, 900.0f);
    EXPECT_EQ(back->testTimer, -1.0f);
}

std::string WithOneObject(const std::string& kind, const std::string& members)
{
    return "<?xml version=\"1.0\"?>\n<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "<ListAllObjects>\n<LevelObject xsi:type=\"" +
           kind + "\">\n" + members + "\n</LevelObject>\n</ListAllObjects>\n</Level>\n";
}

// Each step nests two more objects, a creator and the ammo inside it. A depth of 2 therefore gives
// five objects: the outer ammo, then Parent, Child, Parent, Child.
std::string AmmoChain(int32_t depth)
{
    std::string open;
    std::string close;
    for (int32_t i = 0; i < depth; ++i)
    {
        open += "<Parent><Child xsi:type=\"Ammo\">";
        close = "</Child></Parent>" + close;
    }
    return WithOneObject("Ammo", open + close);
}

std::string ManyObjects(int32_t count)
{
    std::string entries;
    for (int32_t i = 0; i < count; ++i)
    {
        entries += "<LevelObject xsi:type=\"Glass\" />\n";
    }
    return "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><ListAllObjects>\n" + entries +
           "</ListAllObjects></Level>";
}

// Each text must make ReadText throw a ManagedException whose message holds the given fragment. An
// exception of another type is not caught here and fails the test.
TEST(LevelFile, HostileFilesAreRefusedNamingElementAndLine)
{
    struct Case
    {
        const char* what;
        std::string text;
        // An empty fragment is found in any message, so such a case only asks that the file is
        // refused with some message.
        const char* mentions;
    };

    // The numeric cases sit just outside the accepted range where there is one: 128 and -1 around
    // the texture ids 0 to 127, and 10 after the colour indices 0 to 9. Line numbers and element
    // names in the fragments depend on the layout produced by the helpers above.
    const Case cases[] = {
        {"a document type declaration", "<!DOCTYPE Level [<!ENTITY e \"x\">]><Level><Name>&e;</Name></Level>", ""},
        {"an unknown kind", WithOneObject("Teapot", ""), "Teapot"},
        {"a 33-deep ammunition chain", AmmoChain(17), "deeper"},
        {"8096 objects", ManyObjects(8096), "line 8097"},
        {"NaN in a position", WithOneObject("Glass", "<Position><x>NaN</x><y>0</y></Position>"), "line 5, element x"},
        {"an unknown style", "<Level><LevelStyle>Lava</LevelStyle></Level>", "Lava"},
        {"texture id 128", WithOneObject("Glass", "<TextureID>128</TextureID>"), "element TextureID"},
        {"texture id -1", WithOneObject("Glass", "<TextureID>-1</TextureID>"), "element TextureID"},
        {"colour index 10", WithOneObject("Button", "<ColorIndex>10</ColorIndex>"), "element ColorIndex"},
        {"scale 0", WithOneObject("Buzzsaw", "<Scale>0</Scale>"), "element Scale"},
        {"a negative width", WithOneObject("Glass", "<BoundingRectangle><Width>-4</Width></BoundingRectangle>"),
         "element Width"},
        {"a nil object list",
         "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><ListAllObjects xsi:nil=\"true\" /></Level>",
         "element ListAllObjects"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string message;
        try
        {
            Level::ReadText(c.text);
        }
        catch (const Managed::ManagedException& e)
        {
            message = Managed::GetExceptionMessage(e.GetObject());
        }
        // The message stays empty when nothing is thrown, so this is the check that catches an
        // accepted file. The search below cannot do that alone, since an empty fragment is found
        // in an empty message too.
        EXPECT_FALSE(message.empty()) << "accepted";
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    }
    // The largest level a file may hold, and the last texture id, still read.
    EXPECT_EQ(Level::ReadText(ManyObjects(8095))->ListAllObjects->Count(), 8095);
    // Together with the refused 128 this pins the upper limit from both sides, as 8095 and 8096 do
    // for the object count.
    EXPECT_NO_THROW(Level::ReadText(WithOneObject("Glass", "<TextureID>127</TextureID>")));
}

// Unlike the refused files, these load, but with values the kind can use. A stored rule is kept or
// replaced depending on the kind, and a later save would therefore write the replacement.
TEST(LevelFile, ValuesAKindCannotHonourAreNormalisedOnRead)
{
    struct Case
    {
        const char* kind;
        const char* members;
        // The two expected values describe the object after reading, not what the file holds.
        CollisionRules rules;
        bool physical;
    };

    // The solid object asks for Spring and physical and gets neither: it comes back Solid and not
    // physical. The Spring keeps both. The critter keeps Intangible, which is not its own rule,
    // and is physical although its file does not say so.
    const Case cases[] = {
        {"LevelSolidObject", "<IsPhysical>true</IsPhysical><CollisionRules>Spring</CollisionRules>",
         CollisionRules::Solid, false},
        {"Glass", "<CollisionRules>Zapping</CollisionRules>", CollisionRules::Solid, false},
        {"Fan", "<CollisionRules>Buzzsaw</CollisionRules>", CollisionRules::Intangible, false},
        {"Spring", "<CollisionRules>Spring</CollisionRules><IsPhysical>true</IsPhysical>", CollisionRules::Spring,
         true},
        {"Buzzsaw", "<CollisionRules>Buzzsaw</CollisionRules>", CollisionRules::Buzzsaw, false},
        {"Critter", "<CollisionRules>Intangible</CollisionRules>", CollisionRules::Intangible, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Level* level = Level::ReadText(WithOneObject(c.kind, c.members));
        LevelObject* object = (*level->ListAllObjects)[0];
        EXPECT_EQ(object->CollisionRules, c.rules);
        EXPECT_EQ(object->IsPhysical, c.physical);
    }
    auto* maker = reinterpret_cast<BubbleMaker*>(
        (*Level::ReadText(WithOneObject("BubbleMaker", "<EmissionReset>0</EmissionReset>"))->ListAllObjects)[0]);
    // A stored interval of 0 is replaced by 5 instead of being refused.
    EXPECT_EQ(maker->EmissionReset, 5.0f);
    // The amount is clamped to 0 to 2: -3 becomes 0, 1 stays, and 9 becomes 2.
    for (const auto& [stored, kept] : {std::pair{"-3", 0}, std::pair{"1", 1}, std::pair{"9", 2}})
    {
        auto* pipe = reinterpret_cast<WaterPipe*>(
            (*Level::ReadText(WithOneObject("WaterPipe", std::string("<Amount>") + stored + "</Amount>"))
                  ->ListAllObjects)[0]);
        EXPECT_EQ(pipe->Amount, kept) << stored;
    }
}

// The objects whose handlers the session's flick event calls, in call order.
std::vector<Managed::Object*> FlickTargets()
{
    auto* handlers = reinterpret_cast<Managed::Delegate*>(MKIngame::FlickHandler);
    // A delegate with a single handler has no invocation array and carries the target itself. With
    // several handlers, the targets sit in the array's entries, and a null delegate means nobody
    // has subscribed.
    if (handlers == nullptr || handlers->m_Invocations == nullptr)
    {
        return handlers != nullptr ? std::vector<Managed::Object*>{handlers->m_Target}
                                   : std::vector<Managed::Object*>{};
    }
    std::vector<Managed::Object*> targets;
    auto* entries = reinterpret_cast<Managed::ArrayOf<Managed::Delegate*>*>(handlers->m_Invocations);
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        // A null entry is recorded as a null target instead of being skipped, so positions match
        // the call order and an empty slot still counts towards the size.
        targets.push_back((*entries)[i] != nullptr ? (*entries)[i]->m_Target : nullptr);
    }
    return targets;
}

// A critter stored with another kind's rule is read with its own, which a spare critter is made to
// look up; the spare must not stay on the session's flick event, or every read adds a handler that
// runs at every flick.
TEST(LevelFile, ReadsLeaveOnlyTheLevelsOwnCrittersOnTheFlickEvent)
{
    // Puts the event back when the test ends, also when a failed assertion returns early. It has
    // to be constructed before the event is cleared below, because the member's initialiser takes
    // the handlers at that moment.
    struct KeptFlickEvent
    {
        FlickEventHandler* handlers = MKIngame::FlickHandler;

        ~KeptFlickEvent() { MKIngame::FlickHandler = handlers; }
    } const kept;

    MKIngame::FlickHandler = nullptr;
    // A managed list, so the collector sees the critters read.
    Managed::List<LevelObject*>* read = Managed::NewList<LevelObject*>();
    // After read n the event must hold exactly n handlers, one for each critter read so far. A
    // spare left behind on each read would already make two after the first.
    for (int32_t n = 1; n <= 4; ++n)
    {
        SCOPED_TRACE(testing::Message() << "read " << n);
        Level* level = Level::ReadText(WithOneObject("Critter", "<CollisionRules>Spring</CollisionRules>"));
        LevelObject* critter = (*level->ListAllObjects)[0];
        // Without this the count below could pass for the wrong reason: if the stored Spring rule
        // were kept, no spare critter would have been needed.
        ASSERT_EQ(critter->CollisionRules, CollisionRules::Critter) << "the critter's own rule was looked up";
        read->Add(critter);
        const std::vector<Managed::Object*> targets = FlickTargets();
        ASSERT_EQ(targets.size(), size_t(n));
        for (int32_t k = 0; k < n; ++k)
        {
            // Compares identity, so a spare that had taken the place of the level's own critter is
            // caught even when the count is right.
            EXPECT_EQ(targets[size_t(k)], (*read)[k]) << "handler " << k;
        }
    }
}

// Starts from the level of 33 objects. Its stop block, elevator rope and elevator door are left
// out of the copy, which leaves 30.
TEST(LevelFile, CloneDropsAuxiliaryObjectsAndRunTimeState)
{
    Level* level = LevelOfEveryKind();
    // These three members are moved away from their defaults so that the checks below can tell a
    // reset from a value that was never changed.
    level->SpecialLevel = true;
    level->InternalTimer = 12.0f;
    level->Ruleset = Level::New();
    Level* copy = level->Clone();
    EXPECT_EQ(copy->ListAllObjects->Count(), 30);
    for (int32_t i = 0; i < copy->ListAllObjects->Count(); ++i)
    {
        const LevelObjectKind kind = (*copy->ListAllObjects)[i]->Kind;
        EXPECT_NE(kind, LevelObjectKind::StopBlock);
        EXPECT_NE(kind, LevelObjectKind::ElevatorDoor);
        EXPECT_NE(kind, LevelObjectKind::ElevatorRope);
    }
    EXPECT_EQ(copy->Ruleset, nullptr);
    EXPECT_FALSE(copy->SpecialLevel);
    EXPECT_EQ(copy->InternalTimer, 0.0f);
    EXPECT_EQ(copy->testTimer, -1.0f);
    // Cloning a clone changes nothing more, so whatever the first copy drops or normalises is
    // settled after one pass.
    EXPECT_EQ(copy->Clone()->WriteText(), copy->WriteText());
}

TEST(LevelObjectPlacement, RectangleFollowsStoredSizeAndPosition)
{
    Level* level = Level::ReadText(WithOneObject(
        "Glass", "<BoundingRectangle><x>0</x><y>0</y><Width>64</Width><Height>32</Height></BoundingRectangle>"
                 "<Position><x>100</x><y>100</y></Position>"));
    // The position is the centre of the rectangle: 100 - 64 / 2 = 68 and 100 - 32 / 2 = 84. The
    // corner of 0, 0 stored in the file gives way to the one worked out from the position.
    EXPECT_EQ((*level->ListAllObjects)[0]->BoundingRect, Rect(68, 84, 64, 32));

    LevelObject* object = LevelObject::New();
    // The integer rectangle drops the fraction and does not round, so 10.7 gives 10 and 64.9 gives
    // 64.
    object->BoundingRect = Rect(10.7f, 20.2f, 64.9f, 32.0f);
    const RectXNA first = object->get_BoundingRectangle();
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, 20);
    EXPECT_EQ(first.Width, 64);
    EXPECT_EQ(first.Height, 32);
    // The first call stored its result, so changing the field directly afterwards does not show in
    // the getter, which still answers 64 and not 3.
    object->BoundingRect = Rect(1, 2, 3, 4);
    EXPECT_EQ(object->get_BoundingRectangle().Width, 64) << "filled once";
    EXPECT_EQ(LevelObject::New()->get_Origin(), Vector2(0, 0)) << "no texture recorded";
}

TEST(LevelObjectPlacement, PlacedCopiesGetFreshIdsAndCountOnlyInPlay)
{
    // Kept so that it can be put back, since the game state is static and outlives this test.
    const GameState state = MKMain::GameState;
    Level* level = Level::New();
    // This must be set before objects are created, because the count checked below is kept on the
    // current level.
    MKIngame::LevelCurrent = level;
    MKMain::GameState = GameState::LevelEditor;
    LevelObject* source = LevelObject::New();
    EXPECT_EQ(level->TotalObjects, 0);
    // An id that is already taken, which the 200 copies have to avoid. With the source, 201
    // different ids are expected.
    source->UniqueID = 7;
    level->ListAllObjects->Add(source);
    for (int32_t i = 0; i < 200; ++i)
    {
        source->CloneType(LevelObject::New(), level);
    }
    std::vector<bool> seen(LevelObject::kUniqueIdBound, false);
    for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
    {
        const int32_t id = (*level->ListAllObjects)[i]->UniqueID;
        // These two assertions stop the test before the id is used as an index. Ids start at 1 and
        // stay below kUniqueIdBound, the size of the vector.
        ASSERT_GE(id, 1);
        ASSERT_LT(id, LevelObject::kUniqueIdBound);
        EXPECT_FALSE(seen[size_t(id)]) << id;
        seen[size_t(id)] = true;
    }
    MKMain::GameState = GameState::Ingame;
    Make<Critter>();
    // Only the critter made in play is counted. If the source and the 200 copies made under the
    // editor state counted as well, this would be 202.
    EXPECT_EQ(level->TotalObjects, 1);
    MKMain::GameState = state;

    // A level whose every id is taken refuses the copy instead of drawing for ever.
    Level* full = Level::New();
    full->Name = Managed::NewString("Crowded");
    // Takes each id from 1 up to the bound, leaving none for the copy.
    for (int32_t id = 1; id < LevelObject::kUniqueIdBound; ++id)
    {
        LevelObject* object = LevelObject::New();
        object->UniqueID = id;
        full->ListAllObjects->Add(object);
    }
    try
    {
        source->CloneType(LevelObject::New(), full);
        ADD_FAILURE() << "a copy was placed";
    }
    catch (const Managed::ManagedException& e)
    {
        const std::string message = Managed::GetExceptionMessage(e.GetObject());
        // The refusal has to name the level, which is why it was given a name of its own.
        EXPECT_NE(message.find("Crowded"), std::string::npos) << message;
    }
    MKIngame::LevelCurrent = nullptr;
}

TEST(LevelFile, TallScreensShiftObjectsByASnappedOffset)
{
    const Rect screen = MKMain::SCREENAREA;
    // The offset depends on the screen area, so the area is replaced before the shift. At 1280 by
    // 960 objects move down by 128, from 50 to 178, and x stays at 40.
    MKMain::SCREENAREA = Rect(0, 0, 1280, 960);
    Level* level = Level::ReadText(WithOneObject("Glass", "<Position><x>40</x><y>50</y></Position>"));
    level->ShiftObjects(1.0f);
    EXPECT_EQ((*level->ListAllObjects)[0]->get_Position(), Vector2(40, 178));
    level->ShiftObjects(-1.0f);
    // The argument sets the direction, so -1 takes back the same 128. Writing and reading
    // afterwards shows that the file holds the unshifted position of 50.
    EXPECT_EQ((*Level::ReadText(level->WriteText())->ListAllObjects)[0]->get_Position(), Vector2(40, 50));
    MKMain::SCREENAREA = screen;
}
} // namespace
