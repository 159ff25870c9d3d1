// Masked graphics and a filled image on a 64 x 64 overlay canvas, drawn by the frame's canvas passes with the canvas's
// default shader on the OpenGL ES 3 device over Mesa's headless context (with its stencil buffer),
// and read back: the mask clips its children to its rectangle, a hidden mask graphic still clips, a
// half horizontal fill colours the left half, a text's glyphs stay inside its rectangle, and an
// input field draws its caret after its text and its selection behind the selected glyph; a canvas
// given its raycaster after its render mode still draws.
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/tests/GraphicTestClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
// Built by appending: GCC 12 takes the folder-plus-name concatenation for an overrun.
std::string DejaVuSansPath()
{
    std::string path(DynamicFontTest::kDejaVuFolder);
    path.append("/DejaVuSans.ttf");
    return path;
}

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

constexpr int kTarget = 64;

class UIGraphicsOnMesa : public UITestScene
{
protected:
    static void SetUpTestSuite()
    {
        UITestScene::SetUpTestSuite();
        s_Context = std::make_unique<GlesTestContext>(kTarget, kTarget);
    }

    static void TearDownTestSuite() { s_Context.reset(); }

    void SetUp() override
    {
        UITestScene::SetUp();
        if (s_Context == nullptr || s_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        m_Previous = GetUncheckedGfxDevice();
        m_PreviousReal = &GetRealGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        const int32_t viewport[4] = {0, 0, kTarget, kTarget};
        m_Device->SetViewport(viewport);
        Prismark::InitializeGlobals();
        RegisterGlslProgramCreatorGLES();
        SetScreenRenderingSize(kTarget, kTarget);
        m_WindowRect = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kTarget), float(kTarget)));

        // The material and the white texture are made on this device, so it has their programs and
        // pixels.
        m_Shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
        const std::string text = ShaderTestBuilder::ReadBuiltinShaderText("UI-Default.shader");
        EXPECT_EQ(CaptureReports([&] { m_Shader->SetScript(EngineString(text.c_str())); }), "");
        m_Material = ::Material::CreateWithMaterial(nullptr, 0);
        m_Material->SetShader(m_Shader);
        m_ScriptMaterial = reinterpret_cast<VorlaEngine::Material*>(GetOrCreateScriptingWrapper(m_Material));
        auto* white =
            reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
        VorlaEngine::Texture2D::Construct(white, 2, 2);
        auto* colors = reinterpret_cast<Managed::ArrayOf<Color>*>(Managed::NewArray(Managed::ClassOf<Color>(), 4));
        for (int32_t i = 0; i < 4; ++i)
        {
            Managed::ArrayAt<Color>(colors, i) = Color::white();
        }
        white->SetPixels(colors);
        white->Apply();
        m_White = white;
        Graphic::s_WhiteTexture = white;
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    void TearDown() override
    {
        if (m_Device == nullptr)
        {
            UITestScene::TearDown();
            return;
        }
        UITestScene::TearDown();
        VorlaEngine::Object::DestroyImmediate(m_White);
        VorlaEngine::Object::DestroyImmediate(m_ScriptMaterial);
        DestroyObjectChecked(m_Shader, false);
        GetRenderManager().SetWindowRect(m_WindowRect);
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(m_PreviousReal);
        m_Device.reset();
    }

    // A graphic of `color` with the device's material, `size` pixels square, centred on `parent` and
    // moved by `offset`.
    PlainGraphic* NewSquare(GameObject* parent, float size, Vector2 offset, Color color)
    {
        GameObject* object = NewRectObject("Square", parent);
        Add<VorlaEngine::CanvasRenderer>(object);
        PlainGraphic* graphic = Add<PlainGraphic>(object);
        auto* rect = static_cast<RectTransform*>(object->get_transform());
        rect->set_sizeDelta(Vector2(size, size));
        rect->set_anchoredPosition(offset);
        graphic->set_color(color);
        graphic->set_material(m_ScriptMaterial);
        return graphic;
    }

    // The canvas's text shader over the font's atlas, both made on this device; the caller destroys
    // the material and the shader.
    static VorlaEngine::Material* FontMaterial(DynamicFontTest::DynamicFont& font, ::Shader*& shader)
    {
        shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
        const std::string source = ShaderTestBuilder::ReadBuiltinShaderText("UI-DefaultFont.shader");
        EXPECT_EQ(CaptureReports([&] { shader->SetScript(EngineString(source.c_str())); }), "");
        ::Material* native = ::Material::CreateWithMaterial(nullptr, 0);
        native->SetShader(shader);
        native->SetTexture(FastPropertyName("_MainTex"), font.texture.get());
        return reinterpret_cast<VorlaEngine::Material*>(GetOrCreateScriptingWrapper(native));
    }

    // The canvas drawn over black, read back bottom row first, four bytes a pixel.
    std::vector<uint8_t> Draw(const char* dumpName)
    {
        Canvas::ForceUpdateCanvases();
        PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        EXPECT_NE(hooks.canvasEarlyPass, nullptr);
        EXPECT_NE(hooks.canvasOverlay, nullptr);
        hooks.canvasEarlyPass();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kClearColor | kClearDepth | kClearStencil, black, 0.0f, 0);
        EXPECT_EQ(CaptureReports([&] { hooks.canvasOverlay(); }), "");
        std::vector<uint8_t> pixels(size_t(kTarget) * kTarget * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kTarget;
        image.height = kTarget;
        image.rowBytes = kTarget * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kTarget, kTarget, image));
        // VORLA_UI_PIXEL_DUMP names a folder to keep the read-back in, for a look at it.
        if (const char* folder = std::getenv("VORLA_UI_PIXEL_DUMP"))
        {
            const std::string path = std::string(folder) + "/" + dumpName + ".rgba";
            if (FILE* file = std::fopen(path.c_str(), "wb"))
            {
                std::fwrite(pixels.data(), 1, pixels.size(), file);
                std::fclose(file);
            }
        }
        return pixels;
    }

    // How many pixels of the square [from, to) in each axis (screen pixels from the bottom left)
    // and of the rest of the target are of each colour; a pixel counts as `r`, `g` or black.
    struct Tally
    {
        int red = 0;
        int green = 0;
        int black = 0;
    };

    static Tally Count(const std::vector<uint8_t>& pixels, int from, int to, bool inside)
    {
        Tally tally;
        for (int y = 0; y < kTarget; ++y)
        {
            for (int x = 0; x < kTarget; ++x)
            {
                const bool in = x >= from && x < to && y >= from && y < to;
                if (in != inside)
                {
                    continue;
                }
                const uint8_t* p = &pixels[(size_t(y) * kTarget + size_t(x)) * 4];
                tally.red += p[0] > 250 && p[1] < 5 && p[2] < 5;
                tally.green += p[0] < 5 && p[1] > 250 && p[2] < 5;
                tally.black += p[0] < 5 && p[1] < 5 && p[2] < 5;
            }
        }
        return tally;
    }

    static inline std::unique_ptr<GlesTestContext> s_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
    ::Shader* m_Shader = nullptr;
    ::Material* m_Material = nullptr;
    VorlaEngine::Material* m_ScriptMaterial = nullptr;
    VorlaEngine::Texture2D* m_White = nullptr;
    Rectf m_WindowRect;
    Canvas* m_Canvas = nullptr;
};

TEST_F(UIGraphicsOnMesa, AChildIsClippedToItsMasksRectangle)
{
    // A 32-pixel green mask in the middle (pixels 16 to 47) and a red child of 48 over it.
    PlainGraphic* mask = NewSquare(m_Canvas->get_gameObject(), 32, Vector2(0, 0), Color(0, 1, 0, 1));
    Add<Mask>(mask->get_gameObject());
    NewSquare(mask->get_gameObject(), 48, Vector2(0, 0), Color(1, 0, 0, 1));
    const std::vector<uint8_t> pixels = Draw("clipped");
    const Tally inside = Count(pixels, 16, 48, true);
    const Tally outside = Count(pixels, 16, 48, false);
    EXPECT_EQ(inside.red, 32 * 32);
    EXPECT_EQ(outside.black, kTarget * kTarget - 32 * 32);
}

TEST_F(UIGraphicsOnMesa, AHiddenMaskGraphicStillClipsItsChild)
{
    struct Case
    {
        const char* what;
        bool show;
        int green;
    };

    // A 32-pixel mask and a red child of 16 in its middle (pixels 24 to 39).
    const Case cases[] = {
        {"shown", true, 32 * 32 - 16 * 16},
        {"hidden", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlainGraphic* mask = NewSquare(m_Canvas->get_gameObject(), 32, Vector2(0, 0), Color(0, 1, 0, 1));
        Add<Mask>(mask->get_gameObject())->set_showMaskGraphic(c.show);
        NewSquare(mask->get_gameObject(), 16, Vector2(0, 0), Color(1, 0, 0, 1));
        const std::vector<uint8_t> pixels = Draw(c.show ? "shown" : "hidden");
        EXPECT_EQ(Count(pixels, 24, 40, true).red, 16 * 16);
        EXPECT_EQ(Count(pixels, 16, 48, true).green, c.green);
        EXPECT_EQ(Count(pixels, 16, 48, false).black, kTarget * kTarget - 32 * 32);
        VorlaEngine::Object::DestroyImmediate(mask->get_gameObject());
    }
}

TEST_F(UIGraphicsOnMesa, AChildOutsideItsMaskDrawsNothing)
{
    PlainGraphic* mask = NewSquare(m_Canvas->get_gameObject(), 16, Vector2(-16, -16), Color(0, 1, 0, 1));
    Add<Mask>(mask->get_gameObject());
    NewSquare(mask->get_gameObject(), 16, Vector2(32, 32), Color(1, 0, 0, 1));
    const std::vector<uint8_t> pixels = Draw("outside");
    EXPECT_EQ(Count(pixels, 0, kTarget, true).red, 0);
    EXPECT_EQ(Count(pixels, 0, kTarget, true).green, 16 * 16);
}

TEST_F(UIGraphicsOnMesa, AHalfHorizontalFillColoursTheLeftHalfOnly)
{
    GameObject* object = NewRectObject("Image", m_Canvas->get_gameObject());
    Add<VorlaEngine::CanvasRenderer>(object);
    Image* image = Add<Image>(object);
    static_cast<RectTransform*>(object->get_transform())->set_sizeDelta(Vector2(32, 32));
    image->set_material(m_ScriptMaterial);
    image->set_color(Color(1, 0, 0, 1));
    Rect whole(0, 0, 2, 2);
    Vector2 pivot(0.5f, 0.5f);
    Vector4 border;
    Sprite* sprite = Sprite::INTERNAL_CALL_Create(m_White, &whole, &pivot, 100, 0, SpriteMeshType::FullRect, &border);
    ASSERT_NE(sprite, nullptr);
    image->set_sprite(sprite);
    image->set_type(Image::Type::Filled);
    image->set_fillMethod(Image::FillMethod::Horizontal);
    image->set_fillAmount(0.5f);
    const std::vector<uint8_t> pixels = Draw("filled");
    int leftRed = 0;
    int elsewhere = 0;
    for (int y = 0; y < kTarget; ++y)
    {
        for (int x = 0; x < kTarget; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kTarget + size_t(x)) * 4];
            const bool red = p[0] > 250 && p[1] < 5 && p[2] < 5;
            const bool leftHalf = x >= 16 && x < 32 && y >= 16 && y < 48;
            leftRed += leftHalf && red;
            elsewhere += !leftHalf && !(p[0] < 5 && p[1] < 5 && p[2] < 5);
        }
    }
    EXPECT_EQ(leftRed, 16 * 32);
    EXPECT_EQ(elsewhere, 0);
    VorlaEngine::Object::DestroyImmediate(object);
    VorlaEngine::Object::DestroyImmediate(sprite);
}

TEST_F(UIGraphicsOnMesa, ATextsGlyphsStayInsideItsRectangle)
{
    // DejaVu Sans with its atlas made on this device, drawn with the canvas's text shader over it.
    DynamicFontTest::DynamicFont dejavu(DynamicFontTest::ReadFile(DejaVuSansPath()));
    dejavu.Load();
    ::Shader* shader = nullptr;
    VorlaEngine::Material* material = FontMaterial(dejavu, shader);

    // A 40 x 24 rectangle in the middle: pixels 12 to 51 across, 20 to 43 up.
    GameObject* object = NewRectObject("Text", m_Canvas->get_gameObject());
    Add<VorlaEngine::CanvasRenderer>(object);
    Text* text = Add<Text>(object);
    static_cast<RectTransform*>(object->get_transform())->set_sizeDelta(Vector2(40, 24));
    text->set_font(reinterpret_cast<Font*>(GetOrCreateScriptingWrapper(dejavu.font.get())));
    text->set_material(material);
    text->set_fontSize(18);
    text->set_alignment(TextAnchor::MiddleCenter);
    text->set_text(Managed::NewString("Hi"));
    const std::vector<uint8_t> pixels = Draw("text");
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kTarget; ++y)
    {
        for (int x = 0; x < kTarget; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kTarget + size_t(x)) * 4];
            const bool lit = p[0] > 60 || p[1] > 60 || p[2] > 60;
            const bool in = x >= 12 && x < 52 && y >= 20 && y < 44;
            (in ? inside : outside) += lit;
        }
    }
    EXPECT_GT(inside, 30) << "the glyphs of H and i";
    EXPECT_EQ(outside, 0);
    VorlaEngine::Object::DestroyImmediate(object);
    VorlaEngine::Object::DestroyImmediate(material);
    DestroyObjectChecked(shader, false);
}

TEST_F(UIGraphicsOnMesa, APressedButtonDrawsTintedAndAToggleOffHidesItsCheckMark)
{
    Add<EventSystems::EventSystem>(NewObject("EventSystem"));
    // A 32-pixel button in the middle; its toggle's 8-pixel check mark centred on (8, 8).
    PlainGraphic* face = NewSquare(m_Canvas->get_gameObject(), 32, Vector2(0, 0), Color::white());
    Button* button = Add<Button>(face->get_gameObject());
    // No fade, so the look changes at once and the drawing needs no player frames.
    ColorBlock colors = button->get_colors();
    colors.m_FadeDuration = 0.0f;
    button->set_colors(colors);
    PlainGraphic* box = NewSquare(m_Canvas->get_gameObject(), 8, Vector2(-24, -24), Color::white());
    Toggle* toggle = Add<Toggle>(box->get_gameObject());
    toggle->set_transition(Selectable::Transition::None);
    PlainGraphic* mark = NewSquare(box->get_gameObject(), 8, Vector2(0, 0), Color(0, 1, 0, 1));
    toggle->graphic = mark;
    toggle->toggleTransition = Toggle::ToggleTransition::None;
    toggle->set_isOn(true);
    EventSystems::PointerEventData* press = EventSystems::PointerEventData::New(nullptr);
    button->OnPointerEnter(press);
    button->OnPointerDown(press);
    std::vector<uint8_t> pixels = Draw("button-pressed");
    const auto at = [&](int x, int y)
    {
        return &pixels[(size_t(y) * kTarget + size_t(x)) * 4];
    };
    EXPECT_NEAR(at(32, 32)[0], 200, 2);
    EXPECT_NEAR(at(32, 32)[2], 200, 2);
    EXPECT_EQ(at(8, 8)[1], 255);
    EXPECT_LT(at(8, 8)[0], 5);

    toggle->set_isOn(false);
    button->OnPointerUp(press);
    button->OnPointerExit(press);
    pixels = Draw("button-released");
    // Released, it kept the selection the press gave it: the highlighted tint.
    EXPECT_EQ(at(32, 32)[0], 245);
    // The box shows white again where the mark was.
    EXPECT_EQ(at(8, 8)[0], 255);
}

TEST_F(UIGraphicsOnMesa, ASliderFillsToItsValueAndAScrollbarHandleCoversItsSize)
{
    // A 48 by 8 slider above the centre (pixels 8 to 55, rows 44 to 51) and a scrollbar of the same
    // size below it (rows 12 to 19).
    const auto stretched = [&](const char* name, GameObject* parent, Color color, bool drawn)
    {
        GameObject* object = NewRectObject(name, parent);
        auto* rect = static_cast<RectTransform*>(object->get_transform());
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        rect->set_sizeDelta(Vector2(0, 0));
        if (drawn)
        {
            Add<VorlaEngine::CanvasRenderer>(object);
            PlainGraphic* graphic = Add<PlainGraphic>(object);
            graphic->set_color(color);
            graphic->set_material(m_ScriptMaterial);
        }
        return rect;
    };
    const auto bar = [&](const char* name, float y)
    {
        GameObject* object = NewRectObject(name, m_Canvas->get_gameObject());
        auto* rect = static_cast<RectTransform*>(object->get_transform());
        rect->set_sizeDelta(Vector2(48, 8));
        rect->set_anchoredPosition(Vector2(0, y));
        return object;
    };
    GameObject* sliderObject = bar("Slider", 16);
    RectTransform* fillArea = stretched("Fill Area", sliderObject, Color(), false);
    RectTransform* fill = stretched("Fill", fillArea->get_gameObject(), Color(0, 1, 0, 1), true);
    Slider* slider = Add<Slider>(sliderObject);
    slider->set_fillRect(fill);
    slider->Set(0.5f);

    GameObject* scrollbarObject = bar("Scrollbar", -16);
    RectTransform* area = stretched("Sliding Area", scrollbarObject, Color(), false);
    RectTransform* handle = stretched("Handle", area->get_gameObject(), Color(1, 0, 0, 1), true);
    Scrollbar* scrollbar = Add<Scrollbar>(scrollbarObject);
    scrollbar->set_handleRect(handle);
    scrollbar->set_size(0.25f);

    const std::vector<uint8_t> pixels = Draw("slider-scrollbar");
    int fillGreen = 0;
    int handleRed = 0;
    int elsewhere = 0;
    for (int y = 0; y < kTarget; ++y)
    {
        for (int x = 0; x < kTarget; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kTarget + size_t(x)) * 4];
            const bool red = p[0] > 250 && p[1] < 5 && p[2] < 5;
            const bool green = p[0] < 5 && p[1] > 250 && p[2] < 5;
            const bool inFill = x >= 8 && x < 32 && y >= 44 && y < 52;
            const bool inHandle = x >= 44 && x < 56 && y >= 12 && y < 20;
            fillGreen += inFill && green;
            handleRed += inHandle && red;
            elsewhere += !inFill && !inHandle && !(p[0] < 5 && p[1] < 5 && p[2] < 5);
        }
    }
    EXPECT_EQ(fillGreen, 24 * 8);
    EXPECT_EQ(handleRed, 12 * 8);
    EXPECT_EQ(elsewhere, 0);
}
} // namespace
} // namespace UITesting

namespace UITesting
{
TEST_F(UIGraphicsOnMesa, AnInputFieldDrawsItsCaretAfterTheTextAndItsSelectionBehindIt)
{
    DynamicFontTest::DynamicFont dejavu(DynamicFontTest::ReadFile(DejaVuSansPath()));
    dejavu.Load();
    ::Shader* shader = nullptr;
    VorlaEngine::Material* fontMaterial = FontMaterial(dejavu, shader);
    // The caret object takes the default graphic material: this device's.
    VorlaEngine::Material* previousDefault = Graphic::s_DefaultUI;
    Graphic::s_DefaultUI = m_ScriptMaterial;

    // A 56 x 24 field in the middle (pixels 4 to 59 across, 20 to 43 up), its label filling it.
    GameObject* object = NewRectObject("Field", m_Canvas->get_gameObject());
    static_cast<RectTransform*>(object->get_transform())->set_sizeDelta(Vector2(56, 24));
    GameObject* labelObject = NewRectObject("Text", object);
    auto* labelRect = static_cast<RectTransform*>(labelObject->get_transform());
    labelRect->set_anchorMin(Vector2(0, 0));
    labelRect->set_anchorMax(Vector2(1, 1));
    labelRect->set_sizeDelta(Vector2(0, 0));
    Add<VorlaEngine::CanvasRenderer>(labelObject);
    Text* label = Add<Text>(labelObject);
    label->set_font(reinterpret_cast<Font*>(GetOrCreateScriptingWrapper(dejavu.font.get())));
    label->set_material(fontMaterial);
    label->set_fontSize(16);
    label->set_color(Color(1, 1, 1, 1));
    label->set_alignment(TextAnchor::MiddleLeft);
    label->set_horizontalOverflow(HorizontalWrapMode::Overflow);
    object->SetActive(false);
    InputField* field = Add<InputField>(object);
    field->set_textComponent(label);
    field->set_text(Managed::NewString("HiH"));
    field->set_caretBlinkRate(0);
    field->set_selectionColor(Color(0, 0, 1, 1));
    // On the phone the caret is drawn only where the keyboard's own text line is hidden.
    field->set_shouldHideMobileInput(true);
    object->SetActive(true);
    field->ActivateInputFieldInternal();

    // Lit columns (text and caret) and blue pixels, inside the label's rows.
    const auto columns = [](const std::vector<uint8_t>& pixels, int& blue)
    {
        std::vector<int> lit(kTarget, 0);
        blue = 0;
        for (int y = 20; y < 44; ++y)
        {
            for (int x = 0; x < kTarget; ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * kTarget + size_t(x)) * 4];
                lit[size_t(x)] += p[0] > 150 && p[1] > 150 && p[2] > 150;
                blue += p[0] < 60 && p[1] < 60 && p[2] > 200;
            }
        }
        return lit;
    };

    field->set_caretPosition(3);
    field->set_caretSelectPos(3);
    field->UpdateLabel();
    int blue = 0;
    const std::vector<int> caret = columns(Draw("inputfield-caret"), blue);
    EXPECT_EQ(blue, 0);
    // The glyphs first, then a gap, then the caret one column wide and the font's size high.
    int last = kTarget - 1;
    while (last > 0 && caret[size_t(last)] == 0)
    {
        --last;
    }
    EXPECT_GE(caret[size_t(last)], 12) << "the caret column";
    EXPECT_EQ(caret[size_t(last) - 1], 0) << "a gap before the caret";
    int text = 0;
    for (int x = 4; x < last - 1; ++x)
    {
        text += caret[size_t(x)];
    }
    EXPECT_GT(text, 40) << "the glyphs of HiH";

    // The middle H selected: blue behind it, the text still drawn, no caret.
    field->set_caretPosition(2);
    field->set_caretSelectPos(3);
    field->UpdateLabel();
    const std::vector<int> selected = columns(Draw("inputfield-selection"), blue);
    EXPECT_GT(blue, 60) << "the highlight";
    int lit = 0;
    for (int value : selected)
    {
        lit += value;
    }
    EXPECT_GT(lit, 40) << "the glyphs over the highlight";

    Graphic::s_DefaultUI = previousDefault;
    // The phone's keyboard the focus opened; the field goes while focused and leaves it open.
    if (InputField::m_Keyboard != nullptr)
    {
        InputField::m_Keyboard->Destroy();
        InputField::m_Keyboard = nullptr;
    }
    VorlaEngine::Object::DestroyImmediate(object);
    VorlaEngine::Object::DestroyImmediate(fontMaterial);
    DestroyObjectChecked(shader, false);
}
} // namespace UITesting

namespace UITesting
{
namespace
{
// A raycaster needs a canvas and brings one only when there is none: given to a canvas whose render
// mode is set, while the canvas is awake, asleep or already drawn, it leaves that one canvas drawing.
TEST_F(UIGraphicsOnMesa, ARaycasterAddedAfterTheRenderModeLeavesTheCanvasDrawing)
{
    enum class When
    {
        Awake,
        Asleep,
        AfterAFrame,
    };
    for (When when : {When::Awake, When::Asleep, When::AfterAFrame})
    {
        SCOPED_TRACE(int(when));
        Canvas* canvas = NewOverlayCanvas("Late Raycaster Canvas");
        GameObject* object = canvas->get_gameObject();
        NewSquare(object, 32, Vector2(0, 0), Color(1, 0, 0, 1));
        if (when == When::AfterAFrame)
        {
            Draw("raycaster-before");
        }
        if (when == When::Asleep)
        {
            object->SetActive(false);
        }
        object->AddComponent<GraphicRaycaster>();
        object->SetActive(true);
        EXPECT_EQ(object->GetComponents<Canvas>()->Length(), 1);
        const std::vector<uint8_t> pixels = Draw("raycaster-after");
        EXPECT_EQ(Count(pixels, 16, 48, true).red, 32 * 32);
        VorlaEngine::Object::DestroyImmediate(object);
    }
}
} // namespace
} // namespace UITesting
