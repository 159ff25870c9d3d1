// The fluid walls on the drawing layer's scene: one engine object per solid block at its place on
// the screen, turned with it, and all gone again with their material copies.
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Transform.h"

#include <numbers>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::LevelObject;
using Game::MKIngame;
using Game::MKMain;

class FluidWalls : public SpriteBatchScene
{
protected:
    // The level and the texture array hang on statics that outlast a test, so they are cleared
    // before the base takes the scene down.
    void TearDown() override
    {
        MKIngame::LevelCurrent = nullptr;
        MKMain::texDebug = nullptr;
        SpriteBatchScene::TearDown();
    }

    // level must be set before the call. The position is the box's middle, so Rect(100, 100, 64,
    // 64) gives (132, 132). The block is returned once it is in the list, so a caller can still
    // change it there, as the third one does with its TextureID.
    LevelObject* Solid(Rect box, float rotation, Vector2 origin)
    {
        LevelObject* block = LevelObject::New();
        block->BoundingRect = box;
        block->set_Position(Vector2(box.x() + box.width() / 2, box.y() + box.height() / 2));
        block->IsSolidObject = true;
        block->TextureID = 1;
        block->Rotation = rotation;
        block->origin = origin;
        level->ListAllObjects->Add(block);
        return block;
    }

    Game::Level* level = nullptr;
};

TEST_F(FluidWalls, EverySolidGetsAPlacedTurnedTwinAndTearDownTakesThemAll)
{
    RunFrames(1);
    auto* textures = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 2));
    (*textures)[1] = Registered(64, 64, "Block");
    MKMain::texDebug = textures;
    level = Game::Level::New();
    level->LevelStyle = Game::LevelStyle::Debug;
    MKIngame::LevelCurrent = level;
    ASSERT_NE(Game::SpriteBatch2::Instance, nullptr);
    // The source material has to be in place before SetupFluidPhysics, since the first wall is
    // later expected to draw with a different one.
    Game::SpriteBatch2::Instance->DrawDepthMaterial = (*m_Materials)[0];
    Solid(Rect(100, 100, 64, 64), 0.0f, Vector2(32, 32));
    Solid(Rect(300, 100, 64, 64), std::numbers::pi_v<float> / 2, Vector2(32, 32));
    // Without a texture or recorded size to fill it from, the origin stays at the corner.
    Solid(Rect(500, 100, 64, 64), 0.5f, Vector2(0, 0))->TextureID = 0;
    Solid(Rect(700, 100, 64, 64), 0.0f, Vector2(32, 32));
    // Added without IsSolidObject: the level then lists five objects, and the count of four below
    // shows that this one was passed over.
    LevelObject* notSolid = LevelObject::New();
    level->ListAllObjects->Add(notSolid);

    MKIngame* session = MKIngame::New();
    session->SetupFluidPhysics();
    ASSERT_NE(session->ListFluidWalls, nullptr);
    ASSERT_EQ(session->ListFluidWalls->Count(), 4) << "a turned block with a zero origin does not stop the rest";

    const Vector2 s = MKMain::get_ScreenMatrixMultiplier();
    const float height = float(VorlaEngine::Screen::get_height());
    VorlaEngine::Transform* flat = (*session->ListFluidWalls)[0]->get_transform();
    // The first block's middle is 100 + 32 = 132, and taking off its origin of 32 puts the wall at
    // the box's top left corner. Screen y grows downwards and engine y upwards, hence the height
    // less 132 plus 32.
    EXPECT_NEAR(flat->get_position().x, 132 * s.x - 32 * s.x, 1e-3f);
    EXPECT_NEAR(flat->get_position().y, height - 132 * s.y + 32 * s.y, 1e-3f);
    EXPECT_EQ(flat->get_position().z, 32.0f);
    EXPECT_FALSE(flat->get_rotation() != VorlaEngine::Quaternion::identity());

    VorlaEngine::Transform* turned = (*session->ListFluidWalls)[1]->get_transform();
    // The quarter turn of pi / 2 radians is expected as -90 degrees because the y axis is flipped.
    // The dot product of two equal unit quaternions is 1, so one number compares the whole turn.
    const VorlaEngine::Quaternion expected = VorlaEngine::Quaternion::Euler(0, 0, -90.0f);
    EXPECT_NEAR(VorlaEngine::Quaternion::Dot(turned->get_rotation(), expected), 1.0f, 1e-4f);

    VorlaEngine::Transform* cornered = (*session->ListFluidWalls)[2]->get_transform();
    // A zero origin leaves the block's 0.5 radians unused: the wall is not turned and stands at
    // the box's middle, 500 + 32 = 532.
    EXPECT_FALSE(cornered->get_rotation() != VorlaEngine::Quaternion::identity());
    EXPECT_NEAR(cornered->get_position().x, 532 * s.x, 1e-3f) << "no shift";

    auto* renderer = (*session->ListFluidWalls)[0]->GetComponent<VorlaEngine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE((*session->ListFluidWalls)[0]->GetComponent<VorlaEngine::BoxCollider2D>(), nullptr);
    EXPECT_NE(DrawnMaterialID(renderer), InstanceIDOf(Game::SpriteBatch2::Instance->DrawDepthMaterial))
        << "each wall draws with a copy of its own";

    // The ids are noted while the walls exist. After the removal an id can still be looked up to
    // see whether its object is gone.
    std::vector<int32_t> walls;
    std::vector<int32_t> materials;
    for (int32_t k = 0; k < session->ListFluidWalls->Count(); ++k)
    {
        VorlaEngine::GameObject* wall = (*session->ListFluidWalls)[k];
        walls.push_back(InstanceIDOf(wall));
        materials.push_back(DrawnMaterialID(wall->GetComponent<VorlaEngine::SpriteRenderer>()));
    }
    session->RemoveFluidPhysics();
    EXPECT_EQ(session->ListFluidWalls->Count(), 0);
    for (size_t k = 0; k < walls.size(); ++k)
    {
        EXPECT_EQ(InstanceIDToObject(walls[k], false), nullptr) << "wall " << k;
        EXPECT_EQ(InstanceIDToObject(materials[k], false), nullptr) << "the material copy of wall " << k;
    }
}
} // namespace
