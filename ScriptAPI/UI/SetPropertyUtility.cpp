#include "ScriptAPI/UI/SetPropertyUtility.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
namespace
{
struct SetPropertyUtilityTag : Managed::Object
{
};

bool SetColorEntry(Color* currentValue, Color newValue)
{
    return SetPropertyUtility::SetColor(*currentValue, newValue);
}

// The generic setters have one body per C++ type; scripts reach the colour form by name.
Managed::Class* const s_SetPropertyUtility =
    Managed::ClassBuilder<SetPropertyUtilityTag>(kUIImage, "VorlaEngine.UI", "SetPropertyUtility")
        .StaticClass()
        .Method<&SetColorEntry>("SetColor")
        .Register();
} // namespace
} // namespace VorlaEngine::UI
