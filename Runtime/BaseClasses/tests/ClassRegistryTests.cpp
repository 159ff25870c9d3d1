/*
 * Checks the class registry against the engine class table: names, bases, derivation, registration
 * rules and the objects that factories produce. A test class is provided during static
 * initialization, so the shared start-up finds it in place before any test runs. The registry is
 * common to the whole process, which is why a test that replaces an entry puts it back.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/tests/BaseClassesTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
std::vector<int32_t> ToVector(const dynamic_array<int32_t>& ids)
{
    return std::vector<int32_t>(ids.begin(), ids.end());
}

// Derivation worked out from the table's base column alone.
bool TableDerives(int32_t classID, int32_t baseClassID)
{
    // The id's own row is tested first, so a listed class derives from itself. For 224 and 4 the
    // match comes at the second row, through the base column. An id without a row ends the walk
    // with false.
    for (const EngineClassInfo* info = FindEngineClassInfo(classID); info != nullptr;
         info = FindEngineClassInfo(info->baseClassID))
    {
        if (info->classID == baseClassID)
        {
            return true;
        }
    }
    return false;
}

// A module's own class in place of the table's stand-in, provided before start-up.
class TestTextAsset : public NamedObject
{
public:
    static constexpr int32_t kClassID = 49;
    // Static because the hooks are captureless lambdas turned into plain function pointers, which
    // have no object to count in.
    static inline int s_InitializeCalls = 0;
    static inline int s_PostInitializeCalls = 0;

    explicit TestTextAsset(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    const char* GetName() const override { return "test text asset"; }
};

const bool g_TextAssetProvided = []
{
    // Runs as a global's initializer, before the test environment's SetUp brings the registry up,
    // so the start-up hook passes already see this implementation.
    RegisterClassImplementation(TestTextAsset::kClassID,
                                ClassImplementation{&ProduceObject<TestTextAsset>, int32_t(sizeof(TestTextAsset)),
                                                    [] { ++TestTextAsset::s_InitializeCalls; }, nullptr, nullptr});
    // A second module hangs a hook on the same class; the factory and the first hook stay.
    RegisterClassImplementation(
        TestTextAsset::kClassID,
        ClassImplementation{nullptr, 0, nullptr, [] { ++TestTextAsset::s_PostInitializeCalls; }, nullptr});
    return true;
}();
} // namespace

TEST(EngineClassTable, EveryRowIsRegisteredWithItsNameAndBase)
{
    std::span<const EngineClassInfo> table = GetEngineClassTable();
    ASSERT_EQ(table.size(), 173u);
    std::set<int32_t> ids;
    for (const EngineClassInfo& info : table)
    {
        SCOPED_TRACE(info.name);
        // The insertion fails on a repeated id, so this proves that ids are unique; the round trip
        // from name to id below does the same for names.
        EXPECT_TRUE(ids.insert(info.classID).second);
        const ClassRecord* record = FindClassRecord(info.classID);
        // Stops the test here, as the checks below dereference the record.
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(ClassIDToName(info.classID), info.name);
        EXPECT_EQ(NameToClassID(info.name), info.classID);
        EXPECT_EQ(record->isAbstract, info.isAbstract);
        EXPECT_GT(record->instanceSize, 0);
        // The root is the one row without a base record, and it has no factory either, so nothing
        // can be created from it.
        if (info.classID == 0)
        {
            EXPECT_EQ(record->base, nullptr);
            EXPECT_EQ(record->factory, nullptr);
        }
        else
        {
            ASSERT_NE(record->base, nullptr);
            EXPECT_EQ(record->base->classID, info.baseClassID);
            EXPECT_EQ(GetBaseClassID(info.classID), info.baseClassID);
        }
    }
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const EngineClassInfo& i) { return i.isAbstract; }), 22);
}

TEST(EngineClassTable, UnknownIdsAndNames)
{
    EXPECT_STREQ(ClassIDToName(17), "");
    EXPECT_EQ(FindClassRecord(17), nullptr);
    // -1 and kClassIDLimit are the nearest ids on either side of the valid range, which ends at
    // 300.
    EXPECT_EQ(FindClassRecord(-1), nullptr);
    EXPECT_EQ(FindClassRecord(kClassIDLimit), nullptr);
    EXPECT_EQ(NameToClassID("GameObject"), 1);
    EXPECT_EQ(NameToClassID("gameobject"), -1);
    EXPECT_EQ(NameToClassID(nullptr), -1);
    EXPECT_EQ(NameToClassID("RectTransform"), 224);
    EXPECT_EQ(GetBaseClassID(224), 4);
    // The base query answers 0 for the root and for the unlisted id 17 alike, so a result of 0
    // alone does not show that the class exists.
    EXPECT_EQ(GetBaseClassID(0), 0);
    EXPECT_EQ(GetBaseClassID(17), 0);
}

TEST(ClassDerivation, AnswersFromTheTable)
{
    struct Case
    {
        int32_t derived;
        int32_t base;
        bool expected;
    };

    // Besides direct and indirect bases, the cases cover the reversed direction (4 from 224), an
    // unlisted id that must not derive even from the root (17 from 0), and ids at and far beyond
    // both ends of the range on either side of the query.
    const Case cases[] = {
        {224, 4, true},  {224, 2, true},  {212, 25, true},     {247, 8, true},       {4, 224, false}, {2, 1, false},
        {130, 18, true}, {6, 9, true},    {3, 6, false},       {17, 0, false},       {-1, 0, false},  {0, -1, false},
        {301, 0, false}, {0, 301, false}, {1000000, 2, false}, {2, -1000000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.derived << " from " << c.base);
        EXPECT_EQ(ClassDerivesFrom(c.derived, c.base), c.expected);
    }
    for (const EngineClassInfo& a : GetEngineClassTable())
    {
        EXPECT_TRUE(ClassDerivesFrom(a.classID, a.classID)) << a.name;
        EXPECT_TRUE(ClassDerivesFrom(a.classID, 0)) << a.name;
        for (const EngineClassInfo& b : GetEngineClassTable())
        {
            // Compares all 173 x 173 = 29929 pairs with the slow walk over the table. The
            // assertion ends the test at the first mismatch instead of reporting each one.
            ASSERT_EQ(ClassDerivesFrom(a.classID, b.classID), TableDerives(a.classID, b.classID))
                << a.name << " from " << b.name;
        }
    }
}

TEST(ClassDerivation, CollectsDerivedClassesInIdOrder)
{
    dynamic_array<int32_t> colliders;
    // With the last argument true, abstract classes are left out. Class 56 is itself abstract, so
    // it is missing here and heads the second list, which is otherwise the same.
    CollectDerivedClassIDs(56, colliders, true);
    EXPECT_EQ(ToVector(colliders), (std::vector<int32_t>{64, 65, 135, 136, 143, 146, 154}));

    dynamic_array<int32_t> withAbstract;
    CollectDerivedClassIDs(56, withAbstract, false);
    EXPECT_EQ(ToVector(withAbstract), (std::vector<int32_t>{56, 64, 65, 135, 136, 143, 146, 154}));

    dynamic_array<int32_t> components;
    CollectDerivedClassIDs(2, components, true);
    std::vector<int32_t> expected;
    for (const EngineClassInfo& info : GetEngineClassTable())
    {
        if (!info.isAbstract && TableDerives(info.classID, 2))
        {
            expected.push_back(info.classID);
        }
    }
    // The expected ids follow the order of the table's rows, so this compares order as well as
    // content.
    EXPECT_EQ(ToVector(components), expected);
    // A concrete starting class is part of its own result, and comes first.
    EXPECT_EQ(components[0], 2);
    EXPECT_EQ(std::count(components.begin(), components.end(), 8), 0);

    dynamic_array<int32_t> none;
    // An id outside the range leaves the output empty.
    CollectDerivedClassIDs(-5, none, false);
    EXPECT_TRUE(none.empty());
}

TEST(ClassRegistry, FirstRegistrationWinsAndBadIdsAreRefused)
{
    // Id 18 is already taken, so the name, the abstract flag and the name lookup must all stay as
    // they were.
    RegisterObjectClass(18, 0, "Impostor", 8, nullptr, true);
    EXPECT_STREQ(ClassIDToName(18), "EditorExtension");
    EXPECT_FALSE(FindClassRecord(18)->isAbstract);
    EXPECT_EQ(NameToClassID("Impostor"), -1);

    std::string reports = CaptureReports(
        []
        {
            RegisterObjectClass(301, 0, "TooLarge", 8, nullptr, false);
            RegisterObjectClass(-3, 0, "Negative", 8, nullptr, false);
            RegisterClassHooks(
                -1, [] {}, nullptr, nullptr, nullptr);
        });
    // One report for each refused call: two class registrations and one hook registration. The
    // limit of 301 is exclusive, so the message gives 300 as the highest id.
    EXPECT_EQ(CountOccurrences(reports, "is outside [0...300]"), 3u);
    EXPECT_EQ(NameToClassID("TooLarge"), -1);
    EXPECT_EQ(NameToClassID("Negative"), -1);
}

TEST(ClassRegistry, RegisteringHooksTwiceReportsAndKeepsTheSecond)
{
    // A copy, not a reference, because the registration below overwrites the stored hooks and the
    // originals are needed to restore them.
    const ClassLifecycleHooks original = *FindClassHooks(18);
    ClassHookFunction replacement = [] {
    };

    std::string reports = CaptureReports([&] { RegisterClassHooks(18, replacement, nullptr, nullptr, nullptr); });
    EXPECT_EQ(CountOccurrences(reports, "ClassID: 18 is already registered. ClassID's have to be unique"), 1u);
    // Hooks follow the opposite rule to classes: the later registration is reported but takes
    // effect.
    EXPECT_EQ(FindClassHooks(18)->registerClass, replacement);

    // Puts the original hooks back for the other tests in this process. This registration is a
    // repeat too, so its output is captured to keep it out of the test log.
    CaptureReports(
        [&] {
            RegisterClassHooks(18, original.registerClass, original.initialize, original.postInitialize,
                               original.cleanup);
        });
    EXPECT_EQ(FindClassHooks(18)->registerClass, original.registerClass);
}

TEST(ClassRegistry, ProvidedImplementationReplacesTheStandIn)
{
    ASSERT_TRUE(g_TextAssetProvided);
    // Exactly one call each shows that both registrations were merged and that start-up ran each
    // hook pass once.
    EXPECT_EQ(TestTextAsset::s_InitializeCalls, 1);
    EXPECT_EQ(TestTextAsset::s_PostInitializeCalls, 1);
    EXPECT_FALSE(IsPlaceholderClass(TestTextAsset::kClassID));
    EXPECT_TRUE(IsPlaceholderClass(4));
    EXPECT_FALSE(IsPlaceholderClass(18));
    EXPECT_FALSE(IsPlaceholderClass(25));
    // The second registration passed a size of 0 and no factory; the size from the first must
    // survive it.
    EXPECT_EQ(FindClassRecord(TestTextAsset::kClassID)->instanceSize, int32_t(sizeof(TestTextAsset)));

    Object* asset = CreateObjectByClassID(TestTextAsset::kClassID, 0, kMemTextAsset);
    ASSERT_NE(asset, nullptr);
    EXPECT_STREQ(asset->GetName(), "test text asset");
    EXPECT_EQ(asset->GetClassID(), TestTextAsset::kClassID);
    EXPECT_EQ(asset->GetMemoryLabel(), kMemTextAsset);
    // The test deletes the object it created, so that it does not stay behind for later tests.
    DeleteObjectNow(asset);
}

TEST(EngineClassTable, StandInsAnswerTheClassQueries)
{
    struct Case
    {
        int32_t classID;
        bool referencesNotFollowed;
        bool scriptBehaviour;
    };

    // Ids 78, 43, 28, 89 and 115 answer true only to the first query and 114 only to the second,
    // while 186, 21 and 4 answer false to both. No row expects true twice.
    const Case cases[] = {{78, true, false},  {43, true, false},   {28, true, false},
                          {89, true, false},  {186, false, false}, {115, true, false},
                          {21, false, false}, {114, false, true},  {4, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        Object* object = CreateObjectByClassID(c.classID, 0, kMemBaseObject);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->ClassQueryA(), c.referencesNotFollowed);
        EXPECT_EQ(object->ClassQueryB(), c.scriptBehaviour);
        DeleteObjectNow(object);
    }
}
