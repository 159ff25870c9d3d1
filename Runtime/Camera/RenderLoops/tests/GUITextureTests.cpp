// GUI texture elements and the immediate GUI texture draw on the recording device: the element's
// screen rect, the 16-vertex grid it always draws, the padded-size scale, the draw's quad with a
// source rectangle and its default material, the pass counter and the record's checked read.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Mirrors the bytes of one recorded vertex: 12 for the position, 4 for the colour and 8 for the
// texture coordinates. Order and sizes have to match what the draw writes, because the bytes are
// copied over without conversion.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

// Padding or a changed member would shift each vertex after the first, so the size is pinned at
// compile time.
static_assert(sizeof(GUIVertex) == 24);

std::vector<GUIVertex> Vertices(const TestDynamicChunk& chunk)
{
    // The division rounds down, so trailing bytes that do not make a whole vertex are dropped.
    // Tests check vertexCount separately.
    std::vector<GUIVertex> vertices(chunk.vertices.size() / sizeof(GUIVertex));
    // Copying, instead of casting the byte pointer, avoids reading floats from storage that was
    // not created or aligned for them.
    std::memcpy(vertices.data(), chunk.vertices.data(), vertices.size() * sizeof(GUIVertex));
    return vertices;
}

// The "_ST" scale a slot binds with: its own scale times its texture's UV scale.
float ScaleOf(const Prismark::PropertySheet::TextureProperty& property, int axis = 0)
{
    // The two factors are multiplied so that a test need not know which of them carries the
    // padding: a 100-texel image in a 128-texel texture should give 100 / 128 = 0.78125 either
    // way.
    return property.texEnv.m_Scale[axis] * property.texEnv.m_UVScale[axis];
}

// Written by the fixture's constructor for each test, since each test parses a new shader with its
// own instance ID.
InstanceID g_GUITextureShader = 0;

// Any local ID other than 9002, the one the fixture registers, resolves to 0.
InstanceID ResolveGUITextureShader(const char*, int64_t localID)
{
    return localID == 9002 ? g_GUITextureShader : 0;
}

// A two-pass GUI texture shader under its built-in file name, and a GUI texture element on its own
// game object.
class GUITextureTest : public testing::Test
{
protected:
    GUITextureTest()
    {
        Prismark::InitializeGlobals();
        m_Shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        // The passes are empty because the recording device is asked about chunks and counters,
        // not pixels. There are two of them so that drawing once per pass can be told from drawing
        // once.
        m_Shader->SetScript(EngineString("Shader \"Hidden/Internal-GUITexture\" { Properties { _MainTex (\"T\", 2D) = "
                                         "\"white\" {} } SubShader { Pass { } Pass { } } }"));
        // Must be set before a draw first looks up the built-in shader through the resolver.
        g_GUITextureShader = m_Shader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&ResolveGUITextureShader);
        resources.RegisterResource(9002, "Internal-GUITexture.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        // The caps are shared by the whole process, and one test lowers the texture size support
        // in them. The copy lets the destructor undo that for later tests.
        m_SavedCaps = GetGraphicsCaps();
        // The null pointer ends the variable-length list of component names.
        Vorla::GameObject& object = CreateGameObjectWithComponents("Picture", "Transform", "GUITexture", nullptr);
        m_Object = &object;
        element = static_cast<GUITexture*>(object.FindComponentOfExactClass(GUITexture::kClassID));
        transform = static_cast<Transform*>(object.GetTransform());
        // Puts the element at the middle of the viewport, the starting point the expected rects
        // count on unless a test moves it.
        transform->SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    }

    ~GUITextureTest() override
    {
        // Users go before what they use: the element's object, then the textures and the shared
        // material, and the shader after them.
        DestroyObjectChecked(m_Object, true);
        for (Texture2D* texture : m_Textures)
        {
            DeleteObjectNow(texture);
        }
        // The shared material may be missing, for instance when a test drew nothing, so it is
        // deleted only if present.
        if (Material* material = GetGUITextureElementMaterial())
        {
            DeleteObjectNow(material);
        }
        GUITexture::CleanupClass();
        GetBuiltinResourceManager().Clear();
        DeleteObjectNow(m_Shader);
        // Assigns through the returned reference, which overwrites the global caps with the saved
        // copy.
        GetGraphicsCaps() = m_SavedCaps;
        Shader::CleanupPrismark();
    }

    // Creates an RGBA32 texture that the fixture deletes, so tests must not delete it themselves.
    // Its texels are left unset, as the tests look at geometry and scales.
    Texture2D* MakeTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        EXPECT_TRUE(texture->InitTexture(width, height, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        m_Textures.push_back(texture);
        return texture;
    }

    // Declared first, so it is constructed before the other members and destroyed after them. The
    // constructor and destructor bodies both run while the test device is current.
    ScopedCurrentTestDevice device;
    GUITexture* element = nullptr;
    Transform* transform = nullptr;

private:
    Shader* m_Shader = nullptr;
    Vorla::GameObject* m_Object = nullptr;
    std::vector<Texture2D*> m_Textures;
    GfxDeviceCaps m_SavedCaps;
};

TEST_F(GUITextureTest, ResetGivesTheDocumentedDefaults)
{
    // Values unlike the defaults are set first; otherwise a Reset that did nothing could pass.
    element->SetBorders(1, 2, 3, 4);
    element->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    element->SetPixelInset(Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    element->Reset();
    EXPECT_EQ(element->GetColor().r, 0.5f);
    EXPECT_EQ(element->GetColor().a, 0.5f);
    EXPECT_EQ(element->GetPixelInset(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    // With scale 1 the rect is 200 wide around the centre 0.5 * 200 = 100, so it starts at 0. The
    // zero inset adds nothing.
    EXPECT_EQ(element->GetScreenRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f)), Rectf(0.0f, 0.0f, 200.0f, 100.0f))
        << "position (0.5, 0.5) and scale 1 fill the viewport";
}

TEST_F(GUITextureTest, ScreenRectScalesByTheCameraSizeAndAddsTheInset)
{
    transform->SetPosition(Vector3f(0.25f, 0.5f, 0.0f));
    // Zero scale removes the part of the size that follows the viewport, so the width and height
    // come from the inset alone.
    transform->SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
    element->SetPixelInset(Rectf(-8.0f, -4.0f, 16.0f, 8.0f));
    // The camera's own x and y do not enter: the rect is relative to its viewport.
    const Rectf rect = element->GetScreenRect(Rectf(30.0f, 40.0f, 200.0f, 100.0f));
    // 0.25 * 200 - 8 = 42, and for y 0.5 * 100 - 4 = 46. Had the camera's own corner been added,
    // the results would be 72 and 86.
    EXPECT_FLOAT_EQ(rect.x, 42.0f);
    EXPECT_FLOAT_EQ(rect.y, 46.0f);
    EXPECT_FLOAT_EQ(rect.width, 16.0f);
    EXPECT_FLOAT_EQ(rect.height, 8.0f);
}

TEST_F(GUITextureTest, AnElementDrawsTheSixteenVertexGridOncePerPassEvenWithoutBorders)
{
    // Width and height differ, so a mix-up of the two axes shows in the texture coordinates
    // checked below.
    element->SetTexture(MakeTexture(16, 8)->GetInstanceID());
    device->ClearDrawnChunks();
    // The counter keeps running across draws, so the test compares the difference and not the
    // absolute number.
    const int32_t passesBefore = device->GetFrameStats().m_SetPassCalls;
    element->RenderGUIElement(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
    ASSERT_EQ(device->GetDrawnChunks().size(), 2u) << "one chunk, drawn by each of the two passes";
    EXPECT_EQ(device->GetFrameStats().m_SetPassCalls, passesBefore + 2);
    const TestDynamicChunk& chunk = device->GetDrawnChunks()[0];
    EXPECT_EQ(chunk.vertexCount, 16u);
    // Four lines each way make 4 * 4 = 16 vertices and 3 * 3 = 9 cells; two triangles to a cell
    // give 9 * 6 = 54 indices.
    EXPECT_EQ(chunk.indexCount, 54u);
    const std::vector<uint16_t> firstCell(chunk.indices.begin(), chunk.indices.begin() + 6);
    // Vertices are numbered row by row, four to a row. The first cell has corners 0, 1, 4 and 5,
    // split into triangles 0-4-1 and 1-4-5; this fixes the winding as well as the numbering.
    EXPECT_EQ(firstCell, (std::vector<uint16_t>{0, 4, 1, 1, 4, 5}));
    EXPECT_EQ(chunk.indices.back(), 15);
    const std::vector<GUIVertex> v = Vertices(chunk);
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[15].x, 100.0f);
    EXPECT_EQ(v[15].y, 50.0f);
    EXPECT_EQ(v[15].u, 1.0f);
    EXPECT_EQ(v[15].v, 1.0f);
    // The default 0.5 becomes 128 of 255 in each channel, alpha included.
    EXPECT_EQ(v[0].color, ColorRGBA32(128, 128, 128, 128)) << "the reset colour as bytes";

    // With borders the inner lines keep the border's pixels and texels.
    element->SetBorders(2, 4, 1, 3);
    device->ClearDrawnChunks();
    element->RenderGUIElement(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
    ASSERT_FALSE(device->GetDrawnChunks().empty());
    const std::vector<GUIVertex> b = Vertices(device->GetDrawnChunks()[0]);
    EXPECT_EQ(b[1].x, 2.0f);
    // The right line stands 100 - 4 = 96 pixels along the rect, and its u is 1 - 4 / 16 = 0.75,
    // measured in texels of the 16-wide texture.
    EXPECT_EQ(b[2].x, 96.0f);
    EXPECT_FLOAT_EQ(b[1].u, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(b[2].u, 1.0f - 4.0f / 16.0f);
    // Index 4 starts the second row and index 8 the third. Here y grows upwards, so the bottom
    // border gives 3 and the top one 50 - 1 = 49.
    EXPECT_EQ(b[4].y, 3.0f);
    EXPECT_EQ(b[8].y, 49.0f);
    EXPECT_FLOAT_EQ(b[4].v, 3.0f / 8.0f);
    EXPECT_FLOAT_EQ(b[8].v, 1.0f - 1.0f / 8.0f);

    // Without a texture, or with the buffer refusing, nothing is drawn.
    device->SetDynamicChunksFail(true);
    device->ClearDrawnChunks();
    element->RenderGUIElement(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    // The buffer has to work again here, so that the missing texture is the one remaining reason
    // for the next draw to record nothing.
    device->SetDynamicChunksFail(false);
    element->SetTexture(0);
    element->RenderGUIElement(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
    EXPECT_TRUE(device->GetDrawnChunks().empty());
}

TEST_F(GUITextureTest, APaddedTextureShowsOnlyItsImagePart)
{
    // Has to be set before the texture is created: at level 0 its sizes are padded to powers of
    // two, 100 to 128 and 60 to 64.
    GetGraphicsCaps().npotTextureLevel = 0;
    Texture2D* texture = MakeTexture(100, 60);
    ASSERT_EQ(texture->GetGLWidth(), 128);
    ASSERT_EQ(texture->GetGLHeight(), 64);
    element->SetTexture(texture->GetInstanceID());
    // The draw comes before the lookup because the texture slot is read from the element's sheet
    // as the draw left it.
    element->RenderGUIElement(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
    const Prismark::PropertySheet* sheet = element->GetPropertySheet();
    ASSERT_NE(sheet, nullptr);
    const auto found = sheet->GetTextures().find(FastPropertyName("_MainTex"));
    ASSERT_NE(found, sheet->GetTextures().end());
    // 100 / 128 = 0.78125 across and 60 / 64 = 0.9375 up, which keeps the sampling off the
    // padding.
    EXPECT_FLOAT_EQ(ScaleOf(found->second), 0.78125f);
    EXPECT_FLOAT_EQ(ScaleOf(found->second, 1), 0.9375f);

    // The same through the immediate draw's sheet.
    DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), texture, ColorRGBA32(255, 255, 255, 255), nullptr);
    Material* material = GetGUITextureElementMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetPropertySheet(), nullptr);
    const auto drawn = material->GetPropertySheet()->GetTextures().find(FastPropertyName("_MainTex"));
    ASSERT_NE(drawn, material->GetPropertySheet()->GetTextures().end());
    EXPECT_FLOAT_EQ(ScaleOf(drawn->second), 0.78125f);
    EXPECT_FLOAT_EQ(ScaleOf(drawn->second, 1), 0.9375f);

    // A power-of-two texture keeps scale 1.
    Texture2D* square = MakeTexture(64, 32);
    element->SetTexture(square->GetInstanceID());
    element->RenderGUIElement(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
    const auto whole = element->GetPropertySheet()->GetTextures().find(FastPropertyName("_MainTex"));
    EXPECT_FLOAT_EQ(ScaleOf(whole->second), 1.0f);
    EXPECT_FLOAT_EQ(ScaleOf(whole->second, 1), 1.0f);
}

TEST_F(GUITextureTest, TheImmediateDrawMapsTheSourceRectAndFallsBackToTheSharedMaterial)
{
    Texture2D* texture = MakeTexture(16, 16);
    device->ClearDrawnChunks();
    // The four zeros are the borders; without any, a single quad is enough. Destination and source
    // rects are lopsided on purpose, so that an exchanged axis or corner is noticed.
    DrawGUITexture(Rectf(0.4f, 10.0f, 20.0f, 30.0f), texture, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0,
                   ColorRGBA32(1, 2, 3, 4), nullptr);
    ASSERT_EQ(device->GetDrawnChunks().size(), 2u) << "the shared material's two passes";
    const TestDynamicChunk& chunk = device->GetDrawnChunks()[0];
    EXPECT_EQ(chunk.vertexCount, 4u);
    // Vertices 0 and 1 are the bottom corners and 2 and 3 the top ones, drawn as triangles 0-2-1
    // and 1-2-3.
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    const std::vector<GUIVertex> v = Vertices(chunk);
    // The first corner is the bottom left (the larger GUI y), at the source rect's minimum.
    EXPECT_EQ(v[0].x, 0.0f);
    // GUI y grows downwards, so the bottom edge is 10 + 30 = 40 and the top edge, at vertex 3, is
    // 10.
    EXPECT_EQ(v[0].y, 40.0f);
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[0].v, 0.5f);
    EXPECT_EQ(v[3].x, 20.0f);
    EXPECT_EQ(v[3].y, 10.0f);
    // The far corner is the source rect's minimum plus its size: 0.25 + 0.5 for u and 0.5 + 0.25
    // for v, both 0.75.
    EXPECT_EQ(v[3].u, 0.75f);
    EXPECT_EQ(v[3].v, 0.75f);
    EXPECT_EQ(v[0].color, ColorRGBA32(1, 2, 3, 4));
    Material* shared = GetGUITextureElementMaterial();
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->GetPropertySheet(), nullptr);
    const auto slot = shared->GetPropertySheet()->GetTextures().find(FastPropertyName("_MainTex"));
    ASSERT_NE(slot, shared->GetPropertySheet()->GetTextures().end());
    // The cast makes both sides the same base-class pointer type, which is what the slot stores.
    EXPECT_EQ(slot->second.texEnv.m_Texture, static_cast<ShaderTextureSource*>(texture));
    EXPECT_EQ(shared->GetHideFlags(), 61u);

    // Zero borders in the immediate draw stay one quad; any border gives the grid.
    device->ClearDrawnChunks();
    DrawGUITexture(Rectf(0.0f, 0.0f, 20.0f, 30.0f), texture, 4, 0, 0, 0, ColorRGBA32(), nullptr);
    ASSERT_FALSE(device->GetDrawnChunks().empty());
    EXPECT_EQ(device->GetDrawnChunks()[0].vertexCount, 16u);
    // Only the left border is set, so the second vertex of the bottom row lies 4 pixels in.
    EXPECT_EQ(Vertices(device->GetDrawnChunks()[0])[1].x, 4.0f);
}
} // namespace
