/*
 * Answers HTTP GETs and POSTs from tables that the owner of the object fills in, while the
 * listener and its handlers run on other threads. A GET takes the scripted answer at the path's
 * request count, or else a file below the root folder, and answerFile turns it into a plain, sized
 * or chunked response. A POST is deciphered and recorded, then answered by the first matching
 * rule, or else from the path's answer table. Tables, counters and gate states are shared under
 * mutex_; gateCv_ announces arrivals at a gate, openings and the stop. The static builders at the
 * end need no running server.
 */
#include "peers/TestHttpServer.h"

#include <minizip/zip.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/FileHelper.h"
#include "core/TC_Tea.h"
#include "engine/JsonRead.h"
#include "engine/Random.h"
#include "net/CHttpHelper.h"

namespace peers {
namespace {

// The key comes first in the answers that encipherAnswer builds and last in the forms that
// decipherForm reads.
constexpr size_t kKeySize = 16;

// Sets ok to whether the file could be opened, so an empty file (ok true) differs from an absent
// one, although both return an empty string.
std::string readWholeFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

HttpFileAnswer HttpFileAnswer::file(std::string bytes) {
    HttpFileAnswer a;
    a.body = std::move(bytes);
    return a;
}

HttpFileAnswer HttpFileAnswer::status404() {
    HttpFileAnswer a;
    a.status = 404;
    a.body = "not found";
    return a;
}

HttpFileAnswer HttpFileAnswer::redirect(std::string to) {
    HttpFileAnswer a;
    a.status = 302;
    a.redirectTo = std::move(to);
    return a;
}

// With a chunk of 0 answerFile takes its plain path and the delay has no effect.
HttpFileAnswer HttpFileAnswer::slow(std::string bytes, size_t chunk, int delayMs) {
    HttpFileAnswer a;
    a.body = std::move(bytes);
    a.chunkSize = chunk;
    a.chunkDelayMs = delayMs;
    return a;
}

HttpFileAnswer HttpFileAnswer::noLength(std::string bytes) {
    HttpFileAnswer a;
    a.body = std::move(bytes);
    a.withoutLength = true;
    return a;
}

// An after of 0 means no cut, and one beyond the body's size is limited to that size, so both send
// the whole body.
HttpFileAnswer HttpFileAnswer::cut(std::string bytes, size_t after) {
    HttpFileAnswer a;
    a.body = std::move(bytes);
    a.cutAfter = after;
    return a;
}

HttpFileAnswer HttpFileAnswer::held(std::string bytes, std::string gate) {
    HttpFileAnswer a;
    a.body = std::move(bytes);
    a.gate = std::move(gate);
    return a;
}

FormAnswer FormAnswer::json(std::string plain) {
    FormAnswer a;
    a.text = std::move(plain);
    return a;
}

// The text skips encipherAnswer in onPost, so a test can send a body that no client could
// decipher, or an error status.
FormAnswer FormAnswer::raw(std::string body, int status) {
    FormAnswer a;
    a.kind = Kind::Raw;
    a.text = std::move(body);
    a.status = status;
    return a;
}

// One pattern takes all paths and the handlers look the path up themselves, so the tables can
// change while the server runs.
TestHttpServer::TestHttpServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { onGet(req, res); });
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { onPost(req, res); });
}

// A std::thread that is still joinable when destroyed ends the program, and the handlers hold
// this, so the thread must be joined first.
TestHttpServer::~TestHttpServer() {
    stop();
}

// On a running server the arguments are ignored and the current port is returned.
int TestHttpServer::start(int port, const std::string& host) {
    if (thread_.joinable()) return port_;
    host_ = host;
    {
        // Clears the flag left by an earlier stop(); with it set, waitAtGate would let held
        // answers through at once.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }
    // Binding happens here, not on the new thread, so a port in use is reported to the caller and
    // url() is right as soon as start returns.
    port_ = port == 0 ? server_.bind_to_any_port(host.c_str())
                      : (server_.bind_to_port(host.c_str(), port) ? port : -1);
    if (port_ <= 0) {
        port_ = -1;
        return -1;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The socket listens already; wait (bounded) until the accept loop runs so that stop() reaches it.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

// Returns at once if the server was not started or has already stopped, so the destructor may call
// it again.
void TestHttpServer::stop() {
    if (!thread_.joinable()) return;
    {
        // stopping_ is set before server_.stop(): a handler waiting at a gate would otherwise
        // delay the join by up to kMaxHeldMs.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    gateCv_.notify_all();
    server_.stop();
    thread_.join();
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://" + host_ + ":" + std::to_string(port_) + path;
}

void TestHttpServer::setFile(const std::string& path, std::string bytes) {
    setFileAnswers(path, {HttpFileAnswer::file(std::move(bytes))});
}

// Replaces the path's list but keeps its request count, so a list set after two requests begins
// with its third answer; clear() resets the counts.
void TestHttpServer::setFileAnswers(const std::string& path, std::vector<HttpFileAnswer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(answers);
}

void TestHttpServer::setFormAnswers(const std::string& path, std::vector<FormAnswer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    formAnswers_[path] = std::move(answers);
}

// The closing slash lets onGet append a relative path directly: "/srv/data" is kept as
// "/srv/data/". An empty folder stays empty, which turns the disk fallback off.
void TestHttpServer::setRootFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    rootFolder_ = folder;
    if (!rootFolder_.empty() && rootFolder_.back() != '/') rootFolder_ += '/';
}

// The root folder and the gates are kept: an opened gate stays open, and answers still being held
// are still counted.
void TestHttpServer::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    formRules_.clear();
    variables_.clear();
    files_.clear();
    formAnswers_.clear();
    hits_.clear();
    forms_.clear();
}

// The opening is stored, so it also works before the answer arrives. All gates share one condition
// variable, hence notify_all.
void TestHttpServer::openGate(const std::string& gate) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        openGates_[gate] = true;
    }
    gateCv_.notify_all();
}

// Counts the answers waiting at the same moment, not those that have passed: two answers held one
// after the other do not satisfy n = 2.
bool TestHttpServer::waitHeld(const std::string& gate, int n, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return gateCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return heldAt_[gate] >= n; });
}

// Runs on the handler's thread and wakes waitHeld before it waits. Opening, stop and time-out all
// end the wait alike, and the body then goes out. At an open gate the lock is not released between
// the two counts, so waitHeld does not see that answer.
void TestHttpServer::waitAtGate(const std::string& gate) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++heldAt_[gate];
    gateCv_.notify_all();
    gateCv_.wait_for(lock, std::chrono::milliseconds(kMaxHeldMs),
                     [&] { return stopping_ || openGates_[gate]; });
    --heldAt_[gate];
}

int TestHttpServer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

// Returns a copy made under the lock, so the caller can read it while more posts arrive.
std::vector<ReceivedForm> TestHttpServer::forms(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = forms_.find(path);
    return it == forms_.end() ? std::vector<ReceivedForm>{} : it->second;
}

// Copies what it needs under the lock and releases it before reading the disk, so a large file
// does not hold up other requests.
void TestHttpServer::onGet(const httplib::Request& req, httplib::Response& res) {
    HttpFileAnswer answer;
    bool found = false;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // n is the count before this request, so the first one gets 0. Requests that end in 404
        // count too.
        int n = hits_[req.path]++;
        auto it = files_.find(req.path);
        if (it != files_.end() && !it->second.empty()) {
            const auto& list = it->second;
            // Three answers are used at indexes 0, 1, 2, 2 and so on. The empty list is ruled out
            // above, so size() - 1 cannot wrap around.
            answer = list[std::min<size_t>(static_cast<size_t>(n), list.size() - 1)];
            found = true;
        }
        folder = rootFolder_;
    }
    if (!found && !folder.empty()) {
        std::string rel = req.path.size() > 1 ? req.path.substr(1) : "";
        bool ok = false;
        // A path that IsSafeRelativePath refuses is not joined to the folder; ok stays false and
        // the request ends in 404.
        if (FileHelper::IsSafeRelativePath(rel)) answer.body = readWholeFile(folder + rel, ok);
        const std::string list = std::string(kMd5ListName) + ".zip";
        // A list is made only when no such file could be read, and the name needs a folder before
        // it. For "maps/MD5Code.txt.zip" (20 characters, 15 of them the name) the character at 4
        // is the slash and "maps/" is listed.
        if (!ok && FileHelper::IsSafeRelativePath(rel) && rel.size() > list.size() &&
            rel.compare(rel.size() - list.size(), list.size(), list) == 0 &&
            rel[rel.size() - list.size() - 1] == '/')
            ok = md5ListOfFolder(folder + rel.substr(0, rel.size() - list.size()), answer.body);
        found = ok;
    }
    if (!found) answer = HttpFileAnswer::status404();
    answerFile(answer, res);
}

void TestHttpServer::answerFile(const HttpFileAnswer& answer, httplib::Response& res) {
    res.status = answer.status;
    // A redirect wins over all body options; set_redirect sets the status itself, 302 by default.
    if (!answer.redirectTo.empty()) {
        res.set_redirect(answer.redirectTo);
        return;
    }
    const std::string type = "application/octet-stream";
    if (!answer.withoutLength && answer.chunkSize == 0 && answer.cutAfter == 0 && answer.gate.empty()) {
        res.set_content(answer.body, type);
        return;
    }
    // The providers run after this handler has returned, so they must own their data. They may be
    // copied as well, so slept and gate are shared pointers that all copies see.
    auto body = std::make_shared<std::string>(answer.body);
    size_t chunk = answer.chunkSize ? answer.chunkSize : std::max<size_t>(1, body->size());
    // A negative delay becomes 0, and 500 becomes 200.
    int delay = std::clamp(answer.chunkDelayMs, 0, kMaxChunkDelayMs);
    auto slept = std::make_shared<int>(0);
    auto gate = std::make_shared<std::string>(answer.gate);
    const size_t end = answer.cutAfter > 0 ? std::min(answer.cutAfter, body->size()) : body->size();
    auto piece = [this, body, chunk, delay, slept, end, gate](size_t offset, httplib::DataSink& sink) {
        // The library sends the head before it asks for the first piece, so the client has the
        // status and headers while it waits. Clearing the name lets the later pieces pass.
        if (!gate->empty()) {
            waitAtGate(*gate);
            gate->clear();
        }
        if (offset >= end) return false;  // a cut answer: the connection closes here
        // With pauses of 200 ms the limit of 3000 is reached after 15 pieces; the rest goes out
        // without pausing.
        if (delay > 0 && *slept < kMaxSlowAnswerMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            *slept += delay;
        }
        // A body of 10 bytes in chunks of 4 goes out as 4, 4 and 2.
        size_t n = std::min(chunk, end - offset);
        return sink.write(body->data() + offset, n);
    };
    if (answer.withoutLength) {
        // Without a length the library cannot tell where the body ends, so done() has to say it.
        // The test stands before piece, which would report a finished body as a failure.
        res.set_chunked_content_provider(type, [body, piece](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            return piece(offset, sink);
        });
    } else {
        // Announces the full size even for a cut answer, so the client can notice that bytes are
        // missing.
        res.set_content_provider(body->size(), type, [piece](size_t offset, size_t, httplib::DataSink& sink) {
            return piece(offset, sink);
        });
    }
}

void TestHttpServer::onPost(const httplib::Request& req, httplib::Response& res) {
    ReceivedForm form;
    form.body = req.body;
    // A body that cannot be deciphered is still recorded, with no fields, and a rule with an empty
    // field can still answer it.
    form.deciphered = decipherForm(req.body, form.plain);
    if (form.deciphered) {
        rapidjson::Document doc;
        if (eng::json::parse(doc, form.plain, eng::json::kFileBounds) && doc.IsObject()) {
            const auto first = doc.MemberBegin();
            for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
                const auto& m = *(first + i);
                // Members that are not strings are left out, so a rule that requires a numeric
                // member reports it as missing.
                if (m.value.IsString())
                    form.fields[std::string(m.name.GetString(), m.name.GetStringLength())] =
                        std::string(m.value.GetString(), m.value.GetStringLength());
            }
        }
    }
    FormAnswer answer;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = hits_[req.path]++;
        forms_[req.path].push_back(form);
        auto rules = formRules_.find(req.path);
        if (rules != formRules_.end()) {
            // The first match ends the search, so a rule with an empty field hides those added
            // after it.
            for (const FormRule& rule : rules->second) {
                auto held = form.fields.find(rule.field);
                if (!rule.field.empty() && (held == form.fields.end() || held->second != rule.value))
                    continue;
                std::string text = rule.answer;
                // The first missing field replaces the whole answer text; the status stays 200 and
                // the error is enciphered like a normal answer.
                for (const std::string& name : rule.required) {
                    if (form.fields.count(name)) continue;
                    text = "{\"ret_code\":\"9\",\"ret_desc\":\"missing form field: " + name + "\"}";
                    break;
                }
                // The port last, so that a variable's value may name it.
                std::vector<std::pair<std::string, std::string>> vars(variables_.begin(), variables_.end());
                vars.emplace_back("http_port", std::to_string(port_));
                // Variables are replaced in name order, so the value of "a" may contain "{b}", but
                // an "{a}" in the value of "b" stays as it is.
                for (const auto& [name, value] : vars) {
                    const std::string mark = "{" + name + "}";
                    // The search goes on behind the inserted value; a value that contains its own
                    // mark would otherwise be replaced forever.
                    for (size_t at = text.find(mark); at != std::string::npos;
                         at = text.find(mark, at + value.size()))
                        text.replace(at, mark.size(), value);
                }
                answer = FormAnswer::json(text);
                found = true;
                break;
            }
        }
        // The table is used when no rule matched, but n also counts the posts that rules answered.
        auto it = found ? formAnswers_.end() : formAnswers_.find(req.path);
        if (it != formAnswers_.end() && !it->second.empty()) {
            const auto& list = it->second;
            answer = list[std::min<size_t>(static_cast<size_t>(n), list.size() - 1)];
            found = true;
        }
    }
    if (!found) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    res.status = answer.status;
    res.set_content(answer.kind == FormAnswer::Kind::Raw ? answer.text : encipherAnswer(answer.text),
                    "text/plain");
}

void TestHttpServer::addFormRule(const std::string& path, FormRule rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    formRules_[path].push_back(std::move(rule));
}

// Values are put in when a post is answered, so a change also affects rules that are already
// loaded.
void TestHttpServer::setVariable(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    variables_[name] = value;
}

// Collects the rules in a local list and adds them after the last line has been read, so a script
// with an error changes nothing. Loaded rules go behind the existing ones.
bool TestHttpServer::loadFormScript(const std::string& text, std::string& error) {
    std::vector<std::pair<std::string, FormRule>> rules;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "post") {
            std::string path, match;
            // The match is a single word, so VALUE cannot contain spaces.
            words >> path >> match;
            if (path.empty() || path[0] != '/') {
                error = "line " + std::to_string(number) + ": post needs a path";
                return false;
            }
            FormRule rule;
            if (!match.empty()) {
                const size_t eq = match.find('=');
                // Splits at the first "=": "act=login=1" gives the field "act" and the value
                // "login=1". A missing name is refused because an empty field would match every
                // form.
                if (eq == std::string::npos || eq == 0) {
                    error = "line " + std::to_string(number) + ": the match must be FIELD=VALUE";
                    return false;
                }
                rule.field = match.substr(0, eq);
                rule.value = match.substr(eq + 1);
            }
            rules.emplace_back(path, std::move(rule));
        } else if ((keyword == "require" || keyword == "answer") && rules.empty()) {
            // The lines below a post change rules.back(), which needs at least one rule.
            error = "line " + std::to_string(number) + ": " + keyword + " before any post";
            return false;
        } else if (keyword == "require") {
            for (std::string name; words >> name;) rules.back().second.required.push_back(name);
        } else if (keyword == "answer") {
            // Taken from the line itself and not word by word, so spaces inside the JSON text are
            // kept. A second answer line replaces the first.
            rules.back().second.answer = line.substr(std::string("answer").size());
            const size_t first = rules.back().second.answer.find_first_not_of(' ');
            rules.back().second.answer.erase(0, first == std::string::npos ? 0 : first);
        } else {
            error = "line " + std::to_string(number) + ": unknown word " + keyword;
            return false;
        }
    }
    for (auto& [path, rule] : rules) addFormRule(path, std::move(rule));
    return true;
}

// The archive is built in a temporary file and read back; mkstemp gives parallel calls different
// names. An empty result means that the file could not be made or opened.
std::string TestHttpServer::makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    char name[] = "/tmp/hc_testzip_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return {};
    ::close(fd);
    zipFile zf = zipOpen64(name, APPEND_STATUS_CREATE);
    if (!zf) {
        std::remove(name);
        return {};
    }
    for (const auto& [entry, bytes] : entries) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            break;
        if (!bytes.empty()) zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zf);
    }
    // Closing writes the archive's directory of entries, so the file must not be read before this.
    zipClose(zf, nullptr);
    bool ok = false;
    std::string out = readWholeFile(name, ok);
    std::remove(name);
    return out;
}

std::string TestHttpServer::md5Hex(const std::string& bytes) {
    char hex[33];
    FileHelper::CalcFileMd5(bytes.data(), bytes.size(), nullptr, hex);
    return hex;
}

bool TestHttpServer::md5ListOfFolder(const std::string& folder, std::string& zip) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    std::vector<std::pair<std::string, std::string>> files;
    // The error_code forms end the walk quietly where the others would throw, for example when a
    // folder disappears meanwhile.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            // Skipping the entry alone would still list the files inside a hidden folder.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        bool ok = false;
        std::string bytes = readWholeFile(it->path().string(), ok);
        if (ok) files.emplace_back(fs::relative(it->path(), folder, ec).generic_string(), std::move(bytes));
    }
    // The order of a directory walk is unspecified; sorting by path gives the same list for the
    // same files.
    std::sort(files.begin(), files.end());
    zip = makeZip({{kMd5ListName, makeMd5List(files)}});
    return !zip.empty();
}

std::string TestHttpServer::makeMd5List(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string out;
    for (const auto& [path, bytes] : files) out += path + " " + md5Hex(bytes) + "\n";
    return out;
}

std::string TestHttpServer::encipherAnswer(const std::string& plain) {
    std::string key(kKeySize, ' ');
    for (auto& c : key) c = static_cast<char>(eng::Random::nextInt() % 96 + 32);
    std::vector<char> cipher = TC_Tea::encrypt(key.data(), plain.data(), plain.size());
    std::string data = key + std::string(cipher.begin(), cipher.end());
    return CHttpHelper::Base64Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

bool TestHttpServer::decipherForm(const std::string& body, std::string& plain) {
    std::vector<char> data = CHttpHelper::Base64Decode(body, false);
    // Anything up to 16 bytes holds a key at most and no enciphered text.
    if (data.size() <= kKeySize) return false;
    // Of 48 decoded bytes, 0 to 31 are the enciphered text and 32 to 47 the key.
    const char* key = data.data() + data.size() - kKeySize;
    size_t len = data.size() - kKeySize;
    std::vector<char> out(len + 1);
    // Goes in as the size of the buffer and comes back as the length of the plain text. On failure
    // plain is left as it was.
    size_t room = out.size();
    if (!TC_Tea::oi_symmetry_decrypt(data.data(), len, key, out.data(), room)) return false;
    plain.assign(out.data(), room);
    return true;
}

}  // namespace peers
