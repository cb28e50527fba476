// The updater as the page meets it: the shell's updater operations against a local release server, with a
// key pair made here. Only an installer whose minisign signature holds is handed on.
#include <httplib.h>
#include <sodium.h>

#include <map>
#include <thread>

#include "app/events.h"
#include "app/shell_ops.h"
#include "app/updater.h"
#include "tests/support/test_support.h"

namespace plixa {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string b64(const std::string& bytes) {
  // The library's length macro counts a terminating NUL, so the buffer starts one byte longer than
  // the text: five input bytes give 9, cut back to 8 characters below.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// The length is passed explicitly because keys, ids and signatures are binary and may hold zero
// bytes, which would end a C string early.
std::string bytes_of(const unsigned char* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// A minisign key pair, as the release tooling would make it.
struct KeyPair {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  // Travels in both the public key and every signature, so a signature made by another pair can be
  // told apart by its id before any mathematics. The random value makes two pairs in one test
  // differ.
  unsigned char id[8];

  KeyPair() {
    // sodium_init answers 0 the first time, 1 when the library is already set up and a negative
    // number on failure. Each test builds at least one pair in the same process, so 1 has to pass
    // too.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
    randombytes_buf(id, sizeof id);
  }

  // The build setting: base64 of the two-line public-key file.
  std::string public_key_setting() const {
    // The inner base64 holds 42 bytes: the two letters "Ed", 8 of id and 32 of key. The outer one
    // wraps the whole two-line text, line breaks included, so the setting fits on one line.
    return b64("untrusted comment: minisign public key\n" + b64("Ed" + bytes_of(id, 8) + bytes_of(pk, 32)) + "\n");
  }

  // Returns the bare 64-byte Ed25519 signature without the message. The null argument declines the
  // length, which is fixed for this scheme.
  std::string raw_sign(const std::string& message) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
    return bytes_of(sig, sizeof sig);
  }

  // The ".minisig" file text of `data`, pre-hashed (BLAKE2b-512, "ED") or plain ("Ed").
  std::string signature_file(const std::string& data, bool prehashed = true,
                             const std::string& comment = "timestamp:1765800000\tfile:plixa-erp-1.0.2.tar.gz") const {
    std::string signed_part = data;
    if (prehashed) {
      // The largest digest size is 64 bytes, which gives the 512-bit form; the null key and zero
      // key length at the end make it a plain hash rather than a keyed one.
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         nullptr, 0);
      signed_part = bytes_of(digest, sizeof digest);
    }
    std::string sig = raw_sign(signed_part);
    // The second signature covers the 64 raw bytes of the first followed by the comment text,
    // without its "trusted comment: " label. That binds the comment to this signature: altering it
    // leaves the first signature valid and breaks only this one.
    std::string global = raw_sign(sig + comment);
    // Four lines: a free comment, the signature block, the trusted comment and the global
    // signature. The block decodes to 74 bytes: 2 for the algorithm, 8 for the key id and 64 for
    // the signature. The untrusted first line is covered by neither signature.
    return "untrusted comment: signature from minisign secret key\n" +
           b64(std::string(prehashed ? "ED" : "Ed") + bytes_of(id, 8) + sig) + "\ntrusted comment: " + comment + "\n" +
           b64(global) + "\n";
  }
};

// A release server on 127.0.0.1: each path answers with a status and a body (or a body of unannounced size).
struct ReleaseServer {
  // The field order matters, because tests fill routes positionally: {200, installer} sets status
  // and body and leaves the type and the announced size at their defaults.
  struct Route {
    int status = 200;
    std::string body;
    std::string type = "application/octet-stream";
    bool chunked = false;
  };
  httplib::Server server;
  // Looked up afresh on each request by the server's own threads, without a lock. Tests may
  // therefore change routes after the server has started, but do so between operations, not while
  // one is running.
  std::map<std::string, Route> routes;
  std::thread thread;
  int port = 0;

  ReleaseServer() {
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      auto it = routes.find(req.path);
      if (it == routes.end()) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
      }
      const Route& r = it->second;
      res.status = r.status;
      if (!r.chunked) {
        res.set_content(r.body, r.type);
        return;
      }
      // The provider runs after this handler has returned, so it captures its own copy of the body
      // instead of a reference to the route.
      std::string body = r.body;
      res.set_chunked_content_provider(r.type, [body](size_t offset, httplib::DataSink& sink) {
        if (offset < body.size()) {
          // Pieces of at most 1000 bytes: the fixture's 5015-byte installer goes out as five full
          // pieces and one of 15.
          size_t n = std::min<size_t>(1000, body.size() - offset);
          sink.write(body.data() + offset, n);
        } else {
          // With no Content-Length sent, this closing call is what tells the client that the body
          // is complete.
          sink.done();
        }
        return true;
      });
    });
    // Binding comes before the thread starts, so the port is known to url() and the system picks a
    // free one. The wait below keeps a test from sending requests before the server is running.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ReleaseServer() {
    // Stopping comes first because the thread stays inside the listen call until then; joining
    // before that would wait forever.
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

constexpr const char* kManifestPath = "/updates/quorvalinde/latest.json";
constexpr const char* kInstallerPath = "/releases/plixa-erp-1.0.2.tar.gz";

struct UpdaterTest : ::testing::Test {
  TempDir data;
  KeyPair key;
  ReleaseServer release;
  // 5000 filler bytes plus 15 of text make 5015, the contentLength expected in the "Started"
  // event.
  std::string installer = std::string(5000, 'x') + "the new program";
  std::vector<Json> events;
  ShellHost host;

  void SetUp() override {
    // Starts from the real build settings, so the updates folder, platform and current version are
    // those of the program. Only the endpoint, the key and the loopback permission are replaced.
    UpdaterSettings s = build_updater_settings(data.path());
    s.endpoint = release.url(kManifestPath);
    s.public_key = key.public_key_setting();
    s.allow_loopback_http = true;
    host.updater = std::make_shared<Updater>(s);
    set_event_sink([this](const std::string& name, const Json& payload) {
      if (name == "updater-progress") events.push_back(payload);
    });
    release.routes[kInstallerPath] = {200, installer};
  }
  // The sink captures this fixture, which is destroyed after the test, so it must not stay
  // registered.
  void TearDown() override { set_event_sink(nullptr); }

  // An empty url stands for this server's own installer. The signature goes into the manifest as
  // base64 of the whole file text.
  void publish(const std::string& signature, const std::string& url = "", const std::string& version = "1.0.2") {
    Json manifest = {{"version", version},
                     {"notes", "Faster reports.\nFixes."},
                     {"pub_date", "2026-12-01T10:00:00Z"},
                     {"platforms",
                      {{"linux-x86_64",
                        {{"url", url.empty() ? release.url(kInstallerPath) : url}, {"signature", b64(signature)}}}}}};
    release.routes[kManifestPath] = {200, manifest.dump(), "application/json"};
  }

  Reply check() { return run_shell_op("plugin:updater|check", Json{{"timeout", 15000}}, host); }
  Reply install() { return run_shell_op("plugin:updater|download_and_install", Json{{"channel", "c1"}}, host); }

  // A missing folder and an empty one both count as nothing handed on, since a refused download
  // may leave either.
  bool anything_handed_on() const {
    fs::path dir = data.path() / "updates";
    return fs::exists(dir) && !fs::is_empty(dir);
  }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (auto& e : events) names.push_back(e["event"].get<std::string>());
    return names;
  }
};

TEST_F(UpdaterTest, AGoodSignatureIsVerifiedAndTheInstallerHandedOn) {
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "pre-hashed" : "plain");
    events.clear();
    // Emptied for each round, so that the saved file and the count of one entry below come from
    // this signature form and not from the round before.
    fs::remove_all(data.path() / "updates");
    publish(key.signature_file(installer, prehashed));

    Reply found = check();
    ASSERT_TRUE(found.ok) << found.error;
    // Compares the serialized text, so the order of the fields is checked along with their values.
    EXPECT_EQ(
        dump_json(found.value),
        R"({"version":"1.0.2","date":"2026-12-01T10:00:00Z","body":"Faster reports.\nFixes.","currentVersion":"1.0.1"})");

    Reply done = install();
    ASSERT_TRUE(done.ok) << done.error;
    fs::path saved = data.path() / "updates" / "plixa-erp-1.0.2.tar.gz";
    EXPECT_EQ(done.value["version"], "1.0.2");
    EXPECT_EQ(done.value["path"], saved.string());
    EXPECT_EQ(test::read_text(saved), installer);
    // Exactly one entry means that no partial download or signature file was left beside the
    // installer.
    EXPECT_EQ(std::distance(fs::directory_iterator(saved.parent_path()), fs::directory_iterator()), 1);

    // Started with the announced size, progress adding up to it, then Finished; all on the call's channel.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(dump_json(events.front()), R"({"channel":"c1","event":"Started","data":{"contentLength":5015}})");
    EXPECT_EQ(dump_json(events.back()), R"({"channel":"c1","event":"Finished","data":{}})");
    size_t total = 0;
    // Skips the first and last events, already checked as "Started" and "Finished"; whatever lies
    // between must be progress.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "Progress");
      total += events[i]["data"]["chunkLength"].get<size_t>();
    }
    EXPECT_EQ(total, installer.size());
  }
}

TEST_F(UpdaterTest, ADownloadOfUnannouncedSizeStartsWithoutALength) {
  publish(key.signature_file(installer));
  release.routes[kInstallerPath].chunked = true;
  ASSERT_TRUE(check().ok);
  Reply done = install();
  ASSERT_TRUE(done.ok) << done.error;
  EXPECT_EQ(dump_json(events.front()), R"({"channel":"c1","event":"Started","data":{"contentLength":null}})");
  EXPECT_EQ(event_names().back(), "Finished");
}

TEST_F(UpdaterTest, ABadSignatureIsRefusedAndNothingIsHandedOn) {
  KeyPair other;
  std::string good = key.signature_file(installer);
  // A trusted comment changed after signing: the global signature no longer holds.
  std::string forged_comment = good;
  // The replacement has the same length, and the colon cannot occur in base64, so the match is in
  // the trusted comment and both signature lines stay untouched.
  forged_comment.replace(forged_comment.find("timestamp:"), 10, "timestamp!");
  struct Case {
    const char* name;
    std::string signature;
    std::string url;
    const char* error_starts;
  } cases[] = {
      {"signed other bytes", key.signature_file(installer + "!"), "",
       "signature verification failed: the signature does not match the download"},
      {"signed with another key", other.signature_file(installer), "",
       "signature verification failed: signed with key "},
      {"trusted comment changed", forged_comment, "",
       "signature verification failed: the trusted comment does not match its signature"},
      {"not a signature", "hello", "", "signature verification failed: not a minisign signature"},
      // An older release, genuinely signed, offered as 1.0.2: the signed comment names what it is.
      {"signed as an older release",
       key.signature_file(installer, true, "timestamp:1765800000\tfile:plixa-erp-1.0.0.tar.gz"), "",
       "signature verification failed: the signed release is not version 1.0.2"},
      {"signed version field names another", key.signature_file(installer, true, "version:1.0.0"), "",
       "signature verification failed: the signed release is not version 1.0.2"},
      {"signed comment names no version", key.signature_file(installer, true, "timestamp:1765800000"), "",
       "signature verification failed: the signed release is not version 1.0.2"},
      {"a longer version is not this one", key.signature_file(installer, false, "file:plixa-erp-1.0.20.tar.gz"), "",
       "signature verification failed: the signed release is not version 1.0.2"},
      {"plain http elsewhere", good, "http://example.invalid/plixa-erp-1.0.2.tar.gz",
       "The download address must use https"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    publish(c.signature, c.url);
    // The check succeeds even for these manifests: it reports the version, while the signature and
    // the download address are judged only during install.
    ASSERT_TRUE(check().ok);
    Reply r = install();
    EXPECT_FALSE(r.ok);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // text after it may vary, such as the key id.
    EXPECT_EQ(r.error.rfind(c.error_starts, 0), 0u) << r.error;
    EXPECT_FALSE(anything_handed_on());
    // "Started" and "Progress" may have been sent before the refusal; only "Finished" would tell
    // the page that the install succeeded.
    for (auto& name : event_names()) EXPECT_NE(name, "Finished");
  }
}

TEST_F(UpdaterTest, CheckFailuresCarryTheirCause) {
  ReleaseServer gone;  // a port that nobody listens on once this server stops
  std::string closed = gone.url(kManifestPath);
  gone.server.stop();

  struct Case {
    const char* name;
    std::function<void(UpdaterSettings&)> arrange;
    std::string error_contains;
  } cases[] = {
      {"endpoint answers 404", [](UpdaterSettings&) {}, "status 404"},
      {"listing that does not decode",
       [this](UpdaterSettings&) {
         release.routes[kManifestPath] = {200, "<html>oops</html>"};
       },
       "failed to decode update manifest: "},
      {"listing without a release for this platform",
       [this](UpdaterSettings&) {
         release.routes[kManifestPath] = {200, R"({"version":"1.0.2","platforms":{}})"};
       },
       "failed to decode update manifest: no release for platform linux-x86_64"},
      {"nobody listening", [&](UpdaterSettings& s) { s.endpoint = closed; }, "network error: "},
      {"plain http without the test override", [](UpdaterSettings& s) { s.allow_loopback_http = false; },
       "The update endpoint address must use https"},
      {"no public key in the build", [](UpdaterSettings& s) { s.public_key = ""; },
       "Invalid updater pubkey: no public key is configured in this build"},
      {"an unreadable public key", [](UpdaterSettings& s) { s.public_key = "bm90IGEga2V5"; },
       "Invalid updater pubkey: not a minisign public key"},
  };
  UpdaterSettings base = host.updater->settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts with no manifest route and the original settings, so one case cannot leak
    // into the next. The 404 case arranges nothing and relies on this removal.
    release.routes.erase(kManifestPath);
    host.updater->settings = base;
    c.arrange(host.updater->settings);
    Reply r = check();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error_contains), std::string::npos) << r.error;
  }
}

TEST_F(UpdaterTest, NoNewerVersionAnswersNullAndLeavesNothingToInstall) {
  // An equal version, an older one and a pre-release, which semantic versioning orders before its
  // own release. The signature is valid each time, so only the version decides.
  for (const char* version : {"1.0.1", "0.9.9", "1.0.1-rc.1"}) {
    SCOPED_TRACE(version);
    publish(key.signature_file(installer), "", version);
    Reply r = check();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value.is_null());
    // After a null check there is no stored update, so install stops with this error instead of
    // downloading.
    EXPECT_EQ(install().error, "No update to install: check for updates first");
  }
  EXPECT_FALSE(anything_handed_on());
}

}  // namespace
}  // namespace plixa
