/*
 * Builds the surroundings that GUI styles need to draw in a test, and measures what was drawn.
 * SetUp installs a recording device, makes three one-pass shaders and publishes them as built-in
 * resources through a resolver that reads their IDs from variables in this namespace; TearDown
 * takes it all down again. The device notes the view and clip matrices together with the number of
 * chunks drawn so far, so a test can find the matrices for a chunk and pass them to ChunkExtent.
 */
#include "Runtime/IMGUI/tests/GUIDrawingTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIDrawing.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace IMGUITest
{
namespace
{
// The resolver is a plain function pointer with no data of its own, so SetUp hands it the shader
// IDs through these variables.
InstanceID g_TextureShader = 0;
InstanceID g_TextShader = 0;
InstanceID g_ErrorShader = 0;

// The case values must match the IDs registered in SetUp; an ID that is not listed gives 0,
// meaning no object.
InstanceID ResolveGUIShaders(const char*, int64_t localID)
{
    switch (localID)
    {
        case 17:
            return g_ErrorShader;
        case 9000:
            return g_TextureShader;
        case 9001:
            return g_TextShader;
        default:
            return 0;
    }
}

constexpr const char* kOnePassGUIShader =
    "Shader \"Test/%s\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} _Color (\"Tint\", Color) = "
    "(1, 1, 1, 1) } SubShader { Pass { } } }";

// The name only fills the quoted shader name, for example "Test/GUIText". It has to be short: text
// past 255 characters is cut off, and the closing braces would go first.
ObjectPtr<Shader> MakeShader(const char* name)
{
    ObjectPtr<Shader> shader = MakeObject<Shader>();
    char text[256];
    std::snprintf(text, sizeof(text), kOnePassGUIShader, name);
    shader->SetScript(EngineString(text));
    return shader;
}

// Writes four bytes, one opaque white texel, which fits only the RGBA format that MakeTexture asks
// for.
void FillWhite(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    std::memset(texel, 255, 4);
}
} // namespace

void GUIRecordingDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    // The chunk count so far is also the index of the next chunk. The clip matrix is sampled here
    // too, so it must be set before the view matrix to be recorded with it.
    views.push_back(
        ViewEntry{GetDrawnChunks().size(), matrix, GetBuiltinValues().matrices[kBuiltinMatrixGUIClipTexture]});
    ShaderTestBuilder::ShaderTestDevice::SetViewMatrix(matrix);
}

Matrix4x4f GUIRecordingDevice::ViewOfChunk(size_t index) const
{
    Matrix4x4f found;
    found.SetIdentity();
    for (const ViewEntry& entry : views)
    {
        // The last matching entry wins. With entries at counts 0 and 2, chunk 1 takes the first
        // and chunk 2 the second.
        if (entry.chunksBefore <= index)
        {
            found = entry.view;
        }
    }
    return found;
}

Matrix4x4f GUIRecordingDevice::ClipOfChunk(size_t index) const
{
    Matrix4x4f found;
    found.SetIdentity();
    for (const ViewEntry& entry : views)
    {
        if (entry.chunksBefore <= index)
        {
            found = entry.clip;
        }
    }
    return found;
}

namespace
{
// Expects the position as three floats at the start of each vertex; memcpy avoids relying on the
// alignment of the bytes. The result is left, top, width and height. With no vertices the start
// values remain and the width and height are negative.
Rectf Extent(const uint8_t* vertices, size_t count, size_t stride, const Matrix4x4f& matrix)
{
    float left = 1e9f;
    float right = -1e9f;
    float top = 1e9f;
    float bottom = -1e9f;
    for (size_t i = 0; i < count; ++i)
    {
        Vector3f local;
        std::memcpy(&local, vertices + i * stride, sizeof(local));
        const Vector3f point = matrix.MultiplyPoint3(local);
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    return Rectf(left, top, right - left, bottom - top);
}
} // namespace

Rectf ChunkExtent(const TestDynamicChunk& chunk, const Matrix4x4f& matrix)
{
    return Extent(chunk.vertices.data(), chunk.vertexCount, chunk.stride, matrix);
}

Rectf BuffersExtent(const TestDrawnBuffers& drawn)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    // A stride of zero means nothing to count and must not be divided by.
    const size_t count = drawn.stride != 0 ? drawn.vertices.size() / drawn.stride : 0;
    return Extent(drawn.vertices.data(), count, drawn.stride, identity);
}

void GUIDrawingTest::SetUp()
{
    GUITest::SetUp();
    ownDevice = std::make_unique<GUIRecordingDevice>();
    device = ownDevice.get();
    InitializeTextRenderingModule();
    TextRenderingPrivate::FlushTextMeshGenerators();
    errorShader = MakeShader("GUIError");
    textureShader = MakeShader("GUITexture");
    textShader = MakeShader("GUIText");
    // The IDs have to be stored before a built-in shader is looked up, or the resolver would
    // return 0 or the ID of an earlier test's shader.
    g_ErrorShader = errorShader->GetInstanceID();
    g_TextureShader = textureShader->GetInstanceID();
    g_TextShader = textShader->GetInstanceID();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    resources.Clear();
    resources.SetResolver(&ResolveGUIShaders);
    resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
    resources.RegisterResource(9000, "Internal-GUITextureClip.shader", "Shader");
    resources.RegisterResource(9001, "Internal-GUITextureClipText.shader", "Shader");
    resources.SortEntries();
    resources.MarkInitialized(true);
    font = LayoutTest::MakeFixedFont();
    SetGUIDefaultFont(font.get());
    GUIState& state = GetGUIState();
    // Opens the root clip outside a dispatch; TearDown closes it with the matching End.
    state.GetClipState().Begin(state.GetCurrentEvent());
}

void GUIDrawingTest::TearDown()
{
    GUIState& state = GetGUIState();
    state.GetClipState().End(state.GetCurrentEvent());
    ResetGUIDrawingForTests();
    ResetGUIDefaultsForTests();
    TextRenderingPrivate::FlushTextMeshGenerators();
    for (Texture2D* texture : textures)
    {
        DeleteObjectNow(texture);
    }
    textures.clear();
    GetBuiltinResourceManager().Clear();
    // Without this, later lookups would still be answered with the IDs of shaders released just
    // below.
    GetBuiltinResourceManager().SetResolver(nullptr);
    font = ObjectPtr<TextRenderingPrivate::Font>();
    textureShader = ObjectPtr<Shader>();
    textShader = ObjectPtr<Shader>();
    errorShader = ObjectPtr<Shader>();
    CleanupTextRenderingModule();
    Shader::CleanupPrismark();
    GUITest::TearDown();
    // Cleared along with its owner. The device goes last, after the textures, the shaders and the
    // base fixture.
    device = nullptr;
    ownDevice.reset();
}

Texture2D* GUIDrawingTest::MakeTexture(int32_t width, int32_t height)
{
    constexpr int32_t kFormatRGBA32 = 4;
    Texture2D* texture = CreateBuiltinTexture2D("GUITestImage", width, height, kFormatRGBA32, &FillWhite, 0, false);
    // Remembered so that TearDown can delete it; tests must not delete it themselves.
    textures.push_back(texture);
    return texture;
}

GUIContent GUIDrawingTest::Content(const char* text, InstanceID image)
{
    GUIContent content;
    // The conversion makes an owned copy, so the content does not depend on the caller's text.
    content.text = UTF16String(text);
    content.image = image;
    return content;
}
} // namespace IMGUITest
