#pragma once

// A GUI test with drawing: the recording device, the two GUI shaders as one-pass built-in
// resources, the fixed-metric font as the GUI default font and the clip stack begun on the
// current event, so styles draw and measure outside a dispatch too.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Text/Font.h"

#include <memory>
#include <vector>

class Shader;
class Texture2D;
struct GUIContent;

namespace TextRenderingPrivate
{
class Font;
} // namespace TextRenderingPrivate

namespace IMGUITest
{
// Records, for every view matrix set, how many chunks were drawn before it and the clip matrix then.
class GUIRecordingDevice final : public ShaderTestBuilder::ShaderTestDevice
{
public:
    struct ViewEntry
    {
        size_t chunksBefore = 0;
        Matrix4x4f view;
        Matrix4x4f clip;
    };

    void SetViewMatrix(const Matrix4x4f& matrix) override;

    // The view matrix chunk `index` was drawn under (identity before any was set).
    Matrix4x4f ViewOfChunk(size_t index) const;
    Matrix4x4f ClipOfChunk(size_t index) const;

    std::vector<ViewEntry> views;
};

// A chunk's vertex positions under a matrix: (left, top, right, bottom) of their extent.
Rectf ChunkExtent(const TestDynamicChunk& chunk, const Matrix4x4f& matrix);
// The same for the vertices of a range drawn from buffers (immediate quads), untransformed.
Rectf BuffersExtent(const TestDrawnBuffers& drawn);

class GUIDrawingTest : public GUITest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A readable RGBA texture of the size, kept until the test ends.
    Texture2D* MakeTexture(int32_t width, int32_t height);
    // A native content with an owned text (UTF-8) and an image id.
    static GUIContent Content(const char* text, InstanceID image = 0);

    // A device of each test's own, so every test after the first draws on a device made after the
    // previous one went, as after a device switch.
    std::unique_ptr<GUIRecordingDevice> ownDevice;
    GUIRecordingDevice* device = nullptr;
    ObjectPtr<Shader> errorShader;
    ObjectPtr<Shader> textureShader;
    ObjectPtr<Shader> textShader;
    ObjectPtr<TextRenderingPrivate::Font> font;
    std::vector<Texture2D*> textures;
};
} // namespace IMGUITest
