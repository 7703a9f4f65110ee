#include "monitor/HttpTester.h"

#include "common/CurlInit.h"
#include "common/ElapsedText.h"
#include "monitor/HttpStatusTable.h"

#include <QElapsedTimer>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

const char UserAgent[] = "InetURL:/1.1";

// libcurl waits without limit by default; a server that accepts but never answers would
// then keep its check, and a thread, forever. These are the system HTTP client's usual
// limits.
constexpr long ConnectTimeoutSeconds = 60;
constexpr long StalledSeconds = 30;
constexpr long MaxRedirects = 30;

std::mutex extraCaLock;
QByteArray extraCaFile;

QByteArray ExtraCaFile()
{
    const std::lock_guard lock(extraCaLock);
    return extraCaFile;
}

struct Transfer {
    CURL* handle;
    const CancelFlag& cancel;
    // Set when the final answer's headers are complete: its status is all a check needs,
    // so the transfer ends there. Waiting for a body that comes late or never would turn
    // an answered request into a time-out.
    bool statusKnown = false;
    // Whether the header block being read names a Location.
    bool locationSeen = false;
};

// Called for every header line; an empty line ends a block of headers. Interim answers
// (100 Continue) and redirects that will be followed have blocks of their own before the
// final one.
size_t StopAtFinalHeaders(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t length = size * count;
    if (length >= 9 && qstrnicmp(data, "Location:", 9) == 0)
        transfer->locationSeen = true;
    if (length > 2 || (length > 0 && data[0] != '\r' && data[0] != '\n'))
        return length;
    long status = 0;
    curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
    const bool interim = status < 200;
    const bool redirected = status >= 300 && status < 400 && transfer->locationSeen;
    transfer->locationSeen = false;
    if (interim || redirected)
        return length;
    transfer->statusKnown = true;
    return 0;
}

// Reached only by the body of an answer the headers did not end (a redirect that was
// not followed after all).
size_t StopAtBody(char*, size_t, size_t, void* userData)
{
    static_cast<Transfer*>(userData)->statusKnown = true;
    return 0;
}

int StopWhenAsked(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(userData)->cancel.IsCancelled() ? 1 : 0;
}

QString UrlOf(const QString& host)
{
    if (host.contains(QLatin1String("://")))
        return host;
    return QStringLiteral("http://") + host;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

void SetHttpsExtraCaFile(const QString& path)
{
    const std::lock_guard lock(extraCaLock);
    extraCaFile = path.toLocal8Bit();
}

void TestHttp(CheckFields& fields, const CancelFlag& cancel)
{
    fields.CheckMethodLabel = QStringLiteral("HTTP");
    fields.CheckHost = UrlOf(fields.CheckHost);

    EnsureCurlInitialised();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return;
    std::unique_ptr<curl_slist, SlistDeleter> headers(
        curl_slist_append(nullptr, "Cache-Control: no-cache"));
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));

    Transfer transfer { curl.get(), cancel };
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = fields.CheckHost.toUtf8();
    const QByteArray caFile = ExtraCaFile();
    CURL* const h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // Only web addresses are checked; a file:// or other scheme must not reach local files
    // or other services.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, StalledSeconds);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // A proxy's answer to CONNECT is not the site's.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, StopAtFinalHeaders);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, StopAtBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, StopWhenAsked);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());

    QElapsedTimer clock;
    clock.start();
    const CURLcode code = curl_easy_perform(h);
    const qint64 elapsed = clock.elapsed();

    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.statusKnown)) {
        fields.CheckResult = QStringLiteral("Error");
        fields.CheckReason = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        fields.CheckOutcome = OutcomeError;
        return;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    const std::optional<HttpStatusVerdict> verdict = LookUpHttpStatus(status);
    if (!verdict)
        return;
    const QString codeText = QString::number(status);
    fields.CheckResult = verdict->ResultWord + u' ' + codeText + ElapsedText(elapsed);
    fields.CheckReason = QStringLiteral("HTTP/1.1 ") + codeText + verdict->Text;
    fields.CheckOutcome = verdict->Outcome;
}
