/*
 * Builds a scene of tinted sprites on a given graphics device and draws it in two ways: through
 * the engine's cameras and renderers, or quad by quad straight into the device's dynamic vertex
 * buffer. The constructor creates the device, shader, texture, camera and sprites and reports
 * success through ready. Scenes share one GL context and the process-wide device pointers, so only
 * one may be active at a time: Deactivate the current one, then Activate the next before drawing.
 * Materials, renderers, positions and colors are parallel lists with one entry per sprite, which
 * lets the straight path draw the same picture from the same data.
 */
#include "bench/SpriteBenchScene.h"

#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
constexpr int kSpriteColumns = 64;

// Reads the whole shader source from the data directory. A file that cannot be opened gives an
// empty string and no error here.
std::string SpriteBenchShaderText()
{
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/Sprites-Default.shader");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The quad's vertex as the sprite shader reads it: position, packed colour, uv.
struct SpriteBenchVertex
{
    float x;
    float y;
    float z;
    uint32_t color;
    float u;
    float v;
};

// Three floats, a packed colour and two floats make 12 + 4 + 8 = 24 bytes without padding. The
// buffer chunk is requested with this size, so it must agree with the layout in QuadDeclaration.
static_assert(sizeof(SpriteBenchVertex) == 24);
} // namespace

void InitSpriteBenchEngine()
{
    // Each scene's constructor calls this function, but the engine may be started only once per
    // process.
    static bool done = false;
    if (done)
    {
        return;
    }
    done = true;
    // The program binary cache keeps its files through the file system.
    FileSystem::Create();
    RunInitCallbacks();
    StartEngineClasses();
    ResolveManagerClassIDs();
    SetConsoleHook([](int, const char*, va_list) { return true; });
    // Registered on both sides of InitializeGlobals, so the GLES creator is in place while the
    // globals are built and is also the one left standing afterwards.
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();
    RegisterGlslProgramCreatorGLES();
    CreateJobQueue(0);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSpriteWidth), float(kSpriteHeight)));
}

// One context serves all scenes and lives until the process ends. If creation fails, the null
// result is kept and not retried, and each scene stays unready.
HeadlessGLContext* SharedSpriteContext()
{
    static std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::Create(kSpriteWidth, kSpriteHeight);
    return context.get();
}

// Returns early at the first step that fails. Since ready is set on the last line, a caller has to
// check it before using the scene; the members may be only partly filled.
SpriteScene::SpriteScene(const std::function<GfxDevice*()>& makeDevice)
    : context(SharedSpriteContext())
{
    InitSpriteBenchEngine();
    if (context == nullptr || !context->MakeCurrent())
    {
        return;
    }
    // The platform is set before makeDevice runs, so the new device can find its context.
    SetGLESPlatform(context);
    // A client's worker names its real device; a bare device is its own.
    SetRealGfxDevice(nullptr);
    device.reset(makeDevice());
    if (device == nullptr)
    {
        return;
    }
    SetGfxDevice(device.get());
    // Read after the device is made and set, when a client's worker has had the chance to name the
    // real device. Activate and Deactivate compare it with device to tell a client from a bare
    // device.
    realDevice = &GetRealGfxDevice();
    SetRealGfxDevice(realDevice);
    // Declarations made for another scene's device are not this one's.
    GetVertexFormatManager()->ClearDeclarationCaches();

    shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    shader->SetScript(EngineString(SpriteBenchShaderText().c_str()));
    if (!shader->IsSupported())
    {
        return;
    }
    shared = Material::CreateWithShader(shader, 0);

    texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    texture->InitTexture(kSpriteSize, kSpriteSize, int32_t(TextureFormat::RGBA32), 0, 1, 0);
    const std::vector<ColorRGBA32> white(kSpriteSize * kSpriteSize, ColorRGBA32(255, 255, 255, 255));
    texture->SetPixels32(0, white.data(), int32_t(white.size()));
    texture->Apply(false, false);
    // One world unit per pixel.
    sprite = CreateSpriteFromCode(texture, Rectf(0, 0, float(kSpriteSize), float(kSpriteSize)), Vector2f(0.5f, 0.5f),
                                  1.0f, 0, FullRect, Vector4f(0, 0, 0, 0));
    if (sprite == nullptr)
    {
        return;
    }

    // The camera sees world x from -640 to 640 and y from -360 to 360.
    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    static_cast<Transform*>(cameraObject.GetTransform())->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    camera->SetOrthographic(true);
    // The orthographic size is half the visible height, so one world unit covers one pixel.
    camera->SetOrthographicSize(float(kSpriteHeight) / 2.0f);
    camera->SetRenderingPath(1);
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

    const FastPropertyName mainTex("_MainTex");
    for (int i = 0; i < kSpriteCount; ++i)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
        // 64 columns of 20 units fill the 1280 width, and the offsets move each sprite into its
        // cell. Sprite 65 is in column 1, row 1, at x = -610, y = -326.5. The growing z gives each
        // sprite its own depth, so the drawing order is well defined.
        const Vector3f position(-640.0f + 20.0f * float(i % kSpriteColumns) + 10.0f,
                                -360.0f + 22.5f * float(i / kSpriteColumns) + 11.0f, 0.001f * float(i));
        static_cast<Transform*>(object.GetTransform())->SetLocalPosition(position);
        auto* renderer = dynamic_cast<SpriteRenderer*>(object.FindComponentOfExactClass(SpriteRenderer::kClassID));
        renderer->SetSprite(sprite->GetInstanceID());
        // Cycles of 7, 5 and 3 repeat only after 105 sprites. The alpha of 0.75 makes overlaps and
        // drawing order visible.
        const ColorRGBAf tint(float(i % 7) / 6.0f, float(i % 5) / 4.0f, float(i % 3) / 2.0f, 0.75f);
        renderer->SetColor(tint);
        renderer->SetMaterialCount(1);
        // Each sprite gets its own copy of the shared material with the texture set on it, so
        // UseOwnMaterials can choose between one material per sprite and one for all.
        Material* own = Material::CreateWithMaterial(shared, 0);
        own->SetTexture(mainTex, texture);
        materials.push_back(own);
        renderers.push_back(renderer);
        positions.push_back(position);
        // Packs the tint in advance for the straight path, which writes it into its vertices.
        colors.push_back(SpriteVertexColor(tint, kGammaColorSpace));
    }
    UseOwnMaterials(true);
    ready = true;
}

// The scene lives until the process ends: its objects are the engine's and are not torn down.
SpriteScene::~SpriteScene() = default;

// Makes this scene's device the current one and switches its objects on. Calling it on an active
// scene does nothing, so thread ownership is released once per Deactivate.
void SpriteScene::Activate()
{
    if (active)
    {
        return;
    }
    active = true;
    if (realDevice == device.get())
    {
        // A bare device issues GL calls on this thread, so the context must be current here.
        context->MakeCurrent();
    }
    else
    {
        // The client's render thread takes the surface back.
        device->ReleaseThreadOwnership();
    }
    SetGLESPlatform(context);
    SetGfxDevice(device.get());
    SetRealGfxDevice(realDevice);
    // The other device changed the GL state behind this one's caches.
    device->InvalidateState();
    // Declarations of the device layer's own formats belong to the device that made them.
    GetVertexFormatManager()->ClearDeclarationCaches();
    // The cached pointer came from the caches just cleared. Keeping it would hand DrawChunk a
    // stale declaration; QuadDeclaration fetches a new one on next use.
    declaration = nullptr;
    camera->SetEnabled(true);
    for (SpriteRenderer* renderer : renderers)
    {
        renderer->SetEnabled(true);
    }
}

// The reverse of Activate; does nothing on an inactive scene.
void SpriteScene::Deactivate()
{
    if (!active)
    {
        return;
    }
    active = false;
    // Finishes this device's work before the shared context passes to another scene.
    device->FinishRendering();
    camera->SetEnabled(false);
    for (SpriteRenderer* renderer : renderers)
    {
        renderer->SetEnabled(false);
    }
    // Applies the disabling now, so that the next scene's first frame does not pay for removing
    // these renderers.
    UpdatePendingRenderers();
    if (realDevice != device.get())
    {
        // Comes last, after the calls that still need the render thread. It takes the surface from
        // the client's thread, so another scene can make the context current.
        device->AcquireThreadOwnership();
    }
}

// Passing false puts all renderers on the one shared material. The straight path is not affected,
// since it reads the materials list itself.
void SpriteScene::UseOwnMaterials(bool own)
{
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        renderers[i]->SetMaterial(0, PPtr<Material>((own ? materials[i] : shared)->GetInstanceID()));
    }
}

// Leaves the renderers enabled but makes each go through a removal and an addition, which the next
// RenderFrame has to process. Call it only on an active scene, because it would switch an inactive
// scene's sprites on.
void SpriteScene::ToggleRenderers()
{
    for (SpriteRenderer* renderer : renderers)
    {
        renderer->SetEnabled(false);
        renderer->SetEnabled(true);
    }
}

void SpriteScene::RenderFrame()
{
    device->BeginFrame();
    // Runs before the cameras, so renderers enabled or changed since the last frame are drawn in
    // this one.
    UpdatePendingRenderers();
    RenderFrameCameras();
    device->EndFrame();
}

// Draws the same sprites without culling, sorting or batching: one pass setup, one chunk and one
// draw call per sprite, in list order. It sets the viewport, clear and matrices itself, which
// camera rendering would otherwise do.
void SpriteScene::DrawQuadsStraight()
{
    device->BeginFrame();
    const int32_t viewport[4] = {0, 0, kSpriteWidth, kSpriteHeight};
    device->SetViewport(viewport);
    camera->Clear(false);
    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    device->SetProjectionMatrix(camera->GetProjectionMatrix());
    DynamicVBO& vbo = device->GetDynamicVBO();
    const float half = float(kSpriteSize) / 2.0f;
    for (size_t i = 0; i < materials.size(); ++i)
    {
        const ShaderChannelBindings* bindings = materials[i]->SetPass(0, keywords);
        // A pass that cannot be set gives no bindings to draw with, so the sprite is skipped and
        // the rest go on.
        if (bindings == nullptr)
        {
            continue;
        }
        Matrix4x4f world;
        // The corners below are relative to the sprite's centre, so its position goes into the
        // world matrix.
        world.SetTranslate(positions[i]);
        device->SetWorldMatrix(world);
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        // On failure there is no memory to write and no chunk to release, so the loop moves on.
        if (!vbo.GetChunk(sizeof(SpriteBenchVertex), 4, 6, kPrimitiveTriangles, &vertexMemory, &indexMemory))
        {
            continue;
        }
        auto* vertices = static_cast<SpriteBenchVertex*>(vertexMemory);
        const uint32_t color = colors[i];
        vertices[0] = {-half, -half, 0.0f, color, 0.0f, 0.0f};
        vertices[1] = {half, -half, 0.0f, color, 1.0f, 0.0f};
        vertices[2] = {half, half, 0.0f, color, 1.0f, 1.0f};
        vertices[3] = {-half, half, 0.0f, color, 0.0f, 1.0f};
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(indexMemory, quad, sizeof(quad));
        // The counts match what was requested and written. The chunk is released before DrawChunk,
        // when the writes are complete.
        vbo.ReleaseChunk(4, 6);
        vbo.DrawChunk(*bindings, QuadDeclaration());
    }
    device->EndFrame();
}

// Looks the declaration up once and keeps it until Activate clears it. The mask is passed twice
// and both must be the same; it has to describe the fields of SpriteBenchVertex in their order.
VertexDeclaration* SpriteScene::QuadDeclaration()
{
    if (declaration == nullptr)
    {
        declaration = GetVertexFormatManager()->GetVertexFormatForChannelMask(0xD)->GetVertexDeclaration(0xD, nullptr);
    }
    return declaration;
}
