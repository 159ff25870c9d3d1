#pragma once

// Attaches a thread other than the main thread to the script runtime for the guard's lifetime; on
// the main thread it does nothing. A thread that found no free slot must not call script code.
class ScopedScriptingThreadAttach
{
public:
    ScopedScriptingThreadAttach();
    ~ScopedScriptingThreadAttach();
    ScopedScriptingThreadAttach(const ScopedScriptingThreadAttach&) = delete;
    ScopedScriptingThreadAttach& operator=(const ScopedScriptingThreadAttach&) = delete;

    // The thread may call script code: it is the main thread or it holds a slot.
    bool IsUsable() const { return m_Usable; }

private:
    bool m_Attached = false;
    bool m_Usable = true;
};
