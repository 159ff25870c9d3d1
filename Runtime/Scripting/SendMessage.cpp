/*
 * Calls script methods by name on game objects and fits the one optional argument to the method's
 * parameter. The send, upwards and broadcast entry points hand the message on and report a missing
 * receiver if asked to; a behaviour then invokes the method and may start a coroutine from its
 * result. Requests from other threads wait in a queue as plain native values, which become managed
 * objects only at delivery. Since a receiver may destroy objects, code that continues after a call
 * looks them up again by id.
 */
#include "Runtime/Scripting/SendMessage.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptObjectRequests.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const CommonScriptingClasses& Common()
{
    return GetScriptingManager().GetCommonClasses();
}

// The value of a boxed primitive or value type starts after the object header.
void* BoxedValue(ScriptingObjectPtr object)
{
    return reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize;
}

// Copies raw bytes without a type check, so T must be exactly the boxed type; callers establish
// that from the element kind first.
template <class T>
T ReadBoxed(ScriptingObjectPtr object)
{
    T value;
    std::memcpy(&value, BoxedValue(object), sizeof(T));
    return value;
}

// Null when the class is missing or the allocation fails. T must have the size of klass's value,
// as its bytes are written straight into the object.
template <class T>
ScriptingObjectPtr Box(ScriptingClassPtr klass, T value)
{
    ScriptingObjectPtr object = klass != nullptr ? NewScriptingObject(klass) : nullptr;
    if (object != nullptr)
    {
        std::memcpy(BoxedValue(object), &value, sizeof(T));
    }
    return object;
}

// Relies on the enum's order: Boolean to R8 are the unbroken codes 2 to 13, and String follows at
// 14.
bool IsPrimitiveKind(int32_t kind)
{
    return kind >= kScriptingTypeBoolean && kind <= kScriptingTypeR8;
}

// The converted value of the argument for a parameter of a primitive kind, kept in the caller's slot;
// null when the pair does not convert.
void* AdaptPrimitive(int32_t parameterKind, int32_t argumentKind, ScriptingObjectPtr argument, double& slotDouble,
                     float& slotFloat, int32_t& slotInt)
{
    if (parameterKind == argumentKind)
    {
        // Equal kinds need no slot: the pointer leads straight into the boxed argument, which must
        // stay alive during the call.
        return BoxedValue(argument);
    }
    const bool fromFloat = argumentKind == kScriptingTypeR4;
    const bool fromDouble = argumentKind == kScriptingTypeR8;
    const bool fromInt = argumentKind == kScriptingTypeI4;
    // Conversions exist only among R4, R8 and I4. An I8 argument for an I4 parameter, for
    // instance, gives null and is left to the managed helper.
    switch (parameterKind)
    {
        case kScriptingTypeR8:
            if (fromFloat || fromInt)
            {
                slotDouble = fromFloat ? ReadBoxed<float>(argument) : ReadBoxed<int32_t>(argument);
                return &slotDouble;
            }
            break;
        case kScriptingTypeR4:
            if (fromDouble || fromInt)
            {
                slotFloat = fromDouble ? static_cast<float>(ReadBoxed<double>(argument))
                                       : static_cast<float>(ReadBoxed<int32_t>(argument));
                return &slotFloat;
            }
            break;
        case kScriptingTypeI4:
            if (fromFloat || fromDouble)
            {
                // Both sources are widened to double, which holds every float exactly, so one
                // function does the rounding and clamping: 3.9 gives 3 and 1e10 gives 2147483647.
                slotInt = SaturatingFloatToInt32(fromFloat ? ReadBoxed<float>(argument) : ReadBoxed<double>(argument));
                return &slotInt;
            }
            break;
        default:
            break;
    }
    return nullptr;
}

// count is what the method declares. A method with 2 parameters called with an argument is
// reported as called with 1 parameter but requiring 2.
void ReportParameterMismatch(MonoBehaviour& behaviour, ScriptingMethodPtr method, int32_t count, bool withArgument)
{
    const char* name = GetScriptingMethodName(method);
    EngineString className = behaviour.GetScriptClassName();
    EngineString message = FormatString("Failed to call function %s of class %s\n", name, className.c_str());
    message += withArgument
                   ? FormatString("Calling function %s with 1 parameter but the function requires %d.", name, count)
                   : FormatString("Calling function %s with no parameters but the function requires %d.", name, count);
    ReportMessage(message.c_str(), 0, "", __LINE__, kReportError, behaviour.GetInstanceID());
}

void RequireReceiver(bool reached, const char* methodName, int32_t options)
{
    // Any other option value lets an unanswered message pass silently.
    if (!reached && options == kSendMessageRequireReceiver)
    {
        ErrorString(FormatString("SendMessage %s has no receiver!", methodName).c_str());
    }
}

// Depth of the ConvertSendMessageArgument calls now running. It is one plain counter for the
// process, so conversions must stay on one thread at a time.
int32_t g_ArgumentNesting = 0;

// Lowers the depth on every way out of the conversion. Copying is barred because a copy would
// lower the count without having raised it.
struct NestingScope
{
    NestingScope() { ++g_ArgumentNesting; }

    ~NestingScope() { --g_ArgumentNesting; }

    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};
} // namespace

// Truncates toward zero, so -2.7 gives -2. NaN and values outside the range are handled first
// because casting them to an integer is undefined in C++; both limits are exact as doubles.
int32_t SaturatingFloatToInt32(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 2147483647.0)
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0)
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// Value types are passed as a pointer to their data and reference types as the object itself. A
// null result with no exception can mean a void method, a null return value or a mismatch that was
// only reported.
ScriptingObjectPtr MonoBehaviour::InvokeMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                           ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    const int32_t count = GetScriptingMethodParamCount(method);
    // A method without parameters is called even when an argument was sent; the argument is
    // dropped.
    if (count == 0)
    {
        return InvokeScriptingMethod(method, instance, nullptr, 0, exception, 0);
    }
    // A null argument counts as no argument, so a method with one parameter is refused even if its
    // type could take null.
    if (count > 1 || argument == nullptr)
    {
        ReportParameterMismatch(*this, method, count, argument != nullptr);
        return nullptr;
    }

    ScriptingTypePtr parameterType = GetScriptingMethodParamType(method, 0);
    const int32_t parameterKind = GetScriptingTypeKind(parameterType);
    ScriptingClassPtr parameterClass = GetScriptingClassFromType(parameterType);
    ScriptingClassPtr argumentClass = GetScriptingObjectClass(argument);
    const int32_t argumentKind = GetScriptingTypeKind(GetScriptingClassType(argumentClass));
    // The slots live in this function because the argument array may point at one of them until
    // the invocation returns.
    double slotDouble = 0.0;
    float slotFloat = 0.0F;
    int32_t slotInt = 0;
    // Stays null for a pair that does not fit and for kinds not handled below, such as arrays and
    // generic instances; null selects the managed helper.
    void* passed = nullptr;
    if (IsPrimitiveKind(parameterKind))
    {
        passed = AdaptPrimitive(parameterKind, argumentKind, argument, slotDouble, slotFloat, slotInt);
    }
    else if (parameterKind == kScriptingTypeString)
    {
        passed = argumentKind == kScriptingTypeString ? argument : nullptr;
    }
    else if (parameterKind == kScriptingTypeObject)
    {
        passed = argument;
    }
    else if (parameterKind == kScriptingTypeValueType)
    {
        // The class must be identical, as the callee reads the bytes in the parameter's own
        // layout.
        passed = argumentClass == parameterClass ? BoxedValue(argument) : nullptr;
    }
    else if (parameterKind == kScriptingTypeClass)
    {
        passed = IsScriptingSubclassOf(argumentClass, parameterClass) ? argument : nullptr;
    }
    if (passed != nullptr)
    {
        void* args[] = {passed};
        return InvokeScriptingMethod(method, instance, args, 1, exception, 0);
    }
    // The managed helper matches the argument by reflection.
    ScriptingMethodPtr invokeMember = Common().setupCoroutineInvokeMember;
    if (invokeMember == nullptr)
    {
        return nullptr;
    }
    // The helper is static, hence the null instance; the target object, method name and argument
    // travel as its three parameters.
    void* args[] = {instance, NewScriptingString(GetScriptingMethodName(method)), argument};
    return InvokeScriptingMethod(invokeMember, nullptr, args, 3, exception, 0);
}

NativeCoroutine* MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    // Both ids are read before the call, since afterwards this object may be gone and its members
    // must not be touched.
    const InstanceID id = GetInstanceID();
    const InstanceID context = GetScriptingObjectInstanceID(GetInstance());
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, context, "");
        return nullptr;
    }
    // The call may have destroyed the behaviour.
    if (result == nullptr || FindLoadedObject(id) != this)
    {
        return nullptr;
    }
    return TryStartCoroutineWithResult(method, result);
}

void SendMessageToGameObject(Vorla::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument,
                             int32_t options)
{
    RequireReceiver(SendScriptMessage(gameObject, methodName, argument), methodName, options);
}

void SendMessageUpwards(Vorla::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument,
                        int32_t options)
{
    bool reached = false;
    InstanceID current = gameObject.GetInstanceID();
    // Ids only across calls: a receiver may destroy its game object or reparent it.
    while (auto* object = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(current)))
    {
        // The call stands before the || so that it always runs. With reached first, every ancestor
        // above the first receiver would be skipped.
        reached = SendScriptMessage(*object, methodName, argument) || reached;
        // Looked up again after the call: a destroyed object ends the climb, and a reparented one
        // continues through its new parent.
        object = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(current));
        Vorla::Component* transform = object != nullptr ? object->GetTransform() : nullptr;
        Vorla::Component* parent =
            transform != nullptr ? Vorla::GetGameObjectHooks().GetParentTransform(*transform) : nullptr;
        Vorla::GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        if (parentObject == nullptr)
        {
            break;
        }
        current = parentObject->GetInstanceID();
    }
    RequireReceiver(reached, methodName, options);
}

void BroadcastMessage(Vorla::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument,
                      int32_t options)
{
    RequireReceiver(BroadcastScriptMessage(gameObject, methodName, argument), methodName, options);
}

// Each factory sets the kind and the one field belonging to it; the conversion reads only the
// field that the kind names.
SendMessageVariant SendMessageVariant::Integer(int32_t value)
{
    SendMessageVariant variant;
    variant.kind = kInteger;
    variant.intValue = value;
    return variant;
}

SendMessageVariant SendMessageVariant::Float(float value)
{
    SendMessageVariant variant;
    variant.kind = kFloat;
    variant.floatValue = value;
    return variant;
}

SendMessageVariant SendMessageVariant::String(std::string value)
{
    SendMessageVariant variant;
    variant.kind = kString;
    // The parameter is taken by value and moved on, so a temporary's text is not copied.
    variant.text = std::move(value);
    return variant;
}

SendMessageVariant SendMessageVariant::Array(std::vector<SendMessageVariant> elements)
{
    SendMessageVariant variant;
    variant.kind = kArray;
    variant.elements = std::move(elements);
    return variant;
}

// Builds the managed form of a variant, calling itself for array elements. Null is a possible
// answer at any level and is stored as a null element inside an array.
ScriptingObjectPtr ConvertSendMessageArgument(const SendMessageVariant& variant)
{
    NestingScope scope;
    // The outermost call already counts as depth 1, so exactly kMaxSendMessageArgumentNesting
    // levels are converted and anything deeper becomes null.
    if (g_ArgumentNesting > kMaxSendMessageArgumentNesting)
    {
        return nullptr;
    }
    const CommonScriptingClasses& common = Common();
    switch (variant.kind)
    {
        case SendMessageVariant::kInteger:
            return Box(common.int_32, variant.intValue);
        case SendMessageVariant::kFloat:
            return Box(common.floatSingle, variant.floatValue);
        case SendMessageVariant::kString:
            // The length is given explicitly rather than left to a terminating zero.
            return NewScriptingStringWithLength(variant.text.data(), static_cast<int32_t>(variant.text.size()));
        case SendMessageVariant::kArray:
        {
            const auto count = static_cast<int32_t>(variant.elements.size());
            // Elements are typed as the base object class so that one array can mix numbers,
            // strings and further arrays.
            ScriptingArrayPtr array = NewScriptingArray(common.systemObject, sizeof(void*), count);
            // A failed allocation ends the loop before its first round, and null is returned.
            for (int32_t i = 0; array != nullptr && i < count; ++i)
            {
                SetScriptingArrayElement(array, i, ConvertSendMessageArgument(variant.elements[i]));
            }
            return array;
        }
        default:
            return nullptr;
    }
}

void SendMessageQueue::Add(SendMessageRequest request)
{
    // Delivery holds this mutex while receivers run. Other threads wait here until it ends, and a
    // receiver adding a request locks it again on the same thread, so the mutex must allow that.
    ScopedMutexLock lock(mutex);
    requests.push_back(std::move(request));
}

SendMessageQueue& GetSendMessageQueue()
{
    // Never destroyed: plug-in threads may still add requests while the process ends.
    static SendMessageQueue* const queue = new SendMessageQueue;
    return *queue;
}

void DeliverSendMessageQueue(SendMessageQueue& queue)
{
    ScopedMutexLock lock(queue.mutex);
    // The length is read again after each request: one added during delivery goes out in this pass.
    for (size_t i = 0; i < queue.requests.size(); ++i)
    {
        // Copies: a request added by a receiver may move the array.
        const std::string objectName = queue.requests[i].objectName;
        const std::string methodName = queue.requests[i].methodName;
        Transform* transform = FindActiveTransformWithPath(objectName.c_str());
        Vorla::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        // A name that finds no active object costs only its own request; the rest are still
        // delivered.
        if (gameObject == nullptr)
        {
            LogToConsole("SendMessage: object %s not found!\n", objectName.c_str());
            continue;
        }
        // The argument is read in place, as its conversion is finished before a receiver can run
        // and add requests.
        ScriptingObjectPtr argument = ConvertSendMessageArgument(queue.requests[i].argument);
        if (!SendScriptMessage(*gameObject, methodName.c_str(), argument))
        {
            LogToConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName.c_str(),
                         methodName.c_str());
        }
    }
    // Emptied only after the loop, which addresses requests by index. The lock is still held, so
    // no other thread's request can slip in and be removed undelivered.
    while (!queue.requests.empty())
    {
        queue.requests.pop_back();
    }
}
