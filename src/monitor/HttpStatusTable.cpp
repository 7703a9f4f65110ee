#include "monitor/HttpStatusTable.h"

#include "monitor/MonitoredItem.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

struct StatusRow {
    long code;
    const char* text;
};

// Sorted by code.
constexpr std::array StatusRows {
    StatusRow { 100, " Informational: Continiue" },
    StatusRow { 101, " Informational: Switching Protocols" },
    StatusRow { 102, " Informational: Processing" },
    StatusRow { 200, " Success: OK" },
    StatusRow { 201, " Success: Created" },
    StatusRow { 202, " Success: Accepted" },
    StatusRow { 203, " Success: Non-Authoritative Information" },
    StatusRow { 204, " Success: No Content" },
    StatusRow { 205, " Success: Reset Content" },
    StatusRow { 206, " Success: Partial Content" },
    StatusRow { 207, " Success: Multi-Status" },
    StatusRow { 300, " Redirection: Multiple Choices" },
    StatusRow { 301, " Redirection: Moved Permanently" },
    StatusRow { 302, " Redirection: Found" },
    StatusRow { 303, " Redirection: See Other" },
    StatusRow { 304, " Redirection: Not Modified" },
    StatusRow { 305, " Redirection: Use Proxy (proxy redirect)" },
    StatusRow { 306, " Redirection: Switch Proxy (proxy redirect)" },
    StatusRow { 307, " Redirection: Temporary Redirect" },
    StatusRow { 400, " Client Error: Bad Request" },
    StatusRow { 401, " Client Error: Unauthorized" },
    StatusRow { 402, " Client Error: Payment Required" },
    StatusRow { 403, " Client Error: Forbidden" },
    StatusRow { 404, " Client Error: Not Found" },
    StatusRow { 405, " Client Error: Method Not Allowed" },
    StatusRow { 406, " Client Error: Not Acceptable" },
    StatusRow { 407, " Client Error: Proxy Authentication Required" },
    StatusRow { 408, " Client Error: Request Timeout" },
    StatusRow { 409, " Client Error: Conflict" },
    StatusRow { 410, " Client Error: Gone" },
    StatusRow { 411, " Client Error: Length Required" },
    StatusRow { 412, " Client Error: Precondition Failed" },
    StatusRow { 413, " Client Error: Request Entity Too Large" },
    StatusRow { 414, " Client Error: Request-URI Too Long" },
    StatusRow { 415, " Client Error: Unsupported Media Type" },
    StatusRow { 416, " Client Error: Requested Range Not Satisfiable" },
    StatusRow { 417, " Client Error: Expectation Failed" },
    StatusRow { 418, " Client Error: Im a Teapot" },
    StatusRow { 422, " Client Error: Unprocessable Entity" },
    StatusRow { 423, " Client Error: Locked" },
    StatusRow { 424, " Client Error: Failed Dependency" },
    StatusRow { 425, " Client Error: Unordered Collection" },
    StatusRow { 426, " Client Error: Upgrade Required" },
    StatusRow { 449, " Client Error: Retry With" },
    StatusRow { 450, " Client Error: Blocked by Windows Parental Controls" },
    StatusRow { 500, " Server Error: Internal Server Error" },
    StatusRow { 501, " Server Error: Not Implemented" },
    StatusRow { 502, " Server Error: Bad Gateway" },
    StatusRow { 503, " Server Error: Service Unavailable" },
    StatusRow { 504, " Server Error: Gateway Timeout" },
    StatusRow { 505, " Server Error: HTTP Version Not Supported" },
    StatusRow { 506, " Server Error: Variant Also Negotiates" },
    StatusRow { 507, " Server Error: Insufficient Storage" },
    StatusRow { 509, " Server Error: Bandwidth Limit Exceeded" },
    StatusRow { 510, " Server Error: Not Extended" },
};
static_assert(std::is_sorted(StatusRows.begin(), StatusRows.end(),
    [](const StatusRow& a, const StatusRow& b) { return a.code < b.code; }));

} // namespace

std::optional<HttpStatusVerdict> LookUpHttpStatus(long code)
{
    const auto row = std::lower_bound(std::begin(StatusRows), std::end(StatusRows), code,
        [](const StatusRow& r, long c) { return r.code < c; });
    if (row == std::end(StatusRows) || row->code != code)
        return std::nullopt;
    const QString text = QString::fromLatin1(row->text);
    if (code < 400)
        return HttpStatusVerdict { OutcomeOK, QStringLiteral("OK"), text };
    if (code < 500)
        return HttpStatusVerdict { OutcomeError, QStringLiteral("Error"), text };
    return HttpStatusVerdict { OutcomeFailure, QStringLiteral("Fail"), text };
}
