#pragma once

// The table of every internal call. Each module adds its calls with one static registration per
// call (its module must be an OBJECT library so the linker keeps them); CreateScriptingRootDomain
// hands the whole table to the runtime before the runtime starts.
//
//     static InternalCallRegistration s_TransformPoint("VorlaEngine.Transform::TransformPoint",
//                                                      &Transform_CUSTOM_TransformPoint);
class InternalCallRegistration
{
public:
    // `name` is the script-side "Namespace.Class::Method" without a parameter list; it must be a
    // literal or otherwise outlive the process.
    template <class Function>
    InternalCallRegistration(const char* name, Function* function)
        : InternalCallRegistration(name, reinterpret_cast<const void*>(function), 0)
    {
    }

    InternalCallRegistration(const InternalCallRegistration&) = delete;
    InternalCallRegistration& operator=(const InternalCallRegistration&) = delete;

    const char* GetName() const { return m_Name; }

    const void* GetFunction() const { return m_Function; }

    const InternalCallRegistration* GetNext() const { return m_Next; }

private:
    InternalCallRegistration(const char* name, const void* function, int);

    const char* m_Name;
    const void* m_Function;
    const InternalCallRegistration* m_Next;
};

// The registrations in the order the static initialisers ran.
const InternalCallRegistration* GetFirstInternalCallRegistration();
int GetInternalCallRegistrationCount();
// Hands every registration to the runtime through RegisterInternalCall.
void RegisterAllInternalCalls();
