/*
 * Drives canvas renderers through their setters and checks what reaches the canvas. A setter
 * records dirty bits and puts the renderer in the manager's sync set; PrepareBatches then carries
 * the change into the draw list and returns whether there is something to draw. The tests also
 * cover the stencil copies a mask makes of its material, renderers that are inactive, and a move
 * between canvases. Objects come from the CanvasScene fixture, whose TearDown has to run before a
 * test's own shader device goes out of scope.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace UI;
using CanvasTest::CanvasScene;

// Null when no loaded object has this ID. The cast is unchecked, so pass only IDs of materials.
Material* MaterialOf(InstanceID id)
{
    return static_cast<Material*>(FindLoadedObject(id));
}

using CanvasRendererTest = CanvasScene;

// Traces the stencil values for a source reference of 1. Both copies get 1 + 2 = 3: the existing
// bit plus the next one, which belongs to this mask. The opening copy reads bit value 1 and writes
// 2, so it tests the outer mask and touches only its own bit. The closing copy reads both bits
// (3), writes 2 again with a different operation, and has a colour mask of 0.
TEST_F(CanvasRendererTest, AMaskCopiesItsMaterialWithStencilSettings)
{
    ShaderTestBuilder::ShaderTestDevice device;
    Material& source = MakeShaderMaterial("Shader \"Test/Stencil\" { Properties {\n"
                                          "  _Stencil (\"S\", Float) = 1\n"
                                          "  _StencilOp (\"Op\", Float) = 0\n"
                                          "  _StencilReadMask (\"R\", Float) = 255\n"
                                          "  _StencilWriteMask (\"W\", Float) = 255\n"
                                          "  _ColorMask (\"C\", Float) = 15\n"
                                          "} SubShader { Pass { } } }");
    CanvasRenderer& renderer = AddRenderer(MakeObject("Mask"));
    renderer.SetMaterial(&source, nullptr);
    renderer.SetIsMask(true);

    Material* opening = MaterialOf(renderer.GetOpeningStencilMaterialID());
    Material* closing = MaterialOf(renderer.GetClosingStencilMaterialID());
    ASSERT_NE(opening, nullptr);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(opening->GetHideFlags(), 61u);
    EXPECT_EQ(opening->GetFloat(FastPropertyName("_Stencil")), 3.0f);
    EXPECT_EQ(opening->GetFloat(FastPropertyName("_StencilWriteMask")), 2.0f);
    EXPECT_EQ(opening->GetFloat(FastPropertyName("_StencilReadMask")), 1.0f);
    EXPECT_EQ(opening->GetFloat(FastPropertyName("_StencilOp")), 2.0f);
    EXPECT_EQ(closing->GetFloat(FastPropertyName("_Stencil")), 3.0f);
    EXPECT_EQ(closing->GetFloat(FastPropertyName("_StencilReadMask")), 3.0f);
    EXPECT_EQ(closing->GetFloat(FastPropertyName("_StencilWriteMask")), 2.0f);
    EXPECT_EQ(closing->GetFloat(FastPropertyName("_StencilOp")), 1.0f);
    EXPECT_EQ(closing->GetFloat(FastPropertyName("_ColorMask")), 0.0f);

    // Without the masks on the source only "_StencilOp" and "_ColorMask" reach the closing copy.
    Material& bare = MakeShaderMaterial("Shader \"Test/StencilOnly\" { Properties {\n"
                                        "  _Stencil (\"S\", Float) = 1\n"
                                        "} SubShader { Pass { } } }");
    // Kept as an ID because SetMaterial destroys the copies: an ID can still be looked up
    // afterwards, while the two pointers dangle until they are fetched again below.
    const InstanceID oldOpening = renderer.GetOpeningStencilMaterialID();
    renderer.SetMaterial(&bare, nullptr);
    EXPECT_EQ(FindLoadedObject(oldOpening), nullptr) << "a new material replaces the copies";
    opening = MaterialOf(renderer.GetOpeningStencilMaterialID());
    closing = MaterialOf(renderer.GetClosingStencilMaterialID());
    ASSERT_NE(opening, nullptr);
    ASSERT_NE(closing, nullptr);
    // The opening copy gains no property that its source lacks.
    EXPECT_FALSE(opening->HasProperty(FastPropertyName("_StencilOp")));
    EXPECT_FALSE(opening->HasProperty(FastPropertyName("_StencilReadMask")));
    EXPECT_TRUE(closing->HasProperty(FastPropertyName("_StencilOp")));
    EXPECT_TRUE(closing->HasProperty(FastPropertyName("_ColorMask")));
    EXPECT_FALSE(closing->HasProperty(FastPropertyName("_StencilWriteMask")));

    // Dropping the mask flag also gives up both copies, and their IDs go back to 0.
    renderer.SetIsMask(false);
    EXPECT_EQ(renderer.GetOpeningStencilMaterialID(), 0);
    EXPECT_EQ(renderer.GetClosingStencilMaterialID(), 0);
    // The shaders' combiners go back to the device that made them.
    TearDown();
}

TEST_F(CanvasRendererTest, AMaskWithoutMaterialMakesNoCopiesAndDrawsNothing)
{
    Canvas& canvas = MakeCanvas("Canvas");
    CanvasRenderer& mask = MakeImage("Mask", GameObjectOf(canvas), nullptr, 0, 0, 10, 10);
    mask.SetIsMask(true);
    EXPECT_EQ(mask.GetOpeningStencilMaterialID(), 0);
    EXPECT_EQ(mask.GetClosingStencilMaterialID(), 0);
    EXPECT_FALSE(canvas.PrepareBatches());
    // One mask takes two elements in the draw list even without a material, although
    // PrepareBatches finds nothing to draw in them.
    EXPECT_EQ(canvas.GetDrawList().GetElements().size(), 2u);
}

TEST_F(CanvasRendererTest, SettersOnlyMarkAndJoinTheSyncSet)
{
    Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& image = MakeImage("Image", GameObjectOf(canvas), &material, 0, 0, 10, 10);
    // The depth is -1 until PrepareBatches has gathered the renderer; the first one gathered then
    // gets 0.
    EXPECT_EQ(image.GetAbsoluteDepth(), -1) << "no canvas has gathered it yet";
    ASSERT_TRUE(canvas.PrepareBatches());
    EXPECT_EQ(image.GetAbsoluteDepth(), 0);
    EXPECT_EQ(image.GetDirtyBits(), 0);

    // Sets the colour it already has. The setter doesn't compare values, so this still marks the
    // renderer dirty.
    image.SetColor(image.GetColor());
    EXPECT_EQ(image.GetDirtyBits(), kDirtyColor);
    EXPECT_TRUE(GetCanvasManager()->IsRendererDirty(&canvas, image));

    image.SetColor(ColorRGBAf(1, 0, 0, 0.5f));
    // Syncing takes the renderer out of the set and writes its colour to the element. 0.5 is exact
    // in a float, so comparing for equality works.
    canvas.PrepareBatches();
    EXPECT_FALSE(GetCanvasManager()->IsRendererDirty(&canvas, image));
    EXPECT_EQ(canvas.GetDrawList().GetElements()[0].color.a, 0.5f);
}

TEST_F(CanvasRendererTest, ClearReachesTheElementsOfAnInactiveRenderer)
{
    Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& image = MakeImage("Image", GameObjectOf(canvas), &material, 0, 0, 10, 10);
    ASSERT_TRUE(canvas.PrepareBatches());
    GameObjectOf(image).Deactivate(0);

    // New vertices wait while the object is inactive; the element must not keep the freed array.
    const std::vector<UIVertex> bigger = CanvasTest::Quad(0, 0, 20, 20);
    // Two quads make eight vertices in place of four, so the element's old vertex count no longer
    // fits the renderer's data.
    std::vector<UIVertex> two = bigger;
    two.insert(two.end(), bigger.begin(), bigger.end());
    image.SetVertices(two.data(), int32_t(two.size()));
    canvas.PrepareBatches();
    EXPECT_NE(image.GetDirtyBits(), 0) << "held back while inactive";
    // Unlike the new vertices, a clear isn't held back by the inactive object: the next
    // PrepareBatches empties the element and resets the dirty bits.
    image.Clear();
    canvas.PrepareBatches();
    EXPECT_EQ(image.GetDirtyBits(), 0);
    const CanvasBatchElement& element = canvas.GetDrawList().GetElements().at(0);
    EXPECT_EQ(element.vertexCount, 0);
    EXPECT_EQ(element.materialID, 0);
    EXPECT_FALSE(canvas.PrepareBatches());
}

TEST_F(CanvasRendererTest, ARendererMovedUnderAnotherCanvasLeavesTheOldOne)
{
    Canvas& first = MakeCanvas("First");
    Canvas& second = MakeCanvas("Second");
    Material& material = MakeMaterial();
    CanvasRenderer& image = MakeImage("Image", GameObjectOf(first), &material, 0, 0, 10, 10);
    ASSERT_TRUE(first.PrepareBatches());
    // The second canvas has no renderers yet, so it has nothing to draw.
    ASSERT_FALSE(second.PrepareBatches());
    // Leaves a pending change in the first canvas's sync set, to show that the move itself removes
    // it without a PrepareBatches in between.
    image.SetColor(ColorRGBAf(0, 1, 0, 1));
    ASSERT_TRUE(GetCanvasManager()->IsRendererDirty(&first, image));

    TransformOf(image).SetParent(&TransformOf(second), false);
    EXPECT_FALSE(GetCanvasManager()->IsRendererDirty(&first, image));
    EXPECT_EQ(image.GetCanvas(), &second);
    // Both lists have to be gathered again: the first to drop the image, the second to pick it up.
    EXPECT_TRUE(first.GetDrawList().regather);
    EXPECT_TRUE(second.GetDrawList().regather);
    EXPECT_FALSE(first.PrepareBatches());
    EXPECT_TRUE(second.PrepareBatches());
}
} // namespace
