/*
 * Checks the static service API against two backends: an unavailable one, and a folder-backed one
 * that keeps its store in a temporary directory. In the fixture tests a request goes out, its
 * return value arms a CallResult through Set, and Api::RunCallbacks later hands the answer to the
 * handler. Expectations on answers therefore follow a dispatch, while those on direct return
 * values follow the call itself. The selected service is shared by all the static calls, so each
 * test that uses them selects its own first.
 */
#include "Platform/WorkshopService/FolderWorkshopService.h"
#include "Platform/WorkshopService/WorkshopService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace VorlaWorkshop;

class FolderService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's own name goes into the path, so two tests of this fixture do not share a
        // directory.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("workshop-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left; old files would upset the
        // file counts.
        std::filesystem::remove_all(m_Folder);
        m_Service = &UseFolderWorkshopServiceForTests(m_Folder, 4242);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(Api::Init());
    }

    void TearDown() override
    {
        // The service is switched before its folder goes, and m_Service is not used after this
        // point.
        UseUnavailableWorkshopService();
        std::filesystem::remove_all(m_Folder);
    }

    std::filesystem::path m_Folder;
    FolderWorkshopService* m_Service = nullptr;
};

TEST(UnavailableService, InitAnswersFalseAndEveryOtherCallRaises)
{
    // Selected explicitly, so the result does not depend on which test ran before.
    UseUnavailableWorkshopService();
    EXPECT_FALSE(Api::Init());
    int32_t value = 0;
    EXPECT_THROW(Api::RunCallbacks(), InvalidOperation);
    EXPECT_THROW(Utils::GetAppID(), InvalidOperation);
    EXPECT_THROW(UserStats::GetStat("kills", value), InvalidOperation);
    EXPECT_THROW(RemoteStorage::FileWrite("a", "x", 1), InvalidOperation);
    EXPECT_THROW(RemoteStorage::EnumerateUserSubscribedFiles(0), InvalidOperation);
}

TEST_F(FolderService, AnswersArriveAtTheNextDispatchForEveryArmedRequest)
{
    std::vector<PublishedFileId> answered;
    // One CallResult is armed for two requests below, and both answers must reach this handler in
    // request order.
    CallResult<RemoteStorageGetPublishedFileDetailsResult_t> details(
        [&](const RemoteStorageGetPublishedFileDetailsResult_t& answer, bool)
        {
            answered.push_back(answer.m_nPublishedFileId);
            // A request made inside a handler is answered at the following dispatch.
            if (answered.size() == 1)
            {
                // The return value is dropped instead of going to Set, so this answer has no
                // handler and the count stays at 2.
                RemoteStorage::GetPublishedFileDetails(99, 0);
            }
        });
    const PublishedFileId a = m_Service->AddSubscribedItem("A", "vorla_a", "1", 4242, 10);
    const PublishedFileId b = m_Service->AddSubscribedItem("B", "vorla_b", "2", 4242, 10);
    details.Set(RemoteStorage::GetPublishedFileDetails(a, 0));
    details.Set(RemoteStorage::GetPublishedFileDetails(b, 0));
    EXPECT_TRUE(answered.empty()) << "nothing inside the request";
    Api::RunCallbacks();
    EXPECT_EQ(answered, (std::vector<PublishedFileId>{a, b}));
    Api::RunCallbacks();
    EXPECT_EQ(answered.size(), 2u) << "the inner request was never armed";
}

TEST_F(FolderService, SharePublishEnumerateAndDeleteKeepTheStoreInStep)
{
    ASSERT_TRUE(RemoteStorage::FileWrite("vorla_level", "abc", 3));
    // A name that steps out of the folder must be refused, and nothing called "escape" may appear
    // inside it either.
    EXPECT_FALSE(RemoteStorage::FileWrite("../escape", "abc", 3));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "escape"));
    int32_t size = 0;
    EXPECT_EQ(RemoteStorage::GetFileCount(), 1);
    EXPECT_EQ(RemoteStorage::GetFileNameAndSize(0, size), "vorla_level");
    EXPECT_EQ(size, 3);
    // Index 1 is one past the only file: the call answers with an empty name and does not raise.
    EXPECT_EQ(RemoteStorage::GetFileNameAndSize(1, size), "");

    // Starts as Fail, so OK can only come from the handler.
    Result shared = Result::Fail;
    CallResult<RemoteStorageFileShareResult_t> share([&](const auto& answer, bool) { shared = answer.m_eResult; });
    share.Set(RemoteStorage::FileShare("vorla_level"));
    PublishedFileId published = 0;
    CallResult<RemoteStoragePublishFileResult_t> publish([&](const auto& answer, bool)
                                                         { published = answer.m_nPublishedFileId; });
    publish.Set(RemoteStorage::PublishWorkshopFile("vorla_level", "", 4242, "level", "", Visibility::Public, {}, 0));
    Api::RunCallbacks();
    EXPECT_EQ(shared, Result::OK);
    // Fatal on zero, because the listing and the deletion below need a real id.
    ASSERT_NE(published, 0u);

    std::vector<PublishedFileId> listed;
    CallResult<RemoteStorageEnumerateUserPublishedFilesResult_t> enumerate([&](const auto& answer, bool)
                                                                           { listed = answer.m_rgPublishedFileId; });
    // Requested before the deletions and answered in the same dispatch, so the item must still be
    // listed.
    enumerate.Set(RemoteStorage::EnumerateUserPublishedFiles(0));
    std::vector<Result> deleted;
    CallResult<RemoteStorageDeletePublishedFileResult_t> remove([&](const auto& answer, bool)
                                                                { deleted.push_back(answer.m_eResult); });
    // Zero names no item. Its FileNotFound must come first and must not stop the valid deletion
    // after it.
    remove.Set(RemoteStorage::DeletePublishedFile(0));
    remove.Set(RemoteStorage::DeletePublishedFile(published));
    Api::RunCallbacks();
    EXPECT_EQ(listed, std::vector<PublishedFileId>{published});
    EXPECT_EQ(deleted, (std::vector<Result>{Result::FileNotFound, Result::OK}));
    EXPECT_TRUE(m_Service->Items().empty());
}

TEST_F(FolderService, AFailedDownloadWritesNothingAndStatsRequestsCanBeRefused)
{
    const PublishedFileId id = m_Service->AddSubscribedItem("T", "vorla_t", "level bytes", 4242, 10);
    const ContentHandle file = m_Service->Items().at(id).file;
    m_Service->FailDownloads(true);
    // Starts as OK, so the check below passes only if the handler ran and reported a failure.
    Result result = Result::OK;
    CallResult<RemoteStorageDownloadUGCResult_t> download([&](const auto& answer, bool) { result = answer.m_eResult; });
    download.Set(RemoteStorage::UGCDownloadToLocation(file, (m_Folder / "t.lvl").string(), 1));
    Api::RunCallbacks();
    EXPECT_NE(result, Result::OK);
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "t.lvl"));

    m_Service->RefuseStatsRequests(2);
    EXPECT_FALSE(UserStats::RequestCurrentStats());
    EXPECT_FALSE(UserStats::RequestCurrentStats());
    int received = 0;
    Callback<UserStatsReceived_t> stats([&](const UserStatsReceived_t& answer)
                                        { received += answer.m_nGameID == 4242 ? 1 : 100; });
    EXPECT_TRUE(UserStats::RequestCurrentStats());
    Api::RunCallbacks();
    EXPECT_EQ(received, 1);
}

TEST(RemoteNames, OnlyPlainNamesPass)
{
    EXPECT_TRUE(IsPlainRemoteName("vorla_my level"));
    // The explicit length 3 keeps the embedded null; without it the string would end at "a", a
    // plain name. A space passes above, while a tab does not.
    for (const std::string& bad : {std::string(), std::string(".."), std::string("a/b"), std::string("a\\b"),
                                   std::string("a\0b", 3), std::string(256, 'x'), std::string("tab\there")})
    {
        EXPECT_FALSE(IsPlainRemoteName(bad)) << bad;
    }
}
} // namespace
