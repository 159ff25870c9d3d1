// The shared sheets of the asset-name table against the drawing code: every frame grid an object
// animates lies inside the sheet it is cut from and the sheet it is drawn with, the power-up and
// beam cells fit their sheets, and a centred pivot is the middle of its sheet.
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Simulation/BossBot.h"
#include "Game/SpriteBatch/Simulation/LaserBeam.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/ParticleTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace ParticleTesting;
using Game::Animation;
using Game::LevelObject;
using Game::LevelStyle;

constexpr int32_t kSlots = 128;

// The debug set filled from the table as the bulk load fills it: each sheet at its table size.
class SheetSizes : public Particles
{
protected:
    void SetUp() override
    {
        Particles::SetUp();
        m_SavedSheets = MKMain::texDebug;
        m_SavedSizes = Game::SpriteBatch::TexToDimensions;
        MKMain::texDebug =
            reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(Managed::NewArray(Managed::ClassOf<Texture2D>(), kSlots));
        Game::SpriteBatch::TexToDimensions = nullptr;
        for (const Game::GameAssetEntry& entry : Game::kGameAssets)
        {
            const bool sheet = std::strncmp(entry.name, Game::kSheetPrefix, std::strlen(Game::kSheetPrefix)) == 0;
            if (entry.kind == Game::GameAssetKind::Texture && entry.slot >= 0 &&
                (sheet || std::strcmp(entry.name, "LoadingCritter") == 0))
            {
                (*MKMain::texDebug)[entry.slot] = NewTexture(entry.width, entry.height);
            }
        }
        MKMain::RegisterTextureSizes();
    }

    void TearDown() override
    {
        MKMain::texDebug = m_SavedSheets;
        Game::SpriteBatch::TexToDimensions = m_SavedSizes;
        Particles::TearDown();
    }

    static Texture2D* Sheet(int32_t id) { return MKMain::GetTexture(LevelStyle::Debug, id); }

    static Vector2 SizeOf(Texture2D* texture)
    {
        return texture != nullptr ? Vector2(float(texture->get_width()), float(texture->get_height())) : Vector2();
    }

    template <class T>
    T* Make()
    {
        return static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
    }

    // A placed kind takes its sheet from the record: here the id the editor's palette gives it.
    template <class T>
    T* Placed(int32_t textureID)
    {
        T* object = Make<T>();
        object->TextureID = textureID;
        return object;
    }

    Managed::ArrayOf<Texture2D*>* m_SavedSheets = nullptr;
    Managed::Dictionary<int32_t, Vector2>* m_SavedSizes = nullptr;
};

std::string Describe(const Rect& r)
{
    return "(" + std::to_string(int(r.x())) + ", " + std::to_string(int(r.y())) + ", " +
           std::to_string(int(r.width())) + ", " + std::to_string(int(r.height())) + ")";
}

// Every frame the animation steps through, from its first to its last, lies inside the sheet.
void ExpectFramesInside(const Animation* animation, Vector2 sheet, const std::string& what)
{
    const float w = animation->animationFrame.width();
    const float h = animation->animationFrame.height();
    for (int32_t k = 0; k < animation->FramesNumber; ++k)
    {
        const Rect frame(w * float(k), float(animation->YPosition), w, h);
        EXPECT_TRUE(frame.xMax() <= sheet.x && frame.yMax() <= sheet.y)
            << what << ": frame " << k << " " << Describe(frame) << " past a sheet of " << sheet.x << " x " << sheet.y;
    }
}

// The animations of an object and the sheet ids it is drawn with while each plays: its own texture
// id, and the further ids the code gives the object while the same frames show.
struct AnimatedCase
{
    const char* what;
    std::function<LevelObject*()> make;
    std::vector<int32_t> drawnWith;
};

TEST_F(SheetSizes, EveryAnimatedFrameLiesInsideTheSheetItIsCutFromAndDrawnWith)
{
    const AnimatedCase cases[] = {
        {"critter", [this] { return Make<Game::Critter>(); }, {5, 30, 31, 32}},
        {"spring", [this] { return Make<Game::Spring>(); }, {8}},
        {"fan", [this] { return Make<Game::Fan>(); }, {15}},
        {"buzzsaw",
         [this]
         {
             auto* saw = Make<Game::Buzzsaw>();
             saw->TextureID = 10;
             saw->LegacyActivate(level);
             return saw;
         },
         {10}},
        {"boss", [this] { return Make<Game::BossBot>(); }, {48, 50}},
        {"boss drill", [] { return Game::BossBotDrill::New(nullptr); }, {49}},
        {"boss shield", [] { return Game::BossBotShield::New(nullptr); }, {52}},
        {"fire starter marker",
         [this]
         {
             auto* starter = Make<Game::FireStarter>();
             Game::FireStarter::ShowMarker(starter);
             return starter;
         },
         {26}},
    };
    for (const AnimatedCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        LevelObject* object = c.make();
        ASSERT_NE(object, nullptr);
        std::vector<const Animation*> animations;
        if (object->AnimationList != nullptr)
        {
            object->AnimationList->ForEach([&](Managed::String*, Animation* a) { animations.push_back(a); });
        }
        if (object->AnimationCurrent != nullptr)
        {
            animations.push_back(reinterpret_cast<const Animation*>(object->AnimationCurrent));
        }
        ASSERT_FALSE(animations.empty());
        for (const Animation* animation : animations)
        {
            ASSERT_NE(animation->texture, nullptr) << "every animation is cut from a loaded sheet";
            ExpectFramesInside(animation, SizeOf(animation->texture), "its own sheet");
            // The critter's burning and electrocuted strips are drawn under their own ids; burnt out,
            // it keeps the burning strip's frames over the charred strip.
            const bool ownStrip = animation->texture == Sheet(35) || animation->texture == Sheet(37);
            if (animation->texture == Sheet(35))
            {
                ExpectFramesInside(animation, SizeOf(Sheet(36)), "the burnt-out sheet 36");
            }
            for (int32_t id : c.drawnWith)
            {
                if (!ownStrip)
                {
                    ExpectFramesInside(animation, SizeOf(Sheet(id)), "sheet " + std::to_string(id));
                }
            }
        }
    }
}

TEST_F(SheetSizes, PowerupIconsAndBeamCellsFitTheirSheets)
{
    for (const Rect& cell :
         {MKIngame::rectPU_Fireball, MKIngame::rectPU_Laser, MKIngame::rectPU_Gravity, MKIngame::rectPU_Bomb,
          MKIngame::rectPU_Shockwave, MKIngame::rectPU_Oil, MKIngame::rectPU_Water})
    {
        SCOPED_TRACE(Describe(cell));
        ASSERT_GT(cell.width(), 0.0f);
        // The spawned power-up is drawn with sheet 56; its animation steps on sheet 30's width.
        for (int32_t id : {56, 30})
        {
            const Vector2 sheet = SizeOf(Sheet(id));
            EXPECT_TRUE(cell.xMax() <= sheet.x && cell.yMax() <= sheet.y) << "sheet " << id;
        }
    }
    for (bool gravity : {false, true})
    {
        Game::puLaserBeam* beam = Game::puLaserBeam::New(Vector2(100, 100), Vector2(1, 0), gravity);
        Game::puLaserBeamChild* segment = Game::puLaserBeamChild::New(beam, Vector2(100, 100), Vector2(1, 0));
        ASSERT_NE(segment, nullptr);
        const Vector2 sheet = SizeOf(Sheet(segment->TextureID));
        // A segment's cell grows leftwards from its start until it shows the whole 256-pixel strip.
        const Rect start = segment->rectLength;
        const Rect whole(0, start.y(), 256, start.height());
        for (const Rect& cell : {start, whole})
        {
            EXPECT_TRUE(cell.xMax() <= sheet.x && cell.yMax() <= sheet.y)
                << "sheet " << segment->TextureID << " " << Describe(cell);
        }
    }
}

// Objects drawn whole turn about their pivot; a pivot meant as the middle halves its sheet, and
// the two elevator doors, mirrored, share one sheet width.
TEST_F(SheetSizes, CentredPivotsAreTheMiddleOfTheirSheets)
{
    Game::Elevator* elevator = Placed<Game::Elevator>(19);
    elevator->BoundingRect = Rect(0, 0, 132, 164);
    elevator->set_Position(Vector2(900, 360));
    elevator->LegacyActivate(level);

    const struct
    {
        const char* what;
        LevelObject* object;
    } centred[] = {
        {"elevator", elevator},
        {"elevator door", Game::ElevatorDoor::New(elevator)},
        {"elevator rope", Game::ElevatorRope::New(elevator)},
        {"level end button", Game::LevelEndButton::New(Vector2(100, 100))},
        {"light glow", Game::ButtonLightGlow::New(elevator, 1)},
        {"water balloon", Make<Game::puWaterBalloon>()},
        {"stop sign", Placed<Game::StopSign>(59)},
        {"zapper", Placed<Game::Zapper>(40)},
        {"info point", Placed<Game::InfoPoint>(18)},
        {"button light", Placed<Game::ButtonLight>(17)},
    };

    for (const auto& c : centred)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.object, nullptr);
        const int32_t id = c.object->TextureID;
        EXPECT_EQ(SizeOf(Sheet(id)), c.object->get_Origin() * 2.0f) << "sheet " << id;
        EXPECT_EQ(MKMain::GetTexDimensions(LevelStyle::Debug, id), SizeOf(Sheet(id)));
    }
    ASSERT_NE(elevator->DoorL, nullptr);
    ASSERT_NE(elevator->DoorR, nullptr);
    EXPECT_EQ(SizeOf(Sheet(elevator->DoorL->TextureID)), SizeOf(Sheet(elevator->DoorR->TextureID)));
    EXPECT_EQ(elevator->DoorL->get_Origin().x + elevator->DoorR->get_Origin().x,
              SizeOf(Sheet(elevator->DoorL->TextureID)).x);
    EXPECT_EQ(MKMain::GetTexDimensions(LevelStyle::Debug, 33), Vector2()) << "an id without a sheet has no size";
}
} // namespace
