#pragma once

#include <string>

// A system library opened on first use rather than linked: a linked library (and every library it
// needs) is loaded and relocated before main in every process, whether or not the process uses it.
class SystemLibrary
{
public:
    // Opens the library by its file name (say "libSDL2-2.0.so.0"); it stays loaded for the rest of the
    // process. False, with the loader's reason in `error`, when it cannot be loaded.
    bool Open(const char* fileName, std::string& error);

    // Looks an entry point up; a missing one is added to Missing() and leaves `function` null.
    template <typename Function>
    void Resolve(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(Symbol(name));
    }

    // The names Resolve did not find, comma-separated; empty when all were found.
    const std::string& Missing() const { return m_Missing; }

private:
    void* Symbol(const char* name);

    void* m_Handle = nullptr;
    std::string m_Missing;
};
