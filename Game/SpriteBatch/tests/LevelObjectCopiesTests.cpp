// The kinds' editor forms (settings by kind, fixed origins and pictures, the button's push axis) and
// the copy pair: palette copies through the editor form, placed copies with a fresh id in the level.
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/AnimationNames.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using VorlaEngine::Rect;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;

// Makes an object in two steps, as NewObject only allocates it and ConstructEditor then fills in
// the kind's editor settings. The result belongs to no level until a test adds or clones it.
template <class T>
T* Editor(Rect rect, int32_t texID)
{
    T* made = reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
    T::ConstructEditor(made, rect, texID);
    return made;
}

// The shared texture set filled with distinct sheets, so an animation's picture tells its id.
class EditorForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = MKMain::texDebug;
        // The highest id whose picture is compared is 26, the fire starter's, so 32 sheets are
        // enough.
        MKMain::texDebug =
            reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(Managed::NewArray(Managed::ClassOf<Texture2D>(), 32));
        for (int32_t i = 0; i < 32; ++i)
        {
            auto* sheet = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
            Texture2D::Construct(sheet, 512, 256);
            (*MKMain::texDebug)[i] = sheet;
        }
    }

    void TearDown() override
    {
        // The sheets are destroyed through the array while it is still the installed one. Putting
        // the saved array back first would destroy the shared sheets instead and leave the test's
        // own behind.
        for (int32_t i = 0; i < 32; ++i)
        {
            VorlaEngine::Object::DestroyImmediate((*MKMain::texDebug)[i]);
        }
        MKMain::texDebug = m_Saved;
    }

    static Texture2D* Debug(int32_t id) { return (*MKMain::texDebug)[id]; }

    // Gives null for an object without an animation, so a comparison with a sheet fails in the
    // ordinary way instead of following a null pointer.
    static Texture2D* Picture(LevelObject* object)
    {
        return object->AnimationCurrent != nullptr ? static_cast<Animation*>(object->AnimationCurrent)->texture
                                                   : nullptr;
    }

    Managed::ArrayOf<Texture2D*>* m_Saved = nullptr;
};

// The rectangles are chosen to tell computed origins from fixed ones. A solid block has its origin
// at half its size, (32, 16) for the small rectangle and (100, 50) for the large, whereas the oil
// drum gets (64, 64) even from the large one and the elevator (128, 128) from the small.
TEST_F(EditorForms, EachKindTakesItsRectangleTextureRulesLayerAndOrigin)
{
    struct Case
    {
        const char* what;
        LevelObject* object;
        LevelObjectKind kind;
        CollisionRules rules;
        float drawOrder;
        Vector2 origin;
    };

    const Rect small(10, 20, 64, 32);
    const Rect large(0, 0, 200, 100);
    // The checks after the loop pick rows by index and cast them to their kind, so the order is
    // fixed. A new row belongs at the end; one put in between would make a cast read an object as
    // the wrong type.
    const Case cases[] = {
        {"solid, small",
         Editor<LevelSolidObject>(small, 3),
         LevelObjectKind::LevelSolidObject,
         CollisionRules::Solid,
         MKIngame::sortSolidObjects,
         {32, 16}},
        {"solid, large",
         Editor<LevelSolidObject>(large, 3),
         LevelObjectKind::LevelSolidObject,
         CollisionRules::Solid,
         MKIngame::sortSolidObjects,
         {100, 50}},
        {"coloured",
         Editor<LevelColoredObject>(large, 3),
         LevelObjectKind::LevelColoredObject,
         CollisionRules::Solid,
         MKIngame::sortSolidObjects,
         {100, 50}},
        {"breakable keeps its origin",
         Editor<LevelBreakableObject>(large, 3),
         LevelObjectKind::LevelBreakableObject,
         CollisionRules::Solid,
         MKIngame::sortSolidObjects,
         {0, 0}},
        {"oil drum",
         Editor<Oildrum>(large, 3),
         LevelObjectKind::Oildrum,
         CollisionRules::Oildrum,
         MKIngame::sortSolidItems,
         {64, 64}},
        {"elevator",
         Editor<Elevator>(small, 3),
         LevelObjectKind::Elevator,
         CollisionRules::Intangible,
         MKIngame::sortElevators,
         {128, 128}},
        {"live wire",
         Editor<Livewire>(large, 3),
         LevelObjectKind::Livewire,
         CollisionRules::Intangible,
         MKIngame::sortSolidObjects,
         {16, 0}},
        {"spikes",
         Editor<Spikes>(small, 3),
         LevelObjectKind::Spikes,
         CollisionRules::Spikes,
         MKIngame::sortSolidItems,
         {0, 0}},
        {"bomb",
         Editor<Bomb>(small, 3),
         LevelObjectKind::Bomb,
         CollisionRules::Solid,
         MKIngame::sortDecalsFront,
         {32, 16}},
        {"zapper",
         Editor<Zapper>(small, 3),
         LevelObjectKind::Zapper,
         CollisionRules::Intangible,
         MKIngame::sortSolidObjectsBackground,
         {32, 32}},
        {"info point",
         Editor<InfoPoint>(small, 3),
         LevelObjectKind::InfoPoint,
         CollisionRules::Intangible,
         MKIngame::sortSolidObjects,
         {64, 64}},
        {"ammo creator",
         Editor<AmmoCreator>(small, 3),
         LevelObjectKind::AmmoCreator,
         CollisionRules::Intangible,
         MKIngame::sortPhysItems,
         {32, 16}},
        {"target",
         Editor<Target>(small, 3),
         LevelObjectKind::Target,
         CollisionRules::Intangible,
         MKIngame::sortHUD,
         {0, 0}},
        {"bubble maker",
         Editor<BubbleMaker>(small, 3),
         LevelObjectKind::BubbleMaker,
         CollisionRules::Intangible,
         MKIngame::sortSolidItems,
         {0, 0}},
        {"buzzsaw",
         Editor<Buzzsaw>(small, 3),
         LevelObjectKind::Buzzsaw,
         CollisionRules::Buzzsaw,
         MKIngame::sortSolidItems,
         {64, 64}},
        {"stop sign",
         Editor<StopSign>(large, 3),
         LevelObjectKind::StopSign,
         CollisionRules::Intangible,
         MKIngame::sortSolidItems,
         {32, 32}},
        {"water pipe",
         Editor<WaterPipe>(large, 3),
         LevelObjectKind::WaterPipe,
         CollisionRules::Intangible,
         MKIngame::sortPhysItems,
         {100, 50}},
        {"ammo", Editor<Ammo>(small, 3), LevelObjectKind::Ammo, CollisionRules::Solid, MKIngame::sortSprings, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.object->Kind, c.kind);
        EXPECT_EQ(c.object->TextureID, 3);
        EXPECT_EQ(c.object->CollisionRules, c.rules);
        EXPECT_FLOAT_EQ(c.object->DrawOrder, c.drawOrder);
        EXPECT_EQ(c.object->origin, c.origin);
        EXPECT_EQ(c.object->position, Vector2()) << "placed later through Position";
    }
    EXPECT_EQ(cases[0].object->BoundingRect, small);
    EXPECT_TRUE(cases[4].object->IsExplosive && cases[4].object->HP == 255.0f && cases[4].object->IsPhysical);
    EXPECT_TRUE(cases[8].object->IsExplosive && cases[8].object->HP == 255.0f);
    EXPECT_FALSE(cases[11].object->IsSolidObject);
    EXPECT_TRUE(static_cast<AmmoCreator*>(cases[11].object)->StartUp);
    EXPECT_FLOAT_EQ(cases[5].object->ScaleLevelEditor, 0.45f);
    EXPECT_EQ(static_cast<Elevator*>(cases[5].object)->Rope->Length(), 6);
    EXPECT_TRUE(cases[2].object->Enabled) << "the coloured block is the only one enabled here";
    // The override is kept apart from DrawOrder: the loop has already found the spikes at
    // sortSolidItems, while their override holds the background layer. The bubble maker and the
    // stop sign are split in the same way.
    EXPECT_FLOAT_EQ(cases[7].object->DrawOrderOverride, MKIngame::sortSolidObjectsBackground);
    auto* target = static_cast<Target*>(cases[12].object);
    EXPECT_EQ(target->DrawOrigin, Vector2(128, 128));
    EXPECT_FLOAT_EQ(target->Gravity, 0.0f);
    EXPECT_EQ(target->BoundingRect, small) << "the rectangle is the given one, not the base's";
    EXPECT_FLOAT_EQ(static_cast<BubbleMaker*>(cases[13].object)->EmissionReset, 5.0f);
    EXPECT_FLOAT_EQ(cases[13].object->DrawOrderOverride, MKIngame::sortSprings);
    EXPECT_FLOAT_EQ(static_cast<Buzzsaw*>(cases[14].object)->Radius, 48.0f);
    EXPECT_EQ(Picture(cases[14].object), Debug(3)) << "a saw spins its own picture";
    EXPECT_FLOAT_EQ(cases[15].object->DrawOrderOverride, MKIngame::sortStopBlocks);
    EXPECT_FALSE(cases[16].object->IsSolidObject);
    EXPECT_TRUE(cases[16].object->Toggleable);
    EXPECT_FLOAT_EQ(static_cast<Ammo*>(cases[17].object)->Lifespan, 3.0f);
}

// The saw's scale is changed after construction, so the copy can only have it by carrying it over,
// not by running the editor form again with the same rectangle and texture.
TEST_F(EditorForms, PaletteCopiesOfSawsKeepTheirScaleAndOfPipesAndSignsTheirKind)
{
    Buzzsaw* small = Editor<Buzzsaw>(Rect(0, 0, 64, 64), 10);
    small->Scale = 0.5f;
    LevelObject* copy = small->Clone();
    ASSERT_EQ(copy->Kind, LevelObjectKind::Buzzsaw);
    EXPECT_FLOAT_EQ(copy->Scale, 0.5f);
    EXPECT_EQ(copy->TextureID, 10);
    // The casts give the three kinds one common type, without which the braced list has no element
    // type to deduce.
    for (LevelObject* original : {static_cast<LevelObject*>(Editor<WaterPipe>(Rect(0, 0, 64, 32), 4)),
                                  static_cast<LevelObject*>(Editor<StopSign>(Rect(0, 0, 64, 64), 5)),
                                  static_cast<LevelObject*>(Editor<Target>(Rect(0, 0, 64, 64), 6))})
    {
        LevelObject* made = original->Clone();
        EXPECT_EQ(made->Kind, original->Kind);
        EXPECT_EQ(made->BoundingRect, original->BoundingRect);
        EXPECT_EQ(made->TextureID, original->TextureID);
    }
}

// The spring is given texture 17 and the fire starter 4, yet they show sheets 8 and 26, while the
// fan shows the 15 it was given. The spring's draw rectangle lies around (0, 0) although its
// rectangle is at (300, 300), as it is relative to the object's position.
TEST_F(EditorForms, PicturesAreFixedForSpringsAndFireAndOwnForFans)
{
    Spring* spring = Editor<Spring>(Rect(300, 300, 64, 64), 17);
    EXPECT_EQ(Picture(spring), Debug(8));
    EXPECT_EQ(spring->DrawRect, Rect(-32, -32, 64, 64));
    EXPECT_EQ(spring->RectSideCollisions, Rect(0, 32, 64, 32));
    EXPECT_EQ(spring->origin, Vector2(32, 96));
    EXPECT_TRUE(static_cast<Animation*>(spring->AnimationCurrent)->Active);
    Fan* fan = Editor<Fan>(Rect(0, 0, 128, 64), 15);
    EXPECT_EQ(Picture(fan), Debug(15));
    EXPECT_EQ(fan->AnimationFrame.width(), 128.0f);
    EXPECT_EQ(Picture(Editor<FireStarter>(Rect(0, 0, 10, 10), 4)), Debug(26));

    // Named animations by their keys: the spring's release runs eight frames in the row 256 down.
    auto named = [](LevelObject* object, const char* key)
    {
        // A missing key gives null here, so the checks below can report it before an entry is
        // read.
        Animation** found = object->AnimationList->Find(Managed::NewString(key));
        return found != nullptr ? *found : nullptr;
    };
    EXPECT_EQ(spring->AnimationList->Count(), 2);
    EXPECT_EQ(named(spring, AnimationNames::kDefault), spring->AnimationCurrent);
    Animation* release = named(spring, AnimationNames::kSpringRelease);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->FramesNumber, 8);
    EXPECT_EQ(release->YPosition, 256);
    EXPECT_EQ(release->texture, Debug(8));
    EXPECT_EQ(named(fan, AnimationNames::kDefault), fan->AnimationCurrent);
    // A plain object has an empty list, not a null one, so lookups on it are possible.
    EXPECT_EQ(LevelObject::New()->AnimationList->Count(), 0);
    // This saw comes from NewLevelObject and was given no texture id, so it spins the picture of
    // id 0 at frame rate 48. Activation in play changes the rate to 16.
    auto* saw = reinterpret_cast<Buzzsaw*>(NewLevelObject(Managed::ClassOf<Buzzsaw>()));
    Animation* spin = named(saw, AnimationNames::kSawSpin);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->Framerate, 48);
    EXPECT_EQ(spin->texture, Debug(0));
}

// The rectangle of a 64 by 32 button is shifted up by half its height. Unrotated, the axis points
// up, and the move amount is the axis times 320, the speed in pixels a second at which one body
// presses a button in play.
TEST_F(EditorForms, ButtonsPushAlongTheirAxisAndLightsTakeOneColour)
{
    Button* button = Editor<Button>(Rect(0, 0, 64, 32), 20);
    EXPECT_EQ(button->BoundingRectOffset.x, 0);
    EXPECT_EQ(button->BoundingRectOffset.y, -16);
    EXPECT_NEAR(button->Axis.x, 0.0f, 1e-6f);
    EXPECT_NEAR(button->Axis.y, -1.0f, 1e-6f);
    EXPECT_NEAR(button->moveAmount.y, -320.0f, 1e-4f);
    EXPECT_TRUE(button->IgnoreTinting && button->Colorable);

    // Without the palette (it comes with content loading) the default colour stays.
    ButtonLight* light = Editor<ButtonLight>(Rect(0, 0, 64, 64), 21);
    EXPECT_EQ(light->Color, VorlaEngine::Color(1, 1, 1, 1));
    EXPECT_EQ(light->ColorOn, light->Color);
    EXPECT_EQ(light->ColorOff, light->Color);
    // The palette is shared with other tests, so it is put back at the end. The check in between
    // is an EXPECT, which doesn't leave the test, so the last line is reached even when it fails.
    Managed::List<VorlaEngine::Color>* saved = MKIngame::ColorList;
    MKIngame::ColorList = Managed::NewList<VorlaEngine::Color>();
    MKIngame::ColorList->Add(VorlaEngine::Color(0.5f, 0.25f, 0, 1));
    // The colour is taken when the light is built, so a new light is needed after the palette has
    // changed. With a single entry in the list, it gets the colour of index 0.
    light = Editor<ButtonLight>(Rect(0, 0, 64, 64), 21);
    EXPECT_EQ(light->ColorOn, VorlaEngine::Color(0.5f, 0.25f, 0, 1));
    MKIngame::ColorList = saved;
}

// A copy without a level is a loose palette object; a copy with a level is added to its list under
// a new id. The two forms share the name Clone and differ only in that argument.
TEST_F(EditorForms, PaletteAndPlacedCopiesKeepTheKindAndTakeAFreshIdInTheLevel)
{
    Level* level = Level::New();
    LevelSolidObject* block = Editor<LevelSolidObject>(Rect(10, 20, 64, 32), 5);
    block->UniqueID = 7;
    level->ListAllObjects->Add(block);

    LevelObject* palette = block->Clone();
    EXPECT_NE(palette, block);
    EXPECT_EQ(palette->Kind, LevelObjectKind::LevelSolidObject);
    EXPECT_EQ(palette->BoundingRect, block->BoundingRect);
    EXPECT_EQ(palette->TextureID, 5);
    EXPECT_EQ(level->ListAllObjects->Count(), 1) << "a palette copy is not placed";

    // The set starts with the original's id, so a copy that reuses 7 or the id of an earlier copy
    // makes insert report false. Ids have to lie between 1 and 8095.
    std::set<int32_t> ids{7};
    for (int32_t i = 0; i < 20; ++i)
    {
        LevelObject* placed = block->Clone(level);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->Kind, LevelObjectKind::LevelSolidObject);
        EXPECT_TRUE(ids.insert(placed->UniqueID).second) << placed->UniqueID;
        EXPECT_GE(placed->UniqueID, 1);
        EXPECT_LT(placed->UniqueID, 8096);
    }
    // The original and its 20 copies. The count has to be taken here, since the button placed
    // below adds one more.
    EXPECT_EQ(level->ListAllObjects->Count(), 21);

    Button* button = Editor<Button>(Rect(0, 0, 64, 32), 20);
    button->OneTouch = true;
    EXPECT_TRUE(static_cast<Button*>(button->Clone())->OneTouch);
    EXPECT_TRUE(static_cast<Button*>(button->Clone(level))->OneTouch);

    auto* door = reinterpret_cast<ElevatorDoor*>(NewLevelObject(Managed::ClassOf<ElevatorDoor>()));
    EXPECT_EQ(door->Clone()->Kind, LevelObjectKind::None) << "auxiliary objects copy as plain objects";
    // A kind that can't be placed gives null, so callers that clone into a level have to expect
    // it.
    EXPECT_EQ(door->Clone(level), nullptr);
}

// Tries to place a target and an elevator three times each. One player allows one of each and two
// players two, and further tries are refused. The originals are not in the level, so its count
// covers the copies alone.
TEST_F(EditorForms, TargetsAndElevatorsArePlacedOnePerPlayer)
{
    struct Case
    {
        const char* what;
        RulesetType rules;
        int32_t placed;
    };

    const Case cases[] = {{"single player", RulesetType::Singleplayer, 1},
                          {"multiplayer", RulesetType::Multiplayer, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The message list outlives a level. Without the reset, the refusals of the first case
        // would be counted again in the second.
        MKHUD::ResetStatics();
        Level* level = Level::New();
        level->RulesetType = c.rules;
        LevelObject* target = NewLevelObject(Managed::ClassOf<Target>());
        Elevator* elevator = Editor<Elevator>(Rect(0, 0, 256, 256), 12);
        int32_t placed = 0;
        for (int32_t i = 0; i < 3; ++i)
        {
            placed += target->Clone(level) != nullptr ? 1 : 0;
            elevator->Clone(level);
        }
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(level->ListAllObjects->Count(), 2 * c.placed);
        // The target is cloned before the elevator in each round, so the list starts with the
        // first target and then the first elevator. A negative id for the second player's target
        // means that none was placed.
        EXPECT_EQ(level->MP_TargetPlayer1, (*level->ListAllObjects)[0]->UniqueID);
        EXPECT_EQ(level->MP_Elevator1, (*level->ListAllObjects)[1]->UniqueID);
        EXPECT_EQ(level->MP_TargetPlayer2 >= 0, c.rules == RulesetType::Multiplayer);
        // Each refused placement tells the player, for a while, in the bottom centre.
        Managed::List<Message*>* shown = MKHUD::get_MessageList();
        // Both kinds report each refusal: with one player 2 * (3 - 1) = 4 messages, with two
        // players 2. The assertion also guards the reads of the first message below.
        ASSERT_EQ(shown->Count(), 2 * (3 - c.placed));
        EXPECT_TRUE((*shown)[0]->Visible && (*shown)[0]->TimerActive && (*shown)[0]->OutlineEnabled);
        EXPECT_FLOAT_EQ((*shown)[0]->DisplayTime, 2.5f);
    }
    MKHUD::ResetStatics();
}
} // namespace
