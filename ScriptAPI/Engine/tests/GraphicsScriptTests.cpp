// The script-side Graphics and GL's clears over the image filters, the mesh drawing helpers and the
// render targets, on the recording device and on Mesa.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/ComputeBuffer.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Mesh.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using ScriptMaterial = VorlaEngine::Material;
using ScriptShader = VorlaEngine::Shader;
using VorlaEngine::Graphics;

// Reads the whole file into a string. The binary mode keeps line ends as stored. A file that
// cannot be opened gives an empty string and no failure here, so a wrong shader directory only
// shows later, when a shader is built from empty text.
std::string ShaderText(const char* file)
{
    std::ifstream in(std::filesystem::path(VORLA_SHADER_DATA_DIR) / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A global, because the resolver below is a plain function pointer and has nowhere to carry a
// scene. Each GraphicsScene overwrites it with the id of its own error shader before it installs
// the resolver.
InstanceID g_ErrorShaderID = 0;

// Goes by the local id alone and ignores the name. 17 has to match the id given to
// RegisterResource in the GraphicsScene constructor, and any other id yields 0, meaning no object.
InstanceID ResolveErrorShader(const char*, int64_t localID)
{
    return localID == 17 ? g_ErrorShaderID : 0;
}

// Shaders, materials, textures and meshes made as script code makes them, with the error shader as
// built-in resource 17, the copy shader in the script mapper and quality settings in their slot.
class GraphicsScene
{
public:
    // The order matters: the shader globals come before the first shader, and the error shader
    // exists before the resolver that hands out its id. The resource table is filled, then sorted,
    // and only then marked initialized. These steps write process-wide state, so two scenes must
    // not be alive at the same time.
    GraphicsScene()
    {
        Prismark::InitializeGlobals();
        g_ErrorShaderID = MakeShader(ShaderText("Internal-ErrorShader.shader"))->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&ResolveErrorShader);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        quality = static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kQualitySettingsSlot, quality);
    }

    // Works from users to what they use: the blit's cached material, then the script-made objects,
    // the two managers, the shaders, and last the shader globals the shaders were built on. Moving
    // the shaders ahead of the materials would leave materials pointing at deleted shaders.
    ~GraphicsScene()
    {
        ImageFilters::ReleaseBlitCopyMaterial();
        for (void* script : made)
        {
            // A test may have deleted the native object itself, as the render target test does. It
            // then resolves to null here and is skipped, which avoids a second delete.
            if (Object* native = ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(script)))
            {
                DeleteObjectNow(native);
            }
        }
        // Each slot is emptied before its manager is deleted, so no lookup through the slot can
        // reach a dead object.
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
        DeleteObjectNow(quality);
        SetManagerBySlot(kScriptMapperSlot, nullptr);
        DeleteObjectNow(mapper);
        for (Shader* shader : shaders)
        {
            DeleteObjectNow(shader);
        }
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        // The record of the last pass holds a pointer to that pass's channels. Resetting it keeps
        // the next scene from drawing with a pass of a shader deleted above, and it gives each
        // test a start with no pass set.
        GetLastSetPass() = LastSetPass{};
        ClearActiveColorSpaceSettings();
    }

    // The scene keeps the shader and deletes it in its destructor without checking that it is
    // still alive, so a test must not delete it.
    Shader* MakeShader(const std::string& text)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(text.c_str()));
        shaders.push_back(shader);
        return shader;
    }

    // The built-in copy shader, found by its name as the engine finds it.
    void AddCopyShader()
    {
        // A test has to ask for this shader, since the constructor does not add it. That lets one
        // test check a plain blit with no copy shader registered.
        Shader* copy = MakeShader(ShaderText("Internal-BlitCopy.shader"));
        mapper->AddShader(copy->GetInstanceID(), EngineString(copy->GetName()));
    }

    // Allocates the managed object and runs its constructor by hand, as a script's "new" would.
    // The shader goes in as its script wrapper. The result is recorded so that the destructor
    // deletes the native material behind it.
    ScriptMaterial* NewMaterial(Shader* shader)
    {
        auto* self = reinterpret_cast<ScriptMaterial*>(Managed::NewObject(Managed::ClassOf<ScriptMaterial>()));
        ScriptMaterial::Construct(self, reinterpret_cast<ScriptShader*>(GetOrCreateScriptingWrapper(shader)));
        made.push_back(self);
        return self;
    }

    // Only constructs the texture. Tests that compare surfaces or draw straight into it call
    // Create first.
    VorlaEngine::RenderTexture* NewRenderTexture(int32_t size)
    {
        auto* self = reinterpret_cast<VorlaEngine::RenderTexture*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
        VorlaEngine::RenderTexture::Construct(self, size, size, 24);
        made.push_back(self);
        return self;
    }

    // One triangle.
    VorlaEngine::Mesh* NewMesh()
    {
        auto* self = reinterpret_cast<VorlaEngine::Mesh*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Mesh>()));
        VorlaEngine::Mesh::Construct(self);
        made.push_back(self);
        // New managed arrays are zero-filled, so element 0 is left alone in both: the corners are
        // (0,0,0), (1,0,0) and (0,1,0), and the indices are 0, 1 and 2.
        auto* vertices = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector3>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector3>(), 3));
        (*vertices)[1] = VorlaEngine::Vector3(1.0f, 0.0f, 0.0f);
        (*vertices)[2] = VorlaEngine::Vector3(0.0f, 1.0f, 0.0f);
        auto* triangles =
            reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 3));
        (*triangles)[1] = 1;
        (*triangles)[2] = 2;
        // Vertices are set before the triangles, so that the indices have vertices to refer to.
        self->set_vertices(vertices);
        self->set_triangles(triangles);
        return self;
    }

    // Gives null both when the native object is already destroyed and when it is of another type.
    // Callers here dereference the result at once, so pass only objects known to be alive and of
    // type T.
    template <class T>
    static T* Native(void* script)
    {
        return dynamic_cast<T*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(script)));
    }

    ScriptMapper* mapper = nullptr;
    QualitySettings* quality = nullptr;
    // Deleted after the objects in "made", since materials there refer to these shaders.
    std::vector<Shader*> shaders;
    // Managed objects whose native halves the destructor deletes. A test that constructs an object
    // itself can add it here, as the Mesa test does with its read-back texture.
    std::vector<void*> made;
};

// Two passes make 0 and 1 the valid pass numbers, so 2 is the first one out of range and a blit of
// all passes shows up as two draws. The _MainTex property is where a blit puts its source.
constexpr const char* kTwoPassShader =
    "Shader \"Test/TwoTextured\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } }\n"
    "SubShader { Pass { SetTexture [_MainTex] { combine texture } } Pass { SetTexture [_MainTex] { combine texture "
    "} } } }";

// rfind with position 0 can match only at the start of the line, so this counts lines that begin
// with the prefix. A longer prefix may include logged arguments to narrow the count.
size_t CountCalls(const TestGfxDevice& device, const char* prefix)
{
    return size_t(std::count_if(device.GetCallLog().begin(), device.GetCallLog().end(),
                                [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

// The recording device with render textures and every format supported.
class ScriptGraphics : public testing::Test
{
protected:
    // Runs after the members are built, so the scene already exists when the capabilities are
    // filled in. Textures made by the tests see the finished profile.
    ScriptGraphics()
    {
        GfxDeviceCaps& profile = caps.Get();
        profile.hasRenderToTexture = 1;
        profile.maxRenderBufferSize = 4096;
        profile.npotRenderTextureLevel = 2;
        profile.maxTexUnits = 8;
        for (uint8_t& supported : profile.supportsRenderTextureFormat)
        {
            supported = 1;
        }
    }

    // The destructor body runs before the members go, so no render texture is the active one when
    // the scene deletes them. Deleting the active texture makes the engine report a warning.
    ~ScriptGraphics() override { RenderTexture::SetActive(nullptr); }

    TestGfxDevice& Device() { return device.Get(); }

    // Declaration order is a rule here: members are destroyed in reverse, so the scene deletes its
    // objects while the recording device and the capabilities are still in place.
    ScopedGfxDeviceCaps caps;
    ScopedCurrentTestDevice device;
    GraphicsScene scene;
};
} // namespace

TEST_F(ScriptGraphics, DrawMeshNowNeedsAPassAndKeepsTheLastGoodOne)
{
    VorlaEngine::Mesh* mesh = scene.NewMesh();
    VorlaEngine::Matrix4x4 identity;
    // Only the diagonal is written; the rest relies on the matrix starting out as zeros.
    identity.m00 = identity.m11 = identity.m22 = identity.m33 = 1.0f;
    Device().ClearCallLog();
    // No pass has been set yet in this scene, so the call must report and draw nothing.
    const std::string before = CaptureReports([&] { Graphics::DrawMeshNow(mesh, identity); });
    EXPECT_NE(before.find("DrawMesh requires material.SetPass before!"), std::string::npos) << before;
    EXPECT_EQ(CountCalls(Device(), "DrawBuffers"), 0u);

    ScriptMaterial* material = scene.NewMaterial(scene.MakeShader(kTwoPassShader));
    ASSERT_TRUE(material->SetPass(0));
    // A copy, not a reference, because the failed SetPass below must be compared with the record
    // as it was before.
    const LastSetPass good = GetLastSetPass();
    // Pass -1 is refused. The refusal must leave the earlier record untouched, so the draw that
    // follows still works with pass 0.
    CaptureReports([&] { EXPECT_FALSE(material->SetPass(-1)); });
    EXPECT_EQ(GetLastSetPass().channels, good.channels);
    Device().ClearCallLog();
    Graphics::DrawMeshNow(mesh, identity);
    EXPECT_EQ(CountCalls(Device(), "DrawBuffers"), 1u);

    // A null mesh raises a managed exception even though a good pass is set, whereas a missing
    // pass is only reported.
    EXPECT_EQ(EngineAPITest::RaisedBy([&] { Graphics::DrawMeshNow(nullptr, identity); }),
              "System.NullReferenceException: ");
}

TEST_F(ScriptGraphics, GLClearFlagsFollowTheTwoSwitches)
{
    const VorlaEngine::Color red(1.0f, 0.0f, 0.0f, 1.0f);
    Device().ClearCallLog();
    // With both switches off the call still reaches the device, carrying flags 0.
    VorlaEngine::GL::Clear(false, false, red);
    // The first switch contributes 6 and the second 1, so both together give 7. The four colour
    // values follow the flags, then the depth: 0.5 where it is passed, and 1 where it is left to
    // the default.
    VorlaEngine::GL::Clear(true, false, red, 0.5f);
    VorlaEngine::GL::Clear(true, true, red);
    std::vector<std::string> clears;
    for (const std::string& line : Device().GetCallLog())
    {
        if (line.rfind("Clear", 0) == 0)
        {
            // Other calls may be logged around the clears, so only the clear lines are kept, in
            // order.
            clears.push_back(line);
        }
    }
    EXPECT_EQ(clears,
              (std::vector<std::string>{"Clear 0 1 0 0 1 1 0", "Clear 6 1 0 0 1 0.5 0", "Clear 7 1 0 0 1 1 0"}));
}

TEST_F(ScriptGraphics, ClearWithSkyboxNeedsALiveCameraWithASkybox)
{
    // The list of names has to end with nullptr, which is how the variadic call finds its end.
    Vorla::GameObject& object = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    auto* camera = reinterpret_cast<VorlaEngine::Camera*>(
        GetOrCreateScriptingWrapper(object.FindComponentOfExactClass(::Camera::kClassID)));
    Device().ClearCallLog();
    // Neither a null camera nor a live one without a skybox may reach the device, not even with a
    // plain clear.
    VorlaEngine::GL::ClearWithSkybox(true, nullptr);
    VorlaEngine::GL::ClearWithSkybox(true, camera);
    EXPECT_TRUE(Device().GetCallLog().empty()) << "no skybox material anywhere";
    // This destroys the native camera while the script wrapper lives on. The next call gets a
    // non-null wrapper with nothing behind it and must again do nothing.
    DestroyGameObject(object);
    VorlaEngine::GL::ClearWithSkybox(true, camera);
    EXPECT_TRUE(Device().GetCallLog().empty());
}

TEST_F(ScriptGraphics, GLBeginOpensQuadsWithTheLastPassChannels)
{
    ScriptMaterial* material = scene.NewMaterial(scene.MakeShader(kTwoPassShader));
    // The pass has to be set before Begin, which takes its channel bindings from the record of the
    // last pass.
    ASSERT_TRUE(material->SetPass(1));
    VorlaEngine::GL::Begin(VorlaEngine::GL::QUADS);
    const ImmediateModeState* immediate = Device().GetImmediateMode();
    // Fatal on failure, because the checks below dereference the pointer.
    ASSERT_NE(immediate, nullptr);
    EXPECT_EQ(immediate->topology, kPrimitiveQuads);
    EXPECT_EQ(immediate->activeBindings.sourceMask, GetLastSetPass().channels->sourceMask);
    EXPECT_EQ(immediate->activeBindings.targetMask, GetLastSetPass().channels->targetMask);
    // Closes the open primitive, so that the device is not left in the middle of immediate mode
    // when the fixture is torn down.
    VorlaEngine::GL::End();
}

TEST_F(ScriptGraphics, BlitRefusesBadMaterialsPassesAndOffsets)
{
    ScriptMaterial* material = scene.NewMaterial(scene.MakeShader(kTwoPassShader));
    VorlaEngine::RenderTexture* target = scene.NewRenderTexture(16);
    Device().ClearCallLog();
    // The material has two passes, so 2 is one past the last. The report has to name the material,
    // the pass asked for and the number available.
    std::string reports = CaptureReports([&] { Graphics::Blit(nullptr, target, material, 2); });
    EXPECT_NE(reports.find("Invalid pass number (2) for Graphics.Blit. Material=Test/TwoTextured, npasses=2"),
              std::string::npos)
        << reports;
    reports = CaptureReports([&] { Graphics::Blit(nullptr, target, nullptr); });
    EXPECT_NE(reports.find("Graphics.Blit: material is null"), std::string::npos) << reports;
    // Both material and offsets are null here, and the report names the material: it is checked
    // first.
    reports = CaptureReports([&] { Graphics::BlitMultiTap(nullptr, target, nullptr, nullptr); });
    EXPECT_NE(reports.find("Graphics.BlitMultiTap: material is null"), std::string::npos) << reports;
    reports = CaptureReports([&] { Graphics::BlitMultiTap(nullptr, target, material, nullptr); });
    EXPECT_NE(reports.find("Graphics.BlitMultiTap: offsets is null"), std::string::npos) << reports;
    // Covers the four refused calls above together, since the log was cleared before the first of
    // them.
    EXPECT_EQ(CountCalls(Device(), "DrawBuffers"), 0u);

    // Without the copy shader the plain blit has nothing to draw with.
    reports = CaptureReports([&] { Graphics::Blit(scene.NewRenderTexture(8), target); });
    EXPECT_NE(reports.find("Unable to use Blit. Shader is not yet initialized!"), std::string::npos) << reports;
}

TEST_F(ScriptGraphics, BlitsDrawEveryPassIntoTheTargetAndClearTheMainTexture)
{
    ::Material& native = *GraphicsScene::Native<::Material>(scene.NewMaterial(scene.MakeShader(kTwoPassShader)));
    // Script code needs the wrapper and the checks need the native material. Both refer to the
    // same object, so property changes made by the blit are visible through the native reference.
    ScriptMaterial* material = reinterpret_cast<ScriptMaterial*>(GetOrCreateScriptingWrapper(&native));
    VorlaEngine::RenderTexture* source = scene.NewRenderTexture(8);
    VorlaEngine::RenderTexture* target = scene.NewRenderTexture(16);
    // _MainTex is given a texture beforehand, so finding it null later proves that the blit
    // cleared it and not that it was never set.
    native.SetTexture(FastPropertyName("_MainTex"), GraphicsScene::Native<::Texture>(target));

    Device().ClearCallLog();
    Graphics::Blit(source, target, material);
    EXPECT_EQ(CountCalls(Device(), "DrawBuffers"), 2u) << "pass -1 draws both passes";
    // The blit leaves its destination as the active render target; the previous one is not
    // restored.
    EXPECT_EQ(RenderTexture::GetActive(), GraphicsScene::Native<RenderTexture>(target));
    EXPECT_EQ(native.GetTexture(FastPropertyName("_MainTex")), nullptr) << "none after the blit";
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_TRUE(MatricesNearlyEqual(Device().GetProjectionMatrix(), identity, 0.0f)) << "the matrices are put back";

    Device().ClearCallLog();
    // This overload takes no destination. An explicit pass number draws that pass alone.
    Graphics::Blit(source, material, 1);
    EXPECT_EQ(CountCalls(Device(), "DrawBuffers"), 1u);

    // Three taps for a material with two passes: the draws follow the passes, so there are two.
    // Elements 0 and 2 stay zero.
    auto* offsets = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector2>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector2>(), 3));
    (*offsets)[1] = VorlaEngine::Vector2(0.25f, -0.5f);
    Device().ClearCallLog();
    Graphics::BlitMultiTap(source, target, material, offsets);
    EXPECT_EQ(CountCalls(Device(), "DrawBuffers"), 2u);
    // The property keeps what the last pass wrote. That was pass 1 with offsets[1] = (0.25, -0.5),
    // and the x value is read back as the red component.
    EXPECT_EQ(native.GetColor(FastPropertyName("_BlurOffsets")).r, 0.25f) << "pass 1 carries tap 1";
    EXPECT_EQ(native.GetTexture(FastPropertyName("_MainTex")), nullptr);

    scene.AddCopyShader();
    Device().ClearCallLog();
    Graphics::Blit(source, target);
    EXPECT_EQ(CountCalls(Device(), "DrawBuffers"), 1u) << "the copy shader's one pass";
}

TEST_F(ScriptGraphics, RenderTargetsMixOnlyTexturesAndADestroyedOneIsTheScreen)
{
    VorlaEngine::RenderTexture* target = scene.NewRenderTexture(16);
    // The surfaces must exist before they are compared with what the device was given.
    ASSERT_TRUE(target->Create());
    Graphics::SetRenderTarget(target);
    RenderTexture* native = GraphicsScene::Native<RenderTexture>(target);
    EXPECT_EQ(RenderTexture::GetActive(), native);
    EXPECT_EQ(Device().GetRenderTargets().color[0], native->GetColorSurface());

    // A value-initialized buffer names no texture and so stands for the screen.
    const VorlaEngine::RenderBuffer screen{};
    // One half from a texture and the other from the screen is refused, whichever way round. The
    // refusal happens before anything is switched, so the earlier target stays active.
    std::string reports =
        CaptureReports([&] { Graphics::SetRenderTargetImpl(target->get_colorBuffer(), screen, 0, -1); });
    EXPECT_NE(reports.find("You're trying to set depth buffer from the screen."), std::string::npos) << reports;
    reports = CaptureReports([&] { Graphics::SetRenderTargetImpl(screen, target->get_depthBuffer(), 0, -1); });
    EXPECT_NE(reports.find("You're trying to set color buffer from the screen."), std::string::npos) << reports;
    EXPECT_EQ(RenderTexture::GetActive(), native) << "the target stays";

    // A forged surface pointer is never handed to the device: the texture's own surface is used.
    VorlaEngine::RenderBuffer forged = target->get_colorBuffer();
    // The address of a local string serves as a pointer that is certainly not a surface. If the
    // call used it, the device would receive that address and the comparison below would fail.
    forged.m_BufferPtr = &reports;
    Graphics::SetRenderTargetImpl(forged, target->get_depthBuffer(), 0, -1);
    EXPECT_EQ(Device().GetRenderTargets().color[0], native->GetColorSurface());

    CaptureReports([&] { DeleteObjectNow(native); }); // it warns: the texture is the active one
    // The script object is still there but its native texture is gone, so it counts as no texture:
    // the active target becomes null and the device goes back to its back buffer.
    Graphics::SetRenderTarget(target);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(Device().GetRenderTargets().color[0], Device().GetBackBufferColorSurface());
}

TEST_F(ScriptGraphics, IndirectDrawsAndRandomWriteTargetsCheckTheirBuffers)
{
    // Both capabilities are needed to get as far as the buffer check. Without them the call stops
    // earlier with another report, as the last test here shows.
    caps.Get().hasComputeShaders = 1;
    caps.Get().hasIndirectDraw = 1;
    Device().ClearCallLog();
    const std::string reports =
        CaptureReports([] { Graphics::DrawProceduralIndirect(VorlaEngine::MeshTopology::Triangles, nullptr, 0); });
    EXPECT_NE(reports.find("Graphics.DrawProcedural with invalid buffer"), std::string::npos) << reports;
    EXPECT_EQ(CountCalls(Device(), "DrawNullGeometryIndirect"), 0u);

    auto* buffer = reinterpret_cast<VorlaEngine::ComputeBuffer*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::ComputeBuffer>()));
    VorlaEngine::ComputeBuffer::Construct(buffer, 4, 4, VorlaEngine::ComputeBufferType::DrawIndirect);
    Graphics::DrawProceduralIndirect(VorlaEngine::MeshTopology::Lines, buffer, 4);
    // The prefix includes the first logged argument, so a draw logged with a different value there
    // would not be counted.
    EXPECT_EQ(CountCalls(Device(), "DrawNullGeometryIndirect 3"), 1u);
    Graphics::SetRandomWriteTarget(1, buffer);
    // The buffer is unbound before it is released, so the device does not keep a released buffer
    // as a target.
    Graphics::ClearRandomWriteTargets();
    // After Release the managed object has no native buffer, and using it raises instead of
    // binding. The test releases the buffer itself, so it is not added to the scene's list.
    buffer->Release();
    EXPECT_EQ(EngineAPITest::RaisedBy([&] { Graphics::SetRandomWriteTarget(1, buffer); }),
              "System.NullReferenceException: GetRef");
}

namespace
{
// The copy shader on the OpenGL ES 3 device over Mesa's headless context.
class ScriptGraphicsOnMesa : public testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the context and device are made and written back last in TearDown, so
        // other tests do not see the capabilities of the OpenGL ES device.
        m_PreviousCaps = GetGraphicsCaps();
        m_Context = std::make_unique<GlesTestContext>(32, 32);
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so it must cope
        // with members that were never filled.
        ASSERT_NE(m_Context->Get(), nullptr) << "no headless GL context";
        ASSERT_TRUE(MakeGLESContextCurrent());
        CaptureReports([&] { m_Gles = std::make_unique<GfxDeviceGLES30>(); });
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(m_Gles.get());
        // The programs bind their textures on the real device.
        SetRealGfxDevice(m_Gles.get());
        // Made only once the new device is current, because its constructor already builds the
        // error shader.
        m_Scene = std::make_unique<GraphicsScene>();
        // The scene's fresh shader globals forget the device's program maker.
        RegisterGlslProgramCreatorGLES();
    }

    // The scene goes first, while its device and context are still current. The device then goes
    // before the context, since releasing GL objects needs a context.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        m_Scene.reset();
        // If SetUp stopped early, the current device was never replaced and m_PreviousDevice is
        // still null. Restoring it then would remove the device that was there before.
        if (m_Gles != nullptr)
        {
            SetGfxDevice(m_PreviousDevice);
            SetRealGfxDevice(nullptr);
        }
        m_Gles.reset();
        m_Context.reset();
        GetGraphicsCaps() = m_PreviousCaps;
    }

    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Gles;
    std::unique_ptr<GraphicsScene> m_Scene;
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDeviceCaps m_PreviousCaps;
};
} // namespace

// A render texture filled with a pattern, copied through the copy shader into another and read back.
// A source whose vertical texel size is negative holds its rows upside down, so the copy turns it
// upright. Rebuilt shader globals hand the property names new ids, and the copy follows them.
TEST_F(ScriptGraphicsOnMesa, BlitCopiesTheSourcePixelsExactly)
{
    m_Scene->AddCopyShader();

    const struct
    {
        const char* name;
        bool flipped;
        bool rebuiltGlobals;
    } cases[] = {{"upright source", false, false},
                 {"flipped source", true, false},
                 {"upright source after the globals are rebuilt", false, true},
                 {"flipped source after the globals are rebuilt", true, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.rebuiltGlobals)
        {
            RenderTexture::SetActive(nullptr);
            // The old scene must be gone before the new one is made. Assigning the new one
            // directly would construct it first, and the old destructor would then clear the
            // manager slots, resolver and shader globals the new one had just set.
            m_Scene.reset();
            // Interned first, this name moves every later name to another id than before.
            [[maybe_unused]] const FastPropertyName shifted("_ShiftsTheIds");
            m_Scene = std::make_unique<GraphicsScene>();
            RegisterGlslProgramCreatorGLES();
            m_Scene->AddCopyShader();
        }
        // Source and target have the same size, so each target pixel corresponds to one source
        // texel and the copy can be compared exactly.
        VorlaEngine::RenderTexture* source = m_Scene->NewRenderTexture(8);
        VorlaEngine::RenderTexture* target = m_Scene->NewRenderTexture(8);
        ASSERT_TRUE(target->Create());
        ASSERT_TRUE(source->Create());
        RenderTexture* nativeSource = GraphicsScene::Native<RenderTexture>(source);
        nativeSource->SetFilterMode(0);
        nativeSource->ApplySettings();
        if (c.flipped)
        {
            // Only the sign of the vertical texel size changes; the stored pixels are filled the
            // same way in both kinds of case. The fabs makes the result negative whatever the sign
            // was before.
            nativeSource->SetTexelSize(nativeSource->GetTexelSizeX(), -std::fabs(nativeSource->GetTexelSizeY()));
        }
        // Red in the stored lower left quarter, blue elsewhere.
        RenderTexture::SetActive(nativeSource);
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        m_Gles->Clear(kClearColor, blue, 1.0f, 0);
        const int32_t corner[4] = {0, 0, 4, 4};
        // The scissor limits the second clear to x 0 to 3 and y 0 to 3, which leaves the other
        // three quarters blue.
        m_Gles->SetScissorRect(corner);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        m_Gles->Clear(kClearColor, red, 1.0f, 0);
        // Needed before the target is cleared, or only its corner would turn green.
        m_Gles->DisableScissor();

        // The target starts green, so what it holds afterwards was drawn by the blit.
        RenderTexture::SetActive(GraphicsScene::Native<RenderTexture>(target));
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        m_Gles->Clear(kClearColor, green, 1.0f, 0);
        const std::string reports = CaptureReports([&] { Graphics::Blit(source, target); });
        EXPECT_EQ(RenderTexture::GetActive(), GraphicsScene::Native<RenderTexture>(target)) << reports;

        auto* read =
            reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
        VorlaEngine::Texture2D::Construct(read, 8, 8, VorlaEngine::TextureFormat::ARGB32, false);
        // Hands the texture to the scene, whose destructor deletes its native half.
        m_Scene->made.push_back(read);
        // ReadPixels reads the active render target, which the blit has just left set to the
        // target texture.
        CaptureReports([&] { read->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, 8.0f, 8.0f), 0, 0, false); });
        const uint8_t* data = GraphicsScene::Native<Texture2D>(read)->GetPixelStore()->GetData();
        for (int y = 0; y < 8; ++y)
        {
            for (int x = 0; x < 8; ++x)
            {
                // Four bytes a pixel and eight pixels a row: x = 3, y = 2 starts at byte (2 * 8 +
                // 3) * 4 = 76.
                const uint8_t* pixel = data + (y * 8 + x) * 4;
                // The red quarter was stored in rows 0 to 3. An upright source keeps it there,
                // while a flipped one moves it to rows 4 to 7.
                const bool redCorner = x < 4 && (c.flipped ? y >= 4 : y < 4);
                // ARGB32 stores alpha first, so red reads 255, 255, 0, 0 and blue reads 255, 0, 0,
                // 255.
                const std::vector<uint8_t> expected =
                    redCorner ? std::vector<uint8_t>{255, 255, 0, 0} : std::vector<uint8_t>{255, 0, 0, 255};
                // Fatal, so the first wrong pixel ends the test and a bad copy does not print up
                // to 64 failures.
                ASSERT_EQ(std::vector<uint8_t>(pixel, pixel + 4), expected) << x << ", " << y << "\n" << reports;
            }
        }
    }
}

TEST_F(ScriptGraphicsOnMesa, TheOpenGLES3DeviceCannotDrawIndirectly)
{
    // The buffer is null here too, yet the report is about the missing capability: support is
    // checked before the buffer.
    const std::string reports =
        CaptureReports([] { Graphics::DrawProceduralIndirect(VorlaEngine::MeshTopology::Triangles, nullptr, 0); });
    EXPECT_NE(reports.find("Can't do indirect Graphics.DrawProcedural"), std::string::npos) << reports;
}
