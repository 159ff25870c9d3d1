// The play session's masks rendered on the OpenGL ES 3 device over Mesa's headless context and read
// back as pixels: decals keep to the solid blocks and buttons keep off them, and a captured object
// shows only inside its elevator.
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/MesaSpriteSceneFixture.h"
#include "Platform/Managed/Collections.h"

#include <gtest/gtest.h>

namespace
{
using namespace SpriteBatchTesting;

class SessionOnMesa : public MesaSpriteScene
{
protected:
    // A session over an empty Debug-style level, the main camera started and the Debug sheets a test
    // fills in place.
    Game::MKIngame* StartSession()
    {
        m_MainCamera->Start();
        Game::MKHUD::cWhite = Color(1, 1, 1, 1);
        Game::MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 64));
        m_Level = Game::Level::New();
        m_Level->LevelStyle = Game::LevelStyle::Debug;
        Game::MKIngame::LevelCurrent = m_Level;
        Game::MKIngame* session = Game::MKIngame::New();
        Game::MKMain::MKIngame = session;
        Game::DecalManager::Clear();
        return session;
    }

    // An object of the level drawn with Debug sheet `texture`, its 4 x 4 picture centred on `at`.
    Game::LevelObject* Place(Game::LevelObject* obj, int32_t texture, Vector2 at, float scale)
    {
        obj->TextureID = texture;
        obj->position = at;
        obj->origin = Vector2(2, 2);
        obj->Scale = scale;
        obj->DrawOrderModifier = 0.0f;
        m_Level->ListAllObjects->Add(obj);
        return obj;
    }

    void TearDown() override
    {
        Game::MKIngame::LevelCurrent = nullptr;
        Game::MKMain::MKIngame = nullptr;
        Game::DecalManager::Clear();
        MesaSpriteScene::TearDown();
    }

    Game::Level* m_Level = nullptr;
};

TEST_F(SessionOnMesa, ADecalShowsOnlyOnTheBlockAndAButtonOnlyOffIt)
{
    Game::MKIngame* session = StartSession();
    (*Game::MKMain::texDebug)[1] = Solid(0, 0, 1, 1, "Block");
    (*Game::MKMain::texDebug)[5] = Solid(0, 1, 0, 1, "Button");

    // The block covers the screen's left 680 design pixels; decal and button straddle its edge.
    Place(Game::NewLevelObject(Managed::ClassOf<Game::LevelSolidObject>()), 1, Vector2(320, 360), 180.0f);
    Place(Game::NewLevelObject(Managed::ClassOf<Game::Button>()), 5, Vector2(640, 560), 80.0f);
    Game::Decal* decal = Game::Decal::New(Vector2(640, 200), Solid(1, 0, 0, 1, "Oil"), Game::DecalType::Oil);
    decal->Origin = Vector2(2, 2);
    decal->Scale = 80.0f;
    decal->Rotation = 0.0f;

    CaptureReports([&] { session->Draw(); });
    RenderFrame();
    ExpectNear(At(600, 200), kRed, "the decal over the block");
    ExpectNear(At(760, 200), kBlack, "the decal off the block");
    ExpectNear(At(600, 560), kBlue, "the button over the block");
    ExpectNear(At(760, 560), kGreen, "the button off the block");
}

TEST_F(SessionOnMesa, ACapturedObjectShowsOnlyInsideTheElevator)
{
    Game::MKIngame* session = StartSession();
    (*Game::MKMain::texDebug)[6] = Solid(0, 0, 0, 0, "Elevator");
    (*Game::MKMain::texDebug)[9] = Solid(1, 0, 0, 1, "Critter");
    session->texElevatorMask = Solid(1, 1, 1, 1, "Elevator Mask");

    // The elevator's mask covers the screen's left 680 design pixels; the captured object straddles
    // its edge.
    m_Level->Elevator1 = static_cast<Game::Elevator*>(
        Place(Game::NewLevelObject(Managed::ClassOf<Game::Elevator>()), 6, Vector2(320, 360), 180.0f));
    Place(Game::NewLevelObject(Managed::ClassOf<Game::PhysObject>()), 9, Vector2(640, 360), 80.0f)->Captured = true;

    CaptureReports([&] { session->Draw(); });
    RenderFrame();
    ExpectNear(At(600, 360), kRed, "inside the elevator");
    ExpectNear(At(760, 360), kBlack, "outside the elevator");
}

TEST_F(SessionOnMesa, ASolidBlockShowsItsTextureWithItsFluidWallInPlace)
{
    Game::MKIngame* session = StartSession();
    (*Game::MKMain::texDebug)[1] = Solid(0, 0, 1, 1, "Block");
    Place(Game::NewLevelObject(Managed::ClassOf<Game::LevelSolidObject>()), 1, Vector2(320, 360), 80.0f)
        ->IsSolidObject = true;

    // The scene has no depth material for the walls, as the player's has none.
    session->SetupFluidPhysics();
    ASSERT_EQ(session->ListFluidWalls->Count(), 1);
    CaptureReports([&] { session->Draw(); });
    RenderFrame();
    session->RemoveFluidPhysics();
    ExpectNear(At(320, 360), kBlue, "the block under its wall");
}
} // namespace
