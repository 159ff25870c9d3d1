// Internal calls of VorlaEngine.WWW. The script object keeps its transfer, and one reference of
// it, in its first field.
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Web/Bindings/WWWBindingSupport.h"
#include "Runtime/Web/WWW.h"

#include <cstring>

namespace
{
constexpr const char* kWWWDisposedMessage = "WWW class has already been disposed.";

// The field holds the transfer as the coroutine's web request, which is how coroutines read it.
CoroutineWebRequest** TransferField(ScriptingObjectPtr self)
{
    return reinterpret_cast<CoroutineWebRequest**>(reinterpret_cast<char*>(self) + kScriptingObjectHeaderSize);
}

// Treats a null object and an emptied field alike. The raise must not return, since a null request
// would be dereferenced after it. No reference is added, so the result is good just as long as the
// script object keeps its own.
WWW& LiveTransfer(ScriptingObjectPtr self)
{
    CoroutineWebRequest* request = self != nullptr ? *TransferField(self) : nullptr;
    if (request == nullptr)
    {
        RaiseNullReferenceException("%s", kWWWDisposedMessage);
    }
    return *static_cast<WWW*>(request);
}

// The pointer must have been made from a WWW*, as in WWW_DestroyWWW, because a cast from void*
// cannot adjust for a base class.
void ReleaseTransfer(void* www)
{
    static_cast<WWW*>(www)->Release();
}

// Null data gives an empty array whatever the size says. The copy is skipped for length 0, so
// element 0 of an empty array is not asked for.
ScriptingArrayPtr NewByteArray(const uint8_t* data, size_t size)
{
    const int32_t length = data != nullptr ? static_cast<int32_t>(size) : 0;
    ScriptingArrayPtr array = NewScriptingArray(GetScriptingManager().GetCommonClasses().byte, 1, length);
    if (array != nullptr && length > 0)
    {
        std::memcpy(GetScriptingArrayElementPtr(array, 0, 1), data, static_cast<size_t>(length));
    }
    return array;
}

void WWW_InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData, ScriptingArrayPtr headers)
{
    if (self == nullptr)
    {
        RaiseNullReferenceException("%s", kWWWDisposedMessage);
    }
    const EngineString urlText = ScriptingStringArg(url).ToEngineString();
    WWWHeaders headerMap;
    const int32_t headerCount = GetScriptingArrayLength(headers);
    // Headers arrive as one flat array of name, value, name, value. The bound i + 1 drops a last
    // name without a value, and a repeated name keeps its last value.
    for (int32_t i = 0; i + 1 < headerCount; i += 2)
    {
        const auto name = reinterpret_cast<ScriptingStringPtr>(GetScriptingArrayElement(headers, i));
        const auto value = reinterpret_cast<ScriptingStringPtr>(GetScriptingArrayElement(headers, i + 1));
        headerMap[ScriptingStringArg(name).ToEngineString()] = ScriptingStringArg(value).ToEngineString();
    }
    const uint8_t* data = nullptr;
    // Null data with length -1 stands for no post data at all, which keeps it apart from an empty
    // array with length 0.
    int length = -1;
    if (postData != nullptr)
    {
        length = GetScriptingArrayLength(postData);
        data = static_cast<const uint8_t*>(GetScriptingArrayElementPtr(postData, 0, 1));
    }
    WWW* www = CreateWWW(urlText.c_str(), data, length, headerMap, false, Hash128(), 0);
    // A second initialisation lets go of the first transfer rather than leak it.
    CoroutineWebRequest* previous = *TransferField(self);
    *TransferField(self) = www;
    // Released after the field has been given the new transfer, so the field does not point to a
    // released one in between.
    if (previous != nullptr)
    {
        previous->Release();
    }
}

// Gives up the script object's one reference. The field is emptied before anything else happens,
// so a later call, such as the finalizer after an explicit dispose, finds null and does not
// release twice.
void WWW_DestroyWWW(ScriptingObjectPtr self, bool cancel)
{
    if (self == nullptr)
    {
        return;
    }
    CoroutineWebRequest* request = *TransferField(self);
    *TransferField(self) = nullptr;
    if (request == nullptr)
    {
        return;
    }
    auto* www = static_cast<WWW*>(request);
    // The finalizer calls this on the collector's thread: the transfer is cancelled, destroyed and
    // its stream thread joined on the main thread only.
    if (!CurrentThreadIsMainThread())
    {
        // The reference passes to the queue, which gives it up through ReleaseTransfer; www must
        // not be touched here afterwards.
        QueueMainThreadRelease(&ReleaseTransfer, www);
        return;
    }
    if (cancel)
    {
        // Has to come before Release, which may drop the last reference.
        www->Cancel();
    }
    www->Release();
}

ScriptingStringPtr WWW_get_responseHeadersString(ScriptingObjectPtr self)
{
    return NewScriptingString(LiveTransfer(self).GetResponseHeaders());
}

ScriptingArrayPtr WWW_get_bytes(ScriptingObjectPtr self)
{
    WWW& www = LiveTransfer(self);
    // A transfer still running without an error gives an empty array and not a partial download.
    // Once it has failed or finished, whatever data it holds is returned.
    if (www.GetError() == nullptr && !www.IsDone())
    {
        return NewByteArray(nullptr, 0);
    }
    return NewByteArray(www.GetData(), www.GetSize());
}

ScriptingStringPtr WWW_get_error(ScriptingObjectPtr self)
{
    const char* error = LiveTransfer(self).GetError();
    // Scripts see a null string, not an empty one, when there is no error.
    return error != nullptr ? NewScriptingString(error) : nullptr;
}

bool WWW_get_isDone(ScriptingObjectPtr self)
{
    return LiveTransfer(self).IsDoneForScripts();
}

float WWW_get_progress(ScriptingObjectPtr self)
{
    return LiveTransfer(self).GetProgress();
}

} // namespace

// Lets other binding files use the lookup, which has internal linkage here, with the same
// exception for a disposed object.
WWW& GetLiveWWW(ScriptingObjectPtr self)
{
    return LiveTransfer(self);
}

namespace
{
// These objects register their functions when they are constructed during static initialisation,
// so nothing has to call this file.
InternalCallRegistration s_InitWWW("VorlaEngine.WWW::InitWWW", &WWW_InitWWW);
InternalCallRegistration s_DestroyWWW("VorlaEngine.WWW::DestroyWWW", &WWW_DestroyWWW);
InternalCallRegistration s_ResponseHeadersString("VorlaEngine.WWW::get_responseHeadersString",
                                                 &WWW_get_responseHeadersString);
InternalCallRegistration s_Bytes("VorlaEngine.WWW::get_bytes", &WWW_get_bytes);
InternalCallRegistration s_Error("VorlaEngine.WWW::get_error", &WWW_get_error);
InternalCallRegistration s_IsDone("VorlaEngine.WWW::get_isDone", &WWW_get_isDone);
InternalCallRegistration s_Progress("VorlaEngine.WWW::get_progress", &WWW_get_progress);
} // namespace
