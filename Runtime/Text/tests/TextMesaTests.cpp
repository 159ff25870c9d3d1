// Text drawn on the OpenGL ES 3 device over Mesa's headless context with a dynamic font over DejaVu
// Sans and the built-in font shader, read back pixel by pixel: a text mesh's mesh and a GUI text.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace TextRenderingPrivate;

constexpr int kWidth = 96;
constexpr int kHeight = 48;

// A file that cannot be opened gives an empty string, with no error reported here.
std::string FontShaderText()
{
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/Font.shader");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Left and bottom are inside the box, right and top are the first pixels outside it.
struct PixelBox
{
    int left;
    int bottom;
    int right;
    int top;

    // The margin widens the box on all four sides: with left 5, right 14 and margin 1, columns 4
    // to 14 count as inside.
    bool Contains(int x, int y, int margin) const
    {
        return x >= left - margin && x < right + margin && y >= bottom - margin && y < top + margin;
    }
};

// The GL ES 3 device on a 96 x 48 headless surface, a DejaVu font and a material of the font shader
// over the font's texture, for one test.
class TextOnMesa : public ::testing::Test
{
protected:
    // A failed assertion here ends the set-up and GoogleTest skips the test body, but TearDown
    // still runs. Whatever is not yet made by then must therefore still be null.
    void SetUp() override
    {
        context = std::make_unique<GlesTestContext>(kWidth, kHeight);
        ASSERT_NE(context->Get(), nullptr) << "no headless GL context";
        // The context has to be current on this thread before the device is constructed, since GL
        // calls act on the current context.
        ASSERT_TRUE(MakeGLESContextCurrent());
        CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
        // Remembered before the two calls below replace the global device, so that TearDown can
        // put it back.
        previous = GetUncheckedGfxDevice();
        SetGfxDevice(gles.get());
        SetRealGfxDevice(gles.get());
        gles->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        savedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        // The generator cache is global; emptying it keeps a generator left by an earlier test
        // from being found here.
        FlushTextMeshGenerators();

        dejavu = std::make_unique<DynamicFontTest::DynamicFont>(
            DynamicFontTest::ReadFile(DynamicFontTest::DejaVu("DejaVuSans.ttf")), 16);
        dejavu->Load();
        // Messages from building the shader are collected so that the assertion below can show
        // them if the shader is unsupported.
        const std::string log = CaptureReports(
            [&]
            {
                shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
                shader->SetScript(EngineString(FontShaderText().c_str()));
                material = Material::CreateWithShader(shader, 0);
            });
        ASSERT_TRUE(shader->IsSupported()) << log;
        material->SetTexture(FastPropertyName("_MainTex"), dejavu->texture.get());
        // The GUI text test names no material. It passes only this font, whose default material
        // samples the font's own texture.
        dejavu->font->GetWritableFields().m_DefaultMaterial = PPtr<Material>(material->GetInstanceID());
        SetDefaultFont(dejavu->font->GetInstanceID());
        holder = &CreateGameObjectWithComponents("Label", "Transform", nullptr);
    }

    // Takes things down from users to what they use: the object with its component first, then
    // generators, font, material and shader, and the device last. The null checks cover a SetUp
    // that stopped early.
    void TearDown() override
    {
        if (holder != nullptr)
        {
            DestroyObjectChecked(holder, true);
        }
        FlushTextMeshGenerators();
        SetDefaultFont(0);
        dejavu.reset();
        if (material != nullptr)
        {
            DeleteObjectNow(material);
        }
        if (shader != nullptr)
        {
            DeleteObjectNow(shader);
        }
        if (gles != nullptr)
        {
            Shader::CleanupPrismark();
            GetRenderManager().SetWindowRect(savedWindow);
            ShaderStageBinding none[kShaderTypeCount];
            gles->SetShadersThreadable(none);
            // The global pointers are moved away before the device is destroyed, so neither is
            // left pointing at it. The context is released later, with the fixture's members.
            SetGfxDevice(previous);
            SetRealGfxDevice(nullptr);
            gles.reset();
        }
    }

    void ClearToBlack()
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gles->Clear(kClearColor | kClearDepth, black, 1.0f, 0);
    }

    // The red channel of every pixel, row 0 at the bottom.
    std::vector<uint8_t> ReadRed()
    {
        // Four bytes per pixel with red first, rows packed without padding. Pixel (2, 1) is number
        // 98 and its red byte is at 392.
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kWidth;
        image.height = kHeight;
        image.rowBytes = kWidth * 4;
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // readback is recorded and the test goes on with the zeroed buffer.
        EXPECT_TRUE(gles->ReadbackImage(0, 0, kWidth, kHeight, image));
        std::vector<uint8_t> red(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < red.size(); ++i)
        {
            red[i] = pixels[i * 4];
        }
        return red;
    }

    // Creates a component, resets it and only then attaches it to the holder. The caller casts the
    // result to the type that belongs to the class ID it passed. Tests do not delete it; TearDown
    // destroys the holder.
    Vorla::Component* Attach(int32_t classID)
    {
        auto* component =
            static_cast<Vorla::Component*>(CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister));
        component->Reset();
        component->ResetWithContext();
        holder->AttachComponent(*component);
        return component;
    }

    std::unique_ptr<GlesTestContext> context;
    std::unique_ptr<GfxDeviceGLES> gles;
    GfxDevice* previous = nullptr;
    Rectf savedWindow;
    std::unique_ptr<DynamicFontTest::DynamicFont> dejavu;
    // The shader, material and holder are raw pointers that TearDown destroys explicitly.
    Shader* shader = nullptr;
    Material* material = nullptr;
    Vorla::GameObject* holder = nullptr;
};

// Red value from which a pixel counts as drawn. It leaves out the faintest edge pixels of
// antialiased glyphs on the black background.
constexpr uint8_t kLit = 16;

TEST_F(TextOnMesa, ATextMeshLightsItsGlyphBoxesAndNothingElse)
{
    auto* text = static_cast<TextMesh*>(Attach(TextMesh::kClassID));
    text->SetFont(dejavu->font->GetInstanceID());
    text->SetText(EngineString("Hi 0"));
    Mesh* mesh = text->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Four characters and the end of the text, at four vertices each.
    ASSERT_EQ(mesh->GetVertexCount(), 20u);

    // One font pixel (a tenth of a unit at the default pixel scale) is one screen pixel; the block's
    // upper-left corner, the object's origin, sits at (4, 44).
    const float unit = dejavu->font->GetPixelScale();
    Matrix4x4f projection;
    // The view spans 96 x 48 font pixels, from -4 to 92 across and from -44 to 4 upwards. A point
    // at (x, y) font pixels therefore lands on screen at (x + 4, y + 44).
    projection.SetOrtho(-4.0f * unit, float(kWidth - 4) * unit, -float(kHeight - 4) * unit, 4.0f * unit, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();

    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->ExtractPositions(positions.data());
    std::vector<PixelBox> boxes;
    for (uint32_t quad = 0; quad + 4 <= mesh->GetVertexCount(); quad += 4)
    {
        // The start values lie far outside the mesh, so the first vertex replaces all four.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (uint32_t v = quad; v < quad + 4; ++v)
        {
            minX = std::min(minX, positions[v].x);
            maxX = std::max(maxX, positions[v].x);
            minY = std::min(minY, positions[v].y);
            maxY = std::max(maxY, positions[v].y);
        }
        // The space and the end have quads without area, which are left out because they can light
        // nothing.
        if (maxX > minX && maxY > minY)
        {
            // Edges are rounded outwards so that partly covered pixels belong to the box: 5.2
            // becomes 5 on the left and 13.3 becomes 14 on the right.
            boxes.push_back(PixelBox{int(std::floor(minX / unit + 4.0f)), int(std::floor(minY / unit + 44.0f)),
                                     int(std::ceil(maxX / unit + 4.0f)), int(std::ceil(maxY / unit + 44.0f))});
        }
    }
    ASSERT_EQ(boxes.size(), 3u) << "H, i and 0 have glyphs; the space and the end do not";

    ClearToBlack();
    {
        DeviceMatrixScope saved(*gles);
        gles->SetProjectionMatrix(projection);
        gles->SetViewMatrix(identity);
        gles->SetWorldMatrix(identity);
        const ShaderChannelBindings* bindings = material->SetPass(0, GetGlobalKeywordState());
        ASSERT_NE(bindings, nullptr);
        // Draws the text mesh's own vertices directly, with the position, colour and first texture
        // coordinate channels.
        DrawMeshThroughDynamicVBO(*bindings, *mesh,
                                  ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) |
                                      ChannelBit(kShaderChannelTexCoord0));
    }
    const std::vector<uint8_t> red = ReadRed();
    std::vector<int> litPerBox(boxes.size(), 0);
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            if (red[size_t(y) * kWidth + size_t(x)] < kLit)
            {
                continue;
            }
            bool inside = false;
            for (size_t b = 0; b < boxes.size(); ++b)
            {
                // One pixel of margin allows for rounding at the edges. Widened boxes can overlap,
                // so a pixel may count for two glyphs, but it counts as outside only if no box
                // holds it.
                if (boxes[b].Contains(x, y, 1))
                {
                    ++litPerBox[b];
                    inside = true;
                }
            }
            outside += inside ? 0 : 1;
        }
    }
    EXPECT_EQ(outside, 0) << "no lit pixel outside the glyph boxes";
    for (size_t b = 0; b < boxes.size(); ++b)
    {
        // Requires a few pixels per glyph, so that a missing glyph fails even when the others are
        // drawn.
        EXPECT_GT(litPerBox[b], 3) << "glyph " << b;
    }
}

TEST_F(TextOnMesa, APixelCorrectGUITextStartsAtItsScreenPosition)
{
    auto* gui = static_cast<GUIText*>(Attach(GUIText::kClassID));
    // The position is a fraction of the screen: (0.5 x 96, 0.5 x 48) = (48, 24), the first case's
    // expected corner.
    static_cast<Transform*>(holder->GetTransform())->SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    gui->SetFont(dejavu->font->GetInstanceID());
    gui->SetText(EngineString("HH"));

    struct Case
    {
        Vector2f pixelOffset;
        // The block's left edge and top row on the 96 x 48 screen, y up.
        int left;
        int top;
    };

    // The offset is in pixels with y up, so (5, -3) moves the corner from (48, 24) to (53, 21).
    const Case cases[] = {{Vector2f(0.0f, 0.0f), 48, 24}, {Vector2f(5.0f, -3.0f), 53, 21}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.left);
        gui->SetPixelOffset(c.pixelOffset);
        ClearToBlack();
        gui->Draw(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        const std::vector<uint8_t> red = ReadRed();
        // The start values are beyond the screen, so the first lit pixel replaces both limits.
        int minX = kWidth, maxY = -1, lit = 0;
        for (int y = 0; y < kHeight; ++y)
        {
            for (int x = 0; x < kWidth; ++x)
            {
                if (red[size_t(y) * kWidth + size_t(x)] >= kLit)
                {
                    ++lit;
                    minX = std::min(minX, x);
                    maxY = std::max(maxY, y);
                }
            }
        }
        // Must stop the test here, because without lit pixels the limits below would still hold
        // their start values.
        ASSERT_GT(lit, 20);
        // The H's stem begins a pixel or two right of the pen; its top lies a few pixels below the
        // block's top line, where the ascent starts.
        EXPECT_GE(minX, c.left);
        EXPECT_LE(minX, c.left + 3);
        // The block's top is an edge, not a row: with top 24 the highest row that may be lit is
        // 23, and the lowest accepted is 18.
        EXPECT_LT(maxY, c.top);
        EXPECT_GE(maxY, c.top - 6);
    }
}
} // namespace
