// The depth-driven image effects on the OpenGL ES 3 device over Mesa. Each scene is two quads side by
// side at known depths (the left one nearer), the image striped so that a blur shows: painted into the
// depth textures, or drawn by a camera into its own and read back. The 32 x 32 cases compare the depth
// of field, the scatter disc blur, the tilt shift, the sun shafts and the edge modes with CPU
// references of their passes, and so do the fog and the crease shading.
#include "Game/Scene/Effects/DepthOfField34.h"
#include "Game/Scene/Effects/DepthOfFieldScatter.h"
#include "Game/Scene/Effects/EdgeDetectEffectNormals.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/GlobalFog.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/Scene/Effects/SunShafts.h"
#include "Game/Scene/Effects/TiltShiftHdr.h"
#include "Game/Scene/tests/EffectReference.h"
#include "Game/Scene/tests/RenderedDepthFixture.h"
#include "Game/SpriteBatch/tests/ScreenEffectsFixture.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
using namespace SpriteBatchTesting;
using namespace Game::Scene;
using namespace SceneDepthTesting;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector3;

// Linear 0..1 depth is 1 / (2 - d) for a stored depth d: the left quad, the right one.
constexpr float kNearQuad = 0.6f;
constexpr float kFarQuad = 0.95f;
// The first column of the far quad in the full-size pictures. The 32 x 32 cases split at column 16
// instead.
constexpr int32_t kSplit = kWidth / 2;

// The inverse of LinearOf, rounded to the 8 bits a texture channel holds. For 0.6 it gives 2 - 1 /
// 0.6 = 0.3333, exactly 85 / 255. For 0.95 it gives 0.9474, which rounds to 242 / 255 = 0.9490 and
// reads back as 0.9515. A linear depth below 0.5 would come out negative, so the painted depths
// stay at 0.5 or above.
float StoredDepth(float linear)
{
    return std::round((2.0f - 1.0f / linear) * 255.0f) / 255.0f;
}

// Turns a stored depth back into a linear one: a stored 0 reads as 0.5 and a stored 1 as 1.0. This
// is the same curve that SetUp's _ZBufferParams give the shaders.
float LinearOf(float stored)
{
    return 1.0f / (2.0f - stored);
}

// Fixture for both kinds of scene: depths painted into textures, with an effect called directly on
// the main camera, and depths drawn by the depth camera, with the effect run as part of its frame.
// It also keeps what the CPU references need, namely the stored depths, the effects' settings and
// the fog's rays.
class SceneDepthDrivenEffectsOnMesa : public RenderedDepthOnMesa
{
protected:
    // Sets _ZBufferParams to -1 and 2, which makes the shaders' linear depth 1 / (2 - d), and
    // paints the two quads as the default depth. A test that needs another size or shape calls
    // SetDepth again.
    void SetUp() override
    {
        RenderedDepthOnMesa::SetUp();
        VorlaEngine::Shader::SetGlobalVector(Managed::NewString("_ZBufferParams"),
                                             VorlaEngine::Vector4(-1.0f, 2.0f, 0.0f, 0.0f));
        SetDepth([](int32_t x, int32_t) { return x < kSplit ? kNearQuad : kFarQuad; });
    }

    // Shader globals outlive a test, so both depth textures are unset before the base class takes
    // down the device and its textures.
    void TearDown() override
    {
        VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthTexture"), nullptr);
        VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthNormalsTexture"), nullptr);
        RenderedDepthOnMesa::TearDown();
    }

    // The depth texture and the depth-and-normals texture (facing the camera, or turned by `normalX` in
    // its first component) of the linear depths, at w x h; their stored values are kept for references.
    void SetDepth(const std::function<float(int32_t, int32_t)>& linear, int32_t w = kWidth, int32_t h = kHeight,
                  const std::function<float(int32_t, int32_t)>& normalX = nullptr)
    {
        VorlaEngine::Texture2D* depth = NewTexture(w, h, "Depth");
        VorlaEngine::Texture2D* depthNormals = NewTexture(w, h, "Depth Normals");
        // Holds linear depths as the shaders will see them, after the trip through 8 bits, so the
        // references carry the same rounding error as the effects.
        m_Depth.assign(size_t(w) * size_t(h), 0.0f);
        m_StoredDepth = SceneEffectReference::Image(w, h);
        m_StoredDepthNormals = SceneEffectReference::Image(w, h);
        // Rounds a channel as an 8-bit texture does, so the reference copy equals what the shader
        // samples.
        const auto eightBits = [](float v)
        {
            return std::round(v * 255.0f) / 255.0f;
        };
        for (int32_t y = 0; y < h; ++y)
        {
            for (int32_t x = 0; x < w; ++x)
            {
                const float stored = StoredDepth(linear(x, y));
                m_Depth[size_t(y) * size_t(w) + size_t(x)] = LinearOf(stored);
                depth->SetPixel(x, y, Color(stored, stored, stored, 1.0f));
                m_StoredDepth.At(x, y) = {stored, stored, stored, 1.0f};
                // Splits the linear depth over two channels: the whole steps of 1/255 in blue and
                // the remainder in alpha. 0.95 * 255 = 242.25 gives 242 / 255 in blue and 0.25 in
                // alpha. Blue plus alpha / 255 restores the depth, finer than one 8-bit channel
                // could hold it.
                const float scaled = linear(x, y) * 255.0f;
                const Color encoded(normalX ? normalX(x, y) : 0.5f, 0.5f, std::floor(scaled) / 255.0f,
                                    scaled - std::floor(scaled));
                depthNormals->SetPixel(x, y, encoded);
                m_StoredDepthNormals.At(x, y) = {eightBits(encoded.r), eightBits(encoded.g), eightBits(encoded.b),
                                                 eightBits(encoded.a)};
            }
        }
        // Point sampling keeps a lookup at the border from returning a depth between the two
        // quads, where nothing lies. It matters even more for the packed depth, whose two channels
        // do not average to a valid value. Clamping stops lookups past one side from reading the
        // other.
        for (VorlaEngine::Texture2D* texture : {depth, depthNormals})
        {
            texture->Apply();
            texture->set_filterMode(VorlaEngine::FilterMode::Point);
            texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
        }
        VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthTexture"), depth);
        VorlaEngine::Shader::SetGlobalTexture(Managed::NewString("_CameraDepthNormalsTexture"), depthNormals);
    }

    // Rows are indexed by kWidth, so this holds for depths painted at full width. After a 32 x 32
    // SetDepth the tests use m_StoredDepth instead.
    float DepthAt(int32_t x, int32_t y) const { return m_Depth[size_t(y) * size_t(kWidth) + size_t(x)]; }

    // Makes an effect's shader and reports one that is missing or unsupported by name. It uses
    // EXPECT because gtest's ASSERT cannot return from a function with a result; the tests' later
    // checks that the effect stayed enabled are what stop them.
    static VorlaEngine::Shader* Scene(const char* name)
    {
        VorlaEngine::Shader* shader = MakeSceneShader(name);
        EXPECT_TRUE(shader != nullptr && shader->get_isSupported()) << name;
        return shader;
    }

    // Adds the component to the main camera's native object. The component stays there until
    // removed, so tests that make a new one for each case turn the old one off and destroy it
    // first.
    template <class T>
    T* OnTheCamera()
    {
        auto* camera = static_cast<Vorla::GameObject*>(NativeOf(m_MainCamera->get_gameObject()));
        return AddScript<T>(*camera);
    }

    VorlaEngine::Camera* View() { return m_MainCamera->Camera; }

    // The painted depth stands for a perspective camera's; the fog and the depth of field hand a flat
    // camera's picture on unchanged.
    void SeeInPerspective() { dynamic_cast<::Camera&>(*NativeOf(View())).SetOrthographic(false); }

    // The world distance of the plane at linear depth `depth01`, as the effects' focus takes it.
    float FocusAt(float depth01)
    {
        // Linear depth is taken as the fraction of the way from the near plane to the far one:
        // with planes at 1 and 11, a depth of 0.6 lies at 1 + 0.6 * 10 = 7.
        const float near = View()->get_nearClipPlane();
        return near + depth01 * (View()->get_farClipPlane() - near);
    }

    // Vertical stripes four pixels wide, dark red and light blue.
    RenderTexture* Stripes()
    {
        // Columns 0 to 3 are dark red, 4 to 7 light blue, and so on. The stripes differ most in
        // blue, 0.1 against 0.9.
        return Painted(kWidth, kHeight,
                       [](int32_t x, int32_t)
                       { return (x / 4) % 2 == 0 ? Color(0.6f, 0.1f, 0.1f, 1) : Color(0.2f, 0.5f, 0.9f, 1); });
    }

    // The largest brightness less the smallest over a row's pixels from x0 to x1.
    static int Contrast(const Image& image, int32_t x0, int32_t x1, int32_t y)
    {
        // Starts from the extremes of Brightness, which sums three 8-bit channels and so reaches 3
        // * 255 = 765. The range is half open and must hold at least one pixel, or the result is
        // -765.
        int low = 765;
        int high = 0;
        for (int32_t x = x0; x < x1; ++x)
        {
            low = std::min(low, image.Brightness(x, y));
            high = std::max(high, image.Brightness(x, y));
        }
        return high - low;
    }

    // The pixels of the region that differ from the original's by more than `tolerance` in a channel.
    static int Changed(const Image& a, const Image& b, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int tolerance)
    {
        int count = 0;
        for (int32_t y = y0; y < y1; ++y)
        {
            for (int32_t x = x0; x < x1; ++x)
            {
                const Rgb& p = a.At(x, y);
                const Rgb& q = b.At(x, y);
                // Adds a single truth value for each pixel, so one that differs in several
                // channels still counts once. The region excludes x1 and y1.
                count += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                         std::abs(p.b - q.b) > tolerance;
            }
        }
        return count;
    }

    // Turns an 8-bit picture into the references' 0..1 floats. Rgb has no alpha, so alpha is set
    // to 1.
    static SceneEffectReference::Image ToReference(const Image& image)
    {
        SceneEffectReference::Image out(image.width, image.height);
        for (int32_t y = 0; y < image.height; ++y)
        {
            for (int32_t x = 0; x < image.width; ++x)
            {
                const Rgb& p = image.At(x, y);
                out.At(x, y) = {float(p.r) / 255.0f, float(p.g) / 255.0f, float(p.b) / 255.0f, 1.0f};
            }
        }
        return out;
    }

    // The largest channel difference, in 1/255 steps.
    static int LargestDifference(const Image& image, SceneEffectReference::Image& reference)
    {
        int largest = 0;
        for (int32_t y = 0; y < image.height; ++y)
        {
            for (int32_t x = 0; x < image.width; ++x)
            {
                const Rgb& p = image.At(x, y);
                const SceneEffectReference::Rgba& q = reference.At(x, y);
                // The reference is rounded to 8 bits before the comparison, so a difference of 1
                // is one step of the drawn picture. Alpha is left out.
                for (const auto& [mine, theirs] : {std::pair{p.r, q[0]}, std::pair{p.g, q[1]}, std::pair{p.b, q[2]}})
                {
                    largest = std::max(largest, std::abs(mine - int(std::lround(theirs * 255.0f))));
                }
            }
        }
        return largest;
    }

    // The depth camera's scene: two quads striped as Stripes, the near one over the left half, the far
    // one behind it over the whole view.
    static std::vector<DepthQuad> StripedQuads(float stripeWidth)
    {
        // The far quad is copied from the near one and widened to all 32 columns. It keeps the
        // stripes, so the pattern runs on across the border, and the depth test is what leaves the
        // near quad visible on the left.
        DepthQuad nearQuad = FlatQuad(0, 0, 16, 32, kNearQuad, Color(0.6f, 0.1f, 0.1f, 1));
        nearQuad.stripe = Color(0.2f, 0.5f, 0.9f, 1);
        nearQuad.stripeWidth = stripeWidth;
        DepthQuad farQuad = nearQuad;
        farQuad.x1 = 32.0f;
        farQuad.linear = kFarQuad;
        return {nearQuad, farQuad};
    }

    // The linear depth the camera rendered at a pixel, as the effects read it.
    float RenderedLinear(int32_t x, int32_t y) const { return LinearOf(Rendered().depth.At(x, y)[0]); }

    // The world distance the effects' focus takes for linear depth `depth01` of the depth camera.
    static float DepthCameraFocusAt(float depth01)
    {
        // The same mapping as FocusAt, with the planes of the depth camera in place of the main
        // camera's.
        return kDepthCameraNear + depth01 * (kDepthCameraFar - kDepthCameraNear);
    }

    // The depth of field's cases over the two quads, background only and with the foreground: the
    // columns of row 16 that stay sharp and those whose stripes spread.
    struct DepthOfFieldCase
    {
        const char* what;
        // 1 blurs the background alone; 2 blurs the foreground as well, which
        // DepthOfFieldSettingsOf passes on to the reference.
        int32_t quality;
        float focus;
        // Column ranges are half open and keep clear of the border at column 16, where the two
        // quads mix.
        int32_t sharpFrom;
        int32_t sharpTo;
        int32_t blurredFrom;
        int32_t blurredTo;
    };

    // In the second case the sharp range starts only at column 27, eleven past the border, because
    // the blurred near quad spreads over the edge of the focal one.
    static constexpr DepthOfFieldCase kDepthOfFieldCases[] = {
        {"the background behind the near quad", 1, kNearQuad, 2, 14, 20, 30},
        {"the foreground before the far quad", 2, kFarQuad, 27, 31, 2, 14},
    };

    // The reference's settings from what the effect holds after a frame; `range` is the camera's far
    // less near plane.
    static SceneEffectReference::DepthOfFieldSettings DepthOfFieldSettingsOf(const DepthOfField34& dof, float range)
    {
        // The curve is packed as the reference takes it: the inverse of both focal curves, half
        // the focal size as a fraction of the depth range, and the focal distance. A focal size of
        // 2 over a range of 10 gives 2 / 10 * 0.5 = 0.1.
        SceneEffectReference::DepthOfFieldSettings settings;
        settings.curve = {1.0f / dof.focalStartCurve, 1.0f / dof.focalEndCurve, dof.focalSize / range * 0.5f,
                          dof.focalDistance01};
        settings.spread = dof.maxBlurSpread;
        settings.foreground = dof.quality == 2;
        settings.extrude = dof.foregroundBlurExtrude;
        return settings;
    }

    // Checks the drawn picture on its own, so that an effect and a reference sharing one mistake
    // do not pass unseen. It reads blue along the middle row, the channel in which the stripes
    // differ most.
    static void ExpectFocalQuadKeptAndOtherSpread(const SceneEffectReference::Image& drawn,
                                                  const SceneEffectReference::Image& image, const DepthOfFieldCase& c)
    {
        for (int32_t x = c.sharpFrom; x < c.sharpTo; ++x)
        {
            EXPECT_LE(std::abs(drawn.At(x, 16)[2] - image.At(x, 16)[2]), 2.0f / 255.0f) << "the focal quad at " << x;
        }
        // The limits start inverted, so the first pixel sets both.
        float low = 1.0f;
        float high = 0.0f;
        for (int32_t x = c.blurredFrom; x < c.blurredTo; ++x)
        {
            low = std::min(low, drawn.At(x, 16)[2]);
            high = std::max(high, drawn.At(x, 16)[2]);
        }
        // Unblurred stripes differ by 0.8 in blue; the blur must bring that below half, 0.4.
        EXPECT_LT(high - low, 0.5f * (0.9f - 0.1f)) << "the other quad's stripes spread";
    }

    // The scatter disc blur's cases: low and high resolution, and the blur amount shown.
    struct ScatterCase
    {
        const char* what;
        bool high;
        bool visualize;
    };

    // The focus is shown at low resolution alone, the third combination; visualize replaces the
    // picture, so its case skips the check on the focal quad.
    static constexpr ScatterCase kScatterCases[] = {
        {"low resolution", false, false}, {"high resolution", true, false}, {"the focus shown", false, true}};

    // The focal quad's pixels away from the border stay as they were; the far quad's stripes spread.
    static void ExpectScatterKeepsTheFocalQuad(const SceneEffectReference::Image& drawn,
                                               const SceneEffectReference::Image& image)
    {
        // Columns 2 to 11 lie well inside the near quad, away from both the picture's edge and the
        // border at column 16.
        for (int32_t x = 2; x < 12; ++x)
        {
            EXPECT_LE(std::abs(drawn.At(x, 16)[2] - image.At(x, 16)[2]), 2.0f / 255.0f) << "the focal quad at " << x;
        }
        // Made for stripes two pixels wide: columns 24 and 26 lie in neighbouring stripes, 0.1 and
        // 0.9 in blue, so an unblurred picture would differ by 0.8 where less than 0.4 is allowed.
        EXPECT_LT(std::abs(drawn.At(24, 16)[2] - drawn.At(26, 16)[2]), 0.5f * (0.9f - 0.1f)) << "the far quad spreads";
    }

    // Copies the effect's settings for the reference. Call it after a frame: focalDistance01 is
    // worked out by the effect from focalLength, not set by the tests.
    static SceneEffectReference::ScatterSettings ScatterSettingsOf(const DepthOfFieldScatter& dof)
    {
        SceneEffectReference::ScatterSettings settings;
        settings.focalSize = dof.focalSize;
        settings.aperture = dof.aperture;
        settings.focalDistance01 = dof.focalDistance01;
        settings.maxBlurSize = dof.maxBlurSize;
        settings.high = dof.highResolution;
        settings.visualize = dof.visualizeFocus;
        return settings;
    }

    // The rays the fog rebuilds world positions along: towards the far corners of `camera`'s view, each
    // as long as the distance to a far corner.
    struct FogFrustum
    {
        Vector3 topLeft;
        Vector3 topRight;
        Vector3 bottomLeft;
        Vector3 bottomRight;
        Vector3 position;
        // The length shared by the four rays. Multiplied by a linear depth, a ray gives the offset
        // from the camera to the pixel's point in the world.
        float scale = 0.0f;
    };

    // Rebuilds the rays on the CPU from the camera's planes, field of view and aspect. It needs a
    // perspective camera, as the field of view says nothing about a flat one.
    static FogFrustum FrustumOf(VorlaEngine::Camera* camera)
    {
        VorlaEngine::Transform* transform = camera->get_transform();
        const float near = camera->get_nearClipPlane();
        const float far = camera->get_farClipPlane();
        // The tangent of half the vertical field of view, turned from degrees to radians. Times
        // the near distance it is half the near plane's height; times the aspect as well, half its
        // width.
        const float t = std::tan(camera->get_fieldOfView() * 0.5f * 3.14159265f / 180.0f);
        const Vector3 toRight = transform->get_right() * (near * t * camera->get_aspect());
        const Vector3 toTop = transform->get_up() * (near * t);
        const Vector3 n = transform->get_forward() * near;
        FogFrustum frustum;
        // The distance to a corner of the near plane, scaled by far / near, is the distance to the
        // matching far corner. With planes at 1 and 10 and a near corner 1.5 away, the far corner
        // is 15 away. By symmetry one corner serves for all four.
        frustum.scale = Vector3::Magnitude(n - toRight + toTop) * far / near;
        const auto corner = [&](const Vector3& v)
        {
            return Vector3::Normalize(v) * frustum.scale;
        };
        frustum.topLeft = corner(n - toRight + toTop);
        frustum.topRight = corner(n + toRight + toTop);
        frustum.bottomLeft = corner(n - toRight - toTop);
        frustum.bottomRight = corner(n + toRight - toTop);
        frustum.position = transform->get_position();
        return frustum;
    }

    // Partial fog on both quads: the distance fog starts halfway along the rays, the height fog at the
    // camera's height.
    static void SetPartialFog(GlobalFog* fog, const FogFrustum& frustum)
    {
        // Starting at half the ray length, the fog covers the other half of the range, so the two
        // quads take clearly different amounts.
        fog->startDistance = frustum.scale * 0.5f;
        // The effect's density counts in hundredths, hence the 100. What is left is 2 / (scale -
        // start), so the exponent reaches -2 at the end of the range and the fog 1 - e^-2, about
        // 0.86: strong, but short of full cover, where differences would no longer show.
        fog->globalDensity = 100.0f * 2.0f / (frustum.scale - fog->startDistance);
        // At the camera's height the horizon divides the picture: points below it take the full
        // height factor, and points above it less and less.
        fog->height = frustum.position.y;
        fog->heightScale = 2.0f;
        // FogReference repeats these three numbers when it blends, so the two must be changed
        // together.
        fog->globalFogColor = Color(0.9f, 0.6f, 0.3f, 1.0f);
    }

    // The fog of `fog`'s mode over `image`, each pixel's world position rebuilt from the rays at its
    // linear depth.
    static SceneEffectReference::Image FogReference(const GlobalFog& fog, const FogFrustum& frustum,
                                                    const SceneEffectReference::Image& image,
                                                    const std::function<float(int32_t, int32_t)>& linear)
    {
        const float density = fog.globalDensity * 0.01f;
        // The height factor is 1 at or below fog.height and falls off above it: with a height
        // scale of 2, a point 2 units up has e^-1, about 0.37, and one 4 units up e^-4, about
        // 0.02.
        const auto heightFog = [&](float h)
        {
            const float above = std::max(0.0f, (h - fog.height) / fog.heightScale);
            return std::exp(-above * above);
        };
        SceneEffectReference::Image reference(image.width, image.height);
        for (int32_t y = 0; y < image.height; ++y)
        {
            for (int32_t x = 0; x < image.width; ++x)
            {
                // Samples at pixel centres, as the rasteriser does; without the half pixel each
                // ray would be slightly off.
                const float u = (float(x) + 0.5f) / float(image.width);
                const float v = (float(y) + 0.5f) / float(image.height);
                // Blends the corner rays across the picture, with v = 0 at the bottom row. The
                // blended ray is not normalised again, since depth measured along the view axis
                // needs this plain interpolation.
                const Vector3 ray = (frustum.bottomLeft * (1.0f - u) + frustum.bottomRight * u) * (1.0f - v) +
                                    (frustum.topLeft * (1.0f - u) + frustum.topRight * u) * v;
                const Vector3 camDir = ray * linear(x, y);
                const Vector3 world = frustum.position + camDir;
                // The distance travelled past the start, limited to the fog's range. With the
                // start at half of `scale`, a point at 0.75 * scale gives 0.75 / 0.5 - 1 = 0.5,
                // times 0.5 * scale = 0.25 * scale, which is its true distance beyond the start.
                // Nearer points give 0.
                const float distance = std::clamp(Vector3::Magnitude(camDir) / fog.startDistance - 1.0f, 0.0f, 1.0f) *
                                       (frustum.scale - fog.startDistance);
                const float distanceFog = 1.0f - std::exp(-density * distance);
                // Mode 0 combines distance with height in the world, 1 is height alone, 2 distance
                // alone, and the last combines distance with height relative to the camera, which
                // is why it takes camDir.y and not world.y.
                const float amount = fog.fogMode == 0   ? distanceFog * heightFog(world.y)
                                     : fog.fogMode == 1 ? heightFog(world.y)
                                     : fog.fogMode == 2 ? distanceFog
                                                        : distanceFog * heightFog(camDir.y);
                const SceneEffectReference::Rgba& c = image.At(x, y);
                reference.At(x, y) = {c[0] + (0.9f - c[0]) * amount, c[1] + (0.6f - c[1]) * amount,
                                      c[2] + (0.3f - c[2]) * amount, 1.0f};
            }
        }
        return reference;
    }

    // Linear depths row by row from y = 0, read back from their 8-bit form; DepthAt reads them.
    std::vector<float> m_Depth;
    // The two textures' contents in stored form. The references decode them themselves, so they
    // must not be given linear depths.
    SceneEffectReference::Image m_StoredDepth;
    SceneEffectReference::Image m_StoredDepthNormals;
};

TEST_F(SceneDepthDrivenEffectsOnMesa, DepthOfFieldKeepsTheFocalQuadAndBlursTheOther)
{
    struct Case
    {
        const char* what;
        int32_t quality;
        float focus;
        int32_t sharpFrom;
        int32_t sharpTo;
        int32_t blurredFrom;
        int32_t blurredTo;
    };

    // The ranges stay 12 columns from the border and 8 from the sides, so neither the spread of
    // the blur nor clamped lookups at the picture's edge disturb them.
    const Case cases[] = {
        {"the background behind the near quad", 1, kNearQuad, 8, kSplit - 12, kSplit + 12, kWidth - 8},
        {"the foreground before the far quad", 2, kFarQuad, kSplit + 12, kWidth - 8, 8, kSplit - 12},
    };
    // Needed first: with a flat camera the effect passes the picture on unchanged and nothing
    // would blur.
    SeeInPerspective();
    RenderTexture* source = Stripes();
    const Image original = Read(source);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* dof = OnTheCamera<DepthOfField34>();
        dof->dofShader = Scene(EffectNames::kDepthOfFieldShader);
        dof->dofBlurShader = Scene(EffectNames::kDepthOfFieldBlurShader);
        dof->quality = c.quality;
        dof->resolution = int32_t(DepthOfField34::DofResolution::Medium);
        dof->focalPoint = FocusAt(c.focus);
        dof->maxBlurSpread = 3.0f;
        RenderTexture* work = Stripes();
        RenderTexture* destination = Target(kWidth, kHeight);
        dof->OnRenderImage(work, destination);
        // An effect that has switched itself off draws nothing worth comparing, so the test stops
        // here.
        ASSERT_TRUE(dof->get_enabled());
        const Image after = Read(destination);
        EXPECT_EQ(Changed(after, original, c.sharpFrom, c.sharpTo, 8, kHeight - 8, 2), 0) << "the focal quad";
        // Contrast is taken relative to the original over the same columns: the blurred stripes
        // must keep less than half of it.
        const int before = Contrast(original, c.blurredFrom, c.blurredTo, 72);
        EXPECT_LT(Contrast(after, c.blurredFrom, c.blurredTo, 72), before / 2) << "the other quad's stripes spread";
        // Each case uses a new component, so no focus or curve from the case before it carries
        // over. DestroyImmediate removes the old one at once, as no frame runs between the cases.
        dof->set_enabled(false);
        VorlaEngine::Object::DestroyImmediate(dof);
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, DepthOfFieldMatchesItsReferenceForTheBackgroundAndTheForeground)
{
    // 32 x 32 stripes four pixels wide over the two quads.
    SeeInPerspective();
    // Repaints the depth at 32 x 32, so its texels match the small picture's pixels one to one and
    // the reference can sample both alike.
    SetDepth([](int32_t x, int32_t) { return x < 16 ? kNearQuad : kFarQuad; }, 32, 32);
    const auto stripes = [](int32_t x, int32_t)
    {
        return (x / 4) % 2 == 0 ? Color(0.6f, 0.1f, 0.1f, 1) : Color(0.2f, 0.5f, 0.9f, 1);
    };
    // The reference starts from a picture read back from the device, with the 8-bit rounding the
    // effect's source has too, and not from the ideal colours.
    const SceneEffectReference::Image image = SceneEffectReference::ReadBack(Painted(32, 32, stripes));

    for (const DepthOfFieldCase& c : kDepthOfFieldCases)
    {
        SCOPED_TRACE(c.what);
        auto* dof = OnTheCamera<DepthOfField34>();
        dof->dofShader = Scene(EffectNames::kDepthOfFieldShader);
        dof->dofBlurShader = Scene(EffectNames::kDepthOfFieldBlurShader);
        dof->quality = c.quality;
        dof->resolution = int32_t(DepthOfField34::DofResolution::Medium);
        dof->focalPoint = FocusAt(c.focus);
        // At 32 pixels about the reach a spread of 2 has at the 512 the effect's offsets are scaled to.
        dof->maxBlurSpread = 24.0f;
        // The source is painted anew for each case, so whatever the effect does to its input stays
        // out of the next one.
        RenderTexture* destination = Target(32, 32);
        dof->OnRenderImage(Painted(32, 32, stripes), destination);
        ASSERT_TRUE(dof->get_enabled());
        const SceneEffectReference::Image drawn = SceneEffectReference::ReadBack(destination);

        const float range = View()->get_farClipPlane() - View()->get_nearClipPlane();
        // The settings are read after OnRenderImage because the effect works out its focal curves
        // and distance while it draws.
        const SceneEffectReference::Image expected =
            SceneEffectReference::DepthOfField(image, m_StoredDepth, DepthOfFieldSettingsOf(*dof, range));
        // Allows three 8-bit steps, for the rounding that builds up as the picture passes through
        // the effect's render targets.
        EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), 3);
        ExpectFocalQuadKeptAndOtherSpread(drawn, image, c);
        dof->set_enabled(false);
        VorlaEngine::Object::DestroyImmediate(dof);
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, DepthOfFieldMatchesItsReferenceOverTheDepthTheCameraRendered)
{
    Vorla::GameObject& camera = NewDepthCamera(1);
    AddQuads(StripedQuads(4.0f));
    for (const DepthOfFieldCase& c : kDepthOfFieldCases)
    {
        SCOPED_TRACE(c.what);
        // On the depth camera the effect is called by the camera's own rendering, so the test also
        // covers the depth texture being ready when the effect reads it.
        auto* dof = AddScript<DepthOfField34>(camera);
        dof->dofShader = Scene(EffectNames::kDepthOfFieldShader);
        dof->dofBlurShader = Scene(EffectNames::kDepthOfFieldBlurShader);
        dof->quality = c.quality;
        dof->resolution = int32_t(DepthOfField34::DofResolution::Medium);
        dof->focalPoint = DepthCameraFocusAt(c.focus);
        dof->maxBlurSpread = 24.0f;
        const SceneEffectReference::Image drawn = RenderDepthCamera();
        ASSERT_TRUE(dof->get_enabled());
        // Shows first that the camera produced the expected depths, one pixel in each quad;
        // without this a mismatch below could come from the scene as well as from the effect.
        EXPECT_NEAR(RenderedLinear(8, 16), kNearQuad, 1e-4f) << "the camera drew the near quad's depth";
        EXPECT_NEAR(RenderedLinear(24, 16), kFarQuad, 1e-4f) << "and the far one's";

        // The frame before the effect and its depth come from the render just made, so Rendered()
        // must be read after RenderDepthCamera.
        const SceneEffectReference::Image& image = Rendered().frame;
        const SceneEffectReference::Image expected = SceneEffectReference::DepthOfField(
            image, Rendered().depth, DepthOfFieldSettingsOf(*dof, kDepthCameraFar - kDepthCameraNear));
        EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), 3);
        ExpectFocalQuadKeptAndOtherSpread(drawn, image, c);
        dof->set_enabled(false);
        VorlaEngine::Object::DestroyImmediate(dof);
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, TheScatterDiscBlurKeepsTheFocalQuadAndShowsTheBlurWhenAsked)
{
    RenderTexture* source = Stripes();
    const Image original = Read(source);
    auto* dof = OnTheCamera<DepthOfFieldScatter>();
    dof->dofHdrShader = Scene(EffectNames::kDepthOfFieldScatterShader);
    dof->focalLength = FocusAt(kNearQuad);
    dof->aperture = 30.0f;
    dof->maxBlurSize = 4.0f;
    // One component serves both resolutions, so the second pass also shows that switching the flag
    // on a live effect works.
    for (bool high : {false, true})
    {
        SCOPED_TRACE(high ? "high resolution" : "low resolution");
        dof->highResolution = high;
        RenderTexture* destination = Target(kWidth, kHeight);
        dof->OnRenderImage(Stripes(), destination);
        ASSERT_TRUE(dof->get_enabled());
        const Image after = Read(destination);
        // The focal quad may differ by up to three steps in a channel and no further, at either
        // resolution.
        EXPECT_EQ(Changed(after, original, 8, kSplit - 12, 8, kHeight - 8, 3), 0) << "the focal quad";
        EXPECT_LT(Contrast(after, kSplit + 12, kWidth - 8, 72), Contrast(original, kSplit + 12, kWidth - 8, 72) / 2);
    }
    // The loop ended on high resolution, so the focus is shown at that setting here.
    dof->visualizeFocus = true;
    RenderTexture* destination = Target(kWidth, kHeight);
    dof->OnRenderImage(Stripes(), destination);
    const Image shown = Read(destination);
    // Columns 200 and 40 both lie on dark red stripes, whose red exceeds blue by about 127. More
    // than 150 on the far quad and at most 2 on the near one therefore cannot come from the
    // picture itself, but only from the blur amount drawn in its place.
    EXPECT_GT(shown.At(200, 72).r - shown.At(200, 72).b, 150) << "the far quad is all blur";
    EXPECT_LE(std::abs(shown.At(40, 72).r - shown.At(40, 72).b), 2) << "the focal quad none";
}

TEST_F(SceneDepthDrivenEffectsOnMesa, TheScatterDiscBlurMatchesItsReferenceInBothResolutionsAndShowsTheFocus)
{
    // 32 x 32 stripes two pixels wide over the two quads, the near one in focus.
    SetDepth([](int32_t x, int32_t) { return x < 16 ? kNearQuad : kFarQuad; }, 32, 32);
    // Stripes half as wide as in the depth of field's cases, because the disc is small, with a
    // blur size of 3; ExpectScatterKeepsTheFocalQuad counts on this width.
    const auto stripes = [](int32_t x, int32_t)
    {
        return (x / 2) % 2 == 0 ? Color(0.6f, 0.1f, 0.1f, 1) : Color(0.2f, 0.5f, 0.9f, 1);
    };
    const SceneEffectReference::Image image = SceneEffectReference::ReadBack(Painted(32, 32, stripes));
    auto* dof = OnTheCamera<DepthOfFieldScatter>();
    dof->dofHdrShader = Scene(EffectNames::kDepthOfFieldScatterShader);
    dof->focalLength = FocusAt(kNearQuad);
    // The far quad's amount about 0.69: the inner ring counts, the outer one by its weight floor.
    dof->aperture = 20.0f;
    dof->maxBlurSize = 3.0f;

    for (const ScatterCase& c : kScatterCases)
    {
        SCOPED_TRACE(c.what);
        dof->highResolution = c.high;
        dof->visualizeFocus = c.visualize;
        RenderTexture* destination = Target(32, 32);
        dof->OnRenderImage(Painted(32, 32, stripes), destination);
        ASSERT_TRUE(dof->get_enabled());
        const SceneEffectReference::Image drawn = SceneEffectReference::ReadBack(destination);
        // The settings are read back from the component after it has drawn, so that
        // focalDistance01 belongs to this frame.
        const SceneEffectReference::Image expected =
            SceneEffectReference::ScatterDiscBlur(image, m_StoredDepth, ScatterSettingsOf(*dof));
        EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), 3);
        // With the focus shown, the output is no longer the picture, so keeping or spreading its
        // stripes cannot be checked; the reference still covers that case.
        if (!c.visualize)
        {
            ExpectScatterKeepsTheFocalQuad(drawn, image);
        }
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, TheScatterDiscBlurMatchesItsReferenceOverTheDepthTheCameraRendered)
{
    Vorla::GameObject& camera = NewDepthCamera(1);
    // Stripes two pixels wide, as in the painted case, so that columns 24 and 26 fall in
    // neighbouring stripes.
    AddQuads(StripedQuads(2.0f));
    // The component is added once and kept for all three cases; each RenderDepthCamera draws a new
    // frame with the flags just set.
    auto* dof = AddScript<DepthOfFieldScatter>(camera);
    dof->dofHdrShader = Scene(EffectNames::kDepthOfFieldScatterShader);
    dof->focalLength = DepthCameraFocusAt(kNearQuad);
    dof->aperture = 20.0f;
    dof->maxBlurSize = 3.0f;

    for (const ScatterCase& c : kScatterCases)
    {
        SCOPED_TRACE(c.what);
        dof->highResolution = c.high;
        dof->visualizeFocus = c.visualize;
        const SceneEffectReference::Image drawn = RenderDepthCamera();
        ASSERT_TRUE(dof->get_enabled());
        const SceneEffectReference::Image& image = Rendered().frame;
        const SceneEffectReference::Image expected =
            SceneEffectReference::ScatterDiscBlur(image, Rendered().depth, ScatterSettingsOf(*dof));
        EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), 3);
        if (!c.visualize)
        {
            ExpectScatterKeepsTheFocalQuad(drawn, image);
        }
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, TiltShiftLeavesItsSharpBandAndBlursTowardsTheEdges)
{
    RenderTexture* source = Stripes();
    const Image original = Read(source);
    auto* tilt = OnTheCamera<TiltShiftHdr>();
    tilt->tiltShiftShader = Scene(EffectNames::kTiltShiftShader);
    // Goes through both modes, the band (0) and the iris (1), each with and without downsampling.
    // The same checks fit all four, because the centre is sharp and the corners are blurred in
    // either mode.
    for (int32_t mode : {0, 1})
    {
        for (int32_t downsample : {0, 1})
        {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(downsample));
            tilt->mode = mode;
            tilt->downsample = downsample;
            RenderTexture* destination = Target(kWidth, kHeight);
            tilt->OnRenderImage(source, destination);
            ASSERT_TRUE(tilt->get_enabled());
            const Image after = Read(destination);
            // The band's middle rows (and the iris's centre) blur by nothing.
            EXPECT_EQ(Changed(after, original, kSplit - 8, kSplit + 8, kHeight / 2 - 1, kHeight / 2 + 1, 2), 0);
            // Two opposite corners are checked, which lie far from the centre for the band and for
            // the iris alike. Their stripes must lose more than half their contrast.
            EXPECT_LT(Contrast(after, 8, 40, 4), Contrast(original, 8, 40, 4) / 2) << "the bottom left";
            EXPECT_LT(Contrast(after, kWidth - 40, kWidth - 8, kHeight - 4),
                      Contrast(original, kWidth - 40, kWidth - 8, kHeight - 4) / 2)
                << "the top right";
        }
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, TiltShiftMatchesItsReferenceInBothModesWithAndWithoutDownsampling)
{
    // A checker of 2-pixel cells in 32 x 32.
    const auto checker = [](int32_t x, int32_t y)
    {
        // The checker changes along both axes, so a blur in either direction alters it; upright
        // stripes would hide a purely vertical one.
        return (x / 2 + y / 2) % 2 == 0 ? Color(0.9f, 0.8f, 0.2f, 1) : Color(0.1f, 0.2f, 0.6f, 1);
    };
    RenderTexture* source = Painted(32, 32, checker);
    const SceneEffectReference::Image image = SceneEffectReference::ReadBack(source);
    auto* tilt = OnTheCamera<TiltShiftHdr>();
    tilt->tiltShiftShader = Scene(EffectNames::kTiltShiftShader);
    for (int32_t mode : {0, 1})
    {
        for (int32_t downsample : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", downsample " << downsample);
            tilt->mode = mode;
            tilt->downsample = downsample;
            RenderTexture* destination = Target(32, 32);
            tilt->OnRenderImage(source, destination);
            ASSERT_TRUE(tilt->get_enabled());
            const SceneEffectReference::Image drawn = SceneEffectReference::ReadBack(destination);
            // Quality, blur size and blur area are the component's defaults, handed to the
            // reference so that the two cannot drift apart if a default changes.
            const SceneEffectReference::Image expected = SceneEffectReference::TiltShift(
                image, mode, tilt->quality, tilt->maxBlurSize, tilt->blurArea, downsample);
            // Downsampling adds one more resampling with its own rounding, so it is allowed one
            // step more.
            EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), downsample == 0 ? 2 : 3);
            // Guards against an empty match: were the blur zero in both the effect and the
            // reference, they would agree while showing nothing.
            EXPECT_GT(SceneEffectReference::LargestDifference(drawn, image), 40) << "the corners blur";
        }
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, SunShaftsStreamFromTheFarSkyOnlyWithTheDepthMask)
{
    // Two white blocks on black either side of the sun at the centre: the left one on the near quad,
    // the right one at the far plane.
    SetDepth([](int32_t x, int32_t) { return x < kSplit ? kNearQuad : 1.0f; });
    RenderTexture* source =
        Painted(kWidth, kHeight,
                [](int32_t x, int32_t y)
                {
                    // The blocks are equally wide and equally far from the centre, so any
                    // difference between their shafts comes from the mask and not from their
                    // place.
                    const bool row = y >= 68 && y < 76;
                    return row && ((x >= 60 && x < 68) || (x >= 188 && x < 196)) ? White() : Black();
                });
    const Image original = Read(source);
    auto* shafts = OnTheCamera<SunShafts>();
    shafts->sunShaftsShader = Scene(EffectNames::kSunShaftsShader);
    shafts->simpleClearShader = Scene(EffectNames::kSimpleClearShader);

    struct Case
    {
        const char* what;
        bool depth;
        int32_t blend;
        // Whether the near block throws shafts too. It does when the mask goes by the picture's
        // brightness, and does not when depth tells that the block is no sky.
        bool nearShines;
    };

    const Case cases[] = {
        {"depth mask, screened", true, 0, false},
        {"depth mask, added", true, 1, false},
        {"skybox mask, screened", false, 0, true},
        {"skybox mask, added", false, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shafts->useDepthTexture = c.depth;
        shafts->screenBlendMode = c.blend;
        RenderTexture* destination = Target(kWidth, kHeight);
        shafts->OnRenderImage(source, destination);
        ASSERT_TRUE(shafts->get_enabled());
        const Image lit = Read(destination);
        // Column 206 lies ten pixels outside the far block's last column, 195, on the side away
        // from the sun. The source is black there, so any light comes from the shafts.
        EXPECT_GT(lit.Brightness(206, 72), 20) << "beyond the far block, away from the sun";
        if (c.nearShines)
        {
            EXPECT_GT(lit.Brightness(50, 72), 20) << "beyond the near block";
        }
        else
        {
            EXPECT_LE(lit.Brightness(50, 72), 3) << "the near block is no sky";
        }
        // White plus light must stay at 765 in both blend modes, without wrapping round or
        // darkening.
        EXPECT_EQ(lit.Brightness(192, 72), 765) << "the block itself stays white";
    }

    Vorla::GameObject& sun = CreateGameObjectWithComponents("Sun", "Transform", nullptr);
    shafts->sunTransform = ScriptOf<VorlaEngine::Transform>(sun.GetTransform());
    VorlaEngine::Transform* view = View()->get_transform();
    // Puts the sun five units behind the camera. The cases above set no sun transform and had the
    // sun at the picture's centre; here the effect has to return the source untouched, without a
    // single differing pixel.
    shafts->sunTransform->set_position(view->get_position() - view->get_forward() * 5.0f);
    RenderTexture* destination = Target(kWidth, kHeight);
    shafts->OnRenderImage(source, destination);
    EXPECT_EQ(Read(destination).Differences(original), 0) << "the sun is behind the camera";
}

TEST_F(SceneDepthDrivenEffectsOnMesa, SunShaftsMatchTheirReferenceWithEitherMaskAndBlend)
{
    // Two white blocks on dark grey (below the sky mask, so the blend modes differ) in 32 x 32 either
    // side of the sun at the centre: the left one on the near quad, the right one at the far plane.
    SetDepth([](int32_t x, int32_t) { return x < 16 ? kNearQuad : 1.0f; }, 32, 32);
    RenderTexture* source =
        Painted(32, 32,
                [](int32_t x, int32_t y)
                {
                    const bool row = y >= 14 && y < 18;
                    return row && ((x >= 6 && x < 10) || (x >= 22 && x < 26)) ? White() : Color(0.2f, 0.2f, 0.2f, 1);
                });
    // The dark grey is read back in its 8-bit form, so the reference masks and blends the same
    // values as the shader.
    const SceneEffectReference::Image image = SceneEffectReference::ReadBack(source);
    auto* shafts = OnTheCamera<SunShafts>();
    shafts->sunShaftsShader = Scene(EffectNames::kSunShaftsShader);
    shafts->simpleClearShader = Scene(EffectNames::kSimpleClearShader);
    for (bool depth : {true, false})
    {
        for (int32_t blend : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << (depth ? "depth mask" : "skybox mask") << ", blend " << blend);
            shafts->useDepthTexture = depth;
            shafts->screenBlendMode = blend;
            RenderTexture* destination = Target(32, 32);
            shafts->OnRenderImage(source, destination);
            ASSERT_TRUE(shafts->get_enabled());
            const SceneEffectReference::Image drawn = SceneEffectReference::ReadBack(destination);
            // Only the blend is set. The component and the reference otherwise keep their own
            // defaults, so a default changed on one side has to be changed on the other.
            SceneEffectReference::SunShaftsSettings settings;
            settings.screen = blend == 0;
            // A null depth makes the reference use the skybox mask; with depth given it masks by
            // the stored depths.
            const SceneEffectReference::Image expected =
                SceneEffectReference::SunShafts(image, depth ? &m_StoredDepth : nullptr, settings);
            EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), 3);
            // These two lines test the reference itself, to show that the scene does tell the
            // masks apart. Column 27 lies just outside the far block and column 5 just outside the
            // near one; a pixel shines if it exceeds the grey by ten steps, about 0.239 against
            // 0.2.
            EXPECT_GT(expected.At(27, 16)[0], 0.2f + 10.0f / 255.0f) << "the far block shines";
            EXPECT_EQ(expected.At(5, 16)[0] > 0.2f + 10.0f / 255.0f, !depth) << "the near one only without depth";
        }
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, SunShaftsMaskTheSkyByTheDepthTheCameraRendered)
{
    // Dark grey quads, the left one near and the right one just short of the far plane (sky to the
    // depth mask), each with a white block before it either side of the sun at the centre.
    const Color grey(0.2f, 0.2f, 0.2f, 1);
    const Color white(1, 1, 1, 1);
    Vorla::GameObject& camera = NewDepthCamera(1);
    // Each white block lies slightly nearer than the quad behind it, 0.59 before 0.6 and 0.995
    // before 0.996, so the depth test draws it in front while it stays on the same side of the sky
    // limit.
    AddQuads({FlatQuad(0, 0, 16, 32, kNearQuad, grey), FlatQuad(16, 0, 32, 32, 0.996f, grey),
              FlatQuad(6, 14, 10, 18, kNearQuad - 0.01f, white), FlatQuad(22, 14, 26, 18, 0.995f, white)});
    auto* shafts = AddScript<SunShafts>(camera);
    shafts->sunShaftsShader = Scene(EffectNames::kSunShaftsShader);
    shafts->simpleClearShader = Scene(EffectNames::kSimpleClearShader);
    shafts->useDepthTexture = true;
    for (int32_t blend : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "blend " << blend);
        shafts->screenBlendMode = blend;
        const SceneEffectReference::Image drawn = RenderDepthCamera();
        ASSERT_TRUE(shafts->get_enabled());
        // The mask treats linear depths from about 0.99 up as sky. The two lines make sure the
        // rendered depths fall on either side of that limit before the shafts are judged.
        EXPECT_GE(RenderedLinear(24, 16), 0.99f) << "the far block counts as sky";
        EXPECT_LT(RenderedLinear(8, 16), 0.99f) << "the near one does not";
        SceneEffectReference::SunShaftsSettings settings;
        settings.screen = blend == 0;
        const SceneEffectReference::Image expected =
            SceneEffectReference::SunShafts(Rendered().frame, &Rendered().depth, settings);
        EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), 3);
        // Here the drawn picture is judged and not the reference: well above the grey beyond the
        // far block, and within three steps of it beyond the near one.
        EXPECT_GT(drawn.At(27, 16)[0], 0.2f + 10.0f / 255.0f) << "the far block shines";
        EXPECT_LE(drawn.At(5, 16)[0], 0.2f + 3.0f / 255.0f) << "the near one does not";
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, FogMatchesItsReferenceRebuiltFromTheFrustumRaysInEveryMode)
{
    // The depth falls by up to 0.1 from the bottom row to the top, so the fog varies down each
    // quad. The near quad runs from 0.6 towards 0.5, which is as near as the stored form can hold.
    SetDepth([](int32_t x, int32_t y) { return (x < kSplit ? kNearQuad : kFarQuad) - 0.1f * float(y) / kHeight; });
    RenderTexture* source =
        Painted(kWidth, kHeight, [](int32_t x, int32_t) { return Color(0.2f + 0.5f * x / kWidth, 0.3f, 0.1f, 1); });
    // Read from the device, so the reference fogs the 8-bit colours that the shader samples.
    const SceneEffectReference::Image image = ToReference(Read(source));
    SeeInPerspective();
    auto* fog = OnTheCamera<GlobalFog>();
    fog->fogShader = Scene(EffectNames::kGlobalFogShader);
    // Taken after the switch to perspective. The camera does not move afterwards, so the same rays
    // serve all four modes.
    const FogFrustum frustum = FrustumOf(View());
    SetPartialFog(fog, frustum);
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE(mode);
        fog->fogMode = mode;
        RenderTexture* destination = Target(kWidth, kHeight);
        fog->OnRenderImage(source, destination);
        ASSERT_TRUE(fog->get_enabled());
        const Image after = Read(destination);
        // DepthAt fits here because this depth was painted at full size.
        SceneEffectReference::Image reference =
            FogReference(*fog, frustum, image, [&](int32_t x, int32_t y) { return DepthAt(x, y); });
        EXPECT_LE(LargestDifference(after, reference), 3);
        // More than a quarter of the pixels must change, so a fog that does nothing in some mode
        // cannot pass along with a reference that does nothing either.
        EXPECT_GT(Read(source).Differences(after), kWidth * kHeight / 4) << "the fog shows";
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, FogMatchesItsReferenceOverTheDepthTheCameraRenderedInEveryMode)
{
    // A near quad on the left, a far one on the right, the upper rows empty (at the far plane).
    Vorla::GameObject& camera = NewDepthCamera(1);
    // Both quads end at row 24. The rows above keep the cleared depth, linear 1, which puts their
    // points at the full length of the rays, where the distance fog is thickest.
    AddQuads({FlatQuad(0, 0, 16, 24, kNearQuad, Color(0.3f, 0.3f, 0.1f, 1)),
              FlatQuad(16, 0, 32, 24, kFarQuad, Color(0.6f, 0.3f, 0.1f, 1))});
    auto* fog = AddScript<GlobalFog>(camera);
    fog->fogShader = Scene(EffectNames::kGlobalFogShader);
    // The rays come from the depth camera here, since the world positions are rebuilt from its
    // view.
    const FogFrustum frustum = FrustumOf(DepthCamera());
    SetPartialFog(fog, frustum);
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE(mode);
        fog->fogMode = mode;
        const SceneEffectReference::Image drawn = RenderDepthCamera();
        ASSERT_TRUE(fog->get_enabled());
        // RenderedLinear decodes the depth the camera drew, without the 8-bit rounding of the
        // painted textures, and does so anew after each frame.
        const SceneEffectReference::Image reference =
            FogReference(*fog, frustum, Rendered().frame, [&](int32_t x, int32_t y) { return RenderedLinear(x, y); });
        EXPECT_LE(SceneEffectReference::LargestDifference(drawn, reference), 3);
        EXPECT_GT(SceneEffectReference::LargestDifference(drawn, Rendered().frame), 20) << "the fog shows";
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, EveryEdgeModeDrawsTheQuadsBorderAloneOnTheBackground)
{
    // Dark on the near quad, light on the far one: the luminance mode sees the same border.
    RenderTexture* source = Painted(kWidth, kHeight,
                                    [](int32_t x, int32_t)
                                    { return x < kSplit ? Color(0.2f, 0.2f, 0.2f, 1) : Color(0.8f, 0.8f, 0.8f, 1); });
    auto* edges = OnTheCamera<EdgeDetectEffectNormals>();
    edges->edgeDetectShader = Scene(EffectNames::kEdgeDetectNormalsShader);
    // At 1 the picture gives way to a plain white background, so what is dark in the output is an
    // edge and nothing else.
    edges->edgesOnly = 1.0f;

    struct Case
    {
        int32_t mode;
        // The width of the line at the border: two columns where pixels on both sides of the step
        // are marked, one where a single side is.
        int32_t blackColumns;
    };

    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 1}, Case{4, 2}})
    {
        SCOPED_TRACE(c.mode);
        edges->mode = c.mode;
        RenderTexture* destination = Target(kWidth, kHeight);
        edges->OnRenderImage(source, destination);
        ASSERT_TRUE(edges->get_enabled());
        const Image drawn = Read(destination);
        int32_t black = 0;
        // Counts dark pixels in the twelve columns around the border; the count is exact, so a
        // line that is doubled or missing fails as well.
        for (int32_t x = kSplit - 6; x < kSplit + 6; ++x)
        {
            black += drawn.Brightness(x, 72) <= 3;
        }
        EXPECT_EQ(black, c.blackColumns);
        // 762 is three steps short of full white, 765. Both points lie 20 columns from the
        // picture's sides, where neither depth nor normal changes.
        EXPECT_GE(drawn.Brightness(20, 72), 762) << "inside the near quad, the white background";
        EXPECT_GE(drawn.Brightness(kWidth - 20, 72), 762) << "inside the far quad";
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, EveryEdgeModeMatchesItsReferenceWithEdgesOnly)
{
    // 32 x 32: the near quad on the left, the far one on the right with a nearer strip below row 12, and
    // a turned normal over the near quad's top rows (seen by the depth-and-normals modes alone). The
    // grey follows the depth, so the luminance mode meets the same borders.
    const auto linear = [](int32_t x, int32_t y)
    {
        return x < 16 ? kNearQuad : y < 12 ? 0.8f : kFarQuad;
    };
    // The turned normal covers the near quad's top eight rows, where depth and grey stay the same,
    // so a mode that does not read normals must draw nothing there.
    SetDepth(linear, 32, 32, [](int32_t x, int32_t y) { return x < 16 && y >= 24 ? 0.7f : 0.5f; });
    RenderTexture* source = Painted(32, 32,
                                    [&](int32_t x, int32_t y)
                                    {
                                        // Spreads the depths over the grey scale: 0.6 becomes 0.2,
                                        // 0.8 becomes 0.6 and 0.95 becomes 0.9.
                                        const float grey = (linear(x, y) - 0.5f) * 2.0f;
                                        return Color(grey, grey, grey, 1);
                                    });
    const SceneEffectReference::Image image = SceneEffectReference::ReadBack(source);
    auto* edges = OnTheCamera<EdgeDetectEffectNormals>();
    edges->edgeDetectShader = Scene(EffectNames::kEdgeDetectNormalsShader);
    edges->edgesOnly = 1.0f;
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        SCOPED_TRACE(mode);
        edges->mode = mode;
        RenderTexture* destination = Target(32, 32);
        edges->OnRenderImage(source, destination);
        ASSERT_TRUE(edges->get_enabled());
        const SceneEffectReference::Image drawn = SceneEffectReference::ReadBack(destination);
        // The luminance threshold is read from the component, so both sides use one limit.
        const SceneEffectReference::Image expected =
            SceneEffectReference::EdgeFactor(image, m_StoredDepth, m_StoredDepthNormals, mode, edges->lumThreshhold);
        EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), 2);
        int32_t edgePixels = 0;
        // Counts the reference's dark pixels, to show that the match above is not one of two blank
        // pictures: more than 16 edge pixels, yet fewer than 256 of the 1024.
        for (const SceneEffectReference::Rgba& pixel : expected.pixels)
        {
            edgePixels += pixel[0] < 0.5f;
        }
        EXPECT_GT(edgePixels, 16) << "the reference draws the borders";
        EXPECT_LT(edgePixels, 32 * 8) << "and not the quads' insides";
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, EveryEdgeModeMatchesItsReferenceOverTheDepthsTheCameraRendered)
{
    // The scene of the painted case drawn by the camera: the near quad on the left with a turned normal
    // over its top rows, the far one on the right with a nearer strip below row 12, each grey by its
    // depth.
    const auto quad = [](float x0, float y0, float x1, float y1, float linear)
    {
        // The same grey as in the painted case, so that the luminance mode sees the borders the
        // depth modes see.
        const float grey = (linear - 0.5f) * 2.0f;
        return FlatQuad(x0, y0, x1, y1, linear, Color(grey, grey, grey, 1));
    };
    // The near quad is split in two at row 24, as a quad has a single normal. Both parts have the
    // same depth and grey, so their shared border can be seen in the normals alone.
    DepthQuad turned = quad(0, 24, 16, 32, kNearQuad);
    // Close to unit length and tilted mainly along x, the component that the check below reads.
    turned.normal = Vector3f(0.944f, 0.0f, 0.329f);
    Vorla::GameObject& camera = NewDepthCamera(3);
    AddQuads({quad(0, 0, 16, 24, kNearQuad), turned, quad(16, 0, 32, 12, 0.8f), quad(16, 12, 32, 32, kFarQuad)});
    auto* edges = AddScript<EdgeDetectEffectNormals>(camera);
    edges->edgeDetectShader = Scene(EffectNames::kEdgeDetectNormalsShader);
    edges->edgesOnly = 1.0f;
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        SCOPED_TRACE(mode);
        edges->mode = mode;
        const SceneEffectReference::Image drawn = RenderDepthCamera();
        ASSERT_TRUE(edges->get_enabled());
        // Compares the first normal channel of the turned part (row 28) with the part facing the
        // camera (row 4). Without this difference the modes that read normals would have no border
        // to find there.
        EXPECT_GT(Rendered().depthNormals.At(4, 28)[0], Rendered().depthNormals.At(4, 4)[0] + 0.1f)
            << "the camera drew the turned normal";
        const SceneEffectReference::Image expected = SceneEffectReference::EdgeFactor(
            Rendered().frame, Rendered().depth, Rendered().depthNormals, mode, edges->lumThreshhold);
        EXPECT_LE(SceneEffectReference::LargestDifference(drawn, expected), 2);
        int32_t edgePixels = 0;
        for (const SceneEffectReference::Rgba& pixel : expected.pixels)
        {
            edgePixels += pixel[0] < 0.5f;
        }
        EXPECT_GT(edgePixels, 16) << "the reference draws the borders";
        EXPECT_LT(edgePixels, 32 * 8) << "and not the quads' insides";
    }
}

TEST_F(SceneDepthDrivenEffectsOnMesa, CreaseShadingMatchesItsReferenceAgainstTheUnblurredHalfCopy)
{
    // One flat colour, so any darkening in the output must come from the depth.
    RenderTexture* source = Painted(kWidth, kHeight, [](int32_t, int32_t) { return Color(0.8f, 0.7f, 0.6f, 1); });
    const Image original = Read(source);
    auto* crease = OnTheCamera<Crease>();
    crease->blurShader = Scene(EffectNames::kCreaseBlurShader);
    crease->depthFetchShader = Scene(EffectNames::kCreaseDepthFetchShader);
    crease->creaseApplyShader = Scene(EffectNames::kCreaseApplyShader);
    // With softness 0 the half-size copy is not blurred, which leaves a composite simple enough to
    // rebuild exactly below.
    crease->softness = 0;
    RenderTexture* destination = Target(kWidth, kHeight);
    crease->OnRenderImage(source, destination);
    ASSERT_TRUE(crease->get_enabled());
    const Image flat = Read(destination);

    // The depth image in 8 bits, its half-size copy, and the composite over the image.
    using SceneEffectReference::Rgba;
    // The linear depth is put in all four channels; the composite reads the first.
    SceneEffectReference::Image depth(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
    {
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const float d = DepthAt(x, y);
            depth.At(x, y) = {d, d, d, d};
        }
    }
    // A full-size copy that brings the depth to the 8 bits of the effect's own depth image. The
    // lambda reads the old `depth`, which is replaced only when the whole copy is done.
    depth = SceneEffectReference::Blit(kWidth, kHeight, [&](float u, float v) { return depth.Sample(u, v); });
    const SceneEffectReference::Image half =
        SceneEffectReference::Blit(kWidth / 2, kHeight / 2, [&](float u, float v) { return depth.Sample(u, v); });
    const SceneEffectReference::Image image = ToReference(original);
    SceneEffectReference::Image reference = SceneEffectReference::Blit(
        kWidth, kHeight,
        [&](float u, float v)
        {
            // A pixel darkens by how much deeper it is than the half-size copy around it: 0.1
            // deeper gives 0.1 * 10 * 0.5 = 0.5, half its colour lost. A pixel nearer than its
            // surroundings gives a negative number, clamped to 0, so the near side of a step keeps
            // its colour.
            const float dark = std::clamp((depth.Sample(u, v)[0] - half.Sample(u, v)[0]) * 10.0f * 0.5f, 0.0f, 1.0f);
            const Rgba c = image.Sample(u, v);
            return Rgba{c[0] * (1.0f - dark), c[1] * (1.0f - dark), c[2] * (1.0f - dark), 1.0f};
        });
    EXPECT_LE(LargestDifference(flat, reference), 2);
    // kSplit is the first far column. There the half-size copy mixes in the near quad's depth, so
    // the pixel counts as deeper than its surroundings.
    EXPECT_LT(flat.Brightness(kSplit, 72), original.Brightness(kSplit, 72)) << "the far side of the step darkens";
    EXPECT_EQ(flat.Brightness(20, 72), original.Brightness(20, 72)) << "flat depth stays";

    // The destination is drawn over, which is possible because `flat` has already been read.
    // Blurring the copy carries the near depth further into the far quad, so the shade reaches at
    // least two columns past the border.
    crease->softness = 1;
    crease->spread = 8.0f;
    crease->OnRenderImage(source, destination);
    const Image soft = Read(destination);
    EXPECT_LT(soft.Brightness(kSplit + 2, 72), original.Brightness(kSplit + 2, 72) - 20) << "the blur reaches further";
    EXPECT_EQ(soft.Brightness(20, 72), original.Brightness(20, 72));
    // Four columns before the border the blurred copy is deeper than the pixel, so the difference
    // is negative and the colour must stay exactly as it was.
    EXPECT_EQ(soft.Brightness(kSplit - 4, 72), original.Brightness(kSplit - 4, 72)) << "the near side stays";
}

TEST_F(SceneDepthDrivenEffectsOnMesa, CreaseShadingMatchesItsReferenceOverTheDepthTheCameraRendered)
{
    const Color colour(0.8f, 0.7f, 0.6f, 1);
    Vorla::GameObject& camera = NewDepthCamera(1);
    // Both quads have one colour and share a border at column 16, so the picture before the effect
    // is uniform and the step lies in the depth alone.
    AddQuads({FlatQuad(0, 0, 16, 32, kNearQuad, colour), FlatQuad(16, 0, 32, 32, kFarQuad, colour)});
    auto* crease = AddScript<Crease>(camera);
    crease->blurShader = Scene(EffectNames::kCreaseBlurShader);
    crease->depthFetchShader = Scene(EffectNames::kCreaseDepthFetchShader);
    crease->creaseApplyShader = Scene(EffectNames::kCreaseApplyShader);
    crease->softness = 0;
    // Must come before the reference is built, because RenderedLinear and Rendered() give the
    // results of this frame.
    const SceneEffectReference::Image drawn = RenderDepthCamera();
    ASSERT_TRUE(crease->get_enabled());

    // The linear depth in 8 bits, its half-size copy, and the composite over the frame.
    using SceneEffectReference::Rgba;
    SceneEffectReference::Image depth(32, 32);
    for (int32_t y = 0; y < 32; ++y)
    {
        for (int32_t x = 0; x < 32; ++x)
        {
            const float d = RenderedLinear(x, y);
            depth.At(x, y) = {d, d, d, d};
        }
    }
    // Rounds the camera's finer depth to 8 bits, the precision the effect's depth image has.
    // Without this step the reference would be more exact than the effect and could drift from it
    // at the border.
    depth = SceneEffectReference::Blit(32, 32, [&](float u, float v) { return depth.Sample(u, v); });
    const SceneEffectReference::Image half =
        SceneEffectReference::Blit(16, 16, [&](float u, float v) { return depth.Sample(u, v); });
    const SceneEffectReference::Image& image = Rendered().frame;
    const SceneEffectReference::Image reference = SceneEffectReference::Blit(
        32, 32,
        [&](float u, float v)
        {
            // The same composite as in the painted case: ten times the depth difference, halved
            // and clamped to 0..1, so that deeper pixels darken and nearer ones are left alone.
            const float dark = std::clamp((depth.Sample(u, v)[0] - half.Sample(u, v)[0]) * 10.0f * 0.5f, 0.0f, 1.0f);
            const Rgba c = image.Sample(u, v);
            return Rgba{c[0] * (1.0f - dark), c[1] * (1.0f - dark), c[2] * (1.0f - dark), 1.0f};
        });
    EXPECT_LE(SceneEffectReference::LargestDifference(drawn, reference), 2);
    // Column 16 is the first of the far quad and must lose more than 0.05 of its red, beyond what
    // rounding could explain.
    EXPECT_LT(drawn.At(16, 16)[0], image.At(16, 16)[0] - 0.05f) << "the far side of the step darkens";
    // Compared exactly, alpha included: where the depth is flat the effect may not change the
    // pixel at all.
    EXPECT_EQ(drawn.At(4, 16), image.At(4, 16)) << "flat depth stays";
}
} // namespace
