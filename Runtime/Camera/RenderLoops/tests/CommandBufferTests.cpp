/*
 * Records commands into buffers, runs them directly or through a camera's events, and checks the
 * resulting textures, global values and error reports. The fixture keeps a current camera and a
 * list of buffer references, and each test starts with the once-only reports forgotten, so report
 * counts do not depend on test order. Temporaries are followed from their creation during
 * execution to their return, with TakenNow giving the number of pool textures still out. Several
 * tests write raw bytes into a stream to see how execution ends at a record it cannot read.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/RenderLoops/CommandBufferExecution.h"
#include "Runtime/Camera/RenderLoops/tests/RenderTargetDeviceTest.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/ShaderPropertyRecord.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A camera made current in the render manager, on the recording device with render textures.
class CommandBufferTest : public RenderTargetDeviceTest
{
protected:
    // Forgets the once-only messages first, since a message already reported by an earlier test
    // would be missing from this test's counts. The camera has to exist before its id can be made
    // current.
    CommandBufferTest()
    {
        ClearReportMessageOnce();
        object = &CreateGameObjectWithComponents("BufferCamera", "Transform", "Camera", nullptr);
        camera = dynamic_cast<Camera*>(object->FindComponentOfExactClass(Camera::kClassID));
        GetRenderManager().SetCurrentCameraID(camera->GetInstanceID());
    }

    // Takes the camera out of the render manager before destroying it, so the manager is not left
    // with the id of a dead object. The buffers vector is destroyed after this body, so the test's
    // own references outlast those in the camera's lists.
    ~CommandBufferTest() override
    {
        GetRenderManager().SetCurrentCameraID(0);
        DestroyGameObject(*object);
        ClearReportMessageOnce();
    }

    // A buffer the test holds; the camera's lists take their own references.
    RenderingCommandBuffer& MakeBuffer(const char* name)
    {
        buffers.emplace_back(RenderingCommandBuffer::Create(name));
        // The ref above took a second reference; the creator's goes now.
        buffers.back()->DropReference();
        // Refers to the buffer itself and not to the vector's element, so it stays valid when
        // later calls make the vector grow.
        return *buffers.back().Get();
    }

    // Returns null when the name has no float in the global sheet, which lets a test tell "not
    // set" from a value of 0. The pointer leads into the sheet's own storage, so it is read at
    // once and not kept.
    static const float* GlobalFloat(const char* name)
    {
        const auto& floats = Prismark::GetGlobalPropertySheet()->GetFloats();
        const auto it = floats.find(FastPropertyName(name));
        return it != floats.end() ? &it->second : nullptr;
    }

    // Matches by substring, so a test may give just the distinctive part of a message. A report
    // counts once however often the text occurs in it.
    static int CountReports(const ScopedReportCapture& reports, const std::string& text)
    {
        int count = 0;
        for (const auto& report : reports.GetReports())
        {
            count += report.text.find(text) != std::string::npos;
        }
        return count;
    }

    Vorla::GameObject* object = nullptr;
    Camera* camera = nullptr;
    std::vector<CommandBufferRef> buffers;
};

// The third field carries the name's index and the first two stay 0. The identifiers further down
// that name an object or a built-in target put -1 in the third field instead.
RenderTargetIdentifier Named(const char* name)
{
    return RenderTargetIdentifier{0, 0, FastPropertyName(name).index};
}

TEST_F(CommandBufferTest, TemporaryLivesUntilTheCameraEnds)
{
    RenderingCommandBuffer& buffer = MakeBuffer("pass");
    // The negative sizes are not pixel counts: when the buffer runs, -1 comes out as 64 wide and
    // -2 as 16 high, as checked below.
    buffer.GetTemporary(FastPropertyName("_CBTemp").index, -1, -2, 0, 24, 1, 1, 1);
    AddCommandBuffer(*camera, 10, buffer);
    // The same buffer hangs on two events, so its stream can be replaced between them while its
    // temporaries carry over.
    AddCommandBuffer(*camera, 16, buffer);

    ScopedReportCapture reports;
    ExecuteCameraEvent(*camera, 10);
    ASSERT_EQ(buffer.GetTemporaries().size(), 1u);
    EXPECT_EQ(buffer.GetTemporaries()[0].texture->GetWidth(), 64);
    EXPECT_EQ(buffer.GetTemporaries()[0].texture->GetHeight(), 16);
    EXPECT_EQ(TakenNow(), 1u);
    // Recorded again between the events: the later event reads the texture by name.
    buffer.ClearStream();
    buffer.SetGlobalTexture(FastPropertyName("_CBUse").index, Named("_CBTemp"));
    ExecuteCameraEvent(*camera, 16);
    EXPECT_TRUE(reports.GetReports().empty());

    // The camera's end gives every temporary back; afterwards the name is gone.
    GetCameraRenderServices().endCommandBuffers(*camera);
    EXPECT_EQ(TakenNow(), 0u);
    // The stream still asks for _CBTemp, but its texture has gone back, so this run gives the one
    // warning counted below.
    ExecuteCameraEvent(*camera, 16);
    EXPECT_EQ(CountReports(reports, "CommandBuffer: temporary render texture _CBTemp not found while executing pass "
                                    "(SetGlobalTexture)"),
              1);
}

TEST_F(CommandBufferTest, SecondReleaseOfANameDoesNothing)
{
    RenderingCommandBuffer& buffer = MakeBuffer("release");
    const int32_t a = FastPropertyName("_CBA").index;
    const int32_t b = FastPropertyName("_CBB").index;
    buffer.GetTemporary(a, 8, 8, 0, 0, 0, 1, 1);
    buffer.GetTemporary(b, 16, 16, 0, 0, 0, 1, 1);
    buffer.ReleaseTemporary(a);
    // By now the name has no texture. The repeat must not touch _CBB or return _CBA's texture
    // twice, so one temporary and one taken texture remain.
    buffer.ReleaseTemporary(a);
    ExecuteCommandBuffer(buffer, GetGlobalKeywordState());
    ASSERT_EQ(buffer.GetTemporaries().size(), 1u);
    EXPECT_EQ(buffer.GetTemporaries()[0].nameID, b);
    EXPECT_EQ(TakenNow(), 1u);
    // Gives back what the buffer still holds directly, without a recorded command or a camera.
    buffer.ReleaseTemporaries();
    EXPECT_EQ(TakenNow(), 0u);
}

TEST_F(CommandBufferTest, UnknownCommandEndsTheBufferWithOneError)
{
    RenderingCommandBuffer& buffer = MakeBuffer("odd");
    buffer.SetGlobalFloat(FastPropertyName("_CBBefore").index, 1.0f);
    // The first word is read as the command id. Execution stops there, so the float recorded
    // behind it is not set and _CBAfter keeps its -1.
    const uint32_t unknown[2] = {12, 0};
    buffer.AppendBytes(unknown, sizeof(unknown));
    buffer.SetGlobalFloat(FastPropertyName("_CBAfter").index, 2.0f);
    // Marked beforehand, so the check below holds whatever earlier tests left in the global sheet.
    Prismark::GetGlobalPropertySheet()->SetFloat(FastPropertyName("_CBAfter"), -1.0f);
    ScopedReportCapture reports;
    ExecuteCommandBuffer(buffer, GetGlobalKeywordState());
    // The second run meets the same unknown command, yet the count below stays at 1 because the
    // message is reported once.
    ExecuteCommandBuffer(buffer, GetGlobalKeywordState());
    EXPECT_EQ(CountReports(reports, "Unknown RenderingCommandBuffer command: 12 (previous command: 8) in odd"), 1);
    ASSERT_NE(GlobalFloat("_CBBefore"), nullptr);
    EXPECT_EQ(*GlobalFloat("_CBBefore"), 1.0f);
    ASSERT_NE(GlobalFloat("_CBAfter"), nullptr);
    EXPECT_EQ(*GlobalFloat("_CBAfter"), -1.0f);
}

TEST_F(CommandBufferTest, CutOrMalformedRecordsRunNothingPastTheEnd)
{
    // The last field is the position of the property's first value in the float array: _CBColor
    // takes the four floats from 0 and _CBScale the one at 4, which uses up the five values
    // exactly.
    const ShaderPropertyRecord records[2] = {{FastPropertyName("_CBColor").index, 1, 4, 0, 0, 1, 0},
                                             {FastPropertyName("_CBScale").index, 1, 1, 0, 0, 1, 4}};
    const float values[5] = {1, 2, 3, 4, 5};
    Matrix4x4f matrix;
    matrix.SetIdentity();
    RenderingCommandBuffer& whole = MakeBuffer("whole");
    whole.DrawMesh(matrix, 0, 0, 0, -1, records, 2, values, 5);
    const std::vector<uint8_t> drawMesh = whole.GetStream();
    // A 4-byte command id, an 84-byte header, two 16-byte property records and five floats make 4
    // + 84 + 32 + 20 = 140 bytes. The offsets patched below rely on this layout, so a changed
    // layout fails here first.
    ASSERT_EQ(drawMesh.size(), 4u + 84u + 2 * 16u + 5 * 4u);

    // Returns a copy of the good record with four bytes at the given offset replaced, lowest byte
    // first: 0x10000000 becomes 0, 0, 0, 0x10. An offset that does not fit fails the test and
    // leaves the copy unchanged.
    auto withCount = [&](size_t at, uint32_t value)
    {
        std::vector<uint8_t> bytes = drawMesh;
        if (at + 4 > bytes.size())
        {
            ADD_FAILURE() << "count offset " << at << " past the stream";
            return bytes;
        }
        for (size_t i = 0; i < 4; ++i)
        {
            bytes[at + i] = uint8_t(value >> (8 * i));
        }
        return bytes;
    };

    struct Case
    {
        const char* what;
        std::vector<uint8_t> record;
        const char* error;
    };

    // The first case leaves 134 of 140 bytes and the second stops inside the 88 bytes of id and
    // header. The record count sits at byte 80 and the float count at 84. A count of 0x10000000
    // times 16 bytes is 2^32, which would wrap to 0 in 32-bit arithmetic and look as if it fitted.
    // Byte 116 is the second record's value position: 5 is one past the last float. The final case
    // has two bytes where an id needs four.
    const Case cases[] = {
        {"cut in the floats", std::vector<uint8_t>(drawMesh.begin(), drawMesh.end() - 6), "runs past the end of cut"},
        {"cut in the header", std::vector<uint8_t>(drawMesh.begin(), drawMesh.begin() + 40),
         "runs past the end of cut"},
        {"record count past the end", withCount(4 + 76, 0x10000000u), "runs past the end of cut"},
        {"float count past the end", withCount(4 + 80, 0xFFFFFFFFu), "runs past the end of cut"},
        {"property past the floats", withCount(4 + 84 + 16 + 12, 5), "lies outside its values in cut"},
        {"a cut id", {1, 0}, "runs past the end of cut"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Several cases produce the same message for the same buffer name, so without this the
        // once-only rule would hide it after the first.
        ClearReportMessageOnce();
        RenderingCommandBuffer& buffer = MakeBuffer("cut");
        buffer.SetGlobalFloat(FastPropertyName("_CBCutBefore").index, 3.0f);
        buffer.AppendBytes(c.record.data(), c.record.size());
        ScopedReportCapture reports;
        ExecuteCommandBuffer(buffer, GetGlobalKeywordState());
        EXPECT_EQ(CountReports(reports, c.error), 1);
        ASSERT_NE(GlobalFloat("_CBCutBefore"), nullptr);
    }

    // A colour count above eight ends the buffer as an unknown command does.
    RenderingCommandBuffer& many = MakeBuffer("many");
    RenderTargetIdentifier colors[1];
    many.SetRenderTargets(colors, 1, RenderTargetIdentifier{});
    std::vector<uint8_t> bytes = many.GetStream();
    // The colour count follows the 4-byte command id, so this turns the recorded 1 into 9, one
    // more than the allowed eight.
    bytes[4] = 9;
    many.ClearStream();
    // The patched bytes replace the recorded ones, and the float recorded next shows whether
    // execution went on behind them.
    many.AppendBytes(bytes.data(), bytes.size());
    many.SetGlobalFloat(FastPropertyName("_CBManyAfter").index, 1.0f);
    Prismark::GetGlobalPropertySheet()->SetFloat(FastPropertyName("_CBManyAfter"), -1.0f);
    ScopedReportCapture reports;
    ExecuteCommandBuffer(many, GetGlobalKeywordState());
    EXPECT_EQ(CountReports(reports, "9 colour targets in SetRenderTarget of many"), 1);
    ASSERT_NE(GlobalFloat("_CBManyAfter"), nullptr);
    EXPECT_EQ(*GlobalFloat("_CBManyAfter"), -1.0f);
}

TEST_F(CommandBufferTest, IdentifiersResolveBuiltinsObjectsAndTemporaries)
{
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(8, 8, 0, 0, 0, 1, 1);
    RenderingCommandBuffer& buffer = MakeBuffer("ids");

    struct Case
    {
        const char* what;
        RenderTargetIdentifier identifier;
        bool resolves;
        Texture* texture;
        const char* warning;
    };

    // The fields are an instance id, a built-in type and a temporary's name index. An object that
    // is missing or of the wrong class still resolves, to a null texture, without a warning. A
    // missing built-in target or temporary does not resolve and gives one warning.
    const Case cases[] = {
        {"camera target without a target texture is the back buffer", {0, 2, -1}, true, nullptr, nullptr},
        {"a render texture by id", {texture->GetInstanceID(), 0, -1}, true, texture, nullptr},
        {"an object of another class counts as missing", {camera->GetInstanceID(), 0, -1}, true, nullptr, nullptr},
        {"a missing built-in target",
         {0, 5, -1},
         false,
         nullptr,
         "CommandBuffer: built-in render texture type 5 not found while executing ids (SetRenderTarget)"},
        {"an unknown temporary", Named("_CBNone"), false, nullptr,
         "CommandBuffer: temporary render texture _CBNone not found while executing ids (SetRenderTarget)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedReportCapture reports;
        // A non-null marker that is compared but not dereferenced. With it, a null result proves
        // that the call wrote its output, even when it returned false.
        Texture* resolved = reinterpret_cast<Texture*>(&buffer);
        EXPECT_EQ(ResolveRenderTargetIdentifier(buffer, c.identifier, "SetRenderTarget", resolved), c.resolves);
        EXPECT_EQ(resolved, c.texture);
        EXPECT_EQ(reports.GetReports().size(), c.warning != nullptr ? 1u : 0u);
        if (c.warning != nullptr)
        {
            EXPECT_EQ(CountReports(reports, c.warning), 1);
        }
    }

    // A target switch inside a buffer is undone at its end.
    RenderTexture::SetActive(texture);
    buffer.SetRenderTarget(RenderTargetIdentifier{0, 2, -1});
    // Cleared after the texture was made active, so the two calls counted below are the buffer's
    // own switch and the switch back at its end.
    m_Device->ClearCallLog();
    ExecuteCommandBuffer(buffer, GetGlobalKeywordState());
    EXPECT_EQ(m_Device->CountCalls("SetRenderTargets"), 2);
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    // The texture is made inactive before it goes back to the pool.
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(texture);
}

TEST_F(CommandBufferTest, SharedBufferIsFreedWithItsLastReference)
{
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("shared");
    buffer->GetTemporary(FastPropertyName("_CBShared").index, 8, 8, 0, 0, 0, 1, 1);
    EXPECT_TRUE(AddCommandBuffer(*camera, 3, *buffer));
    EXPECT_TRUE(AddCommandBuffer(*camera, 5, *buffer));
    // Event 21 is refused, and a refused buffer gains no reference. The count is then one from
    // Create and one for each of events 3 and 5; dropping the creator's leaves 2.
    EXPECT_FALSE(AddCommandBuffer(*camera, 21, *buffer));
    buffer->DropReference();
    EXPECT_EQ(buffer->GetReferenceCount(), 2);
    ExecuteCameraEvent(*camera, 3);
    EXPECT_EQ(TakenNow(), 1u);
    EXPECT_TRUE(RemoveCommandBuffer(*camera, 3, *buffer));
    // What remains is the reference held by event 5. The temporary made during event 3 is still
    // out, as removal from that event does not return it.
    EXPECT_EQ(buffer->GetReferenceCount(), 1);
    // The camera's clean-up gives back the temporary and drops the last reference (a second free
    // or a leak shows under the sanitizers).
    DestroyGameObject(*object);
    // The fixture's destructor destroys the object again, so it needs a live one.
    object = &CreateGameObjectWithComponents("BufferCamera", "Transform", "Camera", nullptr);
    camera = dynamic_cast<Camera*>(object->FindComponentOfExactClass(Camera::kClassID));
    EXPECT_EQ(TakenNow(), 0u);
}

TEST_F(CommandBufferTest, InvalidPassOfADrawIsReportedOnceAndSkipped)
{
    Prismark::InitializeGlobals();
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    // With two passes, 0 and 1 are valid indices, which makes 2 and 3 below the invalid ones.
    shader->SetScript(EngineString("Shader \"Test/BufferTwoPasses\" { SubShader { Pass { } Pass { } } }"));
    Material* material = Material::CreateWithShader(shader, 0);
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemDefault));
    Vorla::GameObject& drawn =
        CreateGameObjectWithComponents("Drawn", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Object* renderer = drawn.FindComponentOfExactClass(23);
    ASSERT_NE(renderer, nullptr);
    Matrix4x4f matrix;
    matrix.SetIdentity();

    RenderingCommandBuffer& buffer = MakeBuffer("passes");
    buffer.DrawRenderer(renderer->GetInstanceID(), material->GetInstanceID(), 0, 3);
    // Pass -1 is accepted without a report, unlike 3 and 2.
    buffer.DrawRenderer(renderer->GetInstanceID(), material->GetInstanceID(), 0, -1);
    buffer.DrawMesh(matrix, mesh->GetInstanceID(), material->GetInstanceID(), 0, 2, nullptr, 0, nullptr, 0);
    // Ids of objects of another class draw nothing and report nothing.
    buffer.DrawRenderer(material->GetInstanceID(), renderer->GetInstanceID(), 0, 9);
    buffer.DrawMesh(matrix, material->GetInstanceID(), mesh->GetInstanceID(), 0, 9, nullptr, 0, nullptr, 0);
    ScopedReportCapture reports;
    ExecuteCommandBuffer(buffer, GetGlobalKeywordState());
    ExecuteCommandBuffer(buffer, GetGlobalKeywordState());
    EXPECT_EQ(CountReports(reports, "RenderingCommandBuffer: invalid pass index 3 in DrawRenderer"), 1);
    EXPECT_EQ(CountReports(reports, "RenderingCommandBuffer: invalid pass index 2 in DrawMesh"), 1);
    // Two reports after two runs show that repeats stay silent and that neither pass -1 nor the
    // ids of the wrong class add one.
    EXPECT_EQ(reports.GetReports().size(), 2u);

    DestroyGameObject(drawn);
    DeleteObjectNow(mesh);
    DeleteObjectNow(material);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
}
} // namespace
