#pragma once

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// System.Xml.Serialization.XmlSerializer: records as XML documents. The root element is named after
// the record type (an array as "ArrayOf" and its entry name), with the two XML-Schema namespace
// declarations; each stored member (the public instance fields in registration order, then the
// properties marked XmlElementAttribute; base class first) is one child element of its name, unless it
// is null; fields marked XmlIgnoreAttribute are left out. Numbers are invariant
// text (floats in the shortest form that reads back exactly), booleans "true"/"false", enums their
// member names, a char its UTF-16 code number, a date-time in the XML Schema form with its fraction
// and the local offset (the class library's date-times are local); lists and arrays hold one child per entry, named
// "int", "boolean", "float", "double", "string", "char" or the entry's class name; a member holding a
// derived class carries xsi:type, allowed only for kinds registered with RegisterXmlIncludedType.
//
// Reading starts from a record made by its constructor, matches elements by name, skips unknown ones
// and keeps defaults for missing ones. A document that is malformed, has a document type declaration,
// names an unknown xsi:type or enum member, holds a number that does not parse or fit, is larger than
// the byte limit or nested deeper than the depth limit raises System.InvalidOperationException naming
// the line, the element and the reason, and hands nothing back.
namespace Managed
{
struct XmlLimits
{
    size_t maxBytes = size_t(16) << 20;
    int32_t maxDepth = 32;
};

struct Stream;
struct TextReader;

struct XmlSerializer : Object
{
    Class* m_Type;

    static XmlSerializer* New(Class* type);

    std::string SerializeToText(Object* record) const;
    Object* DeserializeText(std::string_view text, const XmlLimits& limits = {}) const;

    // The document's UTF-8 bytes written at the stream's position.
    void Serialize(Stream* stream, Object* o);
    // Reads from the stream's position to its end, or the rest of a string reader's text.
    Object* Deserialize(Stream* stream);
    Object* Deserialize(TextReader* textReader);
};

// Marks a public field that the serializer leaves out.
struct XmlIgnoreAttribute : AttributeObject
{
    static void Construct(XmlIgnoreAttribute*) {}
};

// Marks the getter of a public get/set property that the serializer stores, after the fields of its
// class (`.Method<&get_X>("get_X").Attribute<XmlElementAttribute>()`).
struct XmlElementAttribute : AttributeObject
{
    static void Construct(XmlElementAttribute*) {}
};

// Stores the field `fieldName` of `klass` (private or not) as the element `elementName`, for value
// records whose stored names are not their field names.
void RegisterXmlElementName(Class* klass, const char* fieldName, const char* elementName);

// Lets a member declared as `base` hold `derived`, written with xsi:type="derived's name".
void RegisterXmlIncludedType(Class* base, Class* derived);

// The document text of a record of `type` (a class object, a boxed value or an array). Raises
// System.InvalidOperationException for a member holding a kind not registered for it.
std::string XmlSerialize(Class* type, Object* record);
// A new record of `type` (a value type comes back boxed) read from the text; raises as above.
Object* XmlDeserialize(Class* type, std::string_view text, const XmlLimits& limits = {});

// The record XmlDeserialize(type, XmlSerialize(type, record), limits) reads, made from the document
// without printing and parsing its text; raises as they do.
Object* XmlCopy(Class* type, Object* record, const XmlLimits& limits = {});

// Float text in the "C" locale: the shortest form that reads back to the same value; "INF", "-INF", "NaN".
std::string XmlFloatText(float value);
std::string XmlDoubleText(double value);
} // namespace Managed
