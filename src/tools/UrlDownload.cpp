#include "tools/UrlDownload.h"

#include "common/CurlInit.h"
#include "common/ExtraCaFile.h"
#include "tools/CommonTools.h"

#include <curl/curl.h>

#include <memory>

namespace {

constexpr qsizetype BlockSize = 1024;

ExtraCaFile downloadExtraCa;

CURL* NewHandle()
{
    EnsureCurlInitialised();
    return curl_easy_init();
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One transfer with the settings both kinds of download share.
class Transfer {
public:
    Transfer(const QString& url, const QByteArray& agent, long connectSeconds)
        : m_curl(NewHandle())
        , m_url(url.toUtf8())
        , m_agent(agent)
        , m_caFile(downloadExtraCa.Path())
    {
        if (!m_curl)
            return;
        m_headers.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
        m_headers.reset(curl_slist_append(m_headers.release(), "Pragma: no-cache"));
        CURL* const h = m_curl.get();
        curl_easy_setopt(h, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(h, CURLOPT_USERAGENT, m_agent.constData());
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headers.get());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectSeconds);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_errorText);
        if (!m_caFile.isEmpty())
            curl_easy_setopt(h, CURLOPT_CAINFO, m_caFile.constData());
    }

    CURL* Handle() const { return m_curl.get(); }

    // The transfer's result, with libcurl's words for a failure.
    CURLcode Perform(QString* error)
    {
        if (!m_curl) {
            if (error)
                *error = QStringLiteral("libcurl could not start");
            return CURLE_FAILED_INIT;
        }
        const CURLcode code = curl_easy_perform(m_curl.get());
        if (code != CURLE_OK && error)
            *error = QString::fromUtf8(m_errorText[0] ? m_errorText : curl_easy_strerror(code));
        return code;
    }

    long Status() const
    {
        long status = 0;
        if (m_curl)
            curl_easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

private:
    std::unique_ptr<CURL, CurlDeleter> m_curl;
    std::unique_ptr<curl_slist, SlistDeleter> m_headers;
    QByteArray m_url;
    QByteArray m_agent;
    QByteArray m_caFile;
    char m_errorText[CURL_ERROR_SIZE] = {};
};

size_t AppendBody(char* data, size_t size, size_t count, void* userData)
{
    static_cast<QByteArray*>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

QByteArray CutBlocksAtZeroBytes(const QByteArray& body)
{
    QByteArray text;
    text.reserve(body.size());
    for (qsizetype start = 0; start < body.size(); start += BlockSize) {
        const QByteArray block = body.mid(start, BlockSize);
        const qsizetype zero = block.indexOf('\0');
        text += zero < 0 ? block : block.left(zero);
    }
    return text;
}

struct FileTarget {
    QIODevice* file;
    const DownloadProgress* progress;
    bool writeFailed = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* userData)
{
    auto* target = static_cast<FileTarget*>(userData);
    const qint64 length = qint64(size * count);
    if (target->file->write(data, length) != length) {
        target->writeFailed = true;
        return 0;
    }
    return size * count;
}

int ReportProgress(void* userData, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    const auto* target = static_cast<FileTarget*>(userData);
    return (*target->progress)(qint64(received), qint64(total)) ? 0 : 1;
}

} // namespace

void SetDownloadExtraCaFile(const QString& path)
{
    downloadExtraCa.Set(path);
}

TextDownload DownloadURL_NOCache(
    const QString& url, const QByteArray& agent, const DownloadLimits& limits)
{
    Transfer transfer(WebAddress(url), agent, limits.ConnectSeconds);
    QByteArray body;
    if (CURL* const h = transfer.Handle()) {
        curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.TotalSeconds);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    }
    transfer.Perform(nullptr);
    // An answer that began and then broke off still counts as opened, with what came.
    if (transfer.Status() == 0)
        return {};
    return { true, CutBlocksAtZeroBytes(body) };
}

bool DownloadTo(QIODevice& target, const QString& url, const QByteArray& agent,
    const DownloadProgress& progress, QString* error, const FileDownloadLimits& limits)
{
    Transfer transfer(WebAddress(url), agent, limits.ConnectSeconds);
    FileTarget sink { &target, &progress };
    if (CURL* const h = transfer.Handle()) {
        curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.LowSpeedBytes);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.LowSpeedSeconds);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, ReportProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink);
    }
    if (transfer.Perform(error) != CURLE_OK) {
        if (sink.writeFailed && error)
            *error = target.errorString();
        return false;
    }
    return true;
}
