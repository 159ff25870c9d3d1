/*
 * Loads a shared library at run time and looks its entry points up, gathering the names that
 * failed so they can be checked together after the last lookup.
 */
#include "Runtime/Core/Utilities/SystemLibrary.h"

#include <dlfcn.h>

bool SystemLibrary::Open(const char* fileName, std::string& error)
{
    m_Handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (m_Handle == nullptr)
    {
        // dlerror may return null, and a string must not be built from null.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : std::string(fileName) + " could not be loaded";
        return false;
    }
    return true;
}

void* SystemLibrary::Symbol(const char* name)
{
    void* symbol = m_Handle != nullptr ? dlsym(m_Handle, name) : nullptr;
    if (symbol == nullptr)
    {
        if (!m_Missing.empty())
        {
            m_Missing += ", ";
        }
        m_Missing += name;
    }
    return symbol;
}
