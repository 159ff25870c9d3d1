/*
 * Follows prepared canvas batches to where they are drawn. World-space canvases turn each batch
 * into a one-frame renderer in the scene's list or a camera's own list, while overlay canvases are
 * drawn at once by the player loop's overlay hook. The last test covers the default UI materials,
 * which are found by shader name through the script mapper and kept between calls. The scene's
 * list and the manager slots are shared state, so a test that changes them puts them back.
 */
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/DefaultCanvasMaterials.h"
#include "Runtime/UI/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace UI;
using CanvasTest::CanvasScene;

// Three separated images of alternating materials: three batches.
class CanvasSubmission : public CanvasScene
{
protected:
    // A covers x from 0 to 10, B from 5 to 15 and C from 12 to 22. C uses the same material as A
    // but overlaps B, so drawing it together with A would put it beneath B. That is what keeps the
    // batches at three.
    Canvas& MakeThreeBatchCanvas(int32_t mode)
    {
        Canvas& canvas = MakeCanvas("Canvas", mode);
        Material& m = MakeMaterial();
        Material& n = MakeMaterial();
        MakeImage("A", GameObjectOf(canvas), &m, 0, 0, 10, 10);
        MakeImage("B", GameObjectOf(canvas), &n, 5, 0, 10, 10);
        MakeImage("C", GameObjectOf(canvas), &m, 12, 0, 10, 10);
        return canvas;
    }
};

TEST_F(CanvasSubmission, WorldCanvasBatchesBecomeSceneRenderersInSubmissionOrder)
{
    Canvas& canvas = MakeThreeBatchCanvas(kRenderModeWorldSpace);
    // The low half is the sorting order plus 32768, so an order of 0 gives 0x8000.
    EXPECT_EQ(canvas.GetSortingValue(), 0x80008000u);
    IntermediateRendererList* scene = GetSceneIntermediateRenderers();
    ASSERT_NE(scene, nullptr);
    // The scene's list may already hold nodes, so the new ones are checked from this offset on.
    const size_t before = scene->GetCount();
    int32_t counter = 0;
    // Without a camera the batches go to the scene's list. The counter is passed by reference and
    // goes up by one for each batch.
    canvas.SubmitBatches(nullptr, counter);
    ASSERT_EQ(scene->GetCount(), before + 3);
    EXPECT_EQ(counter, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        const BaseRenderer* renderer = scene->GetNodes()[before + i].renderer;
        // All three renderers share one layering key, so the distance orders 1, 2 and 3 are what
        // keep them in submission order.
        EXPECT_EQ(renderer->GetDistanceSortingOrder(), int16_t(i + 1));
        EXPECT_EQ(renderer->GetLayeringKey(), 0x80008000u);
    }
    // Passing the earlier count drops the three new nodes and keeps those from before.
    scene->Clear(before);

    // 32768 - 3 = 32765, or 0x7FFD, so the whole value is 0x80007FFD. The offset makes negative
    // orders sort below 0 when compared as unsigned numbers.
    canvas.SetSortingOrder(-3);
    EXPECT_EQ(canvas.GetSortingValue(), 0x80000000u | uint32_t(32768 - 3));
}

TEST_F(CanvasSubmission, ADisabledCameraGetsNoCanvases)
{
    Canvas& canvas = MakeThreeBatchCanvas(kRenderModeWorldSpace);
    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    auto* camera = static_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    camera->SetEnabled(false);
    int32_t counter = 0;
    // A disabled camera is turned away before any batch is counted, so the counter stays 0.
    canvas.SubmitBatches(camera, counter);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 0u);
    EXPECT_EQ(counter, 0);
    GetGlobalCallbacks().cameraStandaloneRender.Invoke(*camera);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 0u) << "the stand-alone render entry";
    camera->SetEnabled(true);
    GetGlobalCallbacks().cameraStandaloneRender.Invoke(*camera);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 3u) << "a world canvas goes to the rendered camera";
    camera->GetIntermediateRenderers().Clear(0);
    // The camera object was made without MakeObject, so the fixture doesn't know of it and the
    // test destroys it.
    DestroyObjectChecked(&cameraObject, true);
}

TEST_F(CanvasSubmission, TheOverlayPassDrawsOverlayCanvasesThemselves)
{
    ShaderTestBuilder::ShaderTestDevice device;
    Canvas& canvas = MakeCanvas("Overlay", kRenderModeScreenSpaceOverlay);
    Material& material = MakeShaderMaterial("Shader \"Test/Overlay\" { SubShader { Pass { } } }");
    MakeImage("Image", GameObjectOf(canvas), &material, 0, 0, 10, 10);
    // Draws are counted relative to this, so that only the overlay hook's own draw is measured.
    const size_t before = device.GetDrawnBuffers().size();
    ASSERT_NE(GetPlayerLoopHooks().canvasOverlay, nullptr);
    GetPlayerLoopHooks().canvasOverlay();
    EXPECT_EQ(device.GetDrawnBuffers().size(), before + 1);
    // One quad is two triangles, hence six indices.
    EXPECT_EQ(device.GetDrawnBuffers().back().range.indexCount, 6u);

    IntermediateRendererList* scene = GetSceneIntermediateRenderers();
    const size_t sceneBefore = scene->GetCount();
    GetPlayerLoopHooks().canvasWorldPass();
    EXPECT_EQ(scene->GetCount(), sceneBefore) << "overlay canvases are no one-frame renderers";
    // Run here while the local device still exists. The fixture's own later call finds empty lists
    // and does nothing.
    TearDown();
}
} // namespace

namespace
{
using CanvasTest::CanvasScene;

using DefaultCanvasMaterial = CanvasScene;

// Swaps in an empty script mapper, so that the default materials can find only the shaders this
// test registers.
TEST_F(DefaultCanvasMaterial, IsMadeOnceFromTheShaderOfItsNameAndAgainWhenDestroyed)
{
    ShaderTestBuilder::ShaderTestDevice device;
    GameManager* previous = GetManagerBySlot(kScriptMapperSlot);
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    // This null result isn't kept: the same call succeeds below once the shader has been
    // registered.
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), nullptr) << "no shader of that name yet";

    Material& image = MakeShaderMaterial("Shader \"UI/Default\" { SubShader { Pass { } } }");
    Material& text = MakeShaderMaterial("Shader \"UI/Default Font\" { SubShader { Pass { } } }");
    mapper->AddShader(image.GetShader()->GetInstanceID(), EngineString("UI/Default"));
    mapper->AddShader(text.GetShader()->GetInstanceID(), EngineString("UI/Default Font"));

    Material* first = UI::GetDefaultCanvasMaterial();
    ASSERT_NE(first, nullptr);
    // The same pointer comes back, so the second call reuses the material.
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), first);
    EXPECT_EQ(first->GetShader(), image.GetShader());
    EXPECT_EQ(std::string(first->GetName()), "Default UI Material");
    EXPECT_EQ(int(first->GetHideFlags()), 61);
    Material* textMaterial = UI::GetDefaultCanvasTextMaterial();
    ASSERT_NE(textMaterial, nullptr);
    EXPECT_EQ(textMaterial->GetShader(), text.GetShader());
    EXPECT_EQ(std::string(textMaterial->GetName()), "Default Text Material");

    // A kept material destroyed from outside is made again, never handed out dangling.
    DestroyObjectChecked(first, true);
    Material* again = UI::GetDefaultCanvasMaterial();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetShader(), image.GetShader());
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), again);

    // The default materials aren't in the fixture's list, so the test destroys them itself, before
    // the shaders they use.
    DestroyObjectChecked(again, true);
    DestroyObjectChecked(textMaterial, true);
    // The slot gets its old manager back before the mapper is destroyed, so it never points to a
    // dead object.
    SetManagerBySlot(kScriptMapperSlot, previous);
    DestroyObjectChecked(mapper, true);
    // The shaders go while the device that made their combiners is still there.
    TearDown();
}
} // namespace
