#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
// The one way the front end opens a web address in the system's browser; nothing waits for it.
struct PCOperations
{
    // Logs the address, then opens it unless it is empty.
    static void OpenWebpage(Managed::String* str);
};
} // namespace Game
