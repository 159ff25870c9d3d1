// Every stored kind of level object alone in an otherwise empty level, put into play by the session's
// activation and drawn by its frame on the OpenGL ES 3 device over Mesa at the game's 1280 x 720,
// with the data builder's own placeholder art: the pixels that differ from the flat background lie
// within the rectangle the kind's drawing gives it, so nothing is drawn away from where it is.
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Simulation/BossBot.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/MesaSpriteSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/GameContentBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::LevelObject;
using Game::LevelObjectKind;
using Game::MKIngame;
using Game::MKMain;
using VorlaEngine::Rect;

constexpr int32_t kDesignWidth = 1280;
constexpr int32_t kDesignHeight = 720;
// How far drawn pixels may reach past the rectangle: filtering and the art's outlines.
constexpr float kSlack = 4.0f;
// How far a body's picture may lie from the body itself, edge by edge.
constexpr float kOnBody = 2.0f;
// No placeholder picture uses it, so every pixel an object draws shows against it.
const ColorRGBAf kBackground(1.0f, 0.0f, 1.0f, 1.0f);

const std::filesystem::path kCampaignFolder = VORLA_CAMPAIGN_DIR;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first object of the kind in the campaign's level files, as the level reader builds it.
LevelObject* StoredObject(const std::string& kind)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kCampaignFolder))
    {
        if (entry.path().extension() == ".xml" && entry.path().stem() != "CampaignList")
        {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    const std::string marker = "xsi:type=\"" + kind + "\"";
    for (const std::filesystem::path& file : files)
    {
        const std::string text = ReadFile(file);
        if (text.find(marker) == std::string::npos)
        {
            continue;
        }
        Game::Level* level = Game::Level::ReadText(text);
        for (int32_t k = 0; level != nullptr && k < level->ListAllObjects->Count(); ++k)
        {
            LevelObject* obj = (*level->ListAllObjects)[k];
            if (obj != nullptr && Managed::GetObjectClass(reinterpret_cast<const Managed::Object*>(obj))->name == kind)
            {
                return obj;
            }
        }
    }
    return nullptr;
}

void RemoveObject(Game::Level* level, const LevelObject* obj)
{
    for (int32_t k = level->ListAllObjects->Count() - 1; k >= 0; --k)
    {
        if ((*level->ListAllObjects)[k] == obj)
        {
            level->ListAllObjects->RemoveAt(k);
        }
    }
}

struct Bounds
{
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

std::ostream& operator<<(std::ostream& out, const Bounds& b)
{
    return out << "(" << b.x0 << ", " << b.y0 << ") to (" << b.x1 << ", " << b.y1 << ")";
}

Bounds BoundsOf(const Rect& r)
{
    return Bounds{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

class SpritesInPlaceOnMesa : public MesaSpriteScene
{
protected:
    void SetUp() override
    {
        MesaSpriteScene::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        m_MainCamera->Start();
        m_Camera->SetBackgroundColor(kBackground);
        m_Frame = NewScript<VorlaEngine::RenderTexture>();
        VorlaEngine::RenderTexture::Construct(m_Frame, kDesignWidth, kDesignHeight, 0);
        m_Frame->Create();
        m_MainCamera->Camera->set_targetTexture(m_Frame);

        MKMain::SCREENAREA = Rect(0, 0, float(kDesignWidth), float(kDesignHeight));
        MKMain::GameState = Game::GameState::Ingame;
        MKMain::GT = 1.0f;
        Game::MKHUD::cWhite = Color(1, 1, 1, 1);
        Game::GameEvents::Reset();
        m_SavedSizes = Game::SpriteBatch::TexToDimensions;
        Game::SpriteBatch::TexToDimensions = nullptr;
        MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 128));
        for (const Game::GameAssetEntry& entry : Game::kGameAssets)
        {
            const bool sheet = std::strncmp(entry.name, Game::kSheetPrefix, std::strlen(Game::kSheetPrefix)) == 0;
            // The level's backdrop stays out: the camera's flat clear is the background.
            if (entry.kind == Game::GameAssetKind::Texture && entry.slot >= 0 && entry.slot != 63 &&
                (sheet || std::strcmp(entry.name, "LoadingCritter") == 0))
            {
                (*MKMain::texDebug)[entry.slot] = Painted(entry.name);
            }
        }
        MKMain::RegisterTextureSizes();

        m_Session = MKIngame::New();
        MKMain::MKIngame = m_Session;
        MKIngame::vecCenterScreen = Vector2(640, 360);
        MKIngame::ColorList = Managed::NewList<Color>();
        for (int32_t i = 0; i < 10; ++i)
        {
            MKIngame::ColorList->Add(Color(0.1f * float(i), 0.5f, 0.5f, 1.0f));
        }
        MKIngame::msgFailureQuit = Game::Message::New();
        MKIngame::msgFailureRestart = Game::Message::New();
        MKIngame::texTarget = Painted("texTarget");
        m_Session->texTargetShadow = Painted("texTargetShadow");
        m_Session->texElevatorMask = Painted("texElevatorMask");
        m_Session->texGlass = Painted("texGlass");
        m_Session->texLightSource = Painted("texLightSource");
        m_Session->texButtonSheathe = Painted("texButtonSheathe");
        m_Session->texButtonLightOverlay = Painted("texButtonLightOverlay");
    }

    void TearDown() override
    {
        Game::GameEvents::Reset();
        if (m_Session != nullptr)
        {
            m_Session->RemoveFluidPhysics();
        }
        m_MainCamera->Camera->set_targetTexture(nullptr);
        ::RenderTexture::SetActive(nullptr);
        Game::SpriteBatch::TexToDimensions = m_SavedSizes;
        MKMain::MKIngame = nullptr;
        MKMain::GameState = Game::GameState::Setup;
        MesaSpriteScene::TearDown();
        MKIngame::ResetStatics();
    }

    int32_t HolderCount() const override { return 64; }

    int32_t ScreenWidth() const override { return kDesignWidth; }

    int32_t ScreenHeight() const override { return kDesignHeight; }

    // The data builder's picture for a name of the asset table, at the table's size.
    VorlaEngine::Texture2D* Painted(const char* name)
    {
        for (const Game::GameAssetEntry& entry : Game::kGameAssets)
        {
            if (std::strcmp(entry.name, name) != 0 || entry.kind != Game::GameAssetKind::Texture)
            {
                continue;
            }
            auto* texture = dynamic_cast<::Texture2D*>(CreateObjectByClassID(::Texture2D::kClassID, 0, kMemBaseObject));
            EXPECT_TRUE(texture != nullptr && PaintPlaceholderTexture(*texture, name, entry.width, entry.height))
                << name;
            texture->Apply(false, false);
            auto* script = ScriptOf<VorlaEngine::Texture2D>(texture);
            m_Textures.push_back(script);
            return Game::SpriteBatch::RegisterTexture(script, Managed::NewString(name));
        }
        ADD_FAILURE() << name << " is not in the asset table";
        return nullptr;
    }

    // A level holding `obj` alone, put into play; the target the activation makes for a level without
    // one is taken away again unless `keepTarget`.
    Game::Level* Play(LevelObject* obj, bool keepTarget = false)
    {
        Game::Level* level = Game::Level::New();
        level->LevelStyle = Game::LevelStyle::Debug;
        level->ListAllObjects->Add(obj);
        ++level->TotalObjects;
        MKIngame::LevelCurrent = level;
        CaptureReports([] { MKIngame::Activate(); });
        // As the session's first frame in play does: the objects' fly-in from off the screen is over.
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            (*level->ListAllObjects)[k]->InitOffsetAmount = 0.0f;
        }
        // Where the session draws the first target, as its frame keeps it.
        if (auto* target = reinterpret_cast<LevelObject*>(level->TargetPlayer1))
        {
            MKIngame::posTargetPlayer[0] = target->position;
        }
        if (!keepTarget && obj->Kind != LevelObjectKind::Target)
        {
            Managed::List<LevelObject*>* objects = level->ListAllObjects;
            for (int32_t k = objects->Count() - 1; k >= 0; --k)
            {
                if ((*objects)[k]->Kind == LevelObjectKind::Target)
                {
                    objects->RemoveAt(k);
                }
            }
            level->TargetPlayer1 = nullptr;
            level->TargetPlayer2 = nullptr;
        }
        return level;
    }

    // The frame drawn and read back whole: the box round the pixels that differ from the background,
    // in design pixels from the top left; none when nothing shows.
    std::optional<Bounds> DrawnBounds()
    {
        ClearSprites();
        CaptureReports([&] { m_Session->Draw(); });
        CaptureReports([&] { m_MainCamera->Camera->Render(); });
        std::vector<uint8_t>& pixels = m_Pixels;
        pixels.assign(size_t(kDesignWidth) * kDesignHeight * 4, 7);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kDesignWidth;
        image.height = kDesignHeight;
        image.rowBytes = kDesignWidth * 4;
        ::RenderTexture::SetActive(dynamic_cast<::RenderTexture*>(NativeOf(m_Frame)));
        EXPECT_TRUE(m_Gles->ReadbackTexture(image, 0, 0, kDesignWidth, kDesignHeight, 0, 0));
        ::RenderTexture::SetActive(nullptr);
        std::optional<Bounds> found;
        for (int32_t row = 0; row < kDesignHeight; ++row)
        {
            for (int32_t x = 0; x < kDesignWidth; ++x)
            {
                const uint8_t* p = &pixels[(size_t(row) * kDesignWidth + size_t(x)) * 4];
                const bool background = std::abs(p[0] - 255) <= 2 && p[1] <= 2 && std::abs(p[2] - 255) <= 2;
                if (background)
                {
                    continue;
                }
                const float y = float(kDesignHeight - 1 - row);
                if (!found)
                {
                    found = Bounds{float(x), y, float(x + 1), y + 1.0f};
                }
                found->x0 = std::min(found->x0, float(x));
                found->x1 = std::max(found->x1, float(x + 1));
                found->y0 = std::min(found->y0, y);
                found->y1 = std::max(found->y1, y + 1.0f);
            }
        }
        return found;
    }

    // A pixel of the last frame read, at a design position from the top left.
    Rgb Pixel(float designX, float designY) const
    {
        const size_t row = size_t(kDesignHeight - 1 - int32_t(designY));
        const uint8_t* p = &m_Pixels[(row * kDesignWidth + size_t(designX)) * 4];
        return Rgb{p[0], p[1], p[2]};
    }

    void ClearSprites() { m_Clear->ManuallyClear(); }

    static void ExpectWithin(const std::optional<Bounds>& drawn, const Bounds& allowed)
    {
        ASSERT_TRUE(drawn.has_value()) << "nothing is drawn; expected within " << allowed;
        EXPECT_GE(drawn->x0, allowed.x0 - kSlack) << "drawn " << *drawn << ", allowed " << allowed;
        EXPECT_GE(drawn->y0, allowed.y0 - kSlack) << "drawn " << *drawn << ", allowed " << allowed;
        EXPECT_LE(drawn->x1, allowed.x1 + kSlack) << "drawn " << *drawn << ", allowed " << allowed;
        EXPECT_LE(drawn->y1, allowed.y1 + kSlack) << "drawn " << *drawn << ", allowed " << allowed;
    }

    // The picture lies on the body: each edge it reaches within kOnBody of the body's, or, for a body
    // its picture only stands in (a critter's box is wider than the critter), inside the body with
    // its bottom on the body's and centred over it.
    static void ExpectOnBody(const std::optional<Bounds>& drawn, const Bounds& body, bool fills)
    {
        ASSERT_TRUE(drawn.has_value()) << "nothing is drawn; the body is " << body;
        const auto trace = [&]
        {
            return testing::Message() << "drawn " << *drawn << ", body " << body;
        };
        EXPECT_NEAR(drawn->y1, body.y1, kOnBody) << trace() << ": the bottoms differ";
        EXPECT_NEAR(drawn->x0 + drawn->x1, body.x0 + body.x1, 2.0f * kOnBody) << trace() << ": not centred";
        if (fills)
        {
            EXPECT_NEAR(drawn->x0, body.x0, kOnBody) << trace();
            EXPECT_NEAR(drawn->x1, body.x1, kOnBody) << trace();
            EXPECT_NEAR(drawn->y0, body.y0, kOnBody) << trace();
        }
        else
        {
            EXPECT_GE(drawn->x0, body.x0 - kOnBody) << trace();
            EXPECT_LE(drawn->x1, body.x1 + kOnBody) << trace();
            EXPECT_GE(drawn->y0, body.y0 - kOnBody) << trace();
        }
    }

    MKIngame* m_Session = nullptr;
    VorlaEngine::RenderTexture* m_Frame = nullptr;
    Managed::Dictionary<int32_t, Vector2>* m_SavedSizes = nullptr;
};

// Where a kind's picture may show: its collision rectangle, or a rectangle about its position that
// its frame and pivot give it.
struct Allowed
{
    bool box = true;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

constexpr Allowed kBox{};

constexpr Allowed Sprite(float x, float y, float width, float height)
{
    return Allowed{false, x, y, width, height};
}

Bounds AllowedBounds(const Allowed& allowed, const LevelObject* obj)
{
    if (allowed.box)
    {
        return BoundsOf(obj->BoundingRect);
    }
    const float x = obj->position.x + allowed.x;
    const float y = obj->position.y + allowed.y;
    return Bounds{x, y, x + allowed.width, y + allowed.height};
}

TEST_F(SpritesInPlaceOnMesa, EveryStoredKindDrawsWithinItsRectangle)
{
    struct Case
    {
        const char* kind;
        Allowed allowed;
        // The picture covers the whole rectangle (blocks, glass).
        bool fills;
        // The kind draws nothing alone in play.
        bool unseen;
    };

    const Case cases[] = {
        // Its points stop a little short of its rectangle's top.
        {"Spikes", kBox, false, false},
        // The reticle is a target's 64 x 64 about its position, however large the box it is given.
        {"Target", Sprite(-32, -32, 64, 64), false, false},
        {"PhysObject", kBox, true, false},
        {"LevelBreakableObject", kBox, true, false},
        {"LevelSolidObject", kBox, true, false},
        {"UtilityBox", kBox, true, false},
        {"LightSource", kBox, false, false},
        // Its 64 x 128 frame about the pivot its record keeps.
        {"Spring", Sprite(-32, -64, 64, 128), false, false},
        {"InfoPoint", kBox, false, false},
        // Its 128 x 64 frame stands on its rectangle's bottom.
        {"Fan", kBox, false, false},
        // Its 32 x 128 wire hangs from its position.
        {"Livewire", Sprite(-16, 0, 32, 128), false, false},
        // Until its first frame gives it the pivot in its square sheet's middle, it keeps its record's.
        {"Oildrum", Sprite(-32, -48, 128, 128), false, false},
        {"Buzzsaw", kBox, false, false},
        {"BubbleMaker", kBox, false, false},
        {"Critter", kBox, false, false},
        {"Glass", kBox, true, false},
        // Its whole 64 x 64 sheet about the pivot its record keeps.
        {"Ammo", Sprite(-16, -16, 64, 64), false, false},
        {"Bullseye", kBox, true, false},
        // Its 128 x 128 flame rises from below its position.
        {"FireStarter", Sprite(-64, -96, 128, 128), false, false},
        {"Bomb", kBox, false, false},
        {"LevelColoredObject", kBox, true, false},
        // Its 256 x 256 sheet about its middle, and the rope it hangs from up off the screen.
        {"Elevator", Sprite(-128, -1024, 256, 1152), false, false},
        // The glows its activation makes: 256 x 256 about their middle at three quarters.
        {"ButtonLight", Sprite(-96, -96, 192, 192), false, false},
        {"Button", Sprite(-32, -32, 64, 64), false, false},
        {"AmmoCreator", kBox, true, false},
        {"StopBlock", kBox, true, false},
        // Ropes are drawn with the elevator that made them; a stored one hangs from nothing.
        {"ElevatorRope", kBox, false, true},
        // Doors are drawn with their elevator.
        {"ElevatorDoor", kBox, false, true},
        {"WaterPipe", kBox, true, false},
        // A spawner, never drawn itself.
        {"Powerup", kBox, false, true},
        {"Zapper", kBox, false, false},
        {"BossBot", kBox, false, false},
        {"StopSign", kBox, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        LevelObject* obj = StoredObject(c.kind);
        ASSERT_NE(obj, nullptr) << "no campaign level holds one";
        Game::Level* level = Play(obj);
        // The session draws the first target's reticle, which activation may have made anew.
        if (obj->Kind == LevelObjectKind::Target)
        {
            obj = reinterpret_cast<LevelObject*>(level->TargetPlayer1);
            ASSERT_NE(obj, nullptr);
        }
        const std::optional<Bounds> drawn = DrawnBounds();
        if (c.unseen)
        {
            EXPECT_FALSE(drawn.has_value()) << "drawn " << *drawn;
            continue;
        }
        const Bounds allowed = AllowedBounds(c.allowed, obj);
        ExpectWithin(drawn, allowed);
        if (c.fills && drawn)
        {
            EXPECT_LE(drawn->x0, allowed.x0 + kSlack) << "drawn " << *drawn << " short of " << allowed;
            EXPECT_LE(drawn->y0, allowed.y0 + kSlack) << "drawn " << *drawn << " short of " << allowed;
            EXPECT_GE(drawn->x1, allowed.x1 - kSlack) << "drawn " << *drawn << " short of " << allowed;
            EXPECT_GE(drawn->y1, allowed.y1 - kSlack) << "drawn " << *drawn << " short of " << allowed;
        }
    }
}

TEST_F(SpritesInPlaceOnMesa, TheCritterDrawsWithinItsRectangleInEveryPose)
{
    struct Case
    {
        const char* what;
        int32_t key;
        // How the critter reaches the pose: its death, or the animation switched to.
        std::optional<Game::DeathType> death;
        Allowed allowed;
    };

    // The burning and electrocuted strips are 128 x 128 frames about their middle.
    const Case cases[] = {
        {"walking", Game::Critter::WalkPlaceholder, {}, kBox},
        {"walking A", 1, {}, kBox},
        {"walking B", 2, {}, kBox},
        {"walking C", 3, {}, kBox},
        {"dead", 4, {}, kBox},
        {"airborne", 5, {}, kBox},
        {"held", 6, {}, kBox},
        {"dazed", 7, {}, kBox},
        {"still", 8, {}, kBox},
        {"dazed again", 9, {}, kBox},
        {"exploded", 10, {}, kBox},
        {"burning", 11, Game::DeathType::Burned, Sprite(-64, -64, 128, 128)},
        {"electrocuted", 12, Game::DeathType::Zapped, Sprite(-64, -64, 128, 128)},
        {"charred", 13, {}, kBox},
        {"eye popped", 14, {}, kBox},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* critter = reinterpret_cast<Game::Critter*>(StoredObject("Critter"));
        ASSERT_NE(critter, nullptr);
        Play(critter);
        critter->TextureID = 30;
        if (c.death)
        {
            CaptureReports([&] { critter->Kill(*c.death, nullptr); });
        }
        else
        {
            critter->AnimationCurrent = reinterpret_cast<Managed::Object*>(critter->AnimationAt(c.key));
        }
        ASSERT_EQ(critter->CurrentAnimation(), critter->AnimationAt(c.key));
        const std::optional<Bounds> drawn = DrawnBounds();
        ExpectWithin(drawn, AllowedBounds(c.allowed, critter));
    }
}

TEST_F(SpritesInPlaceOnMesa, TheReticleIsDrawnAboutTheTargetsPosition)
{
    // A level without a target of its own gets one from its activation.
    LevelObject* sign = StoredObject("InfoPoint");
    Game::Level* level = Play(sign, true);
    auto* target = reinterpret_cast<LevelObject*>(level->TargetPlayer1);
    ASSERT_NE(target, nullptr);
    for (int32_t k = level->ListAllObjects->Count() - 1; k >= 0; --k)
    {
        if ((*level->ListAllObjects)[k] == sign)
        {
            level->ListAllObjects->RemoveAt(k);
        }
    }
    for (const Vector2 at : {Vector2(200, 626), Vector2(1000, 120)})
    {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        target->set_Position(at);
        MKIngame::posTargetPlayer[0] = at;
        ExpectWithin(DrawnBounds(), Bounds{at.x - 32.0f, at.y - 32.0f, at.x + 32.0f, at.y + 32.0f});
    }
}

// The aim arrow turns about the target's centre and lies beyond its reticle, on the side it points to.
TEST_F(SpritesInPlaceOnMesa, TheAimArrowTurnsAboutTheTargetAndLiesOnTheSideItPoints)
{
    LevelObject* sign = StoredObject("InfoPoint");
    Game::Level* level = Play(sign, true);
    Game::Target* target = level->TargetPlayer1;
    ASSERT_NE(target, nullptr);
    for (int32_t k = level->ListAllObjects->Count() - 1; k >= 0; --k)
    {
        if ((*level->ListAllObjects)[k] == sign)
        {
            level->ListAllObjects->RemoveAt(k);
        }
    }
    MKIngame::texTargetArrow = Painted("texTargetArrow");
    MKIngame::fArrowScale[0] = 1.0f;
    (*m_Session->arrowColor)[0] = Color(1, 1, 1, 1);
    const Vector2 at(640, 400);
    reinterpret_cast<LevelObject*>(target)->set_Position(at);
    MKIngame::posTargetPlayer[0] = at;

    // The target's rotation is a quarter turn ahead of the arrow's direction.
    struct Case
    {
        const char* what;
        float rotation;
        Bounds allowed;
    };

    const float quarter = std::numbers::pi_v<float> / 2.0f;
    const Case cases[] = {
        {"right", quarter, Bounds{at.x - 32.0f, at.y - 36.0f, at.x + 116.0f, at.y + 36.0f}},
        {"down", 2.0f * quarter, Bounds{at.x - 36.0f, at.y - 32.0f, at.x + 36.0f, at.y + 116.0f}},
        {"left", 3.0f * quarter, Bounds{at.x - 116.0f, at.y - 36.0f, at.x + 32.0f, at.y + 36.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        target->Rotation = c.rotation;
        const std::optional<Bounds> drawn = DrawnBounds();
        ExpectWithin(drawn, c.allowed);
        ASSERT_TRUE(drawn.has_value());
        const float reach = std::max({drawn->x1 - at.x, drawn->y1 - at.y, at.x - drawn->x0, at.y - drawn->y0});
        EXPECT_GT(reach, 100.0f) << "the arrow reaches past the reticle";
    }

    // Once every critter has died nothing is left to throw: the last aim's arrow goes, the reticle stays.
    m_Session->msgEverythingDied = Game::Message::New();
    m_Session->msgEverythingDied->Visible = true;
    ExpectWithin(DrawnBounds(), Bounds{at.x - 32.0f, at.y - 32.0f, at.x + 32.0f, at.y + 32.0f});
}

TEST_F(SpritesInPlaceOnMesa, TheBossDrawsWithinItsBoxOnceItPatrols)
{
    auto* boss = reinterpret_cast<Game::BossBot*>(StoredObject("BossBot"));
    ASSERT_NE(boss, nullptr);
    Game::Level* level = Play(boss);
    // Its first frame sets it up and makes its patrol; it comes down from above the screen, and back
    // at its place it patrols.
    boss->Gravity = 0.0f;
    CaptureReports([&] { boss->Update(level); });
    boss->set_Position(boss->StoredPosition);
    CaptureReports([&] { boss->Update(level); });
    ASSERT_EQ(boss->position.y, boss->StoredPosition.y);
    const std::optional<Bounds> drawn = DrawnBounds();
    ExpectWithin(drawn, BoundsOf(boss->BoundingRect));
    // Its treads stand on its box's bottom, where the box rests on the floor.
    ExpectOnBody(drawn, BoundsOf(boss->BoundingRect), false);
}

TEST_F(SpritesInPlaceOnMesa, TheElevatorsDoorsShowShutInItsCageAndHideOpen)
{
    LevelObject* cage = StoredObject("Elevator");
    ASSERT_NE(cage, nullptr);
    Play(cage);
    auto* elevator = static_cast<Game::Elevator*>(cage);
    ASSERT_NE(elevator->DoorL, nullptr);
    const Bounds shut = *DrawnBounds();
    const Vector2 at = elevator->position;
    const Bounds cageBounds{at.x - 128.0f, 0.0f, at.x + 128.0f, at.y + 128.0f};
    ExpectWithin(shut, cageBounds);
    // The doors meet in the middle of the cage when shut, and leave its window when open.
    const auto middle = [&]
    {
        return Pixel(at.x - 16.0f, at.y);
    };
    const Rgb shutMiddle = middle();
    elevator->DoorL->set_Position(at - Vector2(88, 0));
    elevator->DoorR->set_Position(at + Vector2(88, 0));
    ExpectWithin(DrawnBounds(), cageBounds);
    const Rgb openMiddle = middle();
    EXPECT_TRUE(shutMiddle.r != openMiddle.r || shutMiddle.g != openMiddle.g || shutMiddle.b != openMiddle.b)
        << "the shut doors do not show in the cage";
}

// Put into play, each kind runs its first frames as the session does, which may give it its own pivot
// and frame, and its picture then lies on its body: a drum on its box, a fan and a fire's flames on the
// rectangle they stand on the floor with, a burnt-out critter once on its box, the boss on its box.
TEST_F(SpritesInPlaceOnMesa, EachBodysPictureLiesOnItsBodyOnceItPlays)
{
    struct Case
    {
        const char* what;
        const char* kind;
        bool fills;
    };

    const Case cases[] = {
        {"oil drum", "Oildrum", true},
        {"fan", "Fan", true},
        {"fire starter's flames", "FireStarter", true},
        {"burnt-out critter", "Critter", false},
    };
    MKIngame::texFire = Painted("texFire");
    // Fires' heat goes to a mask pass of its own, not into the frame.
    MKIngame::texHeat = Painted("texHeat");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LevelObject* obj = StoredObject(c.kind);
        ASSERT_NE(obj, nullptr);
        Game::Level* level = Play(obj);
        Rect body = obj->BoundingRect;
        switch (obj->Kind)
        {
            case LevelObjectKind::Oildrum:
                CaptureReports([&] { static_cast<Game::Oildrum*>(obj)->Update(level); });
                body = obj->BoundingRect;
                break;
            case LevelObjectKind::Fan:
                CaptureReports([&] { static_cast<Game::Fan*>(obj)->Update(level); });
                body = obj->BoundingRect;
                break;
            case LevelObjectKind::FireStarter:
            {
                Game::FireManager::Clear();
                CaptureReports([&] { static_cast<Game::FireStarter*>(obj)->Update(level); });
                // The marker goes once its fire burns, as the session's removal takes it.
                ASSERT_TRUE(obj->ScheduleRemoval);
                RemoveObject(level, obj);
                Managed::List<Game::Fire*>* fires = Game::FireManager::get_Fires();
                ASSERT_EQ(fires->Count(), 1);
                Game::Fire* fire = (*fires)[0];
                CaptureReports([&] { fire->Update(); });
                body = fire->BoundingRect;
                EXPECT_EQ(body.yMax(), obj->BoundingRect.yMax()) << "the fire stands where its record does";
                break;
            }
            case LevelObjectKind::Critter:
            {
                auto* critter = static_cast<Game::Critter*>(obj);
                critter->TextureID = 30;
                CaptureReports([&] { critter->Kill(Game::DeathType::Burned, nullptr); });
                critter->Velocity = Vector2(0, 0);
                critter->Gravity = 0.0f;
                critter->OnFireTimer = 4.0f;
                CaptureReports([&] { critter->Update(level); });
                ASSERT_EQ(critter->TextureID, 36) << "the critter has burnt out";
                body = critter->BoundingRect;
                break;
            }
            default:
                FAIL() << "no first frame for this kind";
        }
        ExpectOnBody(DrawnBounds(), BoundsOf(body), c.fills);
        Game::FireManager::Clear();
    }
}

// The cabin hangs in front of its rope, which reaches from above the screen down to it and goes with
// it; a rope a level stores without its elevator is not drawn, so nothing is left once the cabin has
// lifted off the top; and the cabin goes up behind the blocks over it.
TEST_F(SpritesInPlaceOnMesa, TheElevatorHangsInFrontOfItsRopeAndLiftsOffBehindTheCeiling)
{
    auto* elevator = static_cast<Game::Elevator*>(StoredObject("Elevator"));
    ASSERT_NE(elevator, nullptr);
    Game::Level* level = Play(elevator);
    LevelObject* stray = StoredObject("ElevatorRope");
    ASSERT_NE(stray, nullptr);
    level->ListAllObjects->Add(stray);
    const Vector2 at = elevator->position;
    const Rgb ropeColour{0x8A, 0x62, 0x36};
    const auto isRope = [&](Rgb p)
    {
        return std::abs(p.r - ropeColour.r) <= 24 && std::abs(p.g - ropeColour.g) <= 24 &&
               std::abs(p.b - ropeColour.b) <= 24;
    };

    const std::optional<Bounds> hanging = DrawnBounds();
    ASSERT_TRUE(hanging.has_value());
    EXPECT_LE(hanging->y0, 0.0f) << "the rope reaches up off the screen";
    EXPECT_TRUE(isRope(Pixel(at.x, at.y - 200.0f))) << "the rope hangs above the cabin";
    for (const float dy : {-70.0f, -40.0f, 0.0f})
    {
        EXPECT_FALSE(isRope(Pixel(at.x - 16.0f, at.y + dy))) << "rope over the cabin at " << dy;
    }

    // Lifted past the top, as the lift-off leaves it.
    const Vector2 rise(0.0f, -(at.y + 400.0f));
    for (LevelObject* part : {static_cast<LevelObject*>(elevator), static_cast<LevelObject*>(elevator->DoorL),
                              static_cast<LevelObject*>(elevator->DoorR)})
    {
        part->set_Position(part->position + rise);
    }
    for (int32_t i = 0; i < elevator->Rope->Length(); ++i)
    {
        LevelObject* segment = (*elevator->Rope)[i];
        segment->set_Position(segment->position + rise);
    }
    const std::optional<Bounds> gone = DrawnBounds();
    EXPECT_FALSE(gone.has_value()) << "drawn " << *gone << " after the cabin left";

    // Rising through a block: the block's picture shows over the cabin where they meet.
    RemoveObject(level, stray);
    LevelObject* block = StoredObject("LevelSolidObject");
    ASSERT_NE(block, nullptr);
    block->set_Position(Vector2(at.x, at.y - 40.0f));
    level->ListAllObjects->Add(block);
    for (LevelObject* part : {static_cast<LevelObject*>(elevator), static_cast<LevelObject*>(elevator->DoorL),
                              static_cast<LevelObject*>(elevator->DoorR)})
    {
        part->set_Position(part->position - rise);
    }
    DrawnBounds();
    const Rgb withCabin = Pixel(block->position.x - 8.0f, block->position.y);
    RemoveObject(level, elevator);
    DrawnBounds();
    const Rgb alone = Pixel(block->position.x - 8.0f, block->position.y);
    EXPECT_TRUE(withCabin.r == alone.r && withCabin.g == alone.g && withCabin.b == alone.b)
        << "the cabin is drawn over the block";
}
} // namespace
