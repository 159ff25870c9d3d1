// Script-side immediate drawing, blits and plane tests driven by arbitrary arguments on the recording
// device: GL batches with any mode, vertex count and begin/end order; Material.SetPass with any pass;
// DrawMeshNow with any submesh index and matrix; Blit and BlitMultiTap with any pass and offset
// arrays of any element type; GL clears; the frustum planes of any matrix and boxes against arrays of
// any element type and length.
//
// Input: a series of operations, each an operation byte followed by its arguments. Expected: no
// crash, and no device call after a refused argument (an unknown GL mode, a pass the material does
// not have, a missing material or offsets array).
#include "FuzzInput.h"
#include "FuzzManagedHeap.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/RenderTexture.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Mesh.h"
#include "ScriptAPI/Engine/Plane.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using ScriptMaterial = VorlaEngine::Material;
using VorlaEngine::GL;
using VorlaEngine::Graphics;

// One device for the whole run. Refused judges a call by this device's log, so each check has to
// start from a cleared log.
TestGfxDevice* g_Device = nullptr;
Shader* g_Shader = nullptr;
// Strong, so that the wrapper outlives the garbage collections made between inputs.
Managed::GCHandle g_ShaderWrapper = 0;

// Reinterprets the bits instead of converting the number, which lets NaN, infinities and denormals
// into coordinates, matrices and colors.
float ReadFloat(FuzzInput& in)
{
    const uint32_t bits = in.Read(4);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

int32_t ReadInt(FuzzInput& in)
{
    return static_cast<int32_t>(in.Read(4));
}

// Small values near the edges most of the time, arbitrary ones otherwise.
int32_t ReadIndex(FuzzInput& in)
{
    const uint32_t kind = in.Read(1);
    // Bytes below 200, about 78% of them, give -2 to 5: 7 becomes 5 and 9 becomes -1. The rest are
    // followed by four more bytes that give any 32-bit value.
    return kind < 200 ? int32_t(kind % 8) - 2 : ReadInt(in);
}

VorlaEngine::Matrix4x4 ReadMatrix(FuzzInput& in)
{
    VorlaEngine::Matrix4x4 matrix;
    // Starts from the identity, so that with few changes the matrix stays close to a usable one.
    matrix.m00 = matrix.m11 = matrix.m22 = matrix.m33 = 1.0f;
    // The matrix is written as a run of 16 floats from m00, which relies on m00 being its first
    // member and the others following without gaps.
    float* values = &matrix.m00;
    // Changes up to four entries; the same entry may be drawn twice, and then the last value
    // stays.
    for (uint32_t n = in.Read(1) % 5; n > 0; --n)
    {
        values[in.Read(1) % 16] = ReadFloat(in);
    }
    return matrix;
}

// An array of Vector2, Plane, byte, int32 or Matrix4x4 elements, or null.
Managed::Array* ReadArray(FuzzInput& in, Managed::Class* wanted)
{
    // Kinds 0 to 4 index the table below and 5 stands for null. The table and this remainder have
    // to change together.
    const uint32_t kind = in.Read(1) % 6;
    if (kind == 5)
    {
        return nullptr;
    }
    const Managed::CorlibClasses& corlib = Managed::GetCorlib();
    // The wanted class is listed twice to make it likelier than each of the others. Callers cast
    // the result to an array of the wanted type whatever was made, so the engine's own look at the
    // element type is what gets tested.
    Managed::Class* const classes[] = {wanted, wanted, corlib.byte, corlib.int32,
                                       Managed::ClassOf<VorlaEngine::Matrix4x4>()};
    // From 0 to 47 elements, so empty arrays and ones too short for the callee both occur.
    const int32_t length = int32_t(in.Read(1) % 48);
    Managed::Array* array = Managed::NewArray(classes[kind], length);
    size_t left = 0;
    const uint8_t* bytes = in.Rest(left);
    // The storage is measured with the element class really used, not the wanted one: 40 bytes
    // take 40, while 40 matrices of 64 bytes take 2560.
    const size_t storage = size_t(length) * size_t(Managed::GetElementSize(Managed::GetArrayClass(classes[kind])));
    // The smaller of the two sizes keeps the copy inside both the input and the array. Elements
    // past the copied bytes stay as NewArray left them.
    const size_t copied = std::min(left, storage);
    if (copied > 0)
    {
        std::memcpy(array->Data(), bytes, copied);
        // Rest does not move the read position, so without this the same bytes would be read again
        // as the next arguments.
        in.Skip(copied);
    }
    return array;
}

// A device call after a refused argument is a fault.
template <class Call>
void Refused(Call call)
{
    // Drops the calls of earlier operations, which would otherwise be blamed on this one.
    g_Device->ClearCallLog();
    // A managed exception that escapes from here also leaves before the log is looked at. A call
    // that is expected to raise therefore has to catch the exception itself, as the one for
    // GL::Begin does.
    call();
    if (!g_Device->GetCallLog().empty())
    {
        std::abort();
    }
}

// Builds a small mesh that is valid by construction, so that the draws vary in submesh index and
// matrix and not in broken geometry. It takes four bytes from the front of the input: one for the
// vertex count and three for the triangle's corners.
VorlaEngine::Mesh* NewMesh(FuzzInput& in)
{
    auto* mesh = reinterpret_cast<VorlaEngine::Mesh*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Mesh>()));
    VorlaEngine::Mesh::Construct(mesh);
    // From 3 to 18 vertices, so there are always enough for a triangle.
    const int32_t vertexCount = int32_t(in.Read(1) % 16) + 3;
    auto* vertices = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector3>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector3>(), vertexCount));
    // Spreads the vertices in a plane: vertex 4 lies at (4, 1, 0). The corners drawn below are
    // reduced by the vertex count and stay in range, but two may be equal, which gives a triangle
    // without area.
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        (*vertices)[i] = VorlaEngine::Vector3(float(i), float(i % 3), 0.0f);
    }
    auto* triangles = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 3));
    for (int32_t i = 0; i < 3; ++i)
    {
        (*triangles)[i] = int32_t(in.Read(1)) % vertexCount;
    }
    // The vertices go in first, so that the triangle's indices refer to vertices the mesh already
    // has.
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    return mesh;
}

// The test's own list of accepted modes; the first case of Operation expects GL::Begin to raise
// for every other value.
bool IsGLMode(int32_t mode)
{
    return mode == GL::LINES || mode == GL::TRIANGLES || mode == GL::TRIANGLE_STRIP || mode == GL::QUADS;
}

// Runs one operation. Nothing forces a sensible order: vertices may come without a Begin, an End
// without a batch, and a Begin inside an open one. A batch, a set pass or a render target stays in
// force for the operations that follow.
void Operation(uint32_t op, FuzzInput& in, ScriptMaterial* material, VorlaEngine::Mesh* mesh,
               VorlaEngine::RenderTexture* target)
{
    switch (op % 14)
    {
        case 0:
        {
            // Wraps rather than overflows for the extreme indices.
            const int32_t mode = int32_t(uint32_t(ReadIndex(in)) + 3u);
            // The offset of 3 turns the common indices -2 to 5 into modes 1 to 8, so known and
            // unknown modes both come up often.
            if (IsGLMode(mode))
            {
                // The batch is left open on purpose; a later operation or the end of the input
                // closes it.
                GL::Begin(mode);
            }
            else
            {
                // The exception is caught inside the callable, so that Refused still gets to check
                // the log after it.
                Refused(
                    [&]
                    {
                        try
                        {
                            GL::Begin(mode);
                        }
                        catch (const Managed::ManagedException&)
                        {
                            return;
                        }
                        std::abort(); // an unknown mode always raises
                    });
            }
            break;
        }
        case 1:
            // Up to 1599 vertices in one operation, and several such operations can add to the
            // same batch.
            for (uint32_t n = in.Read(2) % 1600; n > 0; --n)
            {
                GL::Vertex3(float(n), 0.0f, ReadFloat(in));
            }
            break;
        case 2:
            GL::TexCoord2(ReadFloat(in), ReadFloat(in));
            // The texture unit is arbitrary too, negative ones and ones past the eight units set
            // in the capabilities included.
            GL::MultiTexCoord2(ReadIndex(in), ReadFloat(in), ReadFloat(in));
            break;
        case 3:
            GL::End();
            break;
        case 4:
            (void)material->SetPass(ReadIndex(in));
            break;
        case 5:
            // The mesh has a single triangle list, so most submesh indices drawn here name none
            // that exists.
            Graphics::Internal_DrawMeshNow2(mesh, ReadMatrix(in), ReadIndex(in));
            break;
        case 6:
        {
            const int32_t pass = ReadIndex(in);
            const bool setTarget = (in.Read(1) & 1) != 0;
            // Passes 0 and 1 are the two of the fuzz shader, and -1 is accepted as well. If the
            // shader's passes change, this line has to follow.
            const bool valid = pass == -1 || pass == 0 || pass == 1;
            auto blit = [&]
            {
                // Source and destination are the same texture, so a blit onto itself is covered
                // too.
                Graphics::Internal_BlitMaterial(target, target, material, pass, setTarget);
            };
            if (valid)
            {
                blit();
            }
            else
            {
                Refused(blit);
            }
            break;
        }
        case 7:
            // With no material the blit must be refused whatever the pass, even one that would be
            // valid.
            Refused([&] { Graphics::Blit(nullptr, target, nullptr, ReadIndex(in)); });
            break;
        case 8:
        {
            auto* offsets = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector2>*>(
                ReadArray(in, Managed::ClassOf<VorlaEngine::Vector2>()));
            auto blit = [&]
            {
                Graphics::BlitMultiTap(nullptr, target, material, offsets);
            };
            // Only a missing array has to leave the device alone. An array of the wrong element
            // type or of length 0 may or may not draw, so for those just the absence of a crash is
            // tested.
            if (offsets != nullptr)
            {
                blit();
            }
            else
            {
                Refused(blit);
            }
            break;
        }
        case 9:
            GL::Clear((in.Read(1) & 1) != 0, (in.Read(1) & 1) != 0,
                      VorlaEngine::Color(ReadFloat(in), ReadFloat(in), ReadFloat(in), ReadFloat(in)), ReadFloat(in));
            break;
        case 10:
            (void)VorlaEngine::GeometryUtility::CalculateFrustumPlanes(ReadMatrix(in));
            break;
        case 11:
        {
            // May be null, empty or hold elements smaller than a plane. The result is dropped, as
            // the test is whether reading the array stays within its bounds.
            auto* planes = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Plane>*>(
                ReadArray(in, Managed::ClassOf<VorlaEngine::Plane>()));
            const VorlaEngine::Bounds box(VorlaEngine::Vector3(ReadFloat(in), ReadFloat(in), ReadFloat(in)),
                                          VorlaEngine::Vector3(ReadFloat(in), ReadFloat(in), ReadFloat(in)));
            (void)VorlaEngine::GeometryUtility::TestPlanesAABB(planes, box);
            break;
        }
        case 12:
        {
            auto* planes = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Plane>*>(
                ReadArray(in, Managed::ClassOf<VorlaEngine::Plane>()));
            // Gets the same kind of array as the box test, so a wrong element size or a length
            // that does not suit the planes has to be coped with here too.
            VorlaEngine::GeometryUtility::Internal_ExtractPlanes(planes, ReadMatrix(in));
            break;
        }
        default:
            // The choice lasts beyond this operation, which is why the active target is reset once
            // the input is done.
            Graphics::SetRenderTarget((in.Read(1) & 1) != 0 ? target : nullptr);
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    RunInitCallbacks();
    StartEngineClasses();
    SetConsoleHook([](int, const char*, va_list) { return true; });
    const char* domainArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return 1;
    }
    g_Device = new TestGfxDevice();
    SetGfxDevice(g_Device);
    // The capabilities are filled in by hand before any input makes its render texture, so that
    // render targets of every format count as supported and the blits are not turned away for want
    // of them.
    GfxDeviceCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = 1;
    caps.maxRenderBufferSize = 4096;
    caps.npotRenderTextureLevel = 2;
    caps.maxTexUnits = 8;
    for (uint8_t& supported : caps.supportsRenderTextureFormat)
    {
        supported = 1;
    }
    Prismark::InitializeGlobals();
    g_Shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    // Two passes that differ only in their index; the blit case of Operation takes their number
    // for granted.
    g_Shader->SetScript(
        EngineString("Shader \"Fuzz/TwoPasses\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } }\n"
                     "SubShader { Pass { SetTexture [_MainTex] { combine texture } } "
                     "Pass { SetTexture [_MainTex] { combine texture } } } }"));
    auto* wrapper = Managed::NewObject(Managed::ClassOf<VorlaEngine::Shader>());
    ConnectScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper), *g_Shader);
    g_ShaderWrapper = Managed::NewHandle(wrapper, Managed::HandleKind::kStrong);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(1024);
    // The refusal checks read the call log: what earlier inputs recorded is dropped, so that the
    // records do not grow over the run.
    g_Device->ClearCallLog();
    g_Device->ClearDrawnChunks();
    g_Device->ClearDrawnBuffers();
    FuzzInput in(data, size);
    auto* shader = reinterpret_cast<VorlaEngine::Shader*>(Managed::GetHandleTarget(g_ShaderWrapper));
    auto* material = reinterpret_cast<ScriptMaterial*>(Managed::NewObject(Managed::ClassOf<ScriptMaterial>()));
    ScriptMaterial::Construct(material, shader);
    // Made before the operations, so the first operation byte is the fifth byte of the input.
    VorlaEngine::Mesh* mesh = NewMesh(in);
    auto* target = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    // A small target of 8 by 8 keeps the blits and clears cheap.
    VorlaEngine::RenderTexture::Construct(target, 8, 8, 16);
    for (int steps = 0; steps < 64; ++steps)
    {
        size_t left = 0;
        in.Rest(left);
        if (left == 0)
        {
            break;
        }
        const uint32_t op = in.Read(1);
        // A refused operation ends here and the next one goes on with the same material, mesh and
        // target.
        try
        {
            Operation(op, in, material, mesh, target);
        }
        catch (const Managed::ManagedException&)
        {
            // What scripts see for a null mesh or an unknown GL mode.
        }
    }
    // Closes a batch the input may have left open, so that it does not run on into the next input.
    // The render target is then unset before the loop below deletes it.
    GL::End();
    ::RenderTexture::SetActive(nullptr);
    // The record of the last set pass is global and would otherwise carry over from this input's
    // material, which is about to be deleted.
    GetLastSetPass() = LastSetPass{};
    VorlaEngine::Object* const made[] = {material, mesh, target};
    for (VorlaEngine::Object* object : made)
    {
        // Looks the native object up by id and pointer, so one that no longer exists is passed
        // over. Deleting here keeps natives from gathering until a collection.
        if (Object* native = FindLoadedObjectAt(object->GetInstanceID(), object->GetCachedPtr()))
        {
            DeleteObjectNow(native);
        }
    }
    return 0;
}
