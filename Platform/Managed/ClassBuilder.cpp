/*
 * Builds the class record behind a ClassBuilder chain: the constructor allocates it and sets
 * defaults from the C++ shape, the setters adjust it, and Finish publishes it and hands it to the
 * runtime. Other types are stored as slots, the addresses of class pointers, so a class may refer
 * to one that is registered later. The order of calls matters for attributes, which attach to the
 * field or method added last.
 */
#include "Platform/Managed/ClassBuilder.h"

namespace Managed::Detail
{
ClassRecordBuilder::ClassRecordBuilder(const char* imageName, const char* namespaze, const char* name,
                                       const ClassShape& shape)
    : m_Class(new Class)
{
    m_Class->image = GetOrCreateImage(imageName);
    m_Class->namespaze = namespaze;
    m_Class->name = name;
    // A void type takes neither branch and keeps the record's defaults.
    if (shape.reference)
    {
        m_Class->instanceSize = shape.instanceSize;
        m_Class->valueSize = shape.valueSize;
        m_Class->byvalType.kind = kTypeClass;
        m_Class->parentSlot = TypeSlot<Object>();
    }
    else if (shape.valueType)
    {
        m_Class->valueType = true;
        m_Class->instanceSize = shape.instanceSize;
        m_Class->valueSize = shape.valueSize;
        m_Class->byvalType.kind = kTypeValueType;
        m_Class->parentSlot = ValueTypeClassSlot();
        m_Class->flags |= kClassSealed;
        // Replaces the ValueType parent set just above. An enum over int32_t has valueSize 4 and
        // instanceSize 20, the 16-byte header included.
        if (shape.isEnum)
        {
            m_Class->isEnum = true;
            m_Class->parentSlot = EnumClassSlot();
            m_UnderlyingSlot = shape.underlyingSlot;
        }
    }
    if (shape.cppVtable != nullptr)
    {
        m_Class->cppVtable = shape.cppVtable;
    }
    m_Class->byvalType.klass = m_Class;
}

// The record is not freed here, since the runtime goes on using it after the temporary builder is
// gone.
ClassRecordBuilder::~ClassRecordBuilder() = default;

void ClassRecordBuilder::SetParentSlot(Class* const* slot)
{
    m_Class->parentSlot = slot;
}

void ClassRecordBuilder::AddInterfaceSlot(Class* const* slot)
{
    m_Class->interfaceSlots.push_back(slot);
}

void ClassRecordBuilder::AddFlags(uint32_t flags)
{
    m_Class->flags |= flags;
}

void ClassRecordBuilder::MarkInterface()
{
    m_Class->flags |= kClassInterface | kClassAbstract;
    m_Class->byvalType.kind = kTypeClass;
}

void ClassRecordBuilder::SetKind(TypeKind kind)
{
    m_Class->byvalType.kind = kind;
}

// Undoes the value-type setup the constructor chose for the tag type: an empty struct arrives with
// instanceSize 17 and valueSize 1 and leaves with 16 and 8.
void ClassRecordBuilder::MarkStaticClass()
{
    m_Class->valueType = false;
    m_Class->instanceSize = 16;
    m_Class->valueSize = 8;
    m_Class->byvalType.kind = kTypeClass;
    m_Class->parentSlot = TypeSlot<Object>();
    m_Class->flags |= kClassSealed | kClassAbstract;
}

void ClassRecordBuilder::MarkGenericDefinition()
{
    m_Class->genericDefinition = true;
}

Field* ClassRecordBuilder::AddField(const char* name, uint32_t flags, Class* const* typeSlot)
{
    Managed::Field* field = new Managed::Field;
    field->name = name;
    field->parent = m_Class;
    field->flags = flags;
    field->typeSlot = typeSlot;
    m_Class->fields.push_back(field);
    m_LastField = field;
    m_LastMethod = nullptr;
    // The caller completes the field through this pointer, with an offset or a static address.
    return field;
}

void ClassRecordBuilder::AddMethod(const char* name, uint32_t flags, Class* const* const* params, size_t paramCount,
                                   Class* const* returnSlot, MethodInvoker invoker)
{
    Managed::Method* method = new Managed::Method;
    method->name = name;
    method->klass = m_Class;
    method->flags = flags;
    // Copied, because `params` is a local array of the caller. It has one element more than the
    // arity, so the count is passed separately.
    method->paramSlots.assign(params, params + paramCount);
    method->returnSlot = returnSlot;
    method->invoker = invoker;
    m_Class->methods.push_back(method);
    m_LastField = nullptr;
    m_LastMethod = method;
}

void ClassRecordBuilder::AddAttribute(Class* const* slot, const char* text)
{
    // Both targets are null before the first member is added, and the attribute then belongs to
    // the class.
    m_AttributeSlots.push_back({slot, m_LastField, m_LastMethod, text});
}

void ClassRecordBuilder::SetFinalizer(void (*finalizer)(Object*))
{
    m_Class->finalizer = finalizer;
}

Class* ClassRecordBuilder::Finish(Class*& holder)
{
    // Set before AddClass, which completes the class at once when the runtime is already running;
    // slots that refer to this class read it through the holder. The attributes are queued first
    // for the same reason.
    holder = m_Class;
    if (m_UnderlyingSlot)
    {
        m_Class->elementSlot = m_UnderlyingSlot;
    }
    for (const AttributeTarget& target : m_AttributeSlots)
    {
        AddPendingAttribute(target.slot, m_Class, target.field, target.method, target.text);
    }
    AddClass(m_Class);
    return m_Class;
}
} // namespace Managed::Detail
