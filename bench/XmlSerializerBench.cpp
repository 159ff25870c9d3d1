// Reading a level-shaped document of 500 objects through the XML object serializer (parse, records
// made by their constructors, 24 members each, derived kinds through xsi:type), against pugixml
// parsing the same text into a document alone, in the same run.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/XmlSerializer.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace
{
using namespace Managed;

// Describes a small set of record types to the managed runtime, writes one filled room to XML, and
// times reading that text back. The classes register themselves during static initialisation,
// before main starts the runtime. The text is made on first use and then shared by both
// benchmarks, so they read identical bytes. The serializer's run ends with a graph of managed
// objects, while the pugixml run ends with a bare node tree and converts no values.
constexpr int32_t kObjects = 500;
constexpr const char* kImage = "Assembly-Bench.dll";

enum class Rules : int32_t
{
    None = 0,
    Solid = 1,
};

struct Offset
{
    int32_t x;
    int32_t y;
};

struct Tint
{
    float r, g, b, a;
};

// The base record for everything in a room. A member added here is known to the runtime only once
// it also gets a Field entry in the registration of s_Placed.
struct Placed : Object
{
    bool Permanent;
    int32_t TextureID;
    float DrawOrder;
    bool ScheduleRemoval;
    int32_t Activator;
    int32_t UniqueID;
    bool IsPhysical;
    bool IsSolidObject;
    bool IsExplosive;
    bool Visible;
    float HP;
    bool Rotatable;
    bool Toggleable;
    bool Enabled;
    int32_t ColorIndex;
    Tint Color;
    Rules CollisionRules;
    Offset BoundingRectOffset;
    float Rotation;
    float Scale;
    float ScaleLevelEditor;
};

// The derived kind that fills the whole list. Its three members and the 21 inherited ones make up
// the 24 read per object.
struct Block : Placed
{
    float Friction;
    int32_t Strength;
    bool Breakable;
};

// The root of the document. Its list is declared with Placed elements, so the static type alone
// does not tell a reader that an element is a Block.
struct Room : Object
{
    String* Name;
    List<Placed*>* ListAllObjects;
};

// The literal fields are registered by address, so the enum values need variables with static
// storage rather than temporaries.
Rules s_None = Rules::None;
Rules s_Solid = Rules::Solid;

// These registrations run in the order they are written, since variables with dynamic
// initialisation in one file are initialised from top to bottom. Keep a class below the ones it
// names.
Class* const s_Rules = ClassBuilder<Rules>(kImage, "Bench", "Rules")
                           .StaticField<Rules>("None", &s_None, kFieldPublic | kFieldLiteral)
                           .StaticField<Rules>("Solid", &s_Solid, kFieldPublic | kFieldLiteral)
                           .Register();
Class* const s_Offset =
    ClassBuilder<Offset>(kImage, "Bench", "Offset").Field<&Offset::x>("x").Field<&Offset::y>("y").Register();
Class* const s_Tint = ClassBuilder<Tint>(kImage, "Bench", "Tint")
                          .Field<&Tint::r>("r")
                          .Field<&Tint::g>("g")
                          .Field<&Tint::b>("b")
                          .Field<&Tint::a>("a")
                          .Register();
// Each entry pairs a member pointer with a separate name string, so renaming a member means
// changing both.
Class* const s_Placed = ClassBuilder<Placed>(kImage, "Bench", "Placed")
                            .Field<&Placed::Permanent>("Permanent")
                            .Field<&Placed::TextureID>("TextureID")
                            .Field<&Placed::DrawOrder>("DrawOrder")
                            .Field<&Placed::ScheduleRemoval>("ScheduleRemoval")
                            .Field<&Placed::Activator>("Activator")
                            .Field<&Placed::UniqueID>("UniqueID")
                            .Field<&Placed::IsPhysical>("IsPhysical")
                            .Field<&Placed::IsSolidObject>("IsSolidObject")
                            .Field<&Placed::IsExplosive>("IsExplosive")
                            .Field<&Placed::Visible>("Visible")
                            .Field<&Placed::HP>("HP")
                            .Field<&Placed::Rotatable>("Rotatable")
                            .Field<&Placed::Toggleable>("Toggleable")
                            .Field<&Placed::Enabled>("Enabled")
                            .Field<&Placed::ColorIndex>("ColorIndex")
                            .Field<&Placed::Color>("Color")
                            .Field<&Placed::CollisionRules>("CollisionRules")
                            .Field<&Placed::BoundingRectOffset>("BoundingRectOffset")
                            .Field<&Placed::Rotation>("Rotation")
                            .Field<&Placed::Scale>("Scale")
                            .Field<&Placed::ScaleLevelEditor>("ScaleLevelEditor")
                            .Register();
// Only the members Block adds are listed; the inherited ones come through the parent, which is
// registered just above.
Class* const s_Block = ClassBuilder<Block>(kImage, "Bench", "Block")
                           .Parent<Placed>()
                           .Field<&Block::Friction>("Friction")
                           .Field<&Block::Strength>("Strength")
                           .Field<&Block::Breakable>("Breakable")
                           .Register();
Class* const s_Room = ClassBuilder<Room>(kImage, "Bench", "Room")
                          .Field<&Room::Name>("Name")
                          .Field<&Room::ListAllObjects>("ListAllObjects")
                          .Register();

// Creates managed objects, so it may run only after InitializeRuntime. It is reached through Text,
// from inside a benchmark.
std::string RoomText()
{
    // The list holds blocks under the element type Placed, so Block is made known as a derived
    // kind before the writer meets the first one. The later reads rely on the same registration.
    RegisterXmlIncludedType(ClassOf<Placed>(), ClassOf<Block>());
    auto* room = reinterpret_cast<Room*>(NewObject(ClassOf<Room>()));
    room->Name = NewString("Bench Room");
    room->ListAllObjects = NewList<Placed*>();
    for (int32_t i = 0; i < kObjects; ++i)
    {
        auto* block = reinterpret_cast<Block*>(NewObject(ClassOf<Block>()));
        // Values vary with the index so the elements are not all alike: object 130 gets texture 2.
        block->TextureID = i % 64;
        block->DrawOrder = float(i) * 0.01f;
        block->UniqueID = i + 1;
        block->Visible = true;
        block->HP = 100.0f;
        block->Color = Tint{1.0f, 0.5f, 0.25f, 1.0f};
        block->CollisionRules = i % 2 == 0 ? Rules::Solid : Rules::None;
        // Gives small offsets with y zero or negative, so signs are parsed too. Object 13 gets x =
        // 6 and y = -3.
        block->BoundingRectOffset = Offset{i % 7, -(i % 5)};
        block->Rotation = float(i) * 0.1f;
        block->Scale = 1.0f;
        block->ScaleLevelEditor = 1.0f;
        block->Friction = 0.3f;
        block->Strength = i;
        room->ListAllObjects->Add(block);
    }
    return XmlSerialize(ClassOf<Room>(), room);
}

const std::string& Text()
{
    // Both benchmarks call this before their timed loops, so building and writing the room stays
    // out of the measurements.
    static const std::string text = RoomText();
    return text;
}

void BM_SerializerReadsTheRoom(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state)
    {
        // Each iteration reads the whole document anew, from text to a new room with its list and
        // blocks.
        benchmark::DoNotOptimize(XmlDeserialize(ClassOf<Room>(), text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_SerializerReadsTheRoom)->Unit(benchmark::kMicrosecond);

void BM_PugixmlParsesTheRoom(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state)
    {
        // The document lives inside the loop, so freeing its tree is timed as well. load_buffer
        // parses a private copy, which leaves the shared text unchanged for the next iteration.
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_PugixmlParsesTheRoom)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Must come before the benchmarks run, since the first of them creates managed objects to
    // build the text.
    InitializeRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
