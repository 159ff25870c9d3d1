// The drawing layer on real engine objects: a code-built scene with the main camera, the pool, the
// sprite configuration and the shell, drawn through the sprite batch on the recording device.
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

namespace
{
using namespace SpriteBatchTesting;

// The scene behind this test is 1280 x 720 design pixels. Half the height, 360, as orthographic
// size and the centre (640, 360) as position make one world unit one design pixel, with the world
// origin at the screen's bottom left. Positions in the later tests count on this mapping.
TEST_F(SpriteBatchScene, CameraBecomesAPixelViewAndBuildsThePools)
{
    EXPECT_FLOAT_EQ(m_MainCamera->Camera->get_orthographicSize(), 360.0f);
    const Vector3 camera = m_MainCamera->m_Transform->get_position();
    EXPECT_FLOAT_EQ(camera.x, 640.0f);
    EXPECT_FLOAT_EQ(camera.y, 360.0f);
    // The two pool counts are asserted rather than expected, because the lines below index into
    // the pools and would read past a shorter list.
    ASSERT_EQ(Game::SpriteHolder::Holders->Count(), kHolders);
    ASSERT_EQ(Game::SpriteBatch2::TexQuadRenderers->Count(), kQuads);
    for (int32_t i = 0; i < kHolders; ++i)
    {
        // Holders hang from the camera's transform, so a camera that moves takes the drawn sprites
        // along with it.
        EXPECT_EQ(Holder(i)->Transform->get_parent(), m_MainCamera->m_Transform);
    }
    EXPECT_FALSE((*Game::SpriteBatch2::TexQuadRenderers)[0]->get_enabled());
    // The queue holds one material for each pair of material type and holder slot. Neighbouring
    // entries must be different objects, or a frame window written for one draw would also change
    // the draw beside it.
    EXPECT_EQ(m_Configuration->MatQueue->Length(), Game::kMaterialTypeCount * kHolders);
    EXPECT_NE((*m_Configuration->MatQueue)[0], (*m_Configuration->MatQueue)[1]);
    EXPECT_TRUE(Game::MKMain::IsOnPC);
    ASSERT_NE(m_Main->RandomValQueue, nullptr);
    EXPECT_EQ(m_Main->RandomValQueue->Count(), 1024) << "Awake draws the random pool ahead";
}

TEST_F(SpriteBatchScene, ScriptsAddedFromCodeTakeTheTableOrderSoThePoolClearsFirst)
{
    // The execution order sits on the native script behind each managed object. A failed cast
    // gives null, so all three pointers are asserted before the loop dereferences them.
    auto* clear = dynamic_cast<::MonoBehaviour*>(NativeOf(m_Clear));
    auto* main = dynamic_cast<::MonoBehaviour*>(NativeOf(m_Main));
    auto* camera = dynamic_cast<::MonoBehaviour*>(NativeOf(m_MainCamera));
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(camera, nullptr);
    for (::MonoBehaviour* behaviour : {clear, main, camera})
    {
        ASSERT_NE(behaviour->GetScript(), nullptr);
    }
    EXPECT_EQ(clear->GetScript()->GetExecutionOrder(), Game::GameExecutionOrderOf("ClearSprites"));
    // A lower order runs earlier in the frame. The clear has to come before the main script, or it
    // would switch off sprites drawn in the same frame.
    EXPECT_LT(clear->GetScript()->GetExecutionOrder(), main->GetScript()->GetExecutionOrder());
    EXPECT_EQ(camera->GetScript()->GetExecutionOrder(), 0);

    // A later scene's behaviour of the same class shares the one script asset.
    EXPECT_EQ(Game::EnsureGameScript(reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<Game::ClearSprites>())),
              clear->GetScript());
}

TEST_F(SpriteBatchScene, CameraOnALargeScreenAndTheShakeThatStays)
{
    // The fixture has already built its scene for the default screen, so that scene is taken down
    // and built again at 2048 x 1536. The framework's own TearDown at the end then pairs with this
    // second SetUp. The size is written again after SetUp so that the Update calls below see it
    // whatever SetUp leaves in the globals.
    TearDown();
    g_ScreenWidth = 2048;
    g_ScreenHeight = 1536;
    SetUp();
    g_ScreenWidth = 2048;
    g_ScreenHeight = 1536;
    // The view follows the real screen here: 1536 / 2 = 768 for the size and the y position, 2048
    // / 2 = 1024 for the x position.
    EXPECT_FLOAT_EQ(m_MainCamera->Camera->get_orthographicSize(), 768.0f);
    const Vector3 moved = m_MainCamera->m_Transform->get_position();
    EXPECT_FLOAT_EQ(moved.x, 1024.0f);
    EXPECT_FLOAT_EQ(moved.y, 768.0f);

    // The shake is applied while a session exists: 1024 + 5 = 1029 and 768 - 3 = 765.
    Game::MKMain::MKIngame = Game::MKIngame::New();
    Game::MKIngame::ShakeOffset = Vector2(5, -3);
    m_MainCamera->Update();
    // Without a session, Update leaves the camera where the last shake put it. It neither returns
    // to (1024, 768) nor takes the new offset, which would show as 1064 or 1069 in x.
    Game::MKMain::MKIngame = nullptr;
    Game::MKIngame::ShakeOffset = Vector2(40, 40);
    m_MainCamera->Update();
    const Vector3 shaken = m_MainCamera->m_Transform->get_position();
    EXPECT_FLOAT_EQ(shaken.x, 1029.0f);
    EXPECT_FLOAT_EQ(shaken.y, 765.0f);
    // The offset is static and outlives this test's objects, so it is put back to zero for the
    // tests that follow.
    Game::MKIngame::ShakeOffset = Vector2(0, 0);
}

TEST_F(SpriteBatchScene, LaterDrawsLieNearerAndLayersChooseTheirDepth)
{
    VorlaEngine::Texture2D* tex = Registered(32, 32, "Ball");
    EXPECT_EQ(m_Clear->fCurrentIncrement, Far() - 1.0f);

    m_Batch->Begin();
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    // Inside a plain Begin the first draw lies 20 units nearer than the counter's starting depth,
    // and each further draw another 0.25 nearer. With a far plane of 1000 the two draws lie at 979
    // and 978.75. Smaller z is nearer the camera, so later draws cover earlier ones.
    const float D = Far() - 1.0f - 20.0f;
    EXPECT_FLOAT_EQ(PositionOf(0).z, D);
    EXPECT_FLOAT_EQ(PositionOf(1).z, D - 0.25f);
    EXPECT_EQ(SpriteBatch::iBeginCalls, 1);
    m_Batch->End();

    m_Batch->Begin(SpriteSortMode::VorlaDeferred);
    // Read after Begin, so that whatever Begin does to the counter is already in the value
    // compared below.
    const float counter = m_Clear->fCurrentIncrement;
    const Rect noFrame = SpriteBatch::kNullRect;
    m_Batch->Draw(tex, Vector2(0, 0), noFrame, kWhite, 0.0f, Vector2(0, 0), 1.0f, Game::SpriteEffects::None, 0.5f);
    m_Batch->Draw(tex, Vector2(0, 0), noFrame, kWhite, 0.0f, Vector2(0, 0), 1.0f, Game::SpriteEffects::None, 0.5f);
    // In this mode the depth comes from the layer argument: 0.5 puts both draws 10 units in front
    // of the counter. They share one z, and the counter does not move, so drawing order no longer
    // separates them.
    EXPECT_FLOAT_EQ(PositionOf(2).z, counter - 10.0f);
    EXPECT_FLOAT_EQ(PositionOf(3).z, counter - 10.0f);
    EXPECT_FLOAT_EQ(m_Clear->fCurrentIncrement, counter);
    m_Batch->End();
    // End also puts the sort mode back, so a later Begin or a loose draw does not inherit the
    // layer-based depth.
    EXPECT_EQ(m_Batch->SortMode, SpriteSortMode::Deferred);

    m_Batch->SetSpriteLayer(10, DrawPersistence::Once);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    // Four draws came before, so these two take holders 4 and 5. A layer set for one draw is used
    // up by holder 4, and holder 5 is back on layer 0.
    EXPECT_EQ(Holder(4)->GameObject->get_layer(), 10);
    EXPECT_EQ(Holder(5)->GameObject->get_layer(), 0);
    m_Batch->SetSpriteLayer(9, DrawPersistence::Continuous);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    EXPECT_EQ(Holder(6)->GameObject->get_layer(), 9);
    EXPECT_EQ(Holder(7)->GameObject->get_layer(), 9);
}

// The pool hands the same holder out again each frame, so a layer one frame asked for must not
// stay with the holder when the next frame draws it on another, the default one included.
TEST_F(SpriteBatchScene, AReusedHolderTakesTheLayerOfEachNewDraw)
{
    VorlaEngine::Texture2D* tex = Registered(32, 32, "Ball");
    // The sequence covers the same layer twice running, a change to the default, a change from the
    // default to another layer, the default twice, and a return to the first layer.
    const int32_t layers[] = {10, 10, 0, 9, 0, 0, 10};
    for (int32_t layer : layers)
    {
        SCOPED_TRACE(layer);
        // Clearing puts the pool index back to 0, so each round draws into holders 0 and 1 again,
        // which still carry what the round before gave them.
        m_Clear->ManuallyClear();
        // Layer 0 is tested by asking for nothing: a plain draw must itself take the holder off
        // its old layer.
        if (layer != 0)
        {
            m_Batch->SetSpriteLayer(layer, DrawPersistence::Once);
        }
        m_Batch->Draw(tex, Vector2(0, 0), kWhite);
        m_Batch->Draw(tex, Vector2(0, 0), kWhite);
        EXPECT_EQ(Holder(0)->GameObject->get_layer(), layer);
        EXPECT_EQ(Holder(1)->GameObject->get_layer(), 0);
    }
}

// An alpha-blended draw shows its whole texture whatever corners the material held before: the
// shared default material is left with corners from an earlier window or from outside.
TEST_F(SpriteBatchScene, AlphaBlendedDrawsPutTheWholeTextureCornersBack)
{
    VorlaEngine::Texture2D* tex = Registered(32, 32, "Ball");
    VorlaEngine::Material* shared = m_Configuration->MatDefault;
    // The corners are read from the native material, which shows what the draw really wrote. They
    // are stored as a vector and read as a colour, so r, g, b, a stand for x, y, z, w.
    auto* native = dynamic_cast<::Material*>(NativeOf(shared));
    ASSERT_NE(native, nullptr);
    const FastPropertyName corners(Game::DrawingNames::kCorners);
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        // The corners are spoiled again on each pass. A draw that wrote them once and remembered
        // having done so would pass the first round and fail the second.
        shared->SetVector(Managed::InternString(Game::DrawingNames::kCorners),
                          VorlaEngine::Vector4(0.25f, 0.5f, 0.75f, 0.5f));
        m_Clear->ManuallyClear();
        m_Batch->Draw(tex, Vector2(0, 0), kWhite);
        // If the draw had used some other material, the corners read from the shared one below
        // would prove nothing.
        ASSERT_EQ(DrawnMaterialID(Holder(0)->SpriteRenderer), InstanceIDOf(shared));
        const ColorRGBAf written = native->GetColor(corners);
        // The whole texture runs from (0, 0) in the first pair to (1, 1) in the second.
        EXPECT_EQ(written.r, 0.0f);
        EXPECT_EQ(written.g, 0.0f);
        EXPECT_EQ(written.b, 1.0f);
        EXPECT_EQ(written.a, 1.0f);
    }
}

TEST_F(SpriteBatchScene, MaterialChoicesLastAsLongAsAsked)
{
    VorlaEngine::Texture2D* tex = Registered(32, 32, "Ball");
    const int32_t defaultID = InstanceIDOf(m_Configuration->MatDefault);
    // Materials are compared by instance ID, taken from the holder's renderer after the draw.
    auto drawnWith = [&](int32_t slot)
    {
        return DrawnMaterialID(Holder(slot)->SpriteRenderer);
    };

    m_Batch->SetMaterial(MaterialType::Decal, DrawPersistence::Once);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    EXPECT_EQ(drawnWith(0), InstanceIDOf(m_Configuration->QueueMaterial(MaterialType::Decal, 0)));
    EXPECT_EQ(drawnWith(1), defaultID);

    m_Batch->SetMaterial(MaterialType::Decal, DrawPersistence::Continuous);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    // The queue column counts the draws made with the type, not the holders. Holders 2 and 3
    // therefore get columns 1 and 2, since the single decal draw above used column 0.
    EXPECT_EQ(drawnWith(2), InstanceIDOf(m_Configuration->QueueMaterial(MaterialType::Decal, 1)));
    EXPECT_EQ(drawnWith(3), InstanceIDOf(m_Configuration->QueueMaterial(MaterialType::Decal, 2)));
    // Choosing another type ends the continuous decal choice. Without this line the draw after
    // Begin would still be a decal.
    m_Batch->SetMaterial(MaterialType::AlphaBlend, DrawPersistence::Once);

    // The material given to Begin is not used; an override lasts until End.
    m_Batch->Begin(SpriteSortMode::Deferred, (*m_Materials)[1]);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    EXPECT_EQ(drawnWith(4), defaultID);
    m_Batch->SetMaterial((*m_Materials)[5]);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    m_Batch->End();
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    EXPECT_EQ(drawnWith(5), InstanceIDOf((*m_Materials)[5]));
    EXPECT_EQ(drawnWith(6), defaultID);
}

TEST_F(SpriteBatchScene, DrawsPastTheQueueShareItsLastMaterial)
{
    VorlaEngine::Texture2D* tex = Registered(32, 32, "Ball");
    m_Batch->SetMaterial(MaterialType::Grayscale, DrawPersistence::Continuous);
    for (int32_t i = 0; i < kHolders + 2; ++i)
    {
        m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    }
    // With 8 holders, ten draws are made. The material column stops at 7, while the holder index
    // wraps and ends at 10 - 8 = 2.
    EXPECT_EQ(m_Batch->CurrentMaterialIndex(MaterialType::Grayscale), kHolders - 1);
    const int32_t last = InstanceIDOf(m_Configuration->QueueMaterial(MaterialType::Grayscale, kHolders - 1));
    // The ninth draw wrapped to slot 0; it and the tenth share the last queue column.
    EXPECT_EQ(DrawnMaterialID(Holder(0)->SpriteRenderer), last);
    EXPECT_EQ(DrawnMaterialID(Holder(1)->SpriteRenderer), last);
    EXPECT_EQ(m_Clear->get_AvailableSprite(), 2);
}

TEST_F(SpriteBatchScene, FramesWriteTheirWindowAndPlainDrawsShareTheDefault)
{
    VorlaEngine::Texture2D* strip = Registered(64, 16, "Strip");
    // The window is given as fractions of the texture: the frame starts at 16 / 64 = 0.25 and is
    // 16 / 64 = 0.25 wide, and its full height of 16 / 16 gives 1. It goes into a queue material
    // of the draw's own, because a window in the shared default would change every plain draw
    // using it.
    m_Batch->Draw(strip, Rect(100, 50, 32, 32), Rect(16, 0, 16, 16), kWhite);
    VorlaEngine::Material* material = m_Configuration->QueueMaterial(MaterialType::AlphaBlend, 0);
    EXPECT_EQ(DrawnMaterialID(Holder(0)->SpriteRenderer), InstanceIDOf(material));
    EXPECT_FLOAT_EQ(WindowValue(material, Game::DrawingNames::kUStart), 0.25f);
    EXPECT_FLOAT_EQ(WindowValue(material, Game::DrawingNames::kUWidth), 0.25f);
    EXPECT_FLOAT_EQ(WindowValue(material, Game::DrawingNames::kVStart), 0.0f);
    EXPECT_FLOAT_EQ(WindowValue(material, Game::DrawingNames::kVWidth), 1.0f);
    // The quad covers the destination rectangle: scale times the sprite's 64 x 16 pixels.
    const Vector3 scale = Holder(0)->Transform->get_localScale();
    EXPECT_FLOAT_EQ(scale.x * 64.0f, 32.0f);
    EXPECT_FLOAT_EQ(scale.y * 16.0f, 32.0f);
    EXPECT_FLOAT_EQ(PositionOf(0).x, 100.0f);
    // Design y runs down from the top and world y runs up from the bottom, so a destination at y
    // 50 lies at 720 - 50 = 670.
    EXPECT_FLOAT_EQ(PositionOf(0).y, 670.0f);

    VorlaEngine::Material* shared = m_Configuration->MatDefault;
    const float before = WindowValue(shared, Game::DrawingNames::kUWidth);
    m_Batch->Draw(strip, Vector2(10, 10), kWhite);
    EXPECT_EQ(DrawnMaterialID(Holder(1)->SpriteRenderer), InstanceIDOf(shared));
    EXPECT_FLOAT_EQ(WindowValue(shared, Game::DrawingNames::kUWidth), before);

    // A frame from a position draw scales the quad to the frame, so one texture pixel stays one design pixel.
    m_Batch->Draw(strip, Vector2(0, 0), Rect(16, 0, 16, 16), kWhite);
    // The frame is 16 of the sprite's 64 pixels wide, so 16 / 64 = 0.25.
    EXPECT_FLOAT_EQ(Holder(2)->Transform->get_localScale().x, 0.25f);
}

TEST_F(SpriteBatchScene, RegistrationMakesOneSpritePerTexture)
{
    Managed::Dictionary<VorlaEngine::Texture2D*, VorlaEngine::Sprite*>* dictionary = SpriteBatch::TexToSpriteDict;
    // With no texture given, the name alone finds the picture among the master sprites. The
    // dictionary then holds that very master sprite, not a new one made for the texture.
    VorlaEngine::Texture2D* barrel = SpriteBatch::RegisterTexture(nullptr, Managed::NewString("Barrel"));
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->get_width(), 16);
    EXPECT_EQ(barrel->get_height(), 8);
    ASSERT_NE(SpriteBatch::TexToSpriteDict->Find(barrel), nullptr);
    EXPECT_EQ(*SpriteBatch::TexToSpriteDict->Find(barrel), (*m_Master)[1]);

    VorlaEngine::Texture2D* ball = NewTexture(32, 32, "Ball");
    // The pointer saved at the top is null if no dictionary existed before the first registration,
    // in which case the current one is counted instead.
    const int32_t before = (dictionary ? dictionary : SpriteBatch::TexToSpriteDict)->Count();
    EXPECT_EQ(SpriteBatch::RegisterTexture(ball, Managed::NewString("Ball")), ball);
    // Registering the same texture again hands it back and adds nothing, so the count grows by one
    // for the two calls.
    EXPECT_EQ(SpriteBatch::RegisterTexture(ball, Managed::NewString("Ball")), ball);
    EXPECT_EQ(SpriteBatch::TexToSpriteDict->Count(), before + 1);
    VorlaEngine::Sprite* sprite = *SpriteBatch::TexToSpriteDict->Find(ball);
    EXPECT_EQ(sprite->get_rect(), Rect(0, 0, 32, 32));
    EXPECT_EQ(Managed::ToUtf8(sprite->get_name()), "Ball");
}

TEST_F(SpriteBatchScene, ATextureDrawnUnregisteredIsRegisteredWithOneWarning)
{
    VorlaEngine::Texture2D* stray = NewTexture(8, 8, "Stray");
    // The draw still goes through: it reports the texture, registers it and shows it. The second
    // draw finds it registered and stays silent.
    const std::string reports = CaptureReports([&] { m_Batch->Draw(stray, Vector2(0, 0), kWhite); });
    EXPECT_EQ(CountOccurrences(reports, "\"Stray\" was drawn before it was registered"), 1u);
    EXPECT_TRUE(Holder(0)->SpriteRenderer->get_enabled());
    const std::string again = CaptureReports([&] { m_Batch->Draw(stray, Vector2(0, 0), kWhite); });
    EXPECT_EQ(CountOccurrences(again, "Stray"), 0u);
}

// A missing texture draws nothing in every form, the rectangle ones too, which ask for its sprite's
// size first; no holder is taken and nothing is registered.
TEST_F(SpriteBatchScene, AMissingTextureDrawsNothingInEveryForm)
{
    const auto registered = []
    {
        // The dictionary may not exist yet, and then counts as empty.
        return SpriteBatch::TexToSpriteDict != nullptr ? SpriteBatch::TexToSpriteDict->Count() : 0;
    };
    const int32_t before = registered();
    const Rect rect(10, 20, 64, 32);
    m_Batch->Draw(nullptr, Vector2(0, 0), kWhite);
    m_Batch->Draw(nullptr, rect, kWhite);
    m_Batch->Draw(nullptr, rect, Rect(0, 0, 8, 8), kWhite);
    m_Batch->Draw(nullptr, rect, Rect(0, 0, 8, 8), kWhite, 0.5f, Vector2(4, 4), Game::SpriteEffects::None, 0.0f);
    m_Batch->Draw(nullptr, rect, nullptr, kWhite);
    m_Batch->Draw(nullptr, rect, nullptr, kWhite, 0.5f, Vector2(4, 4), Game::SpriteEffects::None, 0.0f);
    // The index is still 0 after six calls, so none of them used up a holder.
    EXPECT_EQ(m_Clear->get_AvailableSprite(), 0);
    EXPECT_FALSE(Holder(0)->SpriteRenderer->get_enabled());
    EXPECT_EQ(registered(), before);
}

TEST_F(SpriteBatchScene, PoolIndexWrapsAndClearSwitchesEverythingOff)
{
    // The setter wraps an index equal to the pool size: with 8 holders, 8 becomes 0 and 7 stays 7.
    m_Clear->set_AvailableSprite(kHolders);
    EXPECT_EQ(m_Clear->get_AvailableSprite(), 0);
    m_Clear->set_AvailableSprite(kHolders - 1);
    EXPECT_EQ(m_Clear->get_AvailableSprite(), kHolders - 1);

    VorlaEngine::Texture2D* tex = Registered(32, 32, "Ball");
    VorlaEngine::Texture2D* backdrop = NewTexture(4, 4, "Backdrop");
    m_Clear->set_AvailableSprite(0);
    m_Batch->Begin();
    // Exactly one draw per holder brings the index back to 0. The clear below must still switch
    // off all of them, so it cannot take the index as the number of holders in use.
    for (int32_t i = 0; i < kHolders; ++i)
    {
        m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    }
    m_Batch->DrawFullScreenQuad(backdrop, kWhite, 0.0f);
    m_Clear->ManuallyClear();
    for (int32_t i = 0; i < kHolders; ++i)
    {
        EXPECT_FALSE(Holder(i)->SpriteRenderer->get_enabled()) << i;
    }
    EXPECT_FALSE((*Game::SpriteBatch2::TexQuadRenderers)[0]->get_enabled());
    // End was not called for the Begin above, yet the clear sets the count back to 0, so an
    // unclosed Begin does not carry over into the next frame.
    EXPECT_EQ(SpriteBatch::iBeginCalls, 0);
    EXPECT_EQ(m_Clear->AvailableQuad, 0);
    EXPECT_EQ(m_Batch->CurrentMaterialIndex(MaterialType::AlphaBlend), 0);

    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    EXPECT_TRUE(Holder(0)->SpriteRenderer->get_enabled());
    // This draw is outside Begin and lies at the counter's starting depth itself, without the 20
    // units a Begin brings.
    EXPECT_FLOAT_EQ(PositionOf(0).z, Far() - 1.0f);
}

TEST_F(SpriteBatchScene, AClearReachesEveryHolderSwitchedOnSinceTheLastOne)
{
    VorlaEngine::Texture2D* tex = Registered(32, 32, "Ball");
    m_Clear->ManuallyClear();
    // Drawn past the middle, then from the start again: the clear still reaches the far holder.
    m_Clear->set_AvailableSprite(kHolders / 2);
    m_Batch->Begin();
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    // The index now ends at 1 although holder 4 is on. A clear that stopped at the index would
    // leave holder 4 showing.
    m_Clear->set_AvailableSprite(0);
    m_Batch->Draw(tex, Vector2(0, 0), kWhite);
    ASSERT_TRUE(Holder(kHolders / 2)->SpriteRenderer->get_enabled());
    m_Clear->ManuallyClear();
    EXPECT_FALSE(Holder(kHolders / 2)->SpriteRenderer->get_enabled());
    EXPECT_FALSE(Holder(0)->SpriteRenderer->get_enabled());

    // A holder made after the clear starts switched on; the next clear takes it off too.
    Game::SpriteHolder* late = Game::SpriteHolder::New(nullptr, Managed::NewString("Late"));
    ASSERT_TRUE(late->SpriteRenderer->get_enabled());
    m_Clear->ManuallyClear();
    EXPECT_FALSE(late->SpriteRenderer->get_enabled());
}

TEST_F(SpriteBatchScene, QuadsStopAtThePoolAndDrawWhileSpritesAreOff)
{
    VorlaEngine::Texture2D* backdrop = NewTexture(4, 4, "Backdrop");
    VorlaEngine::Texture2D* tex = Registered(32, 32, "Ball");
    m_Configuration->DisableDrawing = true;
    std::string reports = CaptureReports(
        [&]
        {
            // Two quads more than the pool holds are asked for, and both together give one report.
            // Unlike the sprite index, the quad index stops at the pool size and does not wrap, so
            // quads already placed are not overwritten.
            for (int32_t i = 0; i < kQuads + 2; ++i)
            {
                m_Batch->DrawFullScreenQuad(backdrop, kWhite, 0.0f);
            }
            m_Batch->Draw(tex, Vector2(0, 0), kWhite);
        });
    EXPECT_EQ(CountOccurrences(reports, "more full-screen quads"), 1u);
    EXPECT_EQ(m_Clear->AvailableQuad, kQuads);
    for (int32_t i = 0; i < kQuads; ++i)
    {
        VorlaEngine::MeshRenderer* quad = (*Game::SpriteBatch2::TexQuadRenderers)[i];
        EXPECT_TRUE(quad->get_enabled()) << i;
        const Vector3 scale = (*Game::SpriteBatch2::TexQuadTransforms)[i]->get_localScale();
        // The quad takes the design size of the screen, whatever the size of its 4 x 4 texture.
        EXPECT_FLOAT_EQ(scale.x, 1280.0f);
        EXPECT_FLOAT_EQ(scale.y, 720.0f);
    }
    EXPECT_FALSE(Holder(0)->SpriteRenderer->get_enabled());
    // With drawing disabled the sprite draw also takes no holder, while the quads above were all
    // switched on.
    EXPECT_EQ(m_Clear->get_AvailableSprite(), 0);
}

TEST_F(SpriteBatchScene, AFullScreenQuadKeepsOneMaterialOfItsOwnFromFrameToFrame)
{
    VorlaEngine::Texture2D* first = NewTexture(4, 4, "First");
    VorlaEngine::Texture2D* second = NewTexture(4, 4, "Second");
    VorlaEngine::MeshRenderer* quad = (*Game::SpriteBatch2::TexQuadRenderers)[0];
    m_Batch->DrawFullScreenQuad(first, kWhite, 0.0f);
    VorlaEngine::Material* own = quad->get_material();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->get_mainTexture(), first);
    // Another material in between, as a blood decal leaves on the quad.
    quad->set_material(m_Configuration->MatDefault);
    m_Clear->ManuallyClear();

    m_Batch->DrawFullScreenQuad(second, kWhite, 0.0f);
    VorlaEngine::Material* again = quad->get_material();
    ASSERT_NE(again, nullptr);
    // The quad's first material is put back instead of a new one being made, so repeated frames do
    // not pile up materials.
    EXPECT_EQ(again->GetInstanceID(), own->GetInstanceID());
    EXPECT_EQ(again->get_mainTexture(), second);
    // Writing the texture to whatever material the quad happens to hold would have put the
    // backdrop on the default that plain sprite draws share.
    EXPECT_NE(m_Configuration->MatDefault->get_mainTexture(), second);
}

TEST_F(SpriteBatchScene, TheMessageUnderThePointerIsBlurred)
{
    Game::MKMain::MKHUD = Game::MKHUD::New();
    Managed::List<Game::Message*>* messages = Game::MKHUD::get_MessageList();
    // The three messages share one place and size, so only their flags tell them apart. The button
    // is added last: the search has to pass over the hidden and the unclickable message to reach
    // it.
    Game::Message* hidden = Game::Message::New();
    hidden->Visible = false;
    hidden->isClickable = true;
    hidden->Position = Vector2(100, 100);
    hidden->clickXY = Game::Point(50, 20);
    Game::Message* plain = Game::Message::New();
    plain->Visible = true;
    plain->Position = Vector2(100, 100);
    plain->clickXY = Game::Point(50, 20);
    Game::Message* button = Game::Message::New();
    button->Visible = true;
    button->isClickable = true;
    button->Position = Vector2(100, 100);
    button->clickXY = Game::Point(50, 20);
    messages->Add(hidden);
    messages->Add(plain);
    messages->Add(button);
    // The point is exactly the far corner, 100 + 50 and 100 + 20, which still counts as inside.
    // One pixel further right, at 151, is outside and ends the blur.
    Game::MKMain::MousePoint = Game::Point(150, 120);

    // The pointer is already on the button here, so it is the game state alone that keeps the
    // message from being blurred.
    Game::MKMain::GameState = Game::GameState::Setup;
    m_Clear->Update();
    EXPECT_EQ(m_Clear->BlurredMessage, nullptr);

    Game::MKMain::GameState = Game::GameState::MainMenu;
    m_Clear->Update();
    EXPECT_EQ(m_Clear->BlurredMessage, button);
    EXPECT_EQ(Game::MKMain::MKHUD->LastBlurred, button);
    EXPECT_EQ(Game::MKMain::MKHUD->BlurRequests, 1);

    Game::MKMain::MousePoint = Game::Point(151, 120);
    m_Clear->Update();
    EXPECT_EQ(m_Clear->BlurredMessage, nullptr);
}

TEST_F(SpriteBatchScene, RenderTargetsAreDisabledCamerasOverScreenTextures)
{
    CaptureReports([&] { m_MainCamera->Start(); });
    ASSERT_NE(m_MainCamera->rtTextBlur, nullptr);
    VorlaEngine::Camera* blur = m_MainCamera->rtTextBlur->Camera;
    ASSERT_NE(blur, nullptr);
    EXPECT_FALSE(blur->get_enabled());
    // 1024 is 1 << 10, so this camera sees layer 10 and nothing else. Sprites meant for its
    // texture must be drawn on that layer.
    EXPECT_EQ(blur->get_cullingMask(), 1024);
    EXPECT_FLOAT_EQ(blur->get_depth(), -2.6f);
    EXPECT_EQ(blur->get_targetTexture(), m_MainCamera->rtTextBlur->Texture);
    EXPECT_EQ(m_MainCamera->rtTextBlur->Texture->get_width(), 1280);
    EXPECT_FLOAT_EQ(m_MainCamera->rtElevatorMask->Camera->get_depth(), -3.5f);
    ASSERT_NE(m_MainCamera->MaskCamera, nullptr);
    EXPECT_EQ(m_MainCamera->MaskCamera->get_targetTexture(), m_MainCamera->MaskRT);
    EXPECT_FALSE(m_MainCamera->MaskCamera->get_enabled());
}

TEST_F(SpriteBatchScene, GameShadersParseUnderTheirNamesWithAFullWindow)
{
    int count = 0;
    const Game::GameShaderText* texts = Game::GameShaderTexts(count);
    // A shader added to or removed from the table needs this number changed with it.
    ASSERT_EQ(count, 17);
    VorlaEngine::Shader* sprite = nullptr;
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(texts[i].name);
        VorlaEngine::Shader* shader = Game::MakeGameShader(texts[i].name);
        ASSERT_NE(shader, nullptr);
        // Keeps the first shader of the table for the material built below, so that entry must be
        // one with the window properties.
        sprite = sprite ? sprite : shader;
        EXPECT_EQ(Managed::ToUtf8(shader->get_name()), texts[i].name);
    }
    // A name outside the game's table gives null, even when it looks like an engine shader's name.
    EXPECT_EQ(Game::MakeGameShader("Sprites/Default"), nullptr);
    // A sprite material nobody has written to shows its whole texture.
    auto* material = NewScript<VorlaEngine::Material>();
    VorlaEngine::Material::Construct(material, sprite);
    // These values are the shader's own defaults. A default width of 0 would squeeze the window to
    // a single column of the texture on any material whose window has not been written.
    EXPECT_FLOAT_EQ(WindowValue(material, Game::DrawingNames::kUWidth), 1.0f);
    EXPECT_FLOAT_EQ(WindowValue(material, Game::DrawingNames::kVWidth), 1.0f);
    EXPECT_FLOAT_EQ(WindowValue(material, Game::DrawingNames::kUFlip), 0.0f);
}
} // namespace
