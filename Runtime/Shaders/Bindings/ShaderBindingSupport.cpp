#include "Runtime/Shaders/Bindings/ShaderBindingSupport.h"

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

int32_t ScriptingStringToPropertyID(ScriptingStringPtr name)
{
    const ScriptingStringArg argument(name);
    if (argument.IsNull())
    {
        return FastPropertyName::kNotInitialized;
    }
    FastPropertyName property;
    return property.Init(argument.ToEngineString().c_str());
}
