/*
 * Runs HTTPfile requests against local test servers and checks both ends: what the server received
 * and what the request object reports. A typical test stores the web host and timeout with
 * useHost, constructs a request, which starts running by itself, and polls it with finalStatus
 * until it ends. The settings must be stored first, because the tests hand the result of
 * getWebHost() to the constructor. An ended request gives its final status once and is idle
 * afterwards, so the polled value has to be kept, while reply and error texts can still be read
 * later. The last tests cover requests given up while they run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Kiv.h"
#include "engine/net/HTTPfile.h"
#include "engine/net/HttpFormField.h"
#include "support/HttpTestServer.h"
#include "support/TestEngine.h"
#include "support/WebHostCases.h"

namespace {

// The multipart pieces, written out here as the form's layout has them.
const std::string kBoundaryLine = std::string(29, '-') + "7d33992b80330";  // two dashes, then the boundary
// The line break in front of the dashes belongs to the delimiter, not to the data before it, so a
// field's bytes end exactly where this string begins.
const std::string kDelimiter = "\r\n" + kBoundaryLine + "\r\n";
// Two more dashes after the boundary end the form. A form without fields consists of this alone.
const std::string kClosing = "\r\n" + kBoundaryLine + "--\r\n";
// The header names the boundary with 27 dashes; the lines in the body have 29, because multipart
// puts two dashes in front of it.
const std::string kContentType = "multipart/form-data; boundary=" + std::string(27, '-') + "7d33992b80330";

// Polls as a screen does, once per millisecond; the bound only stops a hung request.
int finalStatus(HTTPfile& request) {
  // 120000 rounds of at least 1 ms each give a request two minutes or more, well above the
  // timeouts of 1 and 30 that the polled requests are given.
  for (int i = 0; i < 120000; ++i) {
    int s = request.getStatus();
    if (s != HTTPfile::STATUS_RUNNING) return s;
    usleep(1000);
  }
  // A hung request comes back as still running, so the caller's status assertion fails instead of
  // the test blocking.
  return HTTPfile::STATUS_RUNNING;
}

// Requests reach the test server through the web-host setting.
void useHost(const std::string& host, double timeout) {
  // Each server has its own address, so a test that starts a second server must call this again
  // before its next request.
  Config::writeText("HTTPfile", "webHost", host);
  Config::writeReal("HTTPfile", "timeout", timeout);
}

// An empty fileName makes a plain text part. Any other value makes a file part with its own
// content type line, named by the last component of the path.
struct Field {
  std::string name, fileName, data;
};

// A request over fields that are freed as soon as it is constructed (it copies them).
std::unique_ptr<HTTPfile> post(const std::string& path, const std::vector<Field>& fields,
                               std::string* firstPartHeader = nullptr) {
  auto list = std::make_unique<KivBase>();
  // Each string sits in its own allocation because the form fields hold a pointer into it. Strings
  // stored directly in the vector could move their bytes when it grows, leaving earlier fields
  // with stale pointers.
  std::vector<std::unique_ptr<std::string>> data;
  for (const Field& f : fields) {
    data.push_back(std::make_unique<std::string>(f.data));
    list->addLast(new HttpFormField(f.name, f.fileName, data.back()->data(),
                                    static_cast<int32_t>(data.back()->size())));
  }
  auto request = std::make_unique<HTTPfile>(HTTPfile::getWebHost(), path, list.get());
  // The header text is copied out here because the list is gone once this function returns. With
  // an empty list the caller's string stays as it was.
  if (firstPartHeader != nullptr && list->firstChild() != nullptr)
    *firstPartHeader = static_cast<HttpFormField*>(list->firstChild())->partHeader;
  // Overwriting the bytes at the same length makes a late read visible: a request that still used
  // the caller's memory would send '#' characters, and the body comparisons would fail.
  for (auto& d : data) d->assign(d->size(), '#');
  return request;
}

class HTTPfileTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each gets its own engine, and that engine
  // outlives the servers and requests that are local to the test body.
  TestEngine engine;
};

struct BodyCase {
  const char* what;
  std::vector<Field> fields;
  std::string expectedBody;
};

TEST_F(HTTPfileTest, PostSendsTheMultipartBodyByteForByte) {
  // The explicit length is needed because the first byte is zero; without it the string would be
  // empty. The data also holds a line break, which must not be taken for the end of the part.
  const std::string binary("\x00\xff\r\nz", 5);
  const std::vector<BodyCase> cases = {
      {"one text field",
       {{"a", "", "b"}},
       kDelimiter + "Content-Disposition: form-data; name=\"a\"\r\n\r\nb" + kClosing},
      {"one file field",
       {{"f", "x.bin", binary}},
       kDelimiter +
           "Content-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           binary + kClosing},
      {"a file named by its path goes by its base name",
       {{"crashLog", "./logs/crash.VQ4Yorn.log", "log"}},
       kDelimiter +
           "Content-Disposition: form-data; name=\"crashLog\"; filename=\"crash.VQ4Yorn.log\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\nlog" +
           kClosing},
      {"two fields in list order",
       {{"gameName", "", "VQ4Yorn"}, {"gameVersion", "", "3.20"}},
       kDelimiter + "Content-Disposition: form-data; name=\"gameName\"\r\n\r\nVQ4Yorn" + kDelimiter +
           "Content-Disposition: form-data; name=\"gameVersion\"\r\n\r\n3.20" + kClosing},
      {"an empty list", {}, kClosing},
  };
  // One server takes all the cases, so after case i it must have seen exactly i + 1 requests. A
  // repeated or lost request shows up in that count.
  HttpTestServer server({200, "thanks\r\n"});
  useHost(server.url(), 30);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    std::string partHeader;
    auto request = post(HTTPfile::PATH_HIGHSCORE_UPLOAD, cases[i].fields, &partHeader);
    ASSERT_EQ(finalStatus(*request), HTTPfile::STATUS_SUCCEEDED) << request->getErrorText();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request->getBody()), request->getBodyLength()),
              cases[i].expectedBody);
    if (!cases[i].fields.empty()) {
      // Searching backwards from position 0 can only match at the start, so this asks whether the
      // body begins with the first part's header followed directly by its data.
      EXPECT_EQ(cases[i].expectedBody.rfind(partHeader + cases[i].fields[0].data, 0), 0u);
    }
    std::vector<HttpTestServer::Request> got = server.requests();
    ASSERT_EQ(got.size(), i + 1);
    const HttpTestServer::Request& r = got.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/vq4/highscoreupload.php");
    EXPECT_EQ(r.body, cases[i].expectedBody);
    EXPECT_EQ(r.header("Content-Type"), kContentType);
    EXPECT_EQ(r.header("Accept"), "*/*");
    EXPECT_EQ(r.header("Pragma"), "no-cache");
    // An Expect header would have the client wait for the server's go-ahead before it sends the
    // body.
    EXPECT_FALSE(r.hasHeader("Expect"));
    EXPECT_EQ(request->getResponseLines(), std::vector<std::string>{"thanks"});
  }
}

TEST_F(HTTPfileTest, TheBoundaryIsOneThatNoFieldHolds) {
  // The usual boundary occurs in both files and its "-1" variant in the recording, so neither can
  // be used. A choice checked against the first field alone would miss the second clash.
  const std::string usual = std::string(27, '-') + "7d33992b80330";
  // A picture that happens to hold the usual boundary, and a recording that holds the next one.
  const std::string picture = "\xff\xd8\r\n--" + usual + "\r\nrest";
  const std::string recording = "rec" + usual + "-1" + "ord";
  HttpTestServer server({200, "ok"});
  useHost(server.url(), 30);
  auto request = post(HTTPfile::PATH_CRASH_REPORT,
                      {{"crashScreenshot", "a.jpg", picture}, {"crashNetTraffic", "a.net", recording}});
  ASSERT_EQ(finalStatus(*request), HTTPfile::STATUS_SUCCEEDED) << request->getErrorText();
  std::vector<HttpTestServer::Request> got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  const std::string contentType = got[0].header("Content-Type");
  const std::string prefix = "multipart/form-data; boundary=";
  ASSERT_EQ(contentType.rfind(prefix, 0), 0u) << contentType;
  // The boundary is taken from the header and the expected body is built from it, so the test
  // doesn't fix which one is chosen, only that header and body agree and no data contains it.
  const std::string boundary = contentType.substr(prefix.size());
  EXPECT_EQ(picture.find(boundary), std::string::npos) << boundary;
  EXPECT_EQ(recording.find(boundary), std::string::npos) << boundary;
  auto part = [&](const std::string& name, const std::string& file, const std::string& data) {
    return "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
           file + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data;
  };
  EXPECT_EQ(got[0].body, part("crashScreenshot", "a.jpg", picture) +
                             part("crashNetTraffic", "a.net", recording) + "\r\n--" + boundary + "--\r\n");
}

TEST_F(HTTPfileTest, WithoutFieldsItGetsThePathAndKeepsTheReplyLinesOnce) {
  // The reply mixes both kinds of line end, has a blank line and stops without a line end. That
  // gives four lines, the third of them empty.
  HttpTestServer server({200, "1.2.3.4:5000\r\nsecond line\n\nlast"});
  // The slash at the end of the host must not double the one that starts the path; the server
  // still sees "/vq4/nettest.php".
  useHost(server.url() + "/", 30);
  HTTPfile request(HTTPfile::getWebHost(), HTTPfile::PATH_NETTEST, nullptr);
  EXPECT_EQ(request.getBodyLength(), 0);
  ASSERT_EQ(finalStatus(request), HTTPfile::STATUS_SUCCEEDED) << request.getErrorText();
  // The success was handed out by the poll above, so a second question gets idle. The reply stays
  // readable.
  EXPECT_EQ(request.getStatus(), HTTPfile::STATUS_IDLE);
  EXPECT_EQ(request.getResponseLines(),
            (std::vector<std::string>{"1.2.3.4:5000", "second line", "", "last"}));
  EXPECT_EQ(request.getResponseText(), "1.2.3.4:5000second linelast");
  EXPECT_EQ(request.getErrorText(), "");
  std::vector<HttpTestServer::Request> got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].path, "/vq4/nettest.php");
  EXPECT_EQ(got[0].body, "");
  EXPECT_FALSE(got[0].hasHeader("Content-Type"));
}

TEST_F(HTTPfileTest, AStatusOutsideTwoHundredsFailsWithItsCodeReportedOnce) {
  for (int code : {404, 500}) {
    SCOPED_TRACE(code);
    HttpTestServer server({code, "nope"});
    useHost(server.url(), 30);
    HTTPfile request(HTTPfile::getWebHost(), HTTPfile::PATH_CRASH_REPORT, nullptr);
    ASSERT_EQ(finalStatus(request), HTTPfile::STATUS_FAILED);
    EXPECT_EQ(request.getErrorText(), "Failed with status code: " + std::to_string(code));
    EXPECT_EQ(request.getStatus(), HTTPfile::STATUS_IDLE);
  }
}

TEST_F(HTTPfileTest, ARefusedConnectionFailsWithTheLibrarysReason) {
  RefusingPort refusing;
  useHost("http://127.0.0.1:" + std::to_string(refusing.port()), 30);
  HTTPfile request(HTTPfile::getWebHost(), HTTPfile::PATH_NETTEST, nullptr);
  ASSERT_EQ(finalStatus(request), HTTPfile::STATUS_FAILED);
  EXPECT_NE(request.getErrorText(), "");
  // No HTTP status ever arrived, so the text has to come from the failed connection and not from
  // the status code branch.
  EXPECT_EQ(request.getErrorText().find("Failed with status code"), std::string::npos);
  EXPECT_LE(request.getErrorText().size(), static_cast<size_t>(HTTPfile::MAX_ERROR_TEXT));
}

TEST_F(HTTPfileTest, AServerThatNeverAnswersRunsIntoTheTimeout) {
  HttpTestServer server({200, "", true});
  useHost(server.url(), 1);
  HTTPfile request(HTTPfile::getWebHost(), HTTPfile::PATH_NETTEST, nullptr);
  ASSERT_EQ(finalStatus(request), HTTPfile::STATUS_FAILED);
  EXPECT_NE(request.getErrorText(), "");
  // The server did receive the request, which places the failure in the wait for an answer and not
  // in connecting.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HTTPfileTest, AnOversizedReplyIsCutAtTheBound) {
  std::string line = "0123456789\n";
  std::string body;
  while (body.size() < 4 * static_cast<size_t>(HTTPfile::MAX_REPLY)) body += line;
  HttpTestServer server({200, body});
  useHost(server.url(), 30);
  HTTPfile request(HTTPfile::getWebHost(), HTTPfile::PATH_NETTEST, nullptr);
  ASSERT_EQ(finalStatus(request), HTTPfile::STATUS_SUCCEEDED) << request.getErrorText();
  // Going over the bound isn't an error: the first MAX_REPLY bytes are kept and the request
  // succeeds.
  std::string kept = body.substr(0, HTTPfile::MAX_REPLY);
  std::string joined;
  for (char c : kept)
    if (c != '\n') joined += c;
  EXPECT_EQ(request.getResponseText(), joined);
  // Each line takes 11 bytes. A bound of 100 would keep 9 whole lines and one byte of a tenth, so
  // 100 / 11 + 1 = 10. The sum holds as long as MAX_REPLY isn't a multiple of 11.
  EXPECT_EQ(request.getResponseLines().size(), HTTPfile::MAX_REPLY / line.size() + 1);
  EXPECT_EQ(request.getResponseLines().back(), kept.substr(kept.rfind('\n') + 1));
}

TEST_F(HTTPfileTest, TheWebHostIsASettingThatDefaultsToHttps) {
  std::string host = HTTPfile::getWebHost();
  EXPECT_EQ(host.rfind("https://", 0), 0u) << host;
  EXPECT_NE(engine.readFile("VQ4Yorn.cfg").find("[HTTPfile]\r\nwebHost=" + host + "\r\n"), std::string::npos);

  // A host without a scheme is reached over TLS: the server's first byte is a handshake record.
  HttpTestServer server({200, "plain"});
  useHost("127.0.0.1:" + std::to_string(server.port()), 1);
  HTTPfile request(HTTPfile::getWebHost(), HTTPfile::PATH_NETTEST, nullptr);
  ASSERT_EQ(finalStatus(request), HTTPfile::STATUS_FAILED);
  // Waiting until the connection has closed makes sure the server has finished recording before
  // its first bytes are examined.
  ASSERT_TRUE(server.waitForClosedConnections(1, 60));
  ASSERT_FALSE(server.firstBytes().empty());
  // 0x16 is the content type of a TLS handshake record. Plain HTTP would start with the "G" of
  // GET.
  EXPECT_EQ(server.firstBytes()[0].substr(0, 1), "\x16");
  EXPECT_TRUE(server.requests().empty());
}

// The browser gets a page of the host the way the requests reach it: a host without a scheme is an
// HTTPS site, never a file beside the game.
TEST_F(HTTPfileTest, AWebPageHasTheSchemeOfTheRequests) {
  for (const WebHostCase& c : kWebHostCases) {
    useHost(c.host, 30);
    EXPECT_EQ(HTTPfile::getWebPage("/vq4/onlinehelp.php"), std::string(c.base) + "/vq4/onlinehelp.php")
        << c.host;
  }
}

TEST_F(HTTPfileTest, AnAbandonedRequestIsKeptWhileItRunsAndDeletedOnceEnded) {
  HttpTestServer silent({200, "", true});
  // The long timeout keeps the request from ending by itself, so only the cancelling can explain
  // why it stops.
  useHost(silent.url(), 600);
  // Counted before the request exists; getting back to this number later proves that the object
  // was deleted and not just dropped from the abandoned ones.
  int objectsBefore = kiv->objects.getCount();
  auto* running = new HTTPfile(HTTPfile::getWebHost(), HTTPfile::PATH_CRASH_REPORT, nullptr);
  // The request must have reached the server before it is given up, otherwise the test might not
  // meet it running.
  ASSERT_TRUE(silent.waitForRequests(1, 60));
  // From here on the request belongs to HTTPfile, and the pointer must not be used again.
  HTTPfile::abandon(running);
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 1);

  // The shutdown step cancels it and waits for its worker.
  HTTPfile::joinAbandoned();
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 0);
  EXPECT_EQ(kiv->objects.getCount(), objectsBefore);
  EXPECT_TRUE(silent.waitForClosedConnections(1, 60));

  // One that has already ended goes at once.
  HttpTestServer quick({200, "ok"});
  useHost(quick.url(), 30);
  auto* ended = new HTTPfile(HTTPfile::getWebHost(), HTTPfile::PATH_NETTEST, nullptr);
  ASSERT_EQ(finalStatus(*ended), HTTPfile::STATUS_SUCCEEDED);
  HTTPfile::abandon(ended);
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 0);
  EXPECT_EQ(kiv->objects.getCount(), objectsBefore);
}

TEST(HTTPfileShutdown, TheEngineEndsARequestStillRunningBeforeItGoes) {
  HttpTestServer silent({200, "", true});
  // The engine is held by pointer instead of coming from the fixture, so that the test can destroy
  // it midway. The server is declared first and therefore outlives it.
  auto engine = std::make_unique<TestEngine>();
  useHost(silent.url(), 600);
  auto* running = new HTTPfile(HTTPfile::getWebHost(), HTTPfile::PATH_CRASH_REPORT, nullptr);
  ASSERT_TRUE(silent.waitForRequests(1, 60));
  HTTPfile::abandon(running);
  ASSERT_EQ(HTTPfile::getAbandonedCount(), 1);
  // No joinAbandoned() call comes before this: destroying the engine has to cancel the request and
  // close its connection.
  engine.reset();
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 0);
  EXPECT_TRUE(silent.waitForClosedConnections(1, 60));
}

}  // namespace
