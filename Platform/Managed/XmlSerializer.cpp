/*
 * Turns managed records into XML text and back, finding what to store by walking a class's
 * registered fields and methods. XmlSerialize builds a pugixml document with Writer and prints it;
 * XmlDeserialize checks the size, document types and root name, then fills a new object through
 * Reader; XmlCopy runs the same two templates over an element tree, with no printing or parsing
 * between. Both templates take a class's members from MembersOf, which caches them on first use,
 * so RegisterXmlElementName must run before that class is first written or read. Derived types
 * from RegisterXmlIncludedType are looked up at each use instead.
 */
#include "Platform/Managed/XmlSerializer.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Streams.h"
#include "Platform/Managed/XmlElementTree.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Managed
{
namespace
{
// A value type's field offsets count from its boxed form's start, past the object header.
constexpr ptrdiff_t kValueFieldBase = 16;
constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kSchema = "http://www.w3.org/2001/XMLSchema";

// Registered at start-up from static initialisers, read afterwards.
std::mutex g_IncludedMutex;

// Maps a declared class to the derived classes allowed in its place. A pair counts only for that
// exact declared class: a type registered under a grandparent is not found through the parent.
std::multimap<const Class*, Class*>& IncludedTypes()
{
    // A function-local static is built on first call, so a static initialiser in another source
    // file can register a type before this one's own globals are set up. The mutex needs no such
    // care, as std::mutex has a constant constructor.
    static std::multimap<const Class*, Class*> types;
    return types;
}

// Declared ahead because the member search below needs the attribute classes, whose registration
// stands near the end.
Class* const* XmlIgnoreSlot();
Class* const* XmlElementSlot();

// Fields stored under another element name, private ones included: (class, field name) to element.
std::map<std::pair<const Class*, std::string>, std::string>& RenamedFields()
{
    static std::map<std::pair<const Class*, std::string>, std::string> renamed;
    return renamed;
}

// Null means the field has no registered name. The pointer is used after the lock is gone: map
// nodes do not move when others are added, but registering the same field again would change the
// string under the reader.
const std::string* RenamedElement(const Class* klass, const std::string& field)
{
    std::lock_guard<std::mutex> lock(g_IncludedMutex);
    auto it = RenamedFields().find({klass, field});
    return it != RenamedFields().end() ? &it->second : nullptr;
}

bool IsList(const Class* klass)
{
    return klass != nullptr && klass->genericClass == GetCorlib().list && klass->genericArguments.size() == 1;
}

bool IsArray(const Class* klass)
{
    // Only one-dimensional arrays count; an array of higher rank is not treated as a collection.
    return klass != nullptr && klass->rank == 1 && klass->elementClass != nullptr;
}

Class* EntryClass(const Class* collection)
{
    // The class must already have passed IsList or IsArray, as nothing is checked here.
    return IsList(collection) ? collection->genericArguments[0] : collection->elementClass;
}

// The element name of one entry of a collection of `klass`; it lives as long as the class.
const char* EntryName(const Class* klass)
{
    const CorlibClasses& corlib = GetCorlib();
    if (klass == corlib.int32)
    {
        return "int";
    }
    if (klass == corlib.boolean)
    {
        return "boolean";
    }
    if (klass == corlib.single)
    {
        return "float";
    }
    if (klass == corlib.doubleClass)
    {
        return "double";
    }
    if (klass == corlib.string)
    {
        return "string";
    }
    if (klass == corlib.charClass)
    {
        return "char";
    }
    if (klass == corlib.int64)
    {
        return "long";
    }
    // Classes not listed above, records and enums among them, use their own class name for each
    // entry.
    return klass->name.c_str();
}

// A collection is named after its entries: a list of int32 gives "int" from EntryName, then "Int",
// then "ArrayOfInt". Writing and reading both call this, so a change here makes earlier documents
// fail the root check.
std::string RootName(const Class* type)
{
    if (IsArray(type) || IsList(type))
    {
        std::string entry(EntryName(EntryClass(type)));
        if (!entry.empty())
        {
            // toupper is undefined for negative values other than EOF, so the char is made
            // unsigned first.
            entry[0] = char(std::toupper(static_cast<unsigned char>(entry[0])));
        }
        return "ArrayOf" + entry;
    }
    return type->name;
}

bool IsIgnored(const Field& field)
{
    const Class* ignore = *XmlIgnoreSlot();
    for (const Class* attribute : field.attributes)
    {
        if (attribute == ignore)
        {
            return true;
        }
    }
    return false;
}

// Calls a property accessor; its managed exception goes on to the caller.
Object* CallAccessor(const Method* method, Object* target, Object* argument)
{
    Object* exception = nullptr;
    void* args[] = {argument};
    // A setter given null must still receive one argument, so the parameter count decides when the
    // argument is null. A getter has no parameters and is called with none.
    Object* result = Invoke(method, target, args, argument != nullptr || method->GetParamCount() == 1 ? 1 : 0,
                            &exception, kInvokeConvertArguments);
    if (exception != nullptr)
    {
        Raise(exception);
    }
    return result;
}

// One stored member: a public field, or a public property whose getter carries XmlElementAttribute.
struct Member
{
    // Either `field` is set, or `getter` and `setter` both are; the writer tells the cases apart
    // by `getter`, the reader by `field`.
    std::string name;
    Class* type = nullptr;
    const Field* field = nullptr;
    const Method* getter = nullptr;
    const Method* setter = nullptr;
};

bool HasAttribute(const std::vector<Class*>& attributes, const Class* wanted)
{
    for (const Class* attribute : attributes)
    {
        if (attribute == wanted)
        {
            return true;
        }
    }
    return false;
}

// The type must match exactly, so an overload taking another type is passed over. Only methods of
// `klass` itself are searched, so a getter whose setter sits in another class of the chain is not
// stored.
const Method* FindSetter(const Class* klass, const std::string& property, const Class* type)
{
    const std::string name = "set_" + property;
    for (const Method* method : klass->methods)
    {
        if (method->name == name && !method->IsStatic() && method->GetParamCount() == 1 &&
            method->GetParamClass(0) == type)
        {
            return method;
        }
    }
    return nullptr;
}

// The stored members of a record class: base classes first; in each class its fields in
// registration order, then its stored properties in registration order.
std::vector<Member> StoredMembers(const Class* klass)
{
    std::vector<const Class*> chain;
    // The walk stops before the two root classes, which add nothing to a record. It runs from
    // derived to base, and the reverse iteration below puts the base's members first.
    for (const Class* c = klass; c != nullptr && c != GetCorlib().object && c != GetCorlib().valueType; c = c->parent)
    {
        chain.push_back(c);
    }
    const Class* stored = *XmlElementSlot();
    std::vector<Member> members;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        for (const Field* field : (*it)->fields)
        {
            if (field->IsStatic())
            {
                continue;
            }
            // The lookup uses the class that declares the field, so a name registered for a
            // derived class has no effect on an inherited field. A registered name comes before
            // the public and ignore tests: it stores a private field, and also one marked to be
            // ignored.
            if (const std::string* element = RenamedElement(*it, field->name))
            {
                members.push_back(Member{*element, field->GetClass(), field, nullptr, nullptr});
            }
            else if ((field->flags & kFieldPublic) == kFieldPublic && !IsIgnored(*field))
            {
                members.push_back(Member{field->name, field->GetClass(), field, nullptr, nullptr});
            }
        }
        // Properties are taken from reference types only. The accessors are called with the data
        // pointer as the object, and a value type's data has no object header in front of it.
        if ((*it)->valueType)
        {
            continue;
        }
        for (const Method* method : (*it)->methods)
        {
            if (method->IsStatic() || method->GetParamCount() != 0 || method->name.rfind("get_", 0) != 0 ||
                method->GetReturnClass() == nullptr || !HasAttribute(method->attributes, stored))
            {
                continue;
            }
            // Drops the four characters of "get_", so "get_Name" is stored as "Name" and its
            // setter is looked for as "set_Name".
            const std::string property = method->name.substr(4);
            const Method* setter = FindSetter(*it, property, method->GetReturnClass());
            // A property that cannot be set could not be read back, so it is not written either.
            if (setter != nullptr)
            {
                members.push_back(Member{property, method->GetReturnClass(), nullptr, method, setter});
            }
        }
    }
    return members;
}

// A record class's stored members in order, and each element name's first member: reading looked
// every child element up by comparing its name with each member in turn.
struct MemberSet
{
    explicit MemberSet(std::vector<Member> stored)
        : members(std::move(stored))
    {
        for (const Member& member : members)
        {
            // A later member of the same name is never read.
            firstOfName.push_back(byName.emplace(member.name, &member).second);
        }
    }

    const Member* Find(std::string_view name) const
    {
        // Returns the first member of that name, or null for a name the class does not store.
        auto found = byName.find(name);
        return found != byName.end() ? found->second : nullptr;
    }

    // Find for the elements of one record in turn: a written record holds its members in order, so
    // the member after the last one found is tried first. `next` starts at 0.
    const Member* FindNext(const char* name, size_t& next) const
    {
        // The guess must be the first member of its name, or this shortcut would give a different
        // answer from Find. With members A, B, C and elements A, C: A moves `next` to 1, C does
        // not match B, Find gives C, and `next` becomes 3. An unknown name leaves `next` where it
        // was.
        if (next < members.size() && firstOfName[next] && XmlTreeNode::SameName(members[next].name.c_str(), name))
        {
            return &members[next++];
        }
        const Member* found = Find(name);
        if (found != nullptr)
        {
            // `members` is contiguous, so the pointer difference is the member's index. Continuing
            // behind it lets a record with left-out members fall back into step after one full
            // lookup.
            next = size_t(found - members.data()) + 1;
        }
        return found;
    }

    // Declared first, and const, because `byName` holds both views of these strings and pointers
    // to these elements. A copied MemberSet would still point into the one it was copied from, so
    // sets are made in place and handed out by reference.
    const std::vector<Member> members;
    // Keys view the names in `members`, which never changes once made.
    std::unordered_map<std::string_view, const Member*> byName;
    // True at an index when that member was the first to claim its name.
    std::vector<bool> firstOfName;
};

// The members of each record class, worked out once: classes do not change after start-up.
const MemberSet& MembersOf(const Class* klass)
{
    // Each thread keeps the sets it has asked for, so a record's members cost no lock after the first;
    // the few classes of one document's records sit in slots picked by their address, as a record and
    // its value members ask for their sets thousands of times over.
    struct Slot
    {
        const Class* klass;
        const MemberSet* members;
    };

    constexpr size_t kSlots = 64; // the top six bits of the mixed address
    // A small direct-mapped cache for each thread. Two classes that fall on the same slot push
    // each other out, which costs a lookup in `known` but never gives a wrong set, as the class
    // pointer is compared.
    thread_local Slot recent[kSlots] = {};
    // Class records are a few hundred bytes apart, so their addresses are mixed before picking a slot.
    Slot& slot = recent[(uint64_t(reinterpret_cast<uintptr_t>(klass)) * 0x9E3779B97F4A7C15ull) >> 58];
    if (slot.klass == klass)
    {
        return *slot.members;
    }
    // Holds plain pointers into the shared cache. They stay good because no entry is removed from
    // it and each set sits in its own allocation, whatever the map around it does.
    thread_local std::unordered_map<const Class*, const MemberSet*> known;
    if (auto found = known.find(klass); found != known.end())
    {
        slot = Slot{klass, found->second};
        return *found->second;
    }
    static std::mutex mutex;
    static std::map<const Class*, std::unique_ptr<const MemberSet>> cache;
    // Held while StoredMembers runs, which takes g_IncludedMutex in RenamedElement. The order is
    // therefore this mutex first, then g_IncludedMutex; calling MembersOf with g_IncludedMutex
    // held could deadlock.
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<const MemberSet>& members = cache[klass];
    if (members == nullptr)
    {
        // Reached once per class for the whole process; other threads then find the set and copy
        // its pointer into their own tables.
        members = std::make_unique<const MemberSet>(StoredMembers(klass));
    }
    known.emplace(klass, members.get());
    slot = Slot{klass, members.get()};
    return *members;
}

bool IsRegisteredKind(const Class* base, const Class* derived)
{
    std::lock_guard<std::mutex> lock(g_IncludedMutex);
    auto [first, last] = IncludedTypes().equal_range(base);
    for (auto it = first; it != last; ++it)
    {
        if (it->second == derived)
        {
            return true;
        }
    }
    return false;
}

// Compares the bare class name without its namespace. If two kinds of one base share a name, the
// one registered first is found, since a multimap keeps equal keys in insertion order.
Class* FindRegisteredKind(const Class* base, std::string_view name)
{
    std::lock_guard<std::mutex> lock(g_IncludedMutex);
    auto [first, last] = IncludedTypes().equal_range(base);
    for (auto it = first; it != last; ++it)
    {
        if (it->second->name == name)
        {
            return it->second;
        }
    }
    return nullptr;
}

const Field* EnumMemberNamed(const Class* klass, std::string_view name)
{
    for (const Field* field : klass->fields)
    {
        // An enum's members are its static fields, and the value is read through `staticAddress`,
        // so a field without an address is passed over. The name must match whole and in the same
        // case.
        if (field->IsStatic() && field->staticAddress != nullptr && field->name == name)
        {
            return field;
        }
    }
    return nullptr;
}

template <class T>
std::string IntegerText(T value)
{
    // Large enough for any 64-bit value, whose longest form is 20 characters with the sign, so the
    // error result needs no check.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, end);
}

// ---------------------------------------------------------------- date-times

constexpr int64_t kTicksPerMinute = DateTime::kTicksPerSecond * 60;
// 1970-01-01 in ticks since year 1.
constexpr int64_t kUnixEpochTicks = 621355968000000000;
// The last tick of year 9999.
constexpr int64_t kMaxTicks = 3155378975999999999;

// The local zone's offset from universal time at a moment (in ticks); moments outside the clock's
// range take the offset of the nearest one it holds.
int64_t LocalOffsetTicks(int64_t universalTicks)
{
    const int64_t seconds = (universalTicks - kUnixEpochTicks) / DateTime::kTicksPerSecond;
    // A moment in 1950 takes the offset in force at the start of 1970, and one after January 2038
    // takes that of the last second a signed 32-bit clock holds.
    const std::time_t clock = std::time_t(std::clamp<int64_t>(seconds, 0, int64_t(INT32_MAX)));
    std::tm local{};
    if (localtime_r(&clock, &local) == nullptr)
    {
        // Without a zone to ask, local time is treated as universal time.
        return 0;
    }
    return int64_t(local.tm_gmtoff) * DateTime::kTicksPerSecond;
}

std::string TwoDigits(int32_t value)
{
    // Expects 0 to 99; a value of 100 or more would give a character beyond '9'.
    return std::string(1, char('0' + value / 10)) + char('0' + value % 10);
}

std::string DateTimeText(int64_t ticks)
{
    DateTime moment;
    moment.ticks = ticks;
    std::string text = std::to_string(moment.get_Year());
    // Pads the year to four digits, so 987 becomes "0987", because ParseDateTime looks for each
    // part at a fixed position. The min keeps the unsigned subtraction from wrapping on longer
    // text.
    text.insert(0, 4 - std::min<size_t>(4, text.size()), '0');
    text += "-" + TwoDigits(moment.get_Month()) + "-" + TwoDigits(moment.get_Day()) + "T" +
            TwoDigits(moment.get_Hour()) + ":" + TwoDigits(moment.get_Minute()) + ":" + TwoDigits(moment.get_Second());
    int64_t fraction = ticks % DateTime::kTicksPerSecond;
    if (fraction != 0)
    {
        std::string digits = std::to_string(fraction);
        // Seven digits stand for one second's ticks. The leading zeros carry the value: 50000
        // ticks become "0050000" and, once the trailing zeros go, ".005". A whole second writes no
        // fraction at all.
        digits.insert(0, 7 - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0')
        {
            digits.pop_back();
        }
        text += "." + digits;
    }
    // The ticks are local, while LocalOffsetTicks wants a universal moment. The inner call treats
    // them as universal for a first estimate; the outer one asks again at the corrected moment,
    // which matters near a clock change. For 12:00 at two hours ahead, the second question is put
    // for 10:00.
    const int64_t offset = LocalOffsetTicks(ticks - LocalOffsetTicks(ticks));
    // The sign is set aside before dividing, so that hours and minutes are both positive: an
    // offset of -330 minutes gives 5 and 30, written "-05:30".
    const int64_t minutes = (offset < 0 ? -offset : offset) / kTicksPerMinute;
    text += (offset < 0 ? "-" : "+") + TwoDigits(int32_t(minutes / 60)) + ":" + TwoDigits(int32_t(minutes % 60));
    return text;
}

bool DigitsAt(std::string_view text, size_t at, size_t count, int32_t& value)
{
    // The range is checked here, so callers may ask at any position. `value` may have been changed
    // even when the result is false.
    if (at + count > text.size())
    {
        return false;
    }
    value = 0;
    for (size_t i = at; i < at + count; ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
        {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // `month` must be 1 to 12, as it indexes the table. By the leap rule 2000 has a 29 February
    // and 1900 does not.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "YYYY-MM-DDTHH:MM:SS", an optional fraction, then nothing (local), "Z" or an offset; a moment
// with a zone is turned into local time. False for any other text or a moment out of range.
bool ParseDateTime(std::string_view text, int64_t& ticks)
{
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The order of the tests matters: the length is checked before the first direct index, and 19
    // characters cover every separator read here, up to text[16].
    if (!DigitsAt(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !DigitsAt(text, 5, 2, month) ||
        text[7] != '-' || !DigitsAt(text, 8, 2, day) || text[10] != 'T' || !DigitsAt(text, 11, 2, hour) ||
        text[13] != ':' || !DigitsAt(text, 14, 2, minute) || text[16] != ':' || !DigitsAt(text, 17, 2, second))
    {
        return false;
    }
    // The month is tested before DaysInMonth is called with it, and short-circuiting keeps a month
    // of 0 or 13 away from the table. A second of 60 is refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
    {
        return false;
    }
    size_t at = 19;
    int64_t fraction = 0;
    if (at < text.size() && text[at] == '.')
    {
        ++at;
        int64_t scale = DateTime::kTicksPerSecond / 10;
        const size_t first = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        {
            // Each digit is worth a tenth of the one before: ".25" adds 2 * 1000000 and 5 *
            // 100000, giving 2500000 ticks. After the seventh digit the scale is 0, so further
            // digits are accepted but add nothing.
            fraction += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        // A point with no digit after it is not a fraction.
        if (at == first)
        {
            return false;
        }
    }
    int64_t value = DateTime::FromCivil(year, month, day, hour, minute, second).ticks + fraction;
    // Without a zone the text is already local time, so it is stored as it stands.
    if (at == text.size())
    {
        ticks = value;
        return true;
    }
    int64_t offset = 0;
    if (text[at] == 'Z' && at + 1 == text.size())
    {
        offset = 0;
    }
    else
    {
        int32_t offsetHours = 0, offsetMinutes = 0;
        // The length test comes before the fixed positions are read: a sign, two digits, a colon
        // and two digits make exactly six characters, and anything after them is refused.
        if ((text[at] != '+' && text[at] != '-') || at + 6 != text.size() || !DigitsAt(text, at + 1, 2, offsetHours) ||
            text[at + 3] != ':' || !DigitsAt(text, at + 4, 2, offsetMinutes) || offsetHours > 14 || offsetMinutes > 59)
        {
            return false;
        }
        offset = (int64_t(offsetHours) * 60 + offsetMinutes) * kTicksPerMinute * (text[at] == '-' ? -1 : 1);
    }
    // Takes the written offset off to get universal time, then adds this machine's own.
    // "12:00:00+02:00" is 10:00 universal, and becomes 11:00 on a machine one hour ahead.
    const int64_t universal = value - offset;
    value = universal + LocalOffsetTicks(universal);
    // The zone shift can push a moment near either end of the calendar out of range. `ticks` is
    // assigned only on success, so a refused text leaves the caller's value alone.
    if (value < 0 || value > kMaxTicks)
    {
        return false;
    }
    ticks = value;
    return true;
}

// ---------------------------------------------------------------- writing

// A text up to its first NUL, which is where a document keeps a C string's text.
std::string_view UpToNul(std::string_view text)
{
    // Cutting here gives the printed document and the element tree the same text. The result is a
    // view into the caller's string, not a copy.
    const void* nul = std::memchr(text.data(), 0, text.size());
    return nul != nullptr ? text.substr(0, size_t(static_cast<const char*>(nul) - text.data())) : text;
}

// A text the writer made itself (a number, a name), which holds no NUL.
void SetText(pugi::xml_node element, std::string_view text)
{
    element.text().set(text.data(), text.size());
}

void SetText(XmlTreeNode element, std::string_view text)
{
    element.text().set(text.data(), text.size());
}

// A string member's text, which may hold a NUL.
template <class Node>
void SetStringText(Node element, std::string_view text)
{
    SetText(element, UpToNul(text));
}

std::string_view TextOf(pugi::xml_node element)
{
    return element.text().get();
}

std::string_view TextOf(XmlTreeNode element)
{
    return element.text().view();
}

// Writes into a pugixml document, or an element tree (XmlTreeNode) for a copy.
template <class Node>
class Writer
{
public:
    // `slot` is the address of the value: the data itself for a value type, the place holding the
    // reference otherwise. The enum test comes first and DateTime comes before the general value
    // type case, which would write it as a record of its members.
    void WriteValue(Node element, Class* klass, const void* slot)
    {
        const CorlibClasses& corlib = GetCorlib();
        if (klass->isEnum)
        {
            const std::string name = EnumMemberName(klass, slot);
            if (name.empty())
            {
                // A value without a member is written as its number, which no reader of names accepts;
                // refuse instead of writing a file that cannot be read back.
                Raise(corlib.invalidOperation,
                      ("Instance validation error: the value is not a valid member of " + GetClassFullName(klass) + ".")
                          .c_str());
            }
            SetStringText(element, name);
        }
        else if (klass == corlib.boolean)
        {
            SetText(element, *static_cast<const bool*>(slot) ? "true" : "false");
        }
        else if (klass == corlib.int32)
        {
            SetText(element, IntegerText(*static_cast<const int32_t*>(slot)));
        }
        else if (klass == corlib.uint32)
        {
            SetText(element, IntegerText(*static_cast<const uint32_t*>(slot)));
        }
        else if (klass == corlib.int64)
        {
            SetText(element, IntegerText(*static_cast<const int64_t*>(slot)));
        }
        else if (klass == corlib.int16)
        {
            SetText(element, IntegerText(*static_cast<const int16_t*>(slot)));
        }
        else if (klass == corlib.byte)
        {
            // Widened to a plain number, here and for the character below: a character is stored
            // as its code, so 'A' is written as 65, and std::to_chars does not take char16_t.
            SetText(element, IntegerText(int32_t(*static_cast<const uint8_t*>(slot))));
        }
        else if (klass == corlib.charClass)
        {
            SetText(element, IntegerText(int32_t(*static_cast<const char16_t*>(slot))));
        }
        else if (klass == corlib.single)
        {
            SetText(element, XmlFloatText(*static_cast<const float*>(slot)));
        }
        else if (klass == corlib.doubleClass)
        {
            SetText(element, XmlDoubleText(*static_cast<const double*>(slot)));
        }
        else if (klass == ClassOf<DateTime>())
        {
            SetText(element, DateTimeText(static_cast<const DateTime*>(slot)->ticks));
        }
        else if (klass->valueType)
        {
            WriteMembers(element, klass, static_cast<const char*>(slot));
        }
        else
        {
            // The reference must not be null; WriteMembers and WriteCollection deal with null
            // before calling.
            WriteObject(element, klass, *static_cast<Object* const*>(slot));
        }
    }

    // `object` is not null; `declared` is the member's type.
    void WriteObject(Node element, Class* declared, Object* object)
    {
        const CorlibClasses& corlib = GetCorlib();
        Class* actual = GetObjectClass(object);
        // Strings and collections are settled before the type comparison, so they never get an
        // "xsi:type" and do not count towards the record depth.
        if (declared == corlib.string)
        {
            SetStringText(element, ToUtf8(reinterpret_cast<String*>(object)));
            return;
        }
        if (IsArray(declared) || IsList(declared))
        {
            WriteCollection(element, declared, object);
            return;
        }
        if (actual != declared)
        {
            // A derived type that was not registered is refused while writing, because the reader
            // could not turn its name back into a class.
            if (!IsRegisteredKind(declared, actual))
            {
                Raise(corlib.invalidOperation, ("The type " + GetClassFullName(actual) + " was not expected as " +
                                                GetClassFullName(declared) + ".")
                                                   .c_str());
            }
            // Writes the bare class name, which FindRegisteredKind looks up under the same
            // declared class. The class owns the string, so the pointer stays good for a tree that
            // keeps no copy of names.
            element.append_attribute("xsi:type").set_value(actual->name.c_str());
        }
        // WriteMembers leaves out fields that refer back to an enclosing record, but list entries
        // and property values are not compared that way, so a cycle through them ends here. Plain
        // nesting is bounded too: the 65th record inside one another raises the same error.
        if (++m_Depth > kMaxWriteDepth)
        {
            Raise(corlib.invalidOperation, "A circular reference was detected while writing the document.");
        }
        // The record has to be listed before its members are written and taken off afterwards.
        // That makes the list the chain of enclosing records, so an object shared by two siblings
        // is still written in both places.
        m_Writing.push_back(object);
        WriteMembers(element, actual, reinterpret_cast<const char*>(object));
        m_Writing.pop_back();
        --m_Depth;
    }

    // `base` points at the object (fields at their offsets) or at a value type's data, whose field
    // offsets count from the boxed form's start.
    void WriteMembers(Node element, Class* klass, const char* base)
    {
        // Moves the pointer back by the header size so that one addition serves both kinds: a
        // value type's field at offset 20 lands at base + 4.
        const char* origin = klass->valueType ? base - kValueFieldBase : base;
        for (const Member& member : MembersOf(klass).members)
        {
            if (member.getter != nullptr)
            {
                // The cast holds because properties are stored for reference types only, where
                // `base` is the object itself.
                Object* value =
                    CallAccessor(member.getter, reinterpret_cast<Object*>(const_cast<char*>(base)), nullptr);
                // A null property leaves no element, like a null field, and when read back it
                // keeps whatever the constructor set.
                if (value == nullptr)
                {
                    continue;
                }
                // Gives WriteValue the kind of slot it expects: the data inside the box for a
                // value type, or the address of the local reference otherwise.
                const void* slot = member.type->valueType ? Unbox(value) : static_cast<const void*>(&value);
                WriteValue(element.append_child(member.name.c_str()), member.type, slot);
                continue;
            }
            const char* slot = origin + member.field->offset;
            // Testing before append_child keeps an empty element out of the document, which would
            // otherwise be read as a new record or an empty string.
            if (!member.type->valueType && (*reinterpret_cast<Object* const*>(slot) == nullptr ||
                                            IsBeingWritten(*reinterpret_cast<Object* const*>(slot))))
            {
                continue;
            }
            // `member.name` belongs to a cached set that is not freed, so the element tree can
            // keep the pointer after this call returns.
            WriteValue(element.append_child(member.name.c_str()), member.type, slot);
        }
    }

    // A record that refers back to one of its enclosing records (a piece and its creator) leaves that
    // member out, as a missing member, instead of writing the pair again and again.
    bool IsBeingWritten(const Object* object) const
    {
        return std::find(m_Writing.begin(), m_Writing.end(), object) != m_Writing.end();
    }

    void WriteCollection(Node element, Class* collection, Object* object)
    {
        Class* entry = EntryClass(collection);
        const char* name = EntryName(entry);
        Array* items = nullptr;
        int32_t count = 0;
        if (IsList(collection))
        {
            auto* list = reinterpret_cast<ListObject*>(object);
            items = list->m_Items;
            // The items array may be longer than the list, so the list's own size is used; a list
            // without an array counts as empty.
            count = items != nullptr ? list->m_Size : 0;
        }
        else
        {
            items = reinterpret_cast<Array*>(object);
            count = GetArrayLength(items);
        }
        // The distance between entries: the whole value for a value type, one reference otherwise.
        const int32_t size = entry->valueType ? entry->valueSize : int32_t(sizeof(Object*));
        for (int32_t i = 0; i < count; ++i)
        {
            const void* slot = GetArrayElementAddress(items, i, size);
            if (!entry->valueType && *static_cast<Object* const*>(slot) == nullptr)
            {
                // A null entry keeps its place, unlike a null member: leaving it out would shift
                // the entries behind it, so {a, null, b} is written as three elements.
                element.append_child(name).append_attribute("xsi:nil").set_value("true");
                continue;
            }
            WriteValue(element.append_child(name), entry, slot);
        }
    }

private:
    static constexpr int32_t kMaxWriteDepth = 64;
    int32_t m_Depth = 0;
    // The records now being written, outermost first; WriteObject keeps it at 64 entries or fewer,
    // so a linear search is enough.
    std::vector<const Object*> m_Writing;
};

// ---------------------------------------------------------------- reading

[[noreturn]] void Refuse(std::string_view text, ptrdiff_t offset, std::string_view element, std::string_view reason)
{
    int32_t line = 1;
    const size_t end = offset < 0 ? 0 : std::min(size_t(offset), text.size());
    for (size_t i = 0; i < end; ++i)
    {
        line += text[i] == '\n' ? 1 : 0;
    }
    std::string message = "There is an error in XML document (line " + std::to_string(line) + ")";
    if (!element.empty())
    {
        message += ", element <" + std::string(element) + ">";
    }
    message += ": " + std::string(reason);
    Raise(GetCorlib().invalidOperation, message.c_str());
}

std::string_view Trimmed(std::string_view text)
{
    // Only XML's four white space characters are trimmed; any other stays and makes a number or
    // name fail to match.
    const auto space = [](char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    while (!text.empty() && space(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

// A boxed value of `type` with every byte zero; a record's small values need no heap for the zeros.
Object* BoxZero(Class* type)
{
    constexpr size_t kSmall = 64;
    alignas(16) char small[kSmall] = {};
    const size_t size = size_t(type->valueSize);
    if (size <= kSmall)
    {
        return Box(type, small);
    }
    const std::vector<char> zero(size, 0);
    return Box(type, zero.data());
}

bool IsElement(pugi::xml_node node)
{
    return node.type() == pugi::node_element;
}

bool IsElement(XmlTreeNode node)
{
    return node.IsElement();
}

// Reads a pugixml document, or an element tree (XmlTreeNode) made for a copy.
template <class Node>
class Reader
{
public:
    Reader(std::string_view text, const XmlLimits& limits)
        : m_Text(text)
        , m_Limits(limits)
    {
    }

    // Reads a document built in memory: its strings come back as they would from its printed text.
    static Reader ForBuiltDocument(const XmlLimits& limits)
    {
        Reader reader({}, limits);
        reader.m_Built = true;
        return reader;
    }

    [[noreturn]] void Fail(Node node, std::string_view reason) const
    {
        Refuse(m_Text, node.offset_debug(), node.name(), reason);
    }

    template <class T>
    T ReadInteger(Node element) const
    {
        const std::string_view text = Trimmed(TextOf(element));
        T value{};
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        // std::from_chars does not accept a leading plus sign, so it is skipped here.
        if (!text.empty() && *begin == '+')
        {
            ++begin;
        }
        const auto [stop, error] = std::from_chars(begin, end, value);
        // The range error is told apart from bad text: "300" for a byte does not fit, while "-1"
        // for an unsigned type is not a number of it, as std::from_chars knows no minus there.
        if (error == std::errc::result_out_of_range)
        {
            Fail(element, "the number \"" + std::string(text) + "\" does not fit the member's type");
        }
        // Requiring `stop` to reach the end refuses trailing text, so "12a" is not read as 12.
        if (error != std::errc() || stop != end || text.empty())
        {
            Fail(element, "\"" + std::string(text) + "\" is not a number of the member's type");
        }
        return value;
    }

    template <class T>
    T ReadFloating(Node element) const
    {
        const std::string_view text = Trimmed(TextOf(element));
        // Only a text starting with one of these letters can name a value that is not a number.
        const char first = text.empty() ? '\0' : text.front();
        if (first == 'I' || first == '-' || first == 'N')
        {
            if (text == "INF" || text == "Infinity")
            {
                return std::numeric_limits<T>::infinity();
            }
            if (text == "-INF" || text == "-Infinity")
            {
                return -std::numeric_limits<T>::infinity();
            }
            if (text == "NaN")
            {
                return std::numeric_limits<T>::quiet_NaN();
            }
        }
        T value{};
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        if (!text.empty() && *begin == '+')
        {
            ++begin;
        }
        auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
        if (error == std::errc::result_out_of_range)
        {
            // Underflow reads as the nearest value the type holds (zero or a denormal); overflow is refused.
            long double wide = 0;
            // The first call reports too large and too small alike, so the text is read again in a
            // wider type to tell them apart. For a float, "1e-50" is within the limit and turns
            // into 0, while "1e39" is above the largest float and is refused.
            const auto [wideStop, wideError] = std::from_chars(begin, end, wide, std::chars_format::general);
            const bool fits = wideError == std::errc() && std::fabs(wide) <= std::numeric_limits<T>::max();
            error = fits ? std::errc() : std::errc::result_out_of_range;
            value = fits ? T(wide) : value;
            stop = fits ? wideStop : stop;
        }
        if (error == std::errc::result_out_of_range)
        {
            Fail(element, "the number \"" + std::string(text) + "\" does not fit the member's type");
        }
        if (error != std::errc() || stop != end || text.empty())
        {
            Fail(element, "\"" + std::string(text) + "\" is not a number of the member's type");
        }
        return value;
    }

    void ReadValue(Node element, Class* klass, void* slot, int32_t depth)
    {
        const CorlibClasses& corlib = GetCorlib();
        // The root is at depth 1, and each member or entry adds one. A nested value type keeps the
        // depth of its own element.
        if (depth > m_Limits.maxDepth)
        {
            Fail(element, "the document is nested deeper than " + std::to_string(m_Limits.maxDepth) + " elements");
        }
        if (klass->isEnum)
        {
            const std::string_view name = Trimmed(TextOf(element));
            const Field* member = EnumMemberNamed(klass, name);
            if (member == nullptr)
            {
                Fail(element, "\"" + std::string(name) + "\" is not a member of " + GetClassFullName(klass));
            }
            // An enum's width depends on its class, so its bytes are copied from the member's
            // static storage by size, not through a fixed integer type.
            std::memcpy(slot, member->staticAddress, size_t(klass->valueSize));
        }
        else if (klass == corlib.boolean)
        {
            const std::string_view text = Trimmed(TextOf(element));
            // The digits are accepted on reading, although the writer uses only the words.
            if (text == "true" || text == "1")
            {
                *static_cast<bool*>(slot) = true;
            }
            else if (text == "false" || text == "0")
            {
                *static_cast<bool*>(slot) = false;
            }
            else
            {
                Fail(element, "\"" + std::string(text) + "\" is not a boolean");
            }
        }
        else if (klass == corlib.int32)
        {
            *static_cast<int32_t*>(slot) = ReadInteger<int32_t>(element);
        }
        else if (klass == corlib.uint32)
        {
            *static_cast<uint32_t*>(slot) = ReadInteger<uint32_t>(element);
        }
        else if (klass == corlib.int64)
        {
            *static_cast<int64_t*>(slot) = ReadInteger<int64_t>(element);
        }
        else if (klass == corlib.int16)
        {
            *static_cast<int16_t*>(slot) = ReadInteger<int16_t>(element);
        }
        else if (klass == corlib.byte)
        {
            *static_cast<uint8_t*>(slot) = ReadInteger<uint8_t>(element);
        }
        else if (klass == corlib.charClass)
        {
            *static_cast<char16_t*>(slot) = char16_t(ReadInteger<uint16_t>(element));
        }
        else if (klass == corlib.single)
        {
            *static_cast<float*>(slot) = ReadFloating<float>(element);
        }
        else if (klass == corlib.doubleClass)
        {
            *static_cast<double*>(slot) = ReadFloating<double>(element);
        }
        else if (klass == ClassOf<DateTime>())
        {
            const std::string_view text = Trimmed(TextOf(element));
            if (!ParseDateTime(text, static_cast<DateTime*>(slot)->ticks))
            {
                Fail(element, "\"" + std::string(text) + "\" is not a date and time");
            }
        }
        else if (klass->valueType)
        {
            // Undoes the header offset as WriteMembers does, so a field at offset 16 falls on the
            // first byte of the slot. The data is filled in place, so members missing from the
            // document keep what the slot held.
            ReadMembers(element, klass, static_cast<char*>(slot) - kValueFieldBase, depth);
        }
        else
        {
            *static_cast<Object**>(slot) = ReadObject(element, klass, depth);
        }
    }

    Object* ReadObject(Node element, Class* declared, int32_t depth)
    {
        const CorlibClasses& corlib = GetCorlib();
        // A nil mark sets the member to null, overwriting what the constructor put there; a
        // missing element would leave that value. It is tested before the type, so it works for
        // strings and collections too.
        if (std::strcmp(element.attribute("xsi:nil").value(), "true") == 0)
        {
            return nullptr;
        }
        if (declared == corlib.string)
        {
            return m_Built ? NewString(AsReadBack(TextOf(element))) : NewString(TextOf(element));
        }
        if (IsArray(declared) || IsList(declared))
        {
            return ReadCollection(element, declared, depth);
        }
        Class* actual = declared;
        if (auto type = element.attribute("xsi:type"))
        {
            // Only types registered for the declared class can be named, so a document cannot ask
            // for an arbitrary class. The declared type's own name is accepted as well and needs
            // no registration.
            actual = FindRegisteredKind(declared, type.value());
            if (actual == nullptr && type.value() != declared->name)
            {
                Fail(element, "the type \"" + std::string(type.value()) + "\" is not a kind of " +
                                  GetClassFullName(declared) + " known here");
            }
            actual = actual != nullptr ? actual : declared;
        }
        // Tested on the class finally chosen, so an abstract declared type can be read as long as
        // "xsi:type" names a concrete kind.
        if (actual->IsAbstract() || actual->IsInterface())
        {
            Fail(element, "the abstract type " + GetClassFullName(actual) + " cannot be made");
        }
        Object* object = NewObject(actual);
        if (object == nullptr)
        {
            Fail(element, "the record could not be made");
        }
        Object* exception = nullptr;
        // The constructor runs before the members are read, so values from the document replace
        // its defaults and members without an element keep them.
        RunConstructor(object, &exception);
        if (exception != nullptr)
        {
            Raise(exception);
        }
        ReadMembers(element, actual, reinterpret_cast<char*>(object), depth);
        return object;
    }

    void ReadMembers(Node element, Class* klass, char* origin, int32_t depth)
    {
        const MemberSet& members = MembersOf(klass);
        size_t next = 0;
        for (Node child = element.first_child(); child; child = child.next_sibling())
        {
            if (!IsElement(child))
            {
                continue;
            }
            const Member* match = members.FindNext(child.name(), next);
            if (match == nullptr)
            {
                // An element the class does not store is skipped without an error, but it is still
                // walked for depth.
                CheckDepth(child, depth + 1);
                continue;
            }
            if (match->field != nullptr)
            {
                // A repeated element is read again into the same field, so for a plain value the
                // last one counts.
                ReadValue(child, match->type, origin + match->field->offset, depth + 1);
                continue;
            }
            // A property is set through its setter once its value has been read.
            Object* value = nullptr;
            if (match->type->valueType)
            {
                // The value is read straight into the data of a zeroed box, and the same box is
                // then passed to the setter, which takes an object argument.
                value = BoxZero(match->type);
                ReadValue(child, match->type, Unbox(value), depth + 1);
            }
            else
            {
                ReadValue(child, match->type, &value, depth + 1);
            }
            // Here `origin` is the object itself, as value types, whose origin was moved back,
            // have no stored properties.
            CallAccessor(match->setter, reinterpret_cast<Object*>(origin), value);
        }
    }

    Object* ReadCollection(Node element, Class* collection, int32_t depth)
    {
        Class* entry = EntryClass(collection);
        const char* name = EntryName(entry);
        int32_t count = 0;
        // A first pass counts the matching entries so that the array can be made at its final
        // size; the second pass fills it in document order.
        for (Node child = element.child(name); child; child = child.next_sibling(name))
        {
            ++count;
        }
        const int32_t size = entry->valueType ? entry->valueSize : int32_t(sizeof(Object*));
        Array* items = NewArray(entry, count);
        if (items == nullptr)
        {
            Fail(element, "the collection could not be made");
        }
        int32_t index = 0;
        for (Node child = element.first_child(); child; child = child.next_sibling())
        {
            if (!IsElement(child))
            {
                continue;
            }
            // An element of another name takes no index, so it leaves no gap among the entries.
            if (!XmlTreeNode::SameName(name, child.name()))
            {
                CheckDepth(child, depth + 1);
                continue;
            }
            // Value entries are read directly into the array's memory, and reference entries have
            // their reference stored there.
            ReadValue(child, entry, GetArrayElementAddress(items, index++, size), depth + 1);
        }
        if (IsArray(collection))
        {
            return items;
        }
        // The array above serves as a holding place for a list: each entry is then appended, so
        // the list's size and storage are handled by ListAppend.
        auto* list = reinterpret_cast<ListObject*>(NewObject(collection));
        if (list == nullptr)
        {
            Fail(element, "the list could not be made");
        }
        for (int32_t i = 0; i < count; ++i)
        {
            void* target = ListAppend(list);
            if (target == nullptr)
            {
                Fail(element, "the list could not grow");
            }
            std::memcpy(target, GetArrayElementAddress(items, i, size), size_t(size));
        }
        return list;
    }

    // Skipped elements still count towards the nesting limit.
    void CheckDepth(Node element, int32_t depth) const
    {
        // The test stands before the loop, so the recursion itself goes no deeper than the limit.
        if (depth > m_Limits.maxDepth)
        {
            Fail(element, "the document is nested deeper than " + std::to_string(m_Limits.maxDepth) + " elements");
        }
        for (Node child = element.first_child(); child; child = child.next_sibling())
        {
            if (IsElement(child))
            {
                CheckDepth(child, depth + 1);
            }
        }
    }

private:
    // A printed text loses what the parser drops: a text of white space alone, and carriage returns,
    // which it reads as line feeds (printed text keeps them raw, escaping only markup and controls).
    static std::string AsReadBack(std::string_view text)
    {
        std::string value(text);
        if (value.find_first_not_of(" \t\n\r") == std::string::npos)
        {
            return {};
        }
        size_t out = 0;
        for (size_t i = 0; i < value.size(); ++i)
        {
            if (value[i] == '\r')
            {
                value[out++] = '\n';
                // A carriage return and line feed pair becomes a single line feed, as the parser
                // would make it: "a\r\nb" and "a\rb" both come back as "a\nb". The bounds test
                // covers a carriage return at the very end.
                i += i + 1 < value.size() && value[i + 1] == '\n' ? 1 : 0;
                continue;
            }
            value[out++] = value[i];
        }
        // `out` never runs ahead of `i`, so the text is rewritten in place and then cut to its new
        // length.
        value.resize(out);
        return value;
    }

    // A view used to count lines for error messages; the caller's text must stay alive as long as
    // the reader.
    std::string_view m_Text;
    XmlLimits m_Limits;
    bool m_Built = false;
};

// The first node of a kind pugixml keeps only when asked (document types), searched without recursion.
pugi::xml_node FindDoctype(const pugi::xml_document& document)
{
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
    {
        if (node.type() == pugi::node_doctype)
        {
            return node;
        }
    }
    return {};
}

// The managed constructor receives a System.Type object, while the native side works with the
// class behind it.
void ConstructSerializer(XmlSerializer* self, Object* type)
{
    self->m_Type = GetClassFromSystemType(type);
}

Class* const s_XmlSerializer =
    ClassBuilder<XmlSerializer>(kCorlib, "System.Xml.Serialization", "XmlSerializer")
        .Field<&XmlSerializer::m_Type>("m_Type", kFieldPrivate)
        .Constructor<&ConstructSerializer>()
        .Method<&XmlSerializer::Serialize>("Serialize")
        .Method<static_cast<Object* (XmlSerializer::*)(Stream*)>(&XmlSerializer::Deserialize)>("Deserialize")
        .Method<static_cast<Object* (XmlSerializer::*)(TextReader*)>(&XmlSerializer::Deserialize)>("Deserialize")
        .Register();

Class* const s_XmlIgnore = ClassBuilder<XmlIgnoreAttribute>(kCorlib, "System.Xml.Serialization", "XmlIgnoreAttribute")
                               .Parent<AttributeObject>()
                               .Flags(kClassSealed)
                               .Constructor<&XmlIgnoreAttribute::Construct>()
                               .Register();

Class* const s_XmlElement =
    ClassBuilder<XmlElementAttribute>(kCorlib, "System.Xml.Serialization", "XmlElementAttribute")
        .Parent<AttributeObject>()
        .Flags(kClassSealed)
        .Constructor<&XmlElementAttribute::Construct>()
        .Register();

Class* const* XmlIgnoreSlot()
{
    return TypeSlot<XmlIgnoreAttribute>();
}

Class* const* XmlElementSlot()
{
    return TypeSlot<XmlElementAttribute>();
}
} // namespace

XmlSerializer* XmlSerializer::New(Class* type)
{
    // Sets the type directly without running the managed constructor. A null type is not refused
    // here; serializing or deserializing raises for it later.
    auto* serializer = reinterpret_cast<XmlSerializer*>(NewObject(ClassOf<XmlSerializer>()));
    if (serializer != nullptr)
    {
        serializer->m_Type = type;
    }
    return serializer;
}

std::string XmlSerializer::SerializeToText(Object* record) const
{
    return XmlSerialize(m_Type, record);
}

Object* XmlSerializer::DeserializeText(std::string_view text, const XmlLimits& limits) const
{
    return XmlDeserialize(m_Type, text, limits);
}

void XmlSerializer::Serialize(Stream* stream, Object* o)
{
    if (stream == nullptr)
    {
        RaiseArgumentNull("stream");
    }
    // The whole text is made before the first byte is written, so a record that cannot be
    // serialized leaves the stream untouched.
    const std::string text = SerializeToText(o);
    stream->WriteBytes(text.data(), text.size());
}

Object* XmlSerializer::Deserialize(Stream* stream)
{
    if (stream == nullptr)
    {
        RaiseArgumentNull("stream");
    }
    const XmlLimits limits;
    return DeserializeText(stream->ReadToEnd(limits.maxBytes), limits);
}

Object* XmlSerializer::Deserialize(TextReader* textReader)
{
    if (textReader == nullptr)
    {
        RaiseArgumentNull("textReader");
    }
    // The cast below relies on this test, as no other reader type has the layout it assumes.
    if (!IsInstanceOf(textReader, ClassOf<StringReader>()))
    {
        Raise(GetCorlib().notSupported, "Only a StringReader can be read from.");
    }
    const XmlLimits limits;
    String* text = reinterpret_cast<StringReader*>(textReader)->ReadToEnd();
    // Counts UTF-16 units, before any conversion is paid for. UTF-8 never needs fewer bytes than
    // there are units, so a text refused here would be too large anyway; XmlDeserialize then
    // checks the real byte count.
    if (text != nullptr && size_t(text->m_Length) > limits.maxBytes)
    {
        Refuse({}, 0, {}, "the document is larger than the limit of " + std::to_string(limits.maxBytes) + " bytes");
    }
    return DeserializeText(ToUtf8(text), limits);
}

// `klass` must be the class that declares the field. Registering the same field twice keeps the
// last name, and a name given after the class's members were cached has no effect.
void RegisterXmlElementName(Class* klass, const char* fieldName, const char* elementName)
{
    if (klass == nullptr || fieldName == nullptr || elementName == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(g_IncludedMutex);
    RenamedFields()[{klass, fieldName}] = elementName;
}

void RegisterXmlIncludedType(Class* base, Class* derived)
{
    // IsRegisteredKind locks the mutex itself, and std::mutex cannot be locked twice by one
    // thread, so the check has to finish before the lock below is taken.
    if (base == nullptr || derived == nullptr || IsRegisteredKind(base, derived))
    {
        return;
    }
    std::lock_guard<std::mutex> lock(g_IncludedMutex);
    IncludedTypes().emplace(base, derived);
}

namespace
{
// The root's namespace declarations and the record's members, or its nil mark.
template <class Node>
void WriteRoot(Node root, Class* type, Object* record)
{
    root.append_attribute("xmlns:xsi").set_value(kSchemaInstance);
    root.append_attribute("xmlns:xsd").set_value(kSchema);
    if (record == nullptr)
    {
        root.append_attribute("xsi:nil").set_value("true");
        return;
    }
    Writer<Node> writer;
    if (type->valueType)
    {
        // A value type arrives boxed, while WriteValue wants the address of its data.
        writer.WriteValue(root, type, Unbox(record));
    }
    else
    {
        writer.WriteObject(root, type, record);
    }
}

void BuildDocument(Class* type, Object* record, pugi::xml_document& document)
{
    // With a declaration node of its own in the document, pugixml does not add its default one,
    // which would not name the encoding.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("utf-8");
    WriteRoot(document.append_child(RootName(type).c_str()), type, record);
}

template <class Node>
Object* ReadRoot(Reader<Node>& reader, Node root, Class* type)
{
    if (type->valueType)
    {
        // The result has to be an object, so a value type is read into a zeroed box and returned
        // boxed.
        Object* boxed = BoxZero(type);
        reader.ReadValue(root, type, Unbox(boxed), 1);
        return boxed;
    }
    return reader.ReadObject(root, type, 1);
}
} // namespace

std::string XmlSerialize(Class* type, Object* record)
{
    if (type == nullptr)
    {
        RaiseArgumentNull("type");
    }
    pugi::xml_document document;
    BuildDocument(type, record, document);

    // Straight into the string: a string stream's growth and copy-out took a tenth of a save.
    struct StringWriter final : pugi::xml_writer
    {
        std::string text;

        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    };

    StringWriter out;
    // Prints in pieces through StringWriter::write, which appends each to `text`; two spaces
    // indent each level.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    // The move is needed because a member of a local object is not moved automatically on return,
    // so the text would be copied.
    return std::move(out.text);
}

Object* XmlDeserialize(Class* type, std::string_view text, const XmlLimits& limits)
{
    if (type == nullptr)
    {
        RaiseArgumentNull("type");
    }
    // Checked before parsing, so an oversized text costs no parser memory.
    if (text.size() > limits.maxBytes)
    {
        Refuse(text, 0, {}, "the document is larger than the limit of " + std::to_string(limits.maxBytes) + " bytes");
    }
    pugi::xml_document document;
    // parse_doctype has to be asked for, since pugixml's default drops document types without a
    // word and FindDoctype would then find nothing to refuse. load_buffer works on its own copy,
    // so `text` stays unchanged for counting lines.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed)
    {
        Refuse(text, parsed.offset, {}, parsed.description());
    }
    if (pugi::xml_node doctype = FindDoctype(document))
    {
        Refuse(text, doctype.offset_debug(), {}, "document type and entity declarations are not accepted");
    }
    pugi::xml_node root = document.document_element();
    const std::string rootName = RootName(type);
    if (!root || rootName != root.name())
    {
        Refuse(text, root ? root.offset_debug() : 0, root.name(), "the root element is not <" + rootName + ">");
    }
    Reader<pugi::xml_node> reader(text, limits);
    return ReadRoot(reader, root, type);
}

Object* XmlCopy(Class* type, Object* record, const XmlLimits& limits)
{
    if (type == nullptr)
    {
        RaiseArgumentNull("type");
    }
    // The same document as the text's, held as an element tree: no pugixml nodes for the texts and
    // no copies of the names. The root's name outlives the tree.
    const std::string rootName = RootName(type);
    // Declared after `rootName`, so the tree is destroyed first while the name it points to still
    // exists.
    XmlElementTree tree;
    XmlTreeNode root = tree.AppendRoot(rootName.c_str());
    WriteRoot(root, type, record);
    // The tree is read before any text is printed, so this reader has to apply the losses that
    // printing and parsing would cause; otherwise a copy could differ from a saved and loaded
    // record.
    Reader<XmlTreeNode> reader = Reader<XmlTreeNode>::ForBuiltDocument(limits);
    return ReadRoot(reader, root, type);
}

std::string XmlFloatText(float value)
{
    if (std::isnan(value))
    {
        return "NaN";
    }
    if (std::isinf(value))
    {
        return value > 0 ? "INF" : "-INF";
    }
    char buffer[64];
    // Without a precision, std::to_chars gives the shortest text that reads back as the same
    // float: 0.1f gives "0.1". Going through double would give the longer digits of the double
    // nearest to it.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, end);
}

std::string XmlDoubleText(double value)
{
    if (std::isnan(value))
    {
        return "NaN";
    }
    // Infinities use XML Schema's spelling, which ReadFloating turns back into the same values;
    // std::to_chars would write "inf".
    if (std::isinf(value))
    {
        return value > 0 ? "INF" : "-INF";
    }
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, end);
}
} // namespace Managed
