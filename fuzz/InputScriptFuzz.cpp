// The player's input-script reader over arbitrary bytes: a script it accepts holds only commands
// inside the screen area and in frame order.
#include "Classes/Vorla/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto keys = [](std::string_view name) -> int32_t
    {
        return name == "escape" ? 27 : 0;
    };
    InputScript script;
    std::string error;
    if (!InputScript::Parse(text, keys, script, error))
    {
        return 0;
    }
    int64_t previous = 0;
    for (const InputScriptCommand& command : script.commands)
    {
        if (command.frame < previous || command.x < 0.0f || command.x > InputScript::kDesignWidth || command.y < 0.0f ||
            command.y > InputScript::kDesignHeight)
        {
            std::abort();
        }
        previous = command.frame;
    }
    return 0;
}
