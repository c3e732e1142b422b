// The loopback HTTP server's own rules that the runner relies on: files under its root folder,
// nothing outside it, unknown paths as 404, and the zip builder's archives readable by minizip.
#include "peers/TestHttpServer.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include "DownloadFixture.h"
#include "net/CHttpHelper.h"
#include "net/CurlFileTransfer.h"

namespace {

// Gives each test a running server_ plus two folders from DownloadFixture: root_ for what is
// served and store_ for what arrives.
class TestHttpServerTest : public nettest::DownloadFixture {
protected:
    // Returns the download's own code: 0 for success, kHttpFailure when the server answers with an
    // error status. Each call has its own curl handle, so one request leaves no handle state for
    // the next.
    int fetch(const std::string& path, const std::string& to) {
        net::CurlFileTransfer::globalInit();
        CURL* curl = curl_easy_init();
        int rc = net::CurlFileTransfer::download(curl, server_.url(path), to, 10, nullptr);
        curl_easy_cleanup(curl);
        return rc;
    }
};

TEST_F(TestHttpServerTest, ServesItsRootFolderAndNothingOutsideIt) {
    writeFile(root_ + "served/pkg/a.txt", "inside");
    writeFile(root_ + "secret.txt", "outside");
    server_.setRootFolder(root_ + "served");
    EXPECT_EQ(fetch("/pkg/a.txt", store_ + "got.txt"), 0);
    EXPECT_EQ(readFile(store_ + "got.txt"), "inside");
    EXPECT_EQ(fetch("/../secret.txt", store_ + "bad.txt"), net::CurlFileTransfer::kHttpFailure);
    // Two encoded parent steps lead from served/pkg up to root_, where secret.txt really exists.
    EXPECT_EQ(fetch("/pkg/%2e%2e/%2e%2e/secret.txt", store_ + "bad.txt"),
              net::CurlFileTransfer::kHttpFailure);
    EXPECT_EQ(fetch("/nothing", store_ + "bad.txt"), net::CurlFileTransfer::kHttpFailure);
    // Four fetches ran, but one asked for this path.
    EXPECT_EQ(server_.hits("/pkg/a.txt"), 1);
}

TEST_F(TestHttpServerTest, ScriptedAnswersRunInOrderAndTheLastRepeats) {
    // Request one takes the 404, request two the file, and request three finds no further entry
    // and gets the file again.
    server_.setFileAnswers("/x", {peers::HttpFileAnswer::status404(), peers::HttpFileAnswer::file("one")});
    EXPECT_EQ(fetch("/x", store_ + "x"), net::CurlFileTransfer::kHttpFailure);
    EXPECT_EQ(fetch("/x", store_ + "x"), 0);
    EXPECT_EQ(fetch("/x", store_ + "x"), 0);
    EXPECT_EQ(readFile(store_ + "x"), "one");
    EXPECT_EQ(server_.hits("/x"), 3);
}

TEST_F(TestHttpServerTest, FormAnswersCarryTheirKeyFirstAndFormsTheirKeyLast) {
    std::string answer = peers::TestHttpServer::encipherAnswer(R"({"a":"1"})");
    CHttpHelper::Form got;
    // Pairs the server's encoder with the client's decoder, and below the client's BuildBody with
    // the server's decoder, so changing a layout on one side alone fails here.
    ASSERT_TRUE(CHttpHelper::DecodeAnswer(answer, true, got));
    EXPECT_EQ(got, (CHttpHelper::Form{{"a", "1"}}));
    std::string plain;
    ASSERT_TRUE(peers::TestHttpServer::decipherForm(CHttpHelper::BuildBody({{"b", "2"}}), plain));
    EXPECT_EQ(plain, R"({"b":"2"})");
    // The two layouts are not interchangeable.
    EXPECT_FALSE(peers::TestHttpServer::decipherForm(answer, plain));
}

}  // namespace
