/*
 * Registers generic class definitions and fills in their instances later from a stored layout.
 * RegisterGenericDefinition records the size and fields beside the new class and installs
 * Instantiate as its hook; the hook finds the record through the instance's genericClass and
 * copies it over.
 */
#include "ScriptAPI/UI/UIImage.h"

#include "Platform/Managed/ClassBuilder.h"

#include <vector>

namespace VorlaEngine::UI::Detail
{
namespace
{
struct Layout
{
    int32_t instanceSize;
    std::vector<GenericField> fields;
};

std::vector<std::pair<Managed::Class*, Layout>>& Layouts()
{
    // Built on first use, so a registration made during another file's static initialization finds
    // the list ready.
    static std::vector<std::pair<Managed::Class*, Layout>> layouts;
    return layouts;
}

void Instantiate(Managed::Class* instance)
{
    for (const auto& [definition, layout] : Layouts())
    {
        if (definition != instance->genericClass)
        {
            continue;
        }
        instance->instanceSize = layout.instanceSize;
        for (const GenericField& entry : layout.fields)
        {
            // A new Field per instance, since its parent points back to that instance.
            auto* field = new Managed::Field;
            field->name = entry.name;
            field->parent = instance;
            field->typeSlot = entry.reference ? Managed::TypeSlot<Managed::Object*>() : Managed::TypeSlot<int32_t>();
            field->offset = entry.offset;
            field->flags = Managed::kFieldPrivate;
            instance->fields.push_back(field);
        }
    }
}
} // namespace

Managed::Class* RegisterGenericDefinition(const char* namespaze, const char* name, int32_t instanceSize,
                                          std::initializer_list<GenericField> fields)
{
    auto* klass = new Managed::Class;
    klass->namespaze = namespaze;
    klass->name = name;
    klass->image = Managed::GetOrCreateImage(kUIImage);
    klass->parentSlot = Managed::TypeSlot<Managed::Object>();
    klass->genericDefinition = true;
    klass->instantiate = &Instantiate;
    klass->byvalType = {Managed::kTypeClass, klass};
    // The layout is stored before the class is added, so Instantiate can find it from then on.
    Layouts().push_back({klass, Layout{instanceSize, std::vector<GenericField>(fields)}});
    Managed::Detail::AddClass(klass);
    return klass;
}
} // namespace VorlaEngine::UI::Detail
