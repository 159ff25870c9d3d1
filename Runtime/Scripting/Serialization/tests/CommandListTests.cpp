/*
 * Checks how step lists are built: which fields get steps, in what order, where nesting stops, and
 * how the per-class table is built and shared. Tests of the field rules go through BuildList,
 * which makes one list outside any cache. Tests of the table call GetCommandList on a TableCache,
 * which destroys what was published. FieldNames reduces a list to names so that content and order
 * are compared together.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace FieldTest;

namespace
{
// Calls BuildCommandList directly, so the backend's finishing is not applied and the tests see the
// steps as the walk appended them. `klass` and `mostDerived` are equal and the last argument is
// false, which makes this a whole-class walk with callback steps.
SerializationCommandList BuildList(ScriptingClassPtr klass, SerializationBackendKey key)
{
    SerializationCommandList list;
    CommandBuildContext context;
    context.klass = klass;
    context.mostDerived = klass;
    context.classes = &GetScriptSerializationClasses();
    context.key = key;
    BuildCommandList(context, list, false);
    return list;
}

// Names of the field steps in list order, nested records included.
std::vector<std::string> FieldNames(const SerializationCommandList& list)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < list.commands.size(); ++i)
    {
        // Callback steps carry no name and are passed over.
        if (list.commands[i].data.name)
        {
            names.emplace_back(list.commands[i].data.name);
        }
    }
    return names;
}

// Owns the table that GetCommandList publishes into `cache`. Lists taken from it live inside that
// table, so they are valid only as long as this object is.
struct TableCache
{
    MonoScriptCache cache;

    explicit TableCache(ScriptingClassPtr klass) { cache.klass = klass; }

    ~TableCache() { DestroySerializationCommandTable(cache.commandTable.exchange(nullptr)); }
};
} // namespace

TEST(ScriptCommandList, FieldRulesPickTheSerializedFieldsBaseClassFirst)
{
    struct Case
    {
        const char* what;
        ScriptingClassPtr klass;
        std::vector<std::string> expected;
    };

    // In the cycle case m_Cycle comes first, levels 1 to 7 give an integer and a nested field
    // each, and level 8 keeps its integer alone: 1 + 14 + 1 = 16 names.
    const Case cases[] = {
        // Static, readonly, not-serialized, private, dotted and delegate fields are left out.
        {"access and attributes, base class first", ScriptingClassOf<Rules>(), {"m_BaseValue", "m_Public", "m_Marked"}},
        {"private fields of a class marked to serialize them", ScriptingClassOf<PrivateHolder>(), {"m_Hidden"}},
        {"a field of its own class that is no engine object", ScriptingClassOf<Node>(), {"m_Value"}},
        {"nested classes inline down to depth 8",
         ScriptingClassOf<CycleHost>(),
         {"m_Cycle", "m_A", "m_B", "m_B", "m_A", "m_A", "m_B", "m_B", "m_A", "m_A", "m_B", "m_B", "m_A", "m_A", "m_B",
          "m_B"}},
    };
    ReportCapture reports;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FieldNames(BuildList(c.klass, kBinaryReadKey)), c.expected);
    }
}

TEST(ScriptCommandList, UnsupportedEnumIsReportedAndSkipped)
{
    ReportCapture reports;
    SerializationCommandList list = BuildList(ScriptingClassOf<NarrowEnumHolder>(), kBinaryReadKey);
    // The field after the enum still gets its step, so the walk goes on past the report.
    EXPECT_EQ(FieldNames(list), std::vector<std::string>{"m_After"});
    EXPECT_EQ(reports.Count("Unsupported enum type"), 1);
}

TEST(ScriptCommandList, StepSelectionAddsBooleanMetaFlags)
{
    SerializationCommandList list = BuildList(ScriptingClassOf<Simple>(), kBinaryReadKey);
    ASSERT_EQ(list.commands.size(), 3u);
    // The integer field below carries 0x800 alone; the boolean step adds 0x100 to that.
    EXPECT_EQ(list.commands[0].data.metaFlags, 0x900);
    EXPECT_EQ(list.commands[1].data.metaFlags, 0x800);
    EXPECT_EQ(list.commands[0].data.offset, GetScriptingFieldOffset(list.commands[0].data.field));
}

TEST(ScriptCommandList, CompositionCycleStopsAtDepthEightAndReportsOncePerTableBuild)
{
    ReportCapture reports;
    TableCache table(ScriptingClassOf<CycleHost>());
    uint8_t reported = 0;
    // This one call builds the lists of every backend in the table, yet the cycle is reported once
    // for all of them.
    const SerializationCommandList* read = GetCommandList(&table.cache, kBinaryReadKey, reported);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(reports.Count("Serialization depth limit exceeded at 'Game::CycleB'. There may be an object "
                            "composition cycle in one or more of your serialized classes."),
              1);
    // The integers of every level up to depth 8 keep their steps.
    int integers = 0;
    for (size_t i = 0; i < read->commands.size(); ++i)
    {
        integers += read->commands[i].data.kind == ScriptValueKind::SInt32 ? 1 : 0;
    }
    EXPECT_EQ(integers, 8);

    // A list built for one transfer alone reports again.
    BuildList(ScriptingClassOf<CycleHost>(), kBinaryWriteKey);
    EXPECT_EQ(reports.Count("Serialization depth limit exceeded"), 2);
}

TEST(ScriptCommandList, ReferenceRemapListsOnlyReferenceHoldingFields)
{
    EXPECT_TRUE(FieldNames(BuildList(ScriptingClassOf<PlainOnly>(), kRemapKey)).empty());
    // A nested m_Texture follows the field that leads to it, once after m_Inner and once after
    // m_Inners.
    const std::vector<std::string> expected = {"m_Style",  "m_Texture", "m_Inner",  "m_Texture",    "m_Textures",
                                               "m_Inners", "m_Texture", "m_Styles", "m_TextureList"};
    const SerializationCommandList list = BuildList(ScriptingClassOf<Everything>(), kRemapKey);
    EXPECT_EQ(FieldNames(list), expected);
    // Both callbacks of the class stay.
    EXPECT_NE(list.commands[0].method, nullptr);
    EXPECT_EQ(list.commands[0].beforeSerialize, 1);
    EXPECT_EQ(list.commands[list.commands.size() - 1].afterDeserialize, 1);
}

TEST(ScriptCommandList, TwoThreadsBuildingOneClassPublishOneTable)
{
    TableCache table(ScriptingClassOf<Everything>());

    struct Racer
    {
        MonoScriptCache* cache;
        std::atomic<int>* ready;
        const SerializationCommandList* list = nullptr;
    };

    std::atomic<int> ready{0};
    Racer racers[2] = {{&table.cache, &ready}, {&table.cache, &ready}};
    auto entry = [](void* data) -> void*
    {
        auto* racer = static_cast<Racer*>(data);
        AttachScriptingThread();
        // Each thread counts itself in and spins until both have, so that the two calls start
        // close together and can both find the cache empty.
        racer->ready->fetch_add(1);
        while (racer->ready->load() < 2)
        {
        }
        uint8_t reported = 0;
        racer->list = GetCommandList(racer->cache, kBinaryWriteKey, reported);
        DetachScriptingThread();
        return nullptr;
    };
    Thread first;
    Thread second;
    ASSERT_TRUE(first.Run(entry, &racers[0]));
    ASSERT_TRUE(second.Run(entry, &racers[1]));
    // Both threads must end before `racers` is read, as `list` is a plain pointer.
    first.WaitForExit(false);
    second.WaitForExit(false);

    ASSERT_NE(racers[0].list, nullptr);
    // Equal pointers mean both callers got the published table, whichever thread built it.
    EXPECT_EQ(racers[0].list, racers[1].list);
    uint8_t reported = 0;
    EXPECT_EQ(GetCommandList(&table.cache, kBinaryWriteKey, reported), racers[0].list);
    EXPECT_EQ(GetCommandList(nullptr, kBinaryWriteKey, reported), nullptr);
    EXPECT_EQ(GetCommandList(&table.cache, kSwappedReadKey, reported), nullptr);
}
