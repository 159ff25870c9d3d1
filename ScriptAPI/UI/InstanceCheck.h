#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "Platform/Managed/Objects.h"

// Whether objects are instances of one class, worked out once per run of objects with the same
// class word: the toolkit's passes ask it of long runs of objects of one or a few classes. Lives for
// one pass at most, during which no class record goes away.
namespace VorlaEngine::UI::Detail
{
class InstanceCheck
{
public:
    explicit InstanceCheck(const Managed::Class* klass)
        : m_Class(klass)
    {
    }

    bool operator()(const Managed::Object* object)
    {
        if (object == nullptr)
        {
            return false;
        }
        if (object->m_ClassWord != m_ClassWord)
        {
            m_ClassWord = object->m_ClassWord;
            m_Answer = Managed::IsInstanceOf(object, m_Class);
        }
        return m_Answer;
    }

private:
    const Managed::Class* m_Class;
    const void* m_ClassWord = nullptr;
    bool m_Answer = false;
};
} // namespace VorlaEngine::UI::Detail
