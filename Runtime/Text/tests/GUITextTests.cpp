/*
 * Tests the GUI text element from choosing its font and material, through its screen rectangle, to
 * drawing and serialisation. The fixture puts one element in the middle of a 640 x 480 window with
 * a font of fixed metrics, so positions can be worked out by hand. Draw lays out the text through
 * a cache of mesh generators, and a test device records what is drawn. That cache, the window
 * rectangle and the default font are global, so TearDown clears or restores them for the next
 * test.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace TextRenderingPrivate;

// A GUI text over the fixed-metric font (letters 10 wide, lines 12 high) on a 640 x 480 window.
class GUITextElement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Empties the global cache, because two tests expect a generator count of exactly 0.
        FlushTextMeshGenerators();
        savedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        font = LayoutTest::MakeFixedFont();
        material = MakeObject<Material>();
        font->GetWritableFields().m_DefaultMaterial = PPtr<Material>(material->GetInstanceID());
        gameObject = &CreateGameObjectWithComponents("Label", "Transform", nullptr);
        text = static_cast<GUIText*>(CreateObjectByClassID(GUIText::kClassID, 0, kMemBaseObject, kCreateAndRegister));
        ASSERT_NE(text, nullptr);
        text->Reset();
        gameObject->AttachComponent(*text);
        // The position is a fraction of the window: 0.5 * 640 = 320 and 0.5 * 480 = 240, the point
        // the expected rectangles start from.
        static_cast<Transform*>(gameObject->GetTransform())->SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
        text->SetFont(font->GetInstanceID());
    }

    // The element is attached to the game object and goes with it, so text is not destroyed on its
    // own. The font and material members outlive this function. Clearing the default font keeps
    // one set by a test from reaching the next, which may expect none.
    void TearDown() override
    {
        DestroyObjectChecked(gameObject, true);
        FlushTextMeshGenerators();
        SetDefaultFont(0);
        GetRenderManager().SetWindowRect(savedWindow);
    }

    Rectf savedWindow;
    ObjectPtr<Font> font;
    ObjectPtr<Material> material;
    Vorla::GameObject* gameObject = nullptr;
    GUIText* text = nullptr;
};

TEST_F(GUITextElement, PixelCorrectScreenRectSitsOnThePosition)
{
    struct Case
    {
        const char* what;
        int16_t anchor;
        Vector2f pixelOffset;
        Rectf expected;
    };

    // "ab": a block 20 wide and 12 high. Upper left: left edge at 320 + 3, top at 240 - 2, the
    // block going down from there. Middle centre: the block's centre on the position.
    const Case cases[] = {
        {"upper left", 0, Vector2f(3.0f, -2.0f), Rectf(323.0f, 226.0f, 20.0f, 12.0f)},
        {"upper left, no offset", 0, Vector2f(0.0f, 0.0f), Rectf(320.0f, 228.0f, 20.0f, 12.0f)},
        {"middle centre", 4, Vector2f(0.0f, 0.0f), Rectf(310.0f, 234.0f, 20.0f, 12.0f)},
    };
    text->SetText(EngineString("ab"));
    for (const Case& c : cases)
    {
        text->SetAnchor(c.anchor);
        text->SetPixelOffset(c.pixelOffset);
        // y counts upwards and rect.y is the bottom edge: 240 - 2 - 12 = 226 for the first case.
        // Centred, the block starts at 320 - 10 = 310 and 240 - 6 = 234.
        const Rectf rect = text->GetScreenRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        EXPECT_FLOAT_EQ(rect.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(rect.y, c.expected.y) << c.what;
        EXPECT_FLOAT_EQ(rect.width, c.expected.width) << c.what;
        EXPECT_FLOAT_EQ(rect.height, c.expected.height) << c.what;
    }
}

TEST_F(GUITextElement, AnEmptyTextHasNoScreenRectAndDrawsNothing)
{
    const Rectf rect = text->GetScreenRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.y, 0.0f);
    EXPECT_EQ(rect.width, 0.0f);
    EXPECT_EQ(rect.height, 0.0f);
    text->Draw(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u) << "nothing was laid out";
}

TEST_F(GUITextElement, MissingPiecesComeFromTheDefaultFont)
{
    ObjectPtr<Font> fallback = LayoutTest::MakeFixedFont();
    ObjectPtr<Material> fallbackMaterial = MakeObject<Material>();
    ObjectPtr<Material> own = MakeObject<Material>();

    // With neither an own nor a default font, the element's material does not help: the font comes
    // back null with a report.
    text->SetFont(0);
    text->SetMaterial(own->GetInstanceID());
    std::string log = CaptureReports([&] { EXPECT_EQ(text->GetFontAndMaterial().first, nullptr); });
    EXPECT_NE(log.find("Couldn't load default font!"), std::string::npos) << log;

    // This default font has no material yet; the lookup reports that and returns no material,
    // although the element has its own. Once the default font has one, the result is the default
    // font with the element's material.
    SetDefaultFont(fallback->GetInstanceID());
    log = CaptureReports([&] { EXPECT_EQ(text->GetFontAndMaterial().second, nullptr); });
    EXPECT_NE(log.find("Couldn't load default font material!"), std::string::npos) << log;

    fallback->GetWritableFields().m_DefaultMaterial = PPtr<Material>(fallbackMaterial->GetInstanceID());
    auto [drawFont, drawMaterial] = text->GetFontAndMaterial();
    EXPECT_EQ(drawFont, fallback.get()) << "no font: the default font";
    EXPECT_EQ(drawMaterial, own.get()) << "with the element's own material";

    text->SetFont(font->GetInstanceID());
    text->SetMaterial(0);
    auto [ownFont, fontMaterial] = text->GetFontAndMaterial();
    EXPECT_EQ(ownFont, font.get());
    EXPECT_EQ(fontMaterial, material.get()) << "no material: the font's default material";
}

TEST_F(GUITextElement, WithoutTheDefaultFontNothingIsDrawn)
{
    text->SetFont(0);
    text->SetText(EngineString("ab"));
    const std::string log = CaptureReports([&] { text->Draw(Rectf(0.0f, 0.0f, 640.0f, 480.0f)); });
    EXPECT_EQ(CountOccurrences(log, "Couldn't load default font!"), 1u) << log;
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u);
}

TEST_F(GUITextElement, DrawsTheTextOncePerPassAndPutsTheMatricesBack)
{
    ShaderTestBuilder::ShaderTestDevice device;
    ObjectPtr<Shader> shader = MakeObject<Shader>();
    shader->SetScript(EngineString("Shader \"Test/GUITextTwoPasses\" { SubShader { Pass { } Pass { } } }"));
    material->SetShader(shader.get());
    ASSERT_EQ(material->GetPassCount(), 2);
    text->SetText(EngineString("ab"));
    for (bool pixelCorrect : {true, false})
    {
        // The device keeps its chunks over both rounds, so each round counts from here.
        const size_t before = device.GetDrawnChunks().size();
        Matrix4x4f view;
        view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        device.SetViewMatrix(view);
        text->SetPixelCorrect(pixelCorrect);
        text->Draw(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        ASSERT_EQ(device.GetDrawnChunks().size(), before + 2u) << pixelCorrect;
        // Four vertices for each of the two letters and four more for the end of the text: (2 + 1)
        // * 4 = 12.
        EXPECT_EQ(device.GetDrawnChunks().back().vertexCount, 12u) << "the generator's whole mesh of \"ab\"";
        // Row 1, column 3 holds the y translation, 2 as set above; a Draw that left its own matrix
        // behind would fail here.
        EXPECT_EQ(device.GetViewMatrix().Get(1, 3), 2.0f) << "the view matrix is put back";
    }
}

// Remembers every view matrix set, to see the one a draw ran under.
class ViewRecordingDevice final : public ShaderTestBuilder::ShaderTestDevice
{
public:
    // Recording alone would leave the device with its old matrix, so the call is passed on to the
    // base class.
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        views.push_back(matrix);
        ShaderTestBuilder::ShaderTestDevice::SetViewMatrix(matrix);
    }

    std::vector<Matrix4x4f> views;
};

TEST_F(GUITextElement, PixelCorrectDrawPutsTheBlockOnThePositionInScreenPixels)
{
    ViewRecordingDevice device;
    ObjectPtr<Shader> shader = MakeObject<Shader>();
    shader->SetScript(EngineString("Shader \"Test/GUITextOnePass\" { SubShader { Pass { } } }"));
    material->SetShader(shader.get());
    text->SetText(EngineString("ab"));
    text->SetPixelOffset(Vector2f(3.0f, -2.0f));
    text->Draw(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    ASSERT_EQ(device.GetDrawnChunks().size(), 1u);
    ASSERT_GE(device.views.size(), 2u);
    // Draw sets its own matrix, draws and then puts the previous one back, so the last recorded
    // entry is the restore and the one before it is the matrix the text was drawn under.
    const Matrix4x4f& view = device.views[device.views.size() - 2];
    const TestDynamicChunk& chunk = device.GetDrawnChunks()[0];
    float left = 1e9f;
    float right = -1e9f;
    float top = -1e9f;
    float bottom = 1e9f;
    for (uint32_t i = 0; i < chunk.vertexCount; ++i)
    {
        Vector3f local;
        // The position is read from the start of each vertex; memcpy avoids casting raw bytes to a
        // Vector3f, whose alignment the byte buffer does not promise.
        std::memcpy(&local, chunk.vertices.data() + size_t(i) * chunk.stride, sizeof(local));
        const Vector3f screen = view.MultiplyPoint3(local);
        left = std::min(left, screen.x);
        right = std::max(right, screen.x);
        top = std::max(top, screen.y);
        bottom = std::min(bottom, screen.y);
    }
    // The block starts at (323, 238) and goes down; the glyphs sit inside it.
    EXPECT_GE(left, 323.0f);
    // The block is 20 wide, so it ends at 323 + 20 = 343. 'b' starts at 333 and its rectangle, 1
    // in and 8 wide, ends at 342.
    EXPECT_LE(right, 343.0f);
    EXPECT_LE(top, 238.0f);
    EXPECT_GE(bottom, 226.0f);
}

TEST_F(GUITextElement, RecordTreeCarriesTheFieldsAndTheirFlags)
{
    TypeTree tree;
    GenerateTypeTree(*text, "GUIText", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    for (const char* field :
         {"m_Text", "m_Anchor", "m_Alignment", "m_PixelOffset", "m_LineSpacing", "m_TabSize", "m_Font", "m_Material",
          "m_FontSize", "m_FontStyle", "m_Color", "m_PixelCorrect", "m_RichText"})
    {
        EXPECT_NE(dump.find(field), std::string::npos) << field << "\n" << dump;
    }
    // The first three run to the end of the line, so type, size and flags must all match; the rgba
    // one stops before its flags and leaves them open.
    for (const char* line : {" m_Anchor SInt16 2 0x800\n", " m_PixelOffset Vector2f 8 0x200800\n",
                             " m_LineSpacing float 4 0x0\n", "  rgba unsigned int 4 "})
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }
    text->SetText(EngineString("kept"));
    text->SetAnchor(7);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { text->Transfer_BinaryWrite(t); });
    // A new object holds none of the values set above, so the text compared below must have come
    // through the bytes.
    ObjectPtr<GUIText> copy = MakeObject<GUIText>();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](BinaryReadTransfer& t) { copy->Transfer_BinaryRead(t); });
    EXPECT_EQ(copy->GetText(), EngineString("kept"));
}
} // namespace
