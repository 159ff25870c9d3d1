#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class Collider2D;
class Rigidbody2D;
class b2Contact;
class b2ContactListener;
class MessageIdentifier;
struct MessageData;

namespace Vorla
{
class Component;
}

// The record of one touching collider pair: filled by the world's contact callbacks during the step,
// copied and sent to the scripts after it.
struct Collision2DReport
{
    enum State : int32_t
    {
        kForgotten = 0,
        kEnterPending = 1,
        kExitPending = 2,
        kTouching = 3,
        kRebuilding = 4,
    };

    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t touchCount = 0;
    Vector2f normal;
    Vector2f points[2];
    float separations[2] = {0.0f, 0.0f};
    Vector2f relativeVelocity;
    int32_t state = kForgotten;
    uint8_t sideA = 0;
    uint8_t trigger = 0;
    uint8_t reported = 0;
    uint8_t enabled = 0;
};

// Where dispatch delivers a message for a receiver (a rigid body or collider): every component of
// the receiver's game object by default.
using Collision2DMessageSink = void (*)(Vorla::Component& receiver, const MessageIdentifier& message,
                                        MessageData& data);

// The world's contact listener: one record per touching collider pair, counting the library's
// contacts of the pair, and the dispatch of the records as collision and trigger messages.
class CollisionListener2D
{
public:
    CollisionListener2D();
    ~CollisionListener2D();
    CollisionListener2D(const CollisionListener2D&) = delete;
    CollisionListener2D& operator=(const CollisionListener2D&) = delete;

    b2ContactListener& GetLibraryListener();

    // Every record naming the collider whose state is not forgotten takes `state`; pending reports
    // naming it are forgotten.
    void MarkColliderContacts(const Collider2D* collider, int32_t state);
    void ForgetCollider(const Collider2D* collider);
    void ForgetRigidbody(const Rigidbody2D* body);
    // Sends the step's messages; called after the world step with immediate destruction disallowed.
    void DispatchReports();
    // Drops every record (the world is destroyed).
    void Clear();

    size_t GetRecordCount() const { return m_Count; }

    // The record of the pair, none when the pair does not touch or has been dispatched away. Its
    // pre-solve details are kept only while something can read them (see ReportDetailsNeeded).
    const Collision2DReport* FindReport(const Collider2D* a, const Collider2D* b) const;

    // None restores the default.
    void SetMessageSink(Collision2DMessageSink sink);

    // Disables the contact for the rest of its life: the library enables every contact again before
    // each pre-solve, so the pre-solve disables it again until the contact ends.
    void KeepContactDisabled(b2Contact& contact);

    bool IsContactKeptDisabled(const b2Contact& contact) const { return m_KeptDisabled.count(&contact) != 0; }

    // The library's callbacks, reached through the adapter GetLibraryListener returns.
    void BeginContact(b2Contact& contact);
    void EndContact(b2Contact& contact);
    void PreSolve(b2Contact& contact);
    // False while a pre-solve would do nothing: no contact kept disabled, no effector, no reader of
    // the report details.
    bool PreSolveMayAct();

private:
    // A slot's key; its report sits at the same index of the report array, so that probes and the
    // per-step walk read the small keys and only the live reports.
    struct Key
    {
        const Collider2D* first = nullptr;
        const Collider2D* second = nullptr;
    };

    static bool IsEmpty(const Key& key);
    static bool IsDeleted(const Key& key);
    size_t Probe(const Collider2D* first, const Collider2D* second) const;
    Collision2DReport* Find(const Collider2D* a, const Collider2D* b);
    Collision2DReport& Insert(const Collider2D* a, const Collider2D* b);
    void Erase(size_t slot);
    void Grow();
    // The slot's report changed in a way the next dispatch acts on even where no stay report is sent.
    void NoteChanged(size_t slot);
    // Calls `visit` with each live slot whose record names the collider (or, given a body, whose
    // record names the body, which must have left the world).
    template <typename Visit>
    void VisitRecordsNaming(const Collider2D* collider, const Rigidbody2D* body, Visit&& visit);
#ifndef NDEBUG
    template <typename Missed>
    void CheckNoRecordMissed(Missed&& missed) const;
#endif
    void VisitForDispatch(size_t slot, bool sendCollisionStay, bool sendTriggerStay);
    void Send(Collision2DReport& report, bool sideA, int32_t kind, Vorla::Component& receiver);
    // Whether the step's reports may be read for what the pre-solve keeps (points, normal, relative
    // velocity, enabled): a custom sink, or a class that receives a collision message (a trigger
    // message carries the other collider instead). Worked out once per step.
    bool ReportDetailsNeeded();

    std::vector<Key> m_Keys;
    std::vector<Collision2DReport> m_Reports;
    std::vector<Key> m_SpareKeys;
    std::vector<Collision2DReport> m_SpareReports;
    size_t m_Count = 0;
    size_t m_Used = 0; // live and deleted slots
    std::vector<Collision2DReport> m_Pending;
    // The slots noted since the last dispatch (repeats allowed), so that a dispatch sending no stay
    // report visits only these; past the table's size every slot is visited instead.
    std::vector<uint32_t> m_Changed;
    bool m_ChangedOverflow = false;
    std::unordered_set<const b2Contact*> m_KeptDisabled;
    Collision2DMessageSink m_Sink;

    enum : uint8_t
    {
        kDetailsNeedUnknown,
        kDetailsNeeded,
        kDetailsNotNeeded,
    } m_DetailsNeed = kDetailsNeedUnknown;

    std::unique_ptr<b2ContactListener> m_Adapter;
};

CollisionListener2D& GetPhysics2DCollisionListener();
