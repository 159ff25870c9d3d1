/*
 * Draws quads at known depths through a real perspective camera and captures the frame and depth
 * textures that camera produces. SetUp builds the shaders and points two file-level pointers at
 * the fixture, because the copy behaviour is created by the engine and has no other link to it.
 * NewDepthCamera then creates the target and the camera, and AddQuads turns pixel rectangles into
 * meshes using that target's width, so the camera comes first. RenderDepthCamera clears the
 * capture and renders, and during that render OnRenderImage fills it again. TearDown cuts the
 * pointers before it releases what they refer to.
 */
#include "Game/Scene/tests/RenderedDepthFixture.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace SceneDepthTesting
{
namespace
{
using SceneEffectReference::Image;
using SpriteBatchTesting::NativeOf;
using SpriteBatchTesting::NewScript;
using SpriteBatchTesting::ScriptOf;
using VorlaEngine::RenderTexture;

// The quads: one colour, or vertical stripes of two counted in target pixels; a shadow-caster pass for
// the depth texture and the opaque render type for the depth-and-normals texture.
constexpr const char* kQuadShader = R"(Shader "Test/Depth Quad" {
Properties {
    _Color ("Colour", Color) = (1,1,1,1)
    _StripeColor ("Stripe colour", Color) = (1,1,1,1)
    _StripeWidth ("Stripe width", Float) = 0
}
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Cull Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_Color]
                Vector 5 [_StripeColor]
                Float 6 [_StripeWidth]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp vec4 _StripeColor;
uniform highp float _StripeWidth;
out lowp vec4 fragColor;
void main() {
    bool stripe = _StripeWidth > 0.0 && mod(floor(gl_FragCoord.x / _StripeWidth), 2.0) == 1.0;
    fragColor = stripe ? _StripeColor : _Color;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
    Pass {
        Tags { "LightMode"="ShadowCaster" }
        Cull Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
}
Fallback Off
})";

// Writes the depth texture's value as 24 bits over red, green and blue, or with `_CopyDepthNormals`
// set copies the depth-and-normals texture's bytes.
constexpr const char* kCopyShader = R"(Shader "Test/Camera Depth Copy" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _CopyDepthNormals ("Copy the depth and normals", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_CopyDepthNormals]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _CameraDepthNormalsTexture;
uniform highp float _CopyDepthNormals;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp uint k = uint(texture(_CameraDepthTexture, xlv_TEXCOORD0).r * 16777215.0 + 0.5);
    highp vec4 depthBytes = vec4(float(k >> 16u), float((k >> 8u) & 255u), float(k & 255u), 255.0) / 255.0;
    fragColor = _CopyDepthNormals > 0.5 ? texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0) : depthBytes;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraDepthNormalsTexture] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
})";

// Where the copy behaviour puts what it reads, and the material it reads the depths with.
RenderedDepth* g_Capture = nullptr;
// Both pointers are set only between SetUp and TearDown; while either is null the behaviour just
// passes the frame on.
VorlaEngine::Material* g_CopyMaterial = nullptr;
// A copy of the camera's mode bits: 1 for the depth texture, 2 for depth and normals, 3 for both.
// It must match what the camera was given, or the copy would sample a texture that this camera did
// not render.
int32_t g_DepthTextureMode = 0;

// The first image effect of the depth camera: reads the frame, the depth texture and the
// depth-and-normals texture the camera rendered, and passes the frame on unchanged.
class CameraDepthCopy : public VorlaEngine::MonoBehaviour
{
public:
    // Runs inside the camera's render, the moment when the depth textures belong to this camera.
    // Each requested texture is drawn into a temporary colour target first, since only colour
    // targets are read back here.
    void OnRenderImage(RenderTexture* source, RenderTexture* destination)
    {
        if (g_Capture != nullptr && g_CopyMaterial != nullptr)
        {
            g_Capture->frame = SceneEffectReference::ReadBack(source);
            const int32_t w = source->get_width();
            const int32_t h = source->get_height();
            auto* copy = NewScript<RenderTexture>();
            // No depth buffer is requested, as the copy pass neither tests nor writes depth.
            RenderTexture::Construct(copy, w, h, 0);
            copy->Create();
            // With the bit clear, the depth image stays as empty as RenderDepthCamera made it.
            if ((g_DepthTextureMode & 1) != 0)
            {
                // Both branches share one material, so each sets the switch itself; otherwise the
                // 1 left by an earlier render would send normals down the depth path.
                g_CopyMaterial->SetFloat(Managed::NewString("_CopyDepthNormals"), 0.0f);
                VorlaEngine::Graphics::Blit(source, copy, g_CopyMaterial);
                const Image packed = SceneEffectReference::ReadBack(copy);
                g_Capture->depth = Image(w, h);
                for (size_t i = 0; i < packed.pixels.size(); ++i)
                {
                    const auto byte = [&](int c)
                    {
                        // A channel comes back as n / 255 in floating point, and the product can
                        // land just beside n, so it is rounded rather than truncated.
                        return std::lround(packed.pixels[i][size_t(c)] * 255.0f);
                    };
                    // Reassembles the 24-bit integer the shader split up, red being the high byte.
                    // Bytes 128, 0, 0 give 128 * 65536 = 8388608, and divided by 16777215 that is
                    // a depth of about 0.5.
                    const float d = float(double(byte(0) * 65536 + byte(1) * 256 + byte(2)) / 16777215.0);
                    g_Capture->depth.pixels[i] = {d, d, d, 1.0f};
                }
            }
            if ((g_DepthTextureMode & 2) != 0)
            {
                g_CopyMaterial->SetFloat(Managed::NewString("_CopyDepthNormals"), 1.0f);
                VorlaEngine::Graphics::Blit(source, copy, g_CopyMaterial);
                g_Capture->depthNormals = SceneEffectReference::ReadBack(copy);
            }
            copy->Release();
        }
        // Stands outside the condition because the next effect, or the target itself, takes its
        // picture from the destination even when nothing is captured.
        VorlaEngine::Graphics::Blit(source, destination);
    }
};

// Registered during static initialisation, so the class is known by the time NewDepthCamera adds
// the script. The method name is the one the engine looks up for image effects.
Managed::Class* const s_CameraDepthCopy =
    Managed::ClassBuilder<CameraDepthCopy>("GameTests.dll", "GameTest", "CameraDepthCopy")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&CameraDepthCopy::OnRenderImage>("OnRenderImage")
        .Register();

::Shader* ShaderOfText(const std::string& text)
{
    // The caller owns the returned shader; TearDown deletes the three made here.
    auto* shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
    CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); });
    // A non-fatal check, since a fatal one cannot be used in a function that returns a value. The
    // shader's name in the message tells which of the three failed.
    EXPECT_TRUE(shader->IsSupported()) << shader->GetName();
    return shader;
}
} // namespace

void RenderedDepthOnMesa::SetUp()
{
    // The base comes first: the device the shaders compile on and the mapper used below are both
    // its work.
    ScreenEffectsOnMesa::SetUp();
    // The camera finds the depth-and-normals shader by its name, through the shader table.
    std::ifstream in(std::filesystem::path(VORLA_BUILTIN_SHADER_DIR) / "Camera-DepthNormalTexture.shader");
    std::stringstream text;
    text << in.rdbuf();
    m_DepthNormalsShader = ShaderOfText(text.str());
    m_Mapper->AddShader(m_DepthNormalsShader->GetInstanceID(), EngineString(m_DepthNormalsShader->GetName()));
    m_QuadShader = ShaderOfText(kQuadShader);
    m_CopyShader = ShaderOfText(kCopyShader);
    m_CopyMaterial = NewScript<VorlaEngine::Material>();
    VorlaEngine::Material::Construct(m_CopyMaterial, ScriptOf<VorlaEngine::Shader>(m_CopyShader));
    g_CopyMaterial = m_CopyMaterial;
    g_Capture = &m_Rendered;
}

void RenderedDepthOnMesa::TearDown()
{
    // Cleared before anything is released, so a copy behaviour that still ran would find no
    // capture to write to.
    g_Capture = nullptr;
    g_CopyMaterial = nullptr;
    g_DepthTextureMode = 0;
    // A test that never called NewDepthCamera has no target.
    if (m_DepthTarget != nullptr)
    {
        m_DepthTarget->Release();
    }
    // The meshes and shaders were created directly by class ID, so the fixture deletes them itself
    // while the base's device still exists.
    for (::Mesh* mesh : m_Meshes)
    {
        DeleteObjectNow(mesh);
    }
    for (::Shader* shader : {m_QuadShader, m_CopyShader, m_DepthNormalsShader})
    {
        DeleteObjectNow(shader);
    }
    ScreenEffectsOnMesa::TearDown();
}

// Call this before AddQuads and RenderDepthCamera, which both depend on the target made here. A
// second call replaces the stored camera and target, and TearDown releases only the latest target.
Vorla::GameObject& RenderedDepthOnMesa::NewDepthCamera(int32_t depthTextureMode, int32_t size)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents("Depth Camera", "Transform", "Camera", nullptr);
    auto& camera = dynamic_cast<::Camera&>(*object.FindComponentOfExactClass(::Camera::kClassID));
    camera.SetOrthographic(false);
    // At 90 degrees half the view's height equals the distance, which is the relation AddQuads
    // uses to place its corners.
    camera.SetFieldOfView(90.0f);
    camera.SetNear(kDepthCameraNear);
    camera.SetFar(kDepthCameraFar);
    camera.SetClearFlags(::Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera.SetCullingMask(1u << kDepthQuadLayer);
    camera.SetDepthTextureMode(depthTextureMode);
    // Kept in step with the camera's own mode for the copy behaviour.
    g_DepthTextureMode = depthTextureMode;
    m_DepthTarget = NewScript<RenderTexture>();
    RenderTexture::Construct(m_DepthTarget, size, size, 24);
    m_DepthTarget->Create();
    m_DepthCamera = ScriptOf<VorlaEngine::Camera>(&camera);
    m_DepthCamera->set_targetTexture(m_DepthTarget);
    AddScript<CameraDepthCopy>(object);
    return object;
}

void RenderedDepthOnMesa::AddQuads(const std::vector<DepthQuad>& quads)
{
    // The fallback equals NewDepthCamera's default size. Quads added before a camera of another
    // size would cover the wrong pixels.
    const int32_t size = m_DepthTarget != nullptr ? m_DepthTarget->get_width() : 32;
    for (const DepthQuad& quad : quads)
    {
        // At distance z the 90-degree view spans -z to z across and up.
        const float z = quad.linear * kDepthCameraFar;
        // Maps a pixel to -1..1 and scales it by the distance, which the perspective divide
        // undoes. With size 32 and linear 0.8, z is 8 and pixel 24 gives (24 / 16 - 1) * 8 = 4; 4
        // / 8 projects back to 0.5, which is pixel 24. To lie between the planes, linear must be
        // within 0.5 to 1.
        const auto across = [&](float pixel)
        {
            return (pixel / (0.5f * float(size)) - 1.0f) * z;
        };
        const Vector3f corners[4] = {
            Vector3f(across(quad.x0), across(quad.y0), z), Vector3f(across(quad.x1), across(quad.y0), z),
            Vector3f(across(quad.x1), across(quad.y1), z), Vector3f(across(quad.x0), across(quad.y1), z)};
        auto* mesh = static_cast<::Mesh*>(CreateObjectByClassID(::Mesh::kClassID, 0, kMemBaseObject));
        m_Meshes.push_back(mesh);
        mesh->SetVertices(corners, 4);
        // The normal channel has to be part of the vertex layout before a pointer to it can be
        // taken.
        mesh->SetVertexCountAndChannels(4, mesh->GetChannelMask() | ChannelBit(kShaderChannelNormal));
        // The camera looks along +z in the world and along -z in view space.
        const Vector3f normal(quad.normal.x, quad.normal.y, -quad.normal.z);
        MeshChannelPointer normals = mesh->GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
        for (uint32_t v = 0; v < 4; ++v)
        {
            // The channels may be interleaved, so each normal is placed by the stride rather than
            // as a packed array.
            std::memcpy(normals.pointer + size_t(v) * normals.stride, &normal, sizeof(Vector3f));
        }
        // Wound clockwise as the camera sees them, the side the depth-and-normals pass keeps.
        const uint16_t triangles[6] = {0, 2, 1, 0, 3, 2};
        mesh->SetTriangles(triangles, 6, 0, kMeshTopologyTriangles);
        // Culling works from the bounds, so they have to enclose the new corners.
        mesh->RecalculateBounds();

        Vorla::GameObject& object =
            CreateGameObjectWithComponents("Depth Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        object.SetLayer(kDepthQuadLayer);
        dynamic_cast<MeshFilter&>(*object.FindComponentOfExactClass(MeshFilter::kClassID))
            .SetSharedMesh(PPtr<::Mesh>(mesh->GetInstanceID()));
        // Each quad has its own material because its colours and stripe width differ from the
        // others'. A stripe width of 0 leaves the quad in one colour.
        auto* material = NewScript<VorlaEngine::Material>();
        VorlaEngine::Material::Construct(material, ScriptOf<VorlaEngine::Shader>(m_QuadShader));
        material->SetColor(Managed::NewString("_Color"), quad.colour);
        material->SetColor(Managed::NewString("_StripeColor"), quad.stripe);
        material->SetFloat(Managed::NewString("_StripeWidth"), quad.stripeWidth);
        ScriptOf<VorlaEngine::GameObject>(&object)->GetComponent<VorlaEngine::MeshRenderer>()->set_material(material);
    }
}

Image RenderedDepthOnMesa::RenderDepthCamera(uint32_t renderFlags)
{
    // Starts from an empty capture, so the width check below cannot pass on the images of an
    // earlier render.
    m_Rendered = RenderedDepth();
    auto& camera = dynamic_cast<::Camera&>(*NativeOf(m_DepthCamera));
    CaptureReports([&] { camera.StandaloneRender(renderFlags, nullptr, ""); });
    EXPECT_EQ(m_Rendered.frame.width, m_DepthTarget->get_width()) << "the copy behaviour ran";
    // This is the picture after the whole effect chain, whereas the captured frame is the one
    // before it.
    return SceneEffectReference::ReadBack(m_DepthTarget);
}
} // namespace SceneDepthTesting
