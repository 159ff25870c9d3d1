// The XML object serializer over records registered like the game's: the written form, round trips of
// every kind of member, lenient reading of old documents, and the refusals of hostile ones.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
using namespace Managed;

constexpr const char* kImage = "Assembly-Xml.dll";

// The values are not consecutive. Blue is 7, so a name has to be found by its value and not by its
// position in the list.
enum class Shade : int32_t
{
    Red = 0,
    Green = 1,
    Blue = 7,
};

struct Spot
{
    int32_t x;
    int32_t y;
};

struct Part : Object
{
    int32_t Weight;
    String* Label;

    // The non-zero default shows whether a reader ran the constructor: a Part read from an empty
    // element must have Weight 1.
    static void Ctor(Part* self) { self->Weight = 1; }
};

struct Wheel : Part
{
    float Radius;
};

// Registered with the runtime below but not as an included type of Part, so the serializer must
// refuse it in both directions.
struct Unlisted : Part
{
};

// Holds one member for each kind the serializer handles: numbers, enum, character, string, nested
// struct, arrays, lists, objects, a date, an ignored field and a property.
struct Record : Object
{
    int32_t Count;
    float Scale;
    double Precise;
    bool Enabled;
    Shade Colour;
    char16_t Letter;
    String* Name;
    Spot Where;
    ArrayOf<int32_t>* Numbers;
    ArrayOf<bool>* Flags;
    List<String*>* Words;
    List<float>* Weights;
    Part* Main;
    List<Part*>* Parts;
    DateTime Saved;
    int32_t Hidden;
    // Stored through its accessors; the setter records that it ran.
    int32_t size;
    // Tests that assign size directly leave this at 0, so a 1 in a record read or copied shows
    // that the setter ran exactly once.
    int32_t sizeSets;

    int32_t get_Size() { return size; }

    void set_Size(int32_t value)
    {
        size = value;
        ++sizeSets;
    }

    // The defaults differ from zero so that members absent from a document can be told from
    // members that were reset. Members not set here, such as Name, Main, Parts and Weights, are
    // expected to stay null.
    static void Ctor(Record* self)
    {
        self->Count = 3;
        self->Scale = 4.0f;
        self->Colour = Shade::Green;
        self->Hidden = 5;
        // Eight and three entries are lengths that a document may override; the arrays read must
        // take the document's length instead.
        self->Numbers = reinterpret_cast<ArrayOf<int32_t>*>(NewArray(GetCorlib().int32, 8));
        self->Flags = reinterpret_cast<ArrayOf<bool>*>(NewArray(GetCorlib().boolean, 3));
        self->Words = NewList<String*>();
    }
};

// StaticField takes an address, so each enum value needs a variable that lives as long as the
// class record.
Shade s_Red = Shade::Red;
Shade s_Green = Shade::Green;
Shade s_Blue = Shade::Blue;

// The literal static fields supply the member names. They are what lets the value 1 be written as
// "Green" and read back.
Class* const s_Shade = ClassBuilder<Shade>(kImage, "XmlTest", "Shade")
                           .StaticField<Shade>("Red", &s_Red, kFieldPublic | kFieldLiteral)
                           .StaticField<Shade>("Green", &s_Green, kFieldPublic | kFieldLiteral)
                           .StaticField<Shade>("Blue", &s_Blue, kFieldPublic | kFieldLiteral)
                           .Register();
Class* const s_Spot =
    ClassBuilder<Spot>(kImage, "XmlTest", "Spot").Field<&Spot::x>("x").Field<&Spot::y>("y").Register();
Class* const s_Part = ClassBuilder<Part>(kImage, "XmlTest", "Part")
                          .Field<&Part::Weight>("Weight")
                          .Field<&Part::Label>("Label")
                          .Constructor<&Part::Ctor>()
                          .Register();
Class* const s_Wheel =
    ClassBuilder<Wheel>(kImage, "XmlTest", "Wheel").Parent<Part>().Field<&Wheel::Radius>("Radius").Register();
Class* const s_Unlisted = ClassBuilder<Unlisted>(kImage, "XmlTest", "Unlisted").Parent<Part>().Register();
// The registration order is the order of the elements in the text. An Attribute call belongs to
// the entry just before it: Hidden is ignored, and the get_Size accessor marks the Size property
// for writing.
Class* const s_Record = ClassBuilder<Record>(kImage, "XmlTest", "Record")
                            .Field<&Record::Count>("Count")
                            .Field<&Record::Scale>("Scale")
                            .Field<&Record::Precise>("Precise")
                            .Field<&Record::Enabled>("Enabled")
                            .Field<&Record::Colour>("Colour")
                            .Field<&Record::Letter>("Letter")
                            .Field<&Record::Name>("Name")
                            .Field<&Record::Where>("Where")
                            .Field<&Record::Numbers>("Numbers")
                            .Field<&Record::Flags>("Flags")
                            .Field<&Record::Words>("Words")
                            .Field<&Record::Weights>("Weights")
                            .Field<&Record::Main>("Main")
                            .Field<&Record::Parts>("Parts")
                            .Field<&Record::Saved>("Saved")
                            .Field<&Record::Hidden>("Hidden")
                            .Attribute<XmlIgnoreAttribute>()
                            .Field<&Record::size>("size", kFieldPrivate)
                            .Field<&Record::sizeSets>("sizeSets", kFieldPrivate)
                            .Constructor<&Record::Ctor>()
                            .Method<&Record::get_Size>("get_Size")
                            .Attribute<XmlElementAttribute>()
                            .Method<&Record::set_Size>("set_Size")
                            .Register();

class XmlSerializerTest : public testing::Test
{
protected:
    // Runs once before the suite's first test. It allows a Wheel where a Part is declared; without
    // it neither writing the wheel nor reading its type mark would be accepted.
    static void SetUpTestSuite() { RegisterXmlIncludedType(ClassOf<Part>(), ClassOf<Wheel>()); }

    static Record* NewRecord()
    {
        auto* record = reinterpret_cast<Record*>(NewObject(ClassOf<Record>()));
        Object* exception = nullptr;
        // The constructor is run as a separate step after allocation, and it fills in the defaults
        // the tests rely on.
        RunConstructor(record, &exception);
        return record;
    }

    // A record with every kind of member set away from its defaults.
    static Record* RecordOfEveryKind();

    static Record* Read(const std::string& text, const XmlLimits& limits = {})
    {
        return reinterpret_cast<Record*>(XmlDeserialize(ClassOf<Record>(), text, limits));
    }

    // The message of the exception the read raised; empty when it did not raise.
    static std::string Refusal(Class* type, const std::string& text, const XmlLimits& limits = {})
    {
        try
        {
            XmlDeserialize(type, text, limits);
        }
        catch (const ManagedException& exception)
        {
            // Whatever the reason, a refused document must raise the one invalid-operation class;
            // the reason is told by the message.
            EXPECT_EQ(GetObjectClass(exception.GetObject()), GetCorlib().invalidOperation);
            return GetExceptionMessage(exception.GetObject());
        }
        return {};
    }
};

// A text that isn't found is reported here at once, so a comparison made with the returned npos
// can't hide it.
size_t PositionOf(const std::string& text, const std::string& what)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at;
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // Continues behind each match, so overlapping matches count once. The searched text must not
    // be empty, or the position would never advance.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    {
        ++count;
    }
    return count;
}

TEST_F(XmlSerializerTest, ANewRecordIsWrittenInMemberOrderWithTheSchemaDeclarations)
{
    const std::string text = XmlSerialize(ClassOf<Record>(), NewRecord());
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // checks a prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<Record xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Scale>4</Scale>"), std::string::npos);
    EXPECT_NE(text.find("<Colour>Green</Colour>"), std::string::npos);
    EXPECT_NE(text.find("<Enabled>false</Enabled>"), std::string::npos);
    EXPECT_NE(text.find("<Where>"), std::string::npos);
    // The constructor's untouched arrays are written in full: eight zero ints and three false
    // flags, one element per entry.
    EXPECT_EQ(Occurrences(text, "<int>0</int>"), 8u);
    EXPECT_EQ(Occurrences(text, "<boolean>false</boolean>"), 3u);
    // Null members and ignored ones are left out.
    for (const char* absent : {"<Name", "<Main", "<Parts", "<Weights", "<Hidden"})
    {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
    EXPECT_LT(PositionOf(text, "<Count>"), PositionOf(text, "<Scale>"));
    EXPECT_LT(PositionOf(text, "<Scale>"), PositionOf(text, "<Precise>"));
    EXPECT_LT(PositionOf(text, "<Where>"), PositionOf(text, "<Numbers>"));
    EXPECT_LT(PositionOf(text, "<Numbers>"), PositionOf(text, "<Flags>"));
}

Record* XmlSerializerTest::RecordOfEveryKind()
{
    Record* record = NewRecord();
    // Written as a subtraction because 2147483648 doesn't fit an int, so its negation would not be
    // an int literal.
    record->Count = -2147483647 - 1;
    record->Scale = 0.1f;
    record->Precise = 1e-300;
    record->Enabled = true;
    record->Colour = Shade::Blue;
    record->Letter = u'\u00e9';
    // Contains the characters that XML text has to escape, so an unescaped write would break the
    // document or change the name.
    record->Name = NewString("a < b & \"c\"");
    record->Where = Spot{-4, 9};
    (*record->Numbers)[7] = 42;
    (*record->Flags)[1] = true;
    record->Words->Add(NewString("one"));
    record->Words->Add(NewString(""));
    record->Weights = NewList<float>();
    // The edges of float: the smallest positive value, negative zero, both infinities and the
    // largest finite value.
    for (float weight : {1e-45f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         3.4028235e38f})
    {
        record->Weights->Add(weight);
    }
    auto* wheel = reinterpret_cast<Wheel*>(NewObject(ClassOf<Wheel>()));
    wheel->Weight = 12;
    wheel->Radius = 2.5f;
    wheel->Label = NewString("front");
    // The same wheel is used here and in Parts, so the derived type has to be marked both on a
    // single member and on a list entry.
    record->Main = wheel;
    record->Parts = NewList<Part*>();
    auto* plain = reinterpret_cast<Part*>(NewObject(ClassOf<Part>()));
    plain->Weight = 3;
    record->Parts->Add(plain);
    record->Parts->Add(wheel);
    record->Saved = DateTime::FromCivil(2024, 2, 29, 23, 59, 58);
    // Ticks are ten-millionths of a second, so 1234500 of them are the fraction .12345 expected in
    // the text.
    record->Saved.ticks += 1234500;
    // Assigned past the setter, so the source record's own sizeSets stays 0.
    record->size = 77;

    return record;
}

TEST_F(XmlSerializerTest, EveryKindOfMemberReadsBackEqual)
{
    Record* record = RecordOfEveryKind();
    const std::string text = XmlSerialize(ClassOf<Record>(), record);
    // The declared type of Main is Part, so the element has to name the actual type for the reader
    // to create a Wheel.
    EXPECT_NE(text.find("<Main xsi:type=\"Wheel\">"), std::string::npos) << text;
    // A character is written as its code number: 0xE9 is 233.
    EXPECT_NE(text.find("<Letter>233</Letter>"), std::string::npos);
    EXPECT_NE(text.find("<float>1e-45</float>"), std::string::npos);
    EXPECT_NE(text.find("<float>INF</float>"), std::string::npos);
    EXPECT_NE(text.find("<Scale>0.1</Scale>"), std::string::npos);

    Record* back = Read(text);
    // ASSERT is used for pointers and lengths that the following lines dereference or index.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Count, record->Count);
    EXPECT_EQ(back->Scale, 0.1f);
    EXPECT_EQ(back->Precise, 1e-300);
    EXPECT_TRUE(back->Enabled);
    EXPECT_EQ(back->Colour, Shade::Blue);
    EXPECT_EQ(back->Letter, u'\u00e9');
    EXPECT_EQ(ToUtf8(back->Name), "a < b & \"c\"");
    EXPECT_EQ(back->Where.x, -4);
    EXPECT_EQ(back->Where.y, 9);
    ASSERT_EQ(back->Numbers->Length(), 8);
    EXPECT_EQ((*back->Numbers)[7], 42);
    ASSERT_EQ(back->Flags->Length(), 3);
    EXPECT_TRUE((*back->Flags)[1]);
    ASSERT_EQ(back->Words->Count(), 2);
    EXPECT_EQ(ToUtf8((*back->Words)[0]), "one");
    EXPECT_EQ(ToUtf8((*back->Words)[1]), "");
    ASSERT_EQ(back->Weights->Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        const float expected = (*record->Weights)[i];
        EXPECT_EQ((*back->Weights)[i], expected) << i;
        // Negative zero compares equal to zero, so the sign bit is compared on its own to see
        // whether the minus survived.
        EXPECT_EQ(std::signbit((*back->Weights)[i]), std::signbit(expected)) << i;
    }
    ASSERT_NE(back->Main, nullptr);
    ASSERT_EQ(GetObjectClass(back->Main), ClassOf<Wheel>());
    EXPECT_EQ(reinterpret_cast<Wheel*>(back->Main)->Radius, 2.5f);
    EXPECT_EQ(back->Main->Weight, 12);
    EXPECT_EQ(ToUtf8(back->Main->Label), "front");
    ASSERT_EQ(back->Parts->Count(), 2);
    EXPECT_EQ(GetObjectClass((*back->Parts)[0]), ClassOf<Part>());
    EXPECT_EQ((*back->Parts)[0]->Weight, 3);
    EXPECT_EQ(GetObjectClass((*back->Parts)[1]), ClassOf<Wheel>());
    // Equal to the tick, so the fraction and the zone written in the text must cancel out exactly.
    EXPECT_EQ(back->Saved.ticks, record->Saved.ticks);
    EXPECT_NE(text.find("<Saved>2024-02-29T23:59:58.12345"), std::string::npos) << text;
    EXPECT_EQ(back->size, 77);
    EXPECT_EQ(back->sizeSets, 1);
    // Properties come after the fields: Size is written last, although its backing field was
    // registered before the accessors.
    EXPECT_LT(PositionOf(text, "<Saved>"), PositionOf(text, "<Size>"));
    // The ignored member keeps what the constructor gave it.
    EXPECT_EQ(back->Hidden, 5);
}

// The copy made from the document equals the record its printed text reads back as, strings the
// parser changes or drops included.
TEST_F(XmlSerializerTest, ACopyThroughTheDocumentIsTheRecordItsTextReadsBackAs)
{
    // Line endings, blank strings and control characters may not survive an XML parser as they
    // are. The expected value is therefore what the read gives, not the original string, and the
    // copy has to make the same changes.
    const char* const texts[] = {"plain",
                                 "",
                                 "   ",
                                 " \t\r\n ",
                                 "a\r\nb",
                                 "a\rb",
                                 "a\r\r\nb\r",
                                 "line\n",
                                 "  lead and trail  ",
                                 "a < b & \"c\" > d",
                                 "\x01control\x1f",
                                 "tab\tin",
                                 "\xc3\xa9t\xc3\xa9"};
    Record* record = NewRecord();
    record->Count = 17;
    record->Scale = 0.3f;
    record->Name = NewString("\r\n");
    for (const char* text : texts)
    {
        record->Words->Add(NewString(text));
    }
    auto* wheel = reinterpret_cast<Wheel*>(NewObject(ClassOf<Wheel>()));
    wheel->Radius = 1.25f;
    wheel->Label = NewString("\r");
    record->Main = wheel;
    record->size = 9;

    auto* copy = reinterpret_cast<Record*>(XmlCopy(ClassOf<Record>(), record));
    Record* back = Read(XmlSerialize(ClassOf<Record>(), record));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(back, nullptr);
    // Compared first, because the loop below indexes both lists by the same position.
    ASSERT_EQ(copy->Words->Count(), back->Words->Count());
    for (int32_t i = 0; i < back->Words->Count(); ++i)
    {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(ToUtf8((*copy->Words)[i]), ToUtf8((*back->Words)[i]));
    }
    EXPECT_EQ(ToUtf8(copy->Name), ToUtf8(back->Name));
    ASSERT_EQ(GetObjectClass(copy->Main), ClassOf<Wheel>());
    EXPECT_EQ(ToUtf8(copy->Main->Label), ToUtf8(back->Main->Label));
    EXPECT_EQ(copy->sizeSets, 1);
    // Writing both results out compares the remaining members in one go, including those without a
    // check of their own.
    EXPECT_EQ(XmlSerialize(ClassOf<Record>(), copy), XmlSerialize(ClassOf<Record>(), back));
    // The copy must be made of new objects, down to the nested ones, so that changing it can't
    // reach the source record.
    EXPECT_NE(copy, record);
    EXPECT_NE(copy->Main, record->Main);
}

// The copy takes the text's way through every kind of member, a null entry and a nil record
// included, and refuses a record nested deeper than the limit as reading its text does.
TEST_F(XmlSerializerTest, EveryKindOfMemberCopiesAsItsTextReadsBack)
{
    Record* record = RecordOfEveryKind();
    // A null entry has to keep its place in the list: three parts go in, and the third comes out
    // as null instead of being dropped.
    record->Parts->Add(nullptr);
    const std::string text = XmlSerialize(ClassOf<Record>(), record);
    auto* copy = reinterpret_cast<Record*>(XmlCopy(ClassOf<Record>(), record));
    Record* back = Read(text);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(XmlSerialize(ClassOf<Record>(), copy), XmlSerialize(ClassOf<Record>(), back));
    // Stronger than the comparison above: the strings in this record survive a parser unchanged,
    // so the copy must write exactly the source's text.
    EXPECT_EQ(XmlSerialize(ClassOf<Record>(), copy), text);
    ASSERT_EQ(copy->Parts->Count(), 3);
    EXPECT_EQ((*copy->Parts)[2], nullptr);
    EXPECT_EQ(copy->sizeSets, 1);
    EXPECT_NE(copy->Main, record->Main);
    EXPECT_EQ(XmlCopy(ClassOf<Record>(), nullptr), nullptr);

    XmlLimits shallow;
    // Record, Main and Weight already nest three elements, so a limit of 2 must refuse this
    // record.
    shallow.maxDepth = 2;
    std::string refusal;
    try
    {
        XmlCopy(ClassOf<Record>(), record, shallow);
    }
    catch (const ManagedException& exception)
    {
        EXPECT_EQ(GetObjectClass(exception.GetObject()), GetCorlib().invalidOperation);
        refusal = GetExceptionMessage(exception.GetObject());
    }
    // If the copy didn't raise, the message is still empty and this search fails, so the try block
    // needs no failure call of its own.
    EXPECT_NE(refusal.find("nested deeper than 2 elements"), std::string::npos) << refusal;
    EXPECT_NE(Refusal(ClassOf<Record>(), text, shallow).find("nested deeper than 2 elements"), std::string::npos);
}

// Elements whose names only resemble a member's (another case, a prefix, a longer name) are skipped.
TEST_F(XmlSerializerTest, OldDocumentsReadWithDefaultsSkippedElementsAndTheirOwnArrayLengths)
{
    // Retired is an unknown element with children, which has to be skipped as a whole. The
    // near-names of Scale carry 9, so reading any of them by mistake would show up against the
    // expected 2.5.
    const std::string text = "<?xml version=\"1.0\"?>\n"
                             "<Record>\n"
                             "  <Retired><Deep><Deeper>7</Deeper></Deep></Retired>\n"
                             "  <Scale>2.5</Scale>\n"
                             "  <scale>9</scale><Scal>9</Scal><ScaleX>9</ScaleX>\n"
                             "  <Flags><boolean>true</boolean><boolean>false</boolean></Flags>\n"
                             "  <Numbers><int>1</int><note>x</note><int>2</int></Numbers>\n"
                             "  <Main />\n"
                             "</Record>\n";
    Record* record = Read(text);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Scale, 2.5f);
    // Count and Colour are absent from the text and keep the constructor's values.
    EXPECT_EQ(record->Count, 3);
    EXPECT_EQ(record->Colour, Shade::Green);
    // The constructor made three flags and eight numbers. The document has two of each, and the
    // arrays take its lengths; the note element between the ints is skipped and uses no slot.
    ASSERT_EQ(record->Flags->Length(), 2);
    EXPECT_TRUE((*record->Flags)[0]);
    ASSERT_EQ(record->Numbers->Length(), 2);
    EXPECT_EQ((*record->Numbers)[1], 2);
    ASSERT_NE(record->Main, nullptr);
    // An empty element still creates the object and runs its constructor, which sets the 1.
    EXPECT_EQ(record->Main->Weight, 1);
    ASSERT_NE(record->Words, nullptr);
    EXPECT_EQ(record->Words->Count(), 0);

    // An array as the root element.
    Class* chars = GetArrayClass(GetCorlib().charClass);
    auto* letters = reinterpret_cast<ArrayOf<char16_t>*>(NewArray(GetCorlib().charClass, 2));
    (*letters)[0] = u'a';
    (*letters)[1] = u'/';
    const std::string written = XmlSerialize(chars, letters);
    EXPECT_NE(written.find("<ArrayOfChar"), std::string::npos) << written;
    auto* back = reinterpret_cast<ArrayOf<char16_t>*>(XmlDeserialize(chars, written));
    ASSERT_EQ(back->Length(), 2);
    EXPECT_EQ((*back)[0], u'a');
    EXPECT_EQ((*back)[1], u'/');
}

TEST_F(XmlSerializerTest, DateTimesReadWithOrWithoutFractionAndZone)
{
    const int64_t local = DateTime::FromCivil(2020, 6, 1, 12, 30, 0).ticks;

    // A fraction of .5 adds half a second's ticks, and the first moment of year 1 is tick 0.
    const struct
    {
        const char* text;
        int64_t ticks;
    } cases[] = {
        {"2020-06-01T12:30:00", local},
        {"2020-06-01T12:30:00.5", local + DateTime::kTicksPerSecond / 2},
        {"0001-01-01T00:00:00", 0},
    };

    for (const auto& c : cases)
    {
        Record* record = Read(std::string("<Record><Saved>") + c.text + "</Saved></Record>");
        EXPECT_EQ(record->Saved.ticks, c.ticks) << c.text;
    }
    // A moment with a zone is the same moment in local time: the written form carries the local
    // offset, and universal time read back lands on the same tick.
    Record* record = NewRecord();
    record->Saved.ticks = local;
    const std::string written = XmlSerialize(ClassOf<Record>(), record);
    // 7 is the length of "<Saved>", so the stamp starts right behind the tag.
    const size_t start = written.find("<Saved>") + 7;
    const std::string stamp = written.substr(start, written.find("</Saved>") - start);
    // 19 characters of date and time plus 6 of offset, with no fraction as it is zero. The fixed
    // positions below rely on this: the sign at 19, the hours at 20 and the minutes at 23.
    ASSERT_EQ(stamp.size(), 25u) << stamp;
    const int32_t sign = stamp[19] == '-' ? -1 : 1;
    // Turns the offset into ticks: "+02:00" gives 2 * 60 minutes, times 60 seconds, times the
    // ticks of a second. The offset is taken from the written text, so the test works in whatever
    // zone the machine uses.
    const int64_t offset = sign * (std::stoll(stamp.substr(20, 2)) * 60 + std::stoll(stamp.substr(23, 2))) * 60 *
                           DateTime::kTicksPerSecond;
    EXPECT_EQ(Read("<Record><Saved>" + stamp + "</Saved></Record>")->Saved.ticks, local);
    DateTime universal;
    // Universal time is local time minus the offset: 12:30 at +02:00 is 10:30.
    universal.ticks = local - offset;
    const auto two = [](int32_t value)
    {
        // Pads to two digits: 6 becomes 106, and dropping the first character leaves "06".
        return std::to_string(100 + value).substr(1);
    };
    // The seconds can be fixed at 00 because the local time has none and the offset counts whole
    // minutes.
    const std::string zulu = std::to_string(universal.get_Year()) + "-" + two(universal.get_Month()) + "-" +
                             two(universal.get_Day()) + "T" + two(universal.get_Hour()) + ":" +
                             two(universal.get_Minute()) + ":00Z";
    EXPECT_EQ(Read("<Record><Saved>" + zulu + "</Saved></Record>")->Saved.ticks, local) << zulu;

    // A 29 February in a year that isn't a leap year, a space in place of the T, an offset beyond
    // a day, and no date at all.
    for (const char* bad : {"2023-02-29T00:00:00", "2020-06-01 12:30:00", "2020-06-01T12:30:00+25:00", "yesterday"})
    {
        EXPECT_NE(Refusal(ClassOf<Record>(), std::string("<Record><Saved>") + bad + "</Saved></Record>")
                      .find("not a date and time"),
                  std::string::npos)
            << bad;
    }
}

TEST_F(XmlSerializerTest, HostileDocumentsAreRefusedWithTheirLineAndNothingIsHandedBack)
{
    std::string deep = "<Record>\n<Retired>";
    for (int i = 0; i < 40; ++i)
    {
        deep += "<a>";
    }
    for (int i = 0; i < 40; ++i)
    {
        deep += "</a>";
    }
    deep += "</Retired></Record>";
    // Everything stands on one line: 40 Main elements inside the Record make a depth of 41.
    std::string nestedParts = "<Record>";
    for (int i = 0; i < 40; ++i)
    {
        nestedParts += "<Main>";
    }
    for (int i = 0; i < 40; ++i)
    {
        nestedParts += "</Main>";
    }
    nestedParts += "</Record>";

    // Each case names the line where the reader must stop and a piece of the message. The numbers
    // are chosen to pass the type's range: 3000000000 exceeds the largest int, 2147483647, and
    // 1e99 exceeds the largest float.
    const struct
    {
        const char* what;
        std::string text;
        const char* line;
        const char* reason;
        // The braces give the size limit first and the depth second. The {16, 32} case refuses a
        // text of 33 characters on its size alone, and empty braces keep the defaults.
        XmlLimits limits;
    } cases[] = {
        {"malformed", "<Record>\n<Count>1</Count>\n<Scale>", "line 3", "", {}},
        {"document type with an entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE Record [<!ENTITY boom \"bang\">]>\n<Record><Name>&boom;</Name></Record>",
         "line 2",
         "document type",
         {}},
        {"unregistered derived kind", "<Record>\n\n<Main xsi:type=\"Unlisted\"/></Record>", "line 3", "Unlisted", {}},
        {"unknown enum member", "<Record><Colour>Purple</Colour></Record>", "line 1", "Purple", {}},
        {"exponent for an int", "<Record>\n<Count>1e99</Count></Record>", "line 2", "1e99", {}},
        {"int out of range", "<Record><Count>3000000000</Count></Record>", "line 1", "does not fit", {}},
        {"float past its range", "<Record><Scale>1e99</Scale></Record>", "line 1", "does not fit", {}},
        {"bad boolean", "<Record><Enabled>yes</Enabled></Record>", "line 1", "yes", {}},
        {"skipped elements nested too deep", deep, "line 2", "deeper than 32", {}},
        {"records nested too deep", nestedParts, "line 1", "deeper than 32", {}},
        {"past the size limit", "<Record><Count>1</Count></Record>", "line 1", "larger than", {16, 32}},
        {"another root", "<Other/>", "line 1", "root element", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A document that is accepted gives an empty message, so the search for the line number
        // fails for it.
        const std::string message = Refusal(ClassOf<Record>(), c.text, c.limits);
        EXPECT_NE(message.find(c.line), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // Writing refuses a kind nobody registered rather than writing what cannot be read back.
    Record* record = NewRecord();
    // Allocated directly and put into Main, which the compiler can't object to after the cast; the
    // check has to happen when the actual class is looked at during writing.
    record->Main = reinterpret_cast<Part*>(NewObject(ClassOf<Unlisted>()));
    EXPECT_THROW(XmlSerialize(ClassOf<Record>(), record), ManagedException);
}

// The shortest text that reads back: 0.1f is "0.1" and not its longer decimal expansion, and whole
// numbers have no point. The special values use the XML Schema spellings INF, -INF and NaN.
TEST(XmlFloatText, IsTheShortestTextThatReadsBackInTheCLocale)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {4.0f, "4"},
        {0.1f, "0.1"},
        {1e-45f, "1e-45"},
        {-2.5f, "-2.5"},
        {1234567.0f, "1234567"},
        {std::numeric_limits<float>::infinity(), "INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };

    for (const auto& c : cases)
    {
        // Texts are compared rather than values, so the NaN case works too, although NaN never
        // equals itself.
        EXPECT_EQ(XmlFloatText(c.value), c.text);
    }
    EXPECT_EQ(XmlDoubleText(0.1), "0.1");
}

TEST_F(XmlSerializerTest, FloatTextKeepsItsPointUnderADecimalCommaLocale)
{
    // The comma locale is built into the build tree by the engine API's test fixture; LOCPATH is put
    // back so later locale set-ups in this process do not search the test's folder.
    const char* oldPath = std::getenv("LOCPATH");
    // Copied at once, because setenv below may invalidate the pointer that getenv returned. After
    // that, oldPath is just tested for null, to tell an unset variable from an empty one.
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    if (const char* folder = std::getenv("VORLA_TEST_LOCALE_FOLDER"))
    {
        setenv("LOCPATH", folder, 1);
    }
    // The C library returns null when the locale isn't installed, and the global locale then stays
    // as it was.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::string text;
    Record* back = nullptr;
    char probe[16] = {};
    if (comma)
    {
        // Shows that the locale really took effect: printf must write "1,5" here. Otherwise the
        // checks on the serializer's text would prove nothing.
        std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
        Record* record = NewRecord();
        record->Scale = 0.1f;
        record->Precise = 2.5;
        record->Weights = NewList<float>();
        record->Weights->Add(1e-45f);
        text = XmlSerialize(ClassOf<Record>(), record);
        // The read also happens under the comma locale, so parsing is covered as well as writing.
        back = Read(text);
    }
    // Locale and environment are put back before the first check, because a skip or a failed
    // ASSERT returns from the test and would leave them changed for the tests that follow.
    std::setlocale(LC_ALL, "C");
    if (oldPath != nullptr)
    {
        setenv("LOCPATH", savedPath.c_str(), 1);
    }
    else
    {
        // The variable didn't exist before, so it is removed rather than set to an empty value.
        unsetenv("LOCPATH");
    }
    if (!comma)
    {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    EXPECT_STREQ(probe, "1,5");
    EXPECT_NE(text.find("<Scale>0.1</Scale>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Precise>2.5</Precise>"), std::string::npos);
    EXPECT_NE(text.find("<float>1e-45</float>"), std::string::npos);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Scale, 0.1f);
    EXPECT_EQ((*back->Weights)[0], 1e-45f);
}
} // namespace
