// A scripted HTTP server on the loopback interface for the download workers and the enciphered
// form posts: files with their answers (status, redirect, no length, slow chunks), form posts
// deciphered and answered from a table, request counts, and builders for the zip archives and MD5
// lists the update server hands out. Tests and the runner start it on 127.0.0.1, port 0 by default.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace peers {

// One scripted answer to a GET.
struct HttpFileAnswer {
    int status = 200;
    std::string body;
    std::string redirectTo;      // not empty: a 302 to this path (or URL) instead of the body
    bool withoutLength = false;  // sent chunked, with no Content-Length
    size_t chunkSize = 0;        // above 0: the body goes out in pieces of this size
    int chunkDelayMs = 0;        // pause before each piece; capped, see kMaxChunkDelayMs
    size_t cutAfter = 0;         // above 0: the connection closes after this many bytes of the body
    std::string gate;            // not empty: after the head, the body waits until the gate opens

    static HttpFileAnswer file(std::string bytes);
    static HttpFileAnswer status404();
    static HttpFileAnswer redirect(std::string to);
    static HttpFileAnswer slow(std::string bytes, size_t chunk, int delayMs);
    static HttpFileAnswer noLength(std::string bytes);
    // The whole body's length announced, the connection closed after `after` bytes of it.
    static HttpFileAnswer cut(std::string bytes, size_t after);
    // The head at once, then nothing (a stalled answer) until openGate(gate), the server's stop or
    // kMaxHeldMs; then the body.
    static HttpFileAnswer held(std::string bytes, std::string gate);
};

// One scripted answer to a form post.
struct FormAnswer {
    enum class Kind { Enciphered, Raw };
    Kind kind = Kind::Enciphered;
    std::string text;  // Enciphered: the plain answer (sent key first); Raw: the body as it is
    int status = 200;

    static FormAnswer json(std::string plain);
    static FormAnswer raw(std::string body, int status = 200);
};

// One answer of a form service chosen by the form's content: the first rule of a path whose field
// holds its value (an empty field matches every form) answers. A form that lacks one of the
// required fields is answered {"ret_code":"9","ret_desc":"missing form field: <name>"}. In the
// answer "{http_port}" becomes the server's port and "{name}" a variable's value.
struct FormRule {
    std::string field;
    std::string value;
    std::vector<std::string> required;
    std::string answer;
};

// A form post as the server received it.
struct ReceivedForm {
    std::string body;  // the POST body as sent
    bool deciphered = false;
    std::string plain;                          // the deciphered JSON text
    std::map<std::string, std::string> fields;  // its string members
};

class TestHttpServer {
public:
    static constexpr int kMaxChunkDelayMs = 200;   // one pause
    static constexpr int kMaxSlowAnswerMs = 3000;  // all pauses of one answer together
    static constexpr int kMaxHeldMs = 30000;       // one held answer

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Listens on host:port (0 picks a free port) and serves on its own thread. The port, or -1.
    int start(int port = 0, const std::string& host = "127.0.0.1");
    void stop();
    int port() const { return port_; }
    std::string url(const std::string& path = "") const;

    // GETs of path get the answers in order; the last one repeats. Unknown paths answer 404.
    void setFile(const std::string& path, std::string bytes);
    void setFileAnswers(const std::string& path, std::vector<HttpFileAnswer> answers);
    // POSTs to path are deciphered and recorded, then answered from the table in order (the last
    // one repeats). A post to a path without a table is answered 404.
    void setFormAnswers(const std::string& path, std::vector<FormAnswer> answers);
    // Rules answer posts to path before any answer table of that path.
    void addFormRule(const std::string& path, FormRule rule);
    void setVariable(const std::string& name, const std::string& value);
    // Reads rules from a script text; false with a message for a line it cannot read.
    //   post PATH [FIELD=VALUE]    a rule for posts to PATH (when the form's FIELD holds VALUE)
    //   require NAME...            fields the form must hold
    //   answer TEXT                the plain answer (a JSON text, the rest of the line)
    // A variable's value may itself hold "{http_port}".
    // Lines beginning with "#" and empty lines are skipped.
    bool loadFormScript(const std::string& text, std::string& error);
    // Files under a folder on disk, served for paths not scripted otherwise (the runner's use). A
    // "MD5Code.txt.zip" that the folder lacks is made for any folder below it that exists: the MD5
    // list of its files (recursively, hidden names left out), zipped as the update server sends it.
    void setRootFolder(const std::string& folder);
    void clear();

    // Releases the answers held at the gate, and every later one.
    void openGate(const std::string& gate);
    // Waits (up to timeoutMs) until n answers are held at the gate; false when they are not.
    bool waitHeld(const std::string& gate, int n, int timeoutMs = 10000);

    int hits(const std::string& path) const;  // requests of any method received for path
    std::vector<ReceivedForm> forms(const std::string& path) const;

    // ---- what the update and form services send ----
    // A zip archive (deflated) with the entries in order; a name ending in "/" is a folder.
    static std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries);
    static std::string md5Hex(const std::string& bytes);
    static constexpr const char* kMd5ListName = "MD5Code.txt";
    // The zipped MD5 list of the files below a folder; false when it is no folder.
    static bool md5ListOfFolder(const std::string& folder, std::string& zip);
    // "path md5" lines joined by "\n", one per file.
    static std::string makeMd5List(const std::vector<std::pair<std::string, std::string>>& files);
    // The answer body of a form service: base64 of a fresh 16-byte key followed by the enciphered text.
    static std::string encipherAnswer(const std::string& plain);
    // A form body (base64 of the enciphered form followed by its key) back to the JSON text.
    static bool decipherForm(const std::string& body, std::string& plain);

private:
    void onGet(const httplib::Request& req, httplib::Response& res);
    void onPost(const httplib::Request& req, httplib::Response& res);
    void answerFile(const HttpFileAnswer& answer, httplib::Response& res);
    void waitAtGate(const std::string& gate);

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::string host_ = "127.0.0.1";

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<HttpFileAnswer>> files_;
    std::map<std::string, std::vector<FormAnswer>> formAnswers_;
    std::map<std::string, int> hits_;
    std::map<std::string, std::vector<ReceivedForm>> forms_;
    std::string rootFolder_;
    std::map<std::string, std::vector<FormRule>> formRules_;
    std::map<std::string, std::string> variables_;

    std::condition_variable gateCv_;  // with mutex_
    std::map<std::string, int> heldAt_;
    std::map<std::string, bool> openGates_;
    bool stopping_ = false;
};

}  // namespace peers
