/*
 * Builds small UI scenes for the canvas tests and takes them down again. MakeObject records
 * objects without a parent as roots, and materials and shaders go into a second list; TearDown
 * destroys the roots with their children first, then the second list. MakeCanvas and MakeImage put
 * canvases and quads on top of these objects.
 */
#include "Runtime/UI/tests/CanvasTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/Transform.h"

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::FileSystem, TestSetup::EngineClasses, TestSetup::ManagerTable,
                 TestSetup::RecordingGfxDevice);

namespace CanvasTest
{
// Corners start at (x, y) and go up, across and down: Quad(8, 16, 20, 12) gives (8, 16), (8, 28),
// (28, 28), (28, 16). Fields not set here are zero.
std::vector<UIVertex> Quad(float x, float y, float w, float h)
{
    UIVertex v{};
    v.normal = Vector3f(0, 0, -1);
    v.color = ColorRGBA32(255, 255, 255, 255);
    v.tangent = Vector4f(1, 0, 0, -1);
    std::vector<UIVertex> quad(4, v);
    quad[0].position = Vector3f(x, y, 0);
    quad[1].position = Vector3f(x, y + h, 0);
    quad[2].position = Vector3f(x + w, y + h, 0);
    quad[3].position = Vector3f(x + w, y, 0);
    return quad;
}

// Renderers go with their roots before the materials they refer to. Both lists end up empty, so a
// test may call this early and the fixture's later call does nothing.
void CanvasScene::TearDown()
{
    for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
    {
        DestroyObjectChecked(*it, true);
    }
    m_Roots.clear();
    for (Object* object : m_Objects)
    {
        if (Object* alive = FindLoadedObject(object->GetInstanceID()); alive == object)
        {
            DestroyObjectChecked(object, true);
        }
    }
    m_Objects.clear();
}

Vorla::GameObject& CanvasScene::MakeObject(const char* name, Vorla::GameObject* parent)
{
    Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
    if (parent != nullptr)
    {
        static_cast<Transform*>(gameObject.GetTransform())
            ->SetParent(static_cast<Transform*>(parent->GetTransform()), false);
    }
    else
    {
        // Only roots are recorded, because a child is destroyed along with its parent.
        m_Roots.push_back(&gameObject);
    }
    return gameObject;
}

UI::Canvas& CanvasScene::AddCanvas(Vorla::GameObject& gameObject)
{
    return *static_cast<UI::Canvas*>(AddComponentByName(gameObject, "Canvas", nullptr));
}

UI::CanvasRenderer& CanvasScene::AddRenderer(Vorla::GameObject& gameObject)
{
    return *static_cast<UI::CanvasRenderer*>(AddComponentByName(gameObject, "CanvasRenderer", nullptr));
}

UI::CanvasGroup& CanvasScene::AddGroup(Vorla::GameObject& gameObject)
{
    return *static_cast<UI::CanvasGroup*>(AddComponentByName(gameObject, "CanvasGroup", nullptr));
}

UI::Canvas& CanvasScene::MakeCanvas(const char* name, int32_t renderMode)
{
    UI::Canvas& canvas = AddCanvas(MakeObject(name));
    canvas.SetRenderMode(renderMode);
    return canvas;
}

// The rectangle lives in the vertices, not in the transform, so it is in the new object's local
// space. A null material is allowed and gives a renderer with nothing to draw.
UI::CanvasRenderer& CanvasScene::MakeImage(const char* name, Vorla::GameObject& parent, Material* material, float x,
                                           float y, float w, float h)
{
    UI::CanvasRenderer& renderer = AddRenderer(MakeObject(name, &parent));
    const std::vector<UIVertex> quad = Quad(x, y, w, h);
    renderer.SetVertices(quad.data(), int32_t(quad.size()));
    renderer.SetMaterial(material, nullptr);
    return renderer;
}

// The material has no shader of the caller's choosing yet; MakeShaderMaterial sets one.
Material& CanvasScene::MakeMaterial()
{
    Material* material = Material::CreateWithMaterial(nullptr, 0);
    m_Objects.push_back(material);
    return *material;
}

// The shader globals are set up before the shader is made. A report while the text is parsed fails
// the test and shows the text, but the material is still returned, so callers that need a working
// shader check IsSupported themselves.
Material& CanvasScene::MakeShaderMaterial(const char* shaderText)
{
    Prismark::InitializeGlobals();
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    const std::string log = CaptureReports([&] { shader->SetScript(EngineString(shaderText)); });
    EXPECT_EQ(log, "") << shaderText;
    m_Objects.push_back(shader);
    Material& material = MakeMaterial();
    material.SetShader(shader);
    return material;
}
} // namespace CanvasTest
