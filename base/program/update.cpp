/*
 * Asks the update server whether newer revisions exist, then fetches, verifies, stores and starts
 * the installer. RunUpdate drives the sequence: query, installer download, signature download,
 * signature check, files written beside the program folder, start, quit. Each step that fails ends
 * the run with its own Outcome, which OutcomeMessage turns into user text. Download moves data on
 * a worker thread while the calling thread keeps pumping events, and the two share a Transfer.
 */
#include "base/program/update.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "common/curl_global.h"
#include "common/dataset.h"
#include "common/json.h"
#include "common/util.h"
#include "data/datamodule.h"

namespace orvo::update {

namespace {

// Empty parts are kept: '1..2' gives '1', '' and '2', and an empty text gives one empty part.
std::vector<std::string> SplitDots(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == '.') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

std::string TrimSlash(std::string host) {
    while (!host.empty() && (host.back() == '/' || host.back() == ' ')) host.pop_back();
    return host;
}

// The stream is closed before its state is tested, because buffered bytes may only reach the disk
// at that point and a full disk would otherwise go unnoticed.
bool WriteWhole(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// Shared by the two threads of a download. The atomics may be used from both at any time; body
// belongs to the worker until it has been joined.
struct Transfer {
    std::string body;
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> stop{false};
};

// libcurl treats any return value other than the number of bytes offered as a write error and ends
// the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->body.append(data, size * count);
    return size * count;
}

// A non-zero return makes libcurl abort, which is how a cancel reaches the worker. dltotal is 0
// while the size is unknown. Relaxed order is enough because no other data is read on the strength
// of these values.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    t->total.store(dltotal, std::memory_order_relaxed);
    t->received.store(dlnow, std::memory_order_relaxed);
    return t->stop.load(std::memory_order_relaxed) ? 1 : 0;
}

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

UpdateQuery MakeQuery(const std::string& softId, const std::string& fileVersion,
                      const std::vector<std::string>& functionIds) {
    UpdateQuery q;
    q.productId = softId;
    // The check guards the indexing of parts below. For any other text the three version fields
    // stay empty and are sent that way.
    if (IsFileVersionText(fileVersion)) {
        const auto parts = SplitDots(fileVersion);
        q.versionMajor = parts[0];
        q.versionMinor = parts[1];
        q.revision = parts[2];
    }
    // Each id is followed by a comma, the last one too: ids 5 and 8 give '5,8,'.
    for (const auto& id : functionIds) q.functions += id + ",";
    return q;
}

std::vector<std::string> EnabledFunctionIds(TORVO_BaseDataModule& db) {
    std::vector<std::string> ids;
    DataSet qry;
    if (db.ExeSQL(qry, "SELECT id FROM T01A14 WHERE a8=0") <= 0) return ids;
    for (qry.first(); !qry.eof(); qry.next()) ids.push_back(qry.field("id").asString());
    return ids;
}

// The field names go to the server exactly as spelled here, version_minner included, so changing
// one changes the request.
std::vector<std::string> QueryLines(const UpdateQuery& query) {
    return {"product_id=" + query.productId, "version_major=" + query.versionMajor,
            "version_minner=" + query.versionMinor, "revision=" + query.revision,
            "functions=" + query.functions};
}

// Returns the answer as JSON text only when it is an object whose numeric code is 0. An empty
// host, an HTTP failure, unreadable JSON or another code all give an empty string, which RunUpdate
// reports as QueryFailed.
std::string GetDownloadURL(const std::string& host, const UpdateQuery& query, const EventPump& pump,
                           const HttpOptions& options) {
    const std::string base = TrimSlash(host);
    if (base.empty()) return {};
    const HttpResult r = HttpPostForm(base + kQueryPath, QueryLines(query), pump, options);
    if (!r.ok()) return {};
    const auto answer = Json::parse(r.body);
    if (!answer || !answer->isObject()) return {};
    const Json* code = answer->find("code");
    if (!code || !code->isNumber() || code->asInt() != 0) return {};
    return answer->dump();
}

// Runs pump, progress and cancelled on the calling thread, so they may touch the user interface if
// the caller may. out is emptied first and filled only for Done.
DownloadStatus Download(const std::string& url, std::string& out, const EventPump& pump, const ProgressFn& progress,
                        const CancelledFn& cancelled, const HttpOptions& options) {
    out.clear();
    detail::EnsureCurlGlobalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) return DownloadStatus::Failed;
    CURL* h = handle.get();
    Transfer transfer;
    const std::string accept = "Accept: " + options.accept;
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(curl_slist_append(nullptr, accept.c_str()),
                                                               curl_slist_free_all);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for time-outs, which do not suit a transfer running on a
    // worker thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.userAgent.c_str());
    // libcurl keeps only the pointer to the list, so headers must live until the transfer is over.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Progress callbacks are off by default; without this line OnProgress would not run and a
    // cancel would not stop the transfer.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    if (options.connectTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    if (options.readTimeoutMs > 0) {
        // A transfer that stalls (under one byte a second) for the read
        // time-out is given up.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // The option takes whole seconds and 0 would switch the check off, so 500 ms is raised to
        // 1 second; 2500 ms becomes 2.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, options.readTimeoutMs / 1000));
    }

    std::atomic<bool> finished{false};
    CURLcode rc = CURLE_OK;
    std::thread worker([&] {
        rc = curl_easy_perform(h);
        finished.store(true, std::memory_order_release);
    });
    bool userStopped = false;
    // After a cancel the loop goes on pumping until the worker has ended, since libcurl stops only
    // at its next progress callback. cancelled is not asked again once it has said yes.
    while (!finished.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (pump) pump();
        if (progress) progress(transfer.received.load(), transfer.total.load());
        if (!userStopped && cancelled && cancelled()) {
            userStopped = true;
            transfer.stop.store(true);
        }
    }
    // rc and body are plain variables written by the worker; they are read only after this join.
    worker.join();
    // A cancel that arrives after the last poll still counts, even if all bytes are there. It is
    // tested before rc because an aborted transfer also leaves an error in rc, which would be
    // reported as Failed.
    if (!userStopped && cancelled && cancelled()) userStopped = true;
    if (userStopped) return DownloadStatus::Cancelled;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Redirects are not followed, so a 301 or 302 answer counts as a failure like any other status
    // but 200.
    if (rc != CURLE_OK || status != 200) return DownloadStatus::Failed;
    // Reports the full size on both sides, so a display reaches its end even when the server sent
    // no length.
    if (progress) progress(static_cast<std::int64_t>(transfer.body.size()), static_cast<std::int64_t>(transfer.body.size()));
    out = std::move(transfer.body);
    return DownloadStatus::Done;
}

bool VerifySignature(const std::string& data, const std::string& signature, const std::string& publicKeyPem) {
    if (publicKeyPem.empty() || signature.empty()) return false;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())));
    if (!bio) return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx) return false;
    const int type = EVP_PKEY_base_id(key.get());
    // Ed25519 and Ed448 do their own hashing and must be given no digest; other key types verify
    // over SHA-256.
    const bool oneShot = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
    const EVP_MD* md = oneShot ? nullptr : EVP_sha256();
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key.get()) != 1) return false;
    const auto* sig = reinterpret_cast<const unsigned char*>(signature.data());
    const auto* msg = reinterpret_cast<const unsigned char*>(data.data());
    // Only 1 means a match. A wrong signature gives 0 and other errors may be negative, so a plain
    // truth test would accept some of them.
    return EVP_DigestVerify(ctx.get(), sig, signature.size(), msg, data.size()) == 1;
}

void LoadSettings(TORVO_BaseDataModule& db, Environment& env) {
    env.host = db.GetConfigValue(kHostSetting);
    env.publicKeyPem = db.GetConfigValue(kPublicKeySetting);
}

// An empty env.publicKeyPem makes VerifySignature return false, so without a configured key the
// run ends in SignatureRefused after both downloads.
Outcome RunUpdate(const UpdateQuery& query, Environment& env) {
    const std::string answerText = GetDownloadURL(env.host, query, env.pump, env.options);
    if (answerText.empty()) return Outcome::QueryFailed;
    const auto answer = Json::parse(answerText);
    if (!answer) return Outcome::QueryFailed;
    const Json* revisions = answer->find("revisions");
    // A missing revisions entry is treated like an empty one.
    if (!revisions || revisions->size() == 0) return Outcome::UpToDate;

    if (env.downloadStarting) env.downloadStarting();
    const std::string installerPath = answer->S("url_installer");
    if (installerPath.empty()) return Outcome::NoInstaller;
    const std::string url = TrimSlash(env.host) + kFilesPath + installerPath;

    std::string installer;
    DownloadStatus st = Download(url, installer, env.pump, env.progress, env.cancelled, env.options);
    if (st == DownloadStatus::Cancelled) return Outcome::Cancelled;
    if (st == DownloadStatus::Failed) return Outcome::DownloadFailed;
    std::string signature;
    // Passes no progress function, so a display does not start over for the small second file; a
    // cancel still works.
    st = Download(url + kSignatureSuffix, signature, env.pump, {}, env.cancelled, env.options);
    if (st == DownloadStatus::Cancelled) return Outcome::Cancelled;
    if (st == DownloadStatus::Failed) return Outcome::DownloadFailed;
    // Nothing is written, let alone started, for an installer whose
    // signature does not verify.
    if (!VerifySignature(installer, signature, env.publicKeyPem)) return Outcome::SignatureRefused;

    // A programDir ending in a slash would give the program folder itself here, not the folder
    // above it.
    const std::filesystem::path parent = env.programDir.parent_path();
    const std::filesystem::path installerFile = parent / kInstallerName;
    if (!WriteWhole(installerFile, installer)) return Outcome::DownloadFailed;
    std::error_code ec;
    // Adds the execute bits and keeps the others. The error code only prevents an exception; its
    // value is not looked at.
    std::filesystem::permissions(installerFile,
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add, ec);
    if (!WriteWhole(parent / kAnswerName, answerText + "\n")) return Outcome::DownloadFailed;
    const bool started = env.runFile ? env.runFile(installerFile) : RunFile(installerFile);
    if (!started) return Outcome::StartFailed;
    // Quits only once the installer has started, so after any failure the program keeps running
    // and can show the message.
    if (env.quit) env.quit();
    return Outcome::Started;
}

// Started has no message and falls through to the empty one at the end.
Message OutcomeMessage(Outcome outcome) {
    switch (outcome) {
        case Outcome::QueryFailed:
            return {"获取软件升级地址失败，请连接网络后重新升级！", "提示", false};
        case Outcome::UpToDate:
            return {"恭喜您，您的程序已经是最新版本，不需要更新了！", "提示", false};
        case Outcome::NoInstaller:
        case Outcome::DownloadFailed:
            return {"升级文件下载失败，请重试", "错误", true};
        case Outcome::Cancelled:
            return {"您取消了升级下载", "提示", false};
        case Outcome::SignatureRefused:
            return {"升级文件的签名校验失败，未运行升级程序！", "错误", true};
        case Outcome::StartFailed:
            return {"没有找到升级文件！", "错误", true};
        case Outcome::Started:
            break;
    }
    return {};
}

}  // namespace orvo::update
