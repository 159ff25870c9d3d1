#pragma once

// The engine set-up that the test executables share, as composable steps. A step is a small RAII
// object: made, it brings one engine service up the way engine start-up does; destroyed, it takes
// the service down again. A test executable names the steps it needs once, in start-up order:
//
//     VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);
//
// The steps are made in that order before the first test and destroyed in reverse after the last;
// when one fails fatally the later ones are not made and no test runs. Any default-constructible
// class can stand in the list, so a module adds a step of its own (say, hooks only its tests use)
// beside the shared ones. A fixture may also hold a step as a member to bring a service up for one
// test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ScopedGfxDeviceCaps;
class ScriptingClassRegistry;
class ScriptingManager;

namespace TestSetup
{
// The calling thread's allocators. The shared test main makes this one for every executable.
class MemoryManager
{
public:
    MemoryManager();
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;
};

// The file-system registry; one that already exists is used and left alone.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

private:
    bool m_Created = false;
};

// The start-up callbacks' init functions (tables, pools, conversions); their cleanup functions run
// when the step goes.
class StartupCallbacks
{
public:
    StartupCallbacks();
    ~StartupCallbacks();
    StartupCallbacks(const StartupCallbacks&) = delete;
    StartupCallbacks& operator=(const StartupCallbacks&) = delete;
};

// The class registry with every engine class and the classes the executable provides, their
// initialise hooks, message ids and message dispatch. The class clean-up hooks run when it goes.
// Comes after StartupCallbacks, as in engine start-up.
class EngineClasses
{
public:
    EngineClasses();
    ~EngineClasses();
    EngineClasses(const EngineClasses&) = delete;
    EngineClasses& operator=(const EngineClasses&) = delete;

    // What registration and the class hooks reported (they write to the console).
    static const std::string& Reports();
};

// The manager table's slots resolved to the registered manager classes.
class ManagerTable
{
public:
    ManagerTable();
    ManagerTable(const ManagerTable&) = delete;
    ManagerTable& operator=(const ManagerTable&) = delete;
};

// The asynchronous reader and the persistent manager; both are cleaned up when the step goes. Ones
// that already exist (an engine booted from a data folder) are used and left alone.
class PersistentManager
{
public:
    PersistentManager();
    ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;
};

// The managed runtime, started through the scripting root domain with "Data/Managed" as its folders
// and shut down when the step goes.
class ScriptingRuntime
{
public:
    ScriptingRuntime();
    ~ScriptingRuntime();
    ScriptingRuntime(const ScriptingRuntime&) = delete;
    ScriptingRuntime& operator=(const ScriptingRuntime&) = delete;
};

// A scripting manager over a class registry (the engine's own by default) with its common classes
// found, its class-id table built and the script wrappers' bridge hooks installed. A module whose
// tests fill a registry of their own derives a step that passes it.
class ScriptingManager
{
public:
    ScriptingManager();
    explicit ScriptingManager(const ScriptingClassRegistry& registry);
    ~ScriptingManager();
    ScriptingManager(const ScriptingManager&) = delete;
    ScriptingManager& operator=(const ScriptingManager&) = delete;

    // What finding the common classes reported (missing required classes and methods).
    static const std::string& Reports();

private:
    std::unique_ptr<::ScriptingManager> m_Manager;
};

// The recording test device as the OpenGL ES 3.0 device, with the shell's interface choice set to
// it so that graphics start-up creates it, over the known test capability profile. When the step
// goes the creator is removed, the choice is none again and the previous capabilities come back.
class RecordingGfxDevice
{
public:
    RecordingGfxDevice();
    ~RecordingGfxDevice();
    RecordingGfxDevice(const RecordingGfxDevice&) = delete;
    RecordingGfxDevice& operator=(const RecordingGfxDevice&) = delete;

private:
    std::unique_ptr<ScopedGfxDeviceCaps> m_Caps;
};

namespace Detail
{
class StepList : public testing::Environment
{
public:
    void TearDown() override;

protected:
    struct Held
    {
        virtual ~Held() = default;
    };

    template <class Step>
    struct Holder final : Held
    {
        Step step;
    };

    template <class Step>
    void Make()
    {
        if (!testing::Test::HasFatalFailure())
        {
            m_Held.push_back(std::make_unique<Holder<Step>>());
        }
    }

    std::vector<std::unique_ptr<Held>> m_Held;
};
} // namespace Detail

// The steps of one test executable as a GoogleTest environment; see VORLA_TEST_SETUP.
template <class... Steps>
class Environment final : public Detail::StepList
{
public:
    void SetUp() override { (Make<Steps>(), ...); }
};

testing::Environment* Register(testing::Environment* environment);
} // namespace TestSetup

// Names the set-up steps of this test executable; used once per executable, at namespace scope.
#define VORLA_TEST_SETUP(...)                                                                                          \
    [[maybe_unused]] static testing::Environment* const g_VorlaTestSetup =                                             \
        ::TestSetup::Register(new ::TestSetup::Environment<__VA_ARGS__>)
