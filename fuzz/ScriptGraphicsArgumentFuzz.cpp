// Script-side compute buffers and material members driven by arbitrary arguments on the recording
// device: buffer creation (count, stride, type), uploads of arbitrary array lengths and element
// sizes, copies of counts, releases, and the material setters and getters with arbitrary ids, names
// and values (NaN among them).
//
// Input: a series of operations, each an operation byte followed by its arguments. Expected: no
// crash, no device buffer past the cap, and no device call at all after a refused creation.
#include "FuzzInput.h"
#include "FuzzManagedHeap.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/ComputeBuffer.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Shader.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using ScriptBuffer = VorlaEngine::ComputeBuffer;
using ScriptMaterial = VorlaEngine::Material;

// Set once by LLVMFuzzerInitialize and shared by the whole run, so its call log carries over from
// one input to the next unless it is cleared.
TestGfxDevice* g_Device = nullptr;
Shader* g_Shader = nullptr;
// A strong handle, so the collector keeps the shader's wrapper between inputs. Each input fetches
// the object through the handle again instead of keeping a raw pointer.
Managed::GCHandle g_ShaderWrapper = 0;

// The fuzz shader declares _Color and _MainTex but not _Glow or _Fuzz, so the material calls meet
// both declared and undeclared properties.
constexpr const char* kNames[] = {"_Color", "_MainTex", "_Glow", "", "_Fuzz"};

// Takes the four bytes as the float's bit pattern. Converting the integer's value instead could
// never give a NaN, an infinity or a denormal.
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

// Null, a known name or a short arbitrary text.
Managed::String* ReadName(FuzzInput& in)
{
    const uint32_t kind = in.Read(1);
    if (kind % 8 == 0)
    {
        return nullptr;
    }
    // Remainders 1 to 5 pick a known name, 6 and 7 a made-up one. The name's index comes from the
    // whole byte, not from the remainder: 9 has remainder 1 and so takes a known name, and 9 % 5 =
    // 4 makes it "_Fuzz".
    if (kind % 8 < 6)
    {
        return Managed::NewString(kNames[kind % (sizeof(kNames) / sizeof(kNames[0]))]);
    }
    std::string text;
    // At most 11 characters, each any byte value, so control characters and a NUL inside the text
    // can occur.
    const uint32_t length = in.Read(1) % 12;
    for (uint32_t i = 0; i < length; ++i)
    {
        text.push_back(char(in.Read(1)));
    }
    return Managed::NewString(text);
}

// A property id: a small or arbitrary one, or an interned name's.
int32_t ReadID(FuzzInput& in)
{
    const uint32_t kind = in.Read(1) % 4;
    if (kind == 0)
    {
        // ReadName may give null here, which makes the interning call itself part of what is
        // tested.
        return VorlaEngine::Shader::PropertyToID(ReadName(in));
    }
    // One byte less 2 gives ids from -2 to 253, around the low end of the range; the remaining two
    // kinds take any 32-bit value.
    return kind == 1 ? int32_t(in.Read(1)) - 2 : ReadInt(in);
}

// Gives element sizes of 1, 4, 8 and 64 bytes, so that an upload's array seldom matches the stride
// of the buffer it goes to.
Managed::Class* ElementClass(uint32_t kind)
{
    const Managed::CorlibClasses& corlib = Managed::GetCorlib();
    switch (kind % 4)
    {
        case 0:
            return corlib.byte;
        case 1:
            return corlib.int32;
        case 2:
            return corlib.doubleClass;
        default:
            return Managed::ClassOf<VorlaEngine::Matrix4x4>();
    }
}

// Makes a buffer from unrestricted arguments and checks the outcome against its own reckoning of
// what the engine has to accept. A refused buffer is returned too, with a null m_Ptr, so later
// operations also run on it.
ScriptBuffer* NewBuffer(FuzzInput& in)
{
    const int32_t count = ReadInt(in);
    const int32_t stride = ReadInt(in);
    const int32_t type = ReadInt(in);
    // Cleared right before the construction, so that whatever the log holds at the check below was
    // recorded by this constructor.
    g_Device->ClearCallLog();
    auto* buffer = reinterpret_cast<ScriptBuffer*>(Managed::NewObject(Managed::ClassOf<ScriptBuffer>()));
    ScriptBuffer::Construct(buffer, count, stride, static_cast<VorlaEngine::ComputeBufferType>(type));
    // The signs are tested first, since a negative value cast to 64 bits unsigned would become
    // huge. Two positive 32-bit values multiply to less than 2^62, so the product cannot wrap; in
    // 32 bits, 65536 * 65536 would come out as 0 and seem to fit. The type takes no part: an odd
    // one must not change the outcome.
    const bool fits = count > 0 && stride > 0 && uint64_t(count) * uint64_t(stride) <= ComputeBuffer::kMaxBytes;
    // Fails when a buffer exists that should have been refused, when one is missing that should
    // have been made, or when a refusal still reached the device.
    if ((buffer->m_Ptr != nullptr) != fits || (buffer->m_Ptr == nullptr && !g_Device->GetCallLog().empty()))
    {
        std::abort();
    }
    return buffer;
}

void BufferOperation(uint32_t op, FuzzInput& in, std::vector<ScriptBuffer*>& buffers)
{
    // Without a buffer to work on, any operation becomes a creation. With eight already made,
    // operation 0 does nothing and reads no arguments, so the next byte starts a new operation.
    if (op == 0 || buffers.empty())
    {
        if (buffers.size() < 8)
        {
            buffers.push_back(NewBuffer(in));
        }
        return;
    }
    // The list is not empty here, so the remainder is a valid index whatever byte is read.
    ScriptBuffer* buffer = buffers[in.Read(1) % buffers.size()];
    switch (op)
    {
        case 1:
        {
            // Lengths run from 0 to 2047, the empty array included.
            const int32_t length = int32_t(in.Read(2) % 2048);
            Managed::Array* data = Managed::NewArray(ElementClass(in.Read(1)), length);
            if ((in.Read(1) & 1) != 0)
            {
                buffer->SetData(data);
            }
            else
            {
                // This entry point takes the element size as an argument of its own, so it can
                // disagree with the array's real one, be zero or be negative.
                buffer->InternalSetData(data, ReadInt(in));
            }
            break;
        }
        case 2:
            // Source and destination may be the same buffer, and either may already be released.
            ScriptBuffer::CopyCount(buffer, buffers[in.Read(1) % buffers.size()], ReadInt(in));
            break;
        default:
            // The buffer stays in the list after its release, so later operations can pick it
            // again.
            buffer->Release();
            break;
    }
}

void MaterialOperation(uint32_t op, FuzzInput& in, ScriptMaterial* material, std::vector<ScriptBuffer*>& buffers)
{
    // Only operation bytes from 128 up arrive here, and the remainder is taken of the whole byte:
    // 128 gives case 8 and 131 gives the default case.
    switch (op % 12)
    {
        case 0:
            material->SetFloat(ReadID(in), ReadFloat(in));
            break;
        case 1:
            material->SetColor(ReadID(in),
                               VorlaEngine::Color(ReadFloat(in), ReadFloat(in), ReadFloat(in), ReadFloat(in)));
            break;
        case 2:
            material->SetVector(ReadName(in), VorlaEngine::Vector4(ReadFloat(in), ReadFloat(in), 0.0f, ReadFloat(in)));
            break;
        case 3:
            material->SetTextureScale(ReadName(in), VorlaEngine::Vector2(ReadFloat(in), ReadFloat(in)));
            break;
        case 4:
            material->SetTextureOffset(ReadName(in), VorlaEngine::Vector2(ReadFloat(in), ReadFloat(in)));
            break;
        case 5:
        {
            VorlaEngine::Matrix4x4 matrix;
            matrix.m00 = ReadFloat(in);
            matrix.m33 = ReadFloat(in);
            material->SetMatrix(ReadID(in), matrix);
            break;
        }
        case 6:
            (void)material->GetFloat(ReadID(in));
            break;
        case 7:
            (void)material->GetTextureScale(ReadName(in));
            break;
        case 8:
            material->SetInt(ReadName(in), ReadInt(in));
            break;
        case 9:
            (void)material->HasProperty(ReadID(in));
            break;
        case 10:
            // The buffer may be null, refused or released, as the list keeps all of these.
            material->SetBuffer(ReadName(in), buffers.empty() ? nullptr : buffers[in.Read(1) % buffers.size()]);
            break;
        // Pass indices from -2 to 253, so both negative ones and ones far past the shader's two
        // passes are tried.
        default:
            (void)material->SetPass(int32_t(in.Read(1)) - 2);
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
    // The harness's choice, not the engine's: the recording device zero-fills its copy of every
    // buffer made, and a run of buffers of megabytes spent most of its time there. Creation, its
    // refusal at the engine's cap and the uploads' checks are the same without the copy.
    g_Device->SetKeptComputeBufferBytes(size_t(64) << 10);
    SetGfxDevice(g_Device);
    Prismark::InitializeGlobals();
    g_Shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    g_Shader->SetScript(
        EngineString("Shader \"Fuzz/Shader\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) "
                     "_MainTex (\"Base\", 2D) = \"white\" { } }\n"
                     "SubShader { Pass { } Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } } } }"));
    // The native shader is made first, then joined to a managed wrapper, which is what the
    // scripts' Material constructor takes.
    auto* wrapper = Managed::NewObject(Managed::ClassOf<VorlaEngine::Shader>());
    ConnectScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper), *g_Shader);
    g_ShaderWrapper = Managed::NewHandle(wrapper, Managed::HandleKind::kStrong);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Called before this input makes any managed object, so a collection here cannot take one that
    // is held only by a local or by the buffer list.
    CollectManagedGarbageEvery(1024);
    FuzzInput in(data, size);
    auto* shader = reinterpret_cast<VorlaEngine::Shader*>(Managed::GetHandleTarget(g_ShaderWrapper));
    auto* material = reinterpret_cast<ScriptMaterial*>(Managed::NewObject(Managed::ClassOf<ScriptMaterial>()));
    ScriptMaterial::Construct(material, shader);
    std::vector<ScriptBuffer*> buffers;
    // The cap of 64 operations bounds the time a long input can take.
    for (int steps = 0; steps < 64; ++steps)
    {
        size_t left = 0;
        // Rest only reports what is left and consumes nothing. The end of the input is tested
        // between operations, so an operation that has begun runs to its end even when its
        // arguments are cut short.
        in.Rest(left);
        if (left == 0)
        {
            break;
        }
        const uint32_t op = in.Read(1);
        // The try is inside the loop, so a managed exception ends one operation and the following
        // ones still run on the state it left.
        try
        {
            // The top bit of the operation byte divides the input evenly between buffer and
            // material work.
            if (op < 128)
            {
                BufferOperation(op % 4, in, buffers);
            }
            else
            {
                MaterialOperation(op, in, material, buffers);
            }
        }
        catch (const Managed::ManagedException&)
        {
            // "GetRef" after a release or a refused creation is what scripts see.
        }
    }
    // Buffers that an operation released are still listed and get a second release here. No try
    // surrounds this, so Release must not raise for a released or refused buffer.
    for (ScriptBuffer* buffer : buffers)
    {
        buffer->Release();
    }
    // The native material is deleted at once instead of being left to a later collection, so that
    // natives do not pile up over the run. The lookup by id and pointer guards against one that is
    // already gone.
    if (Object* native = FindLoadedObjectAt(material->GetInstanceID(), material->GetCachedPtr()))
    {
        DeleteObjectNow(native);
    }
    return 0;
}
