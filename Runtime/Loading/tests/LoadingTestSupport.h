#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Testing/TestReports.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// An asset (served for Material and Texture2D) whose only fields are references to other objects.
class ReferencingAsset : public NamedObject
{
public:
    explicit ReferencingAsset(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    VORLA_DECLARE_OBJECT_TRANSFERS

    std::vector<InstanceID> references;

protected:
    ~ReferencingAsset() override = default;
};

// A component (served for MeshRenderer) that refers to assets.
class ReferencingComponent : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 23;

    explicit ReferencingComponent(MemLabelIdentifier label)
        : Vorla::Component(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    std::vector<InstanceID> references;

protected:
    ~ReferencingComponent() override = default;
};

// An operation whose halves run the given functions and log their steps.
class TestOperation final : public PreloadManagerOperation
{
public:
    explicit TestOperation(std::string name)
        : m_Name(std::move(name))
    {
    }

    void Perform() override;

    bool IntegrateWithinBudget(int) override { return integrate ? integrate() : true; }

    void FinishOnMainThread() override;

    bool GetActivationAllowed() const override { return activationAllowed; }

    bool ThreadMayContinueBeforeFinish() override { return mayContinue; }

    std::function<bool()> integrate;
    bool activationAllowed = true;
    bool mayContinue = true;
    static int destroyed;

private:
    ~TestOperation() override { ++destroyed; }

    std::string m_Name;
};

// Every Perform and FinishOnMainThread, as "perform <name>" and "finish <name>", in order.
std::vector<std::string> TakeOperationLog();
void AppendOperationLog(const std::string& entry);

// A persistent-manager stand-in over in-memory files: each file lists (local id, class id) and
// loading makes objects of those classes from code.
class FakeLoadingBackend : public LoadingBackend
{
public:
    struct FileObject
    {
        int64_t localID;
        int32_t classID;
    };

    bool TryLockIntegration() override { return !integrationLocked; }

    void LoadObjectsThreaded(const InstanceID* ids, size_t count, LoadingProgress& progress) override;
    void LoadFileCompletelyThreaded(const char* path, const int64_t* localIDs, size_t count,
                                    dynamic_array<InstanceID>* loadedIDs, bool freshInstanceIDs,
                                    LoadingProgress& progress) override;
    void QueueObjectsAwaitingIntegration(InstanceIDQueue& queue) override;
    void IntegrateThreadedObject(InstanceID id) override;
    InstanceID GetInstanceIDForPathAndLocalID(const char* path, int64_t localID) override;
    void ListObjectsInFile(const char* path, dynamic_array<int64_t>& localIDs,
                           dynamic_array<int32_t>& classIDs) override;

    bool IsFileCreated(const char* path) override { return existingFiles.count(path) != 0; }

    void UnloadStream(const char* path, int32_t) override { closedStreams.push_back(path); }

    std::map<std::string, std::vector<FileObject>> files;
    std::map<std::pair<std::string, int64_t>, InstanceID> instanceIDs;
    std::set<std::string> existingFiles;
    std::map<std::string, std::vector<int64_t>> loadedLocalIDs;
    std::vector<InstanceID> awaiting;
    std::vector<InstanceID> integrated;
    std::vector<std::string> closedStreams;
    bool integrationLocked = false;
};
