#include "fuzz/FuzzPeers.h"

#include "fuzz/FuzzEntries.h"
#include "monitor/HostList.h"
#include "monitor/HttpTester.h"
#include "report/ReportPage.h"
#include "report/ReportProbes.h"
#include "report/ReportServer.h"
#include "tools/ConnectionsTable.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

class FixedAnswers : public ReportProbes {
public:
    QString MyIP() override { return QStringLiteral("127.0.0.1"); }
    QString CurrentUser() override { return QStringLiteral("fuzz@localhost"); }
    HardwareFigures Hardware() override { return {}; }
};

// One report server for the whole run, on a port of its own on loopback, with two items
// (one with characters the page and the metrics must escape) and the metrics on.
class ReportPeer {
public:
    ReportPeer()
        : m_page(m_hosts, m_connections, m_probes)
        , m_server(m_page)
    {
        MonitoredItem plain;
        plain.Description = QStringLiteral("web");
        plain.Host = QStringLiteral("127.0.0.1");
        m_hosts.Append(plain);
        MonitoredItem marked;
        marked.Description = QStringLiteral("<b>\"quoted\"\\</b>");
        marked.Host = QStringLiteral("a&b");
        m_hosts.Append(marked);
        m_server.SetBindPort(0);
        m_server.SetKeepAlive(true);
        m_server.SetMetrics(true);
        m_server.SetIdleTimeout(std::chrono::seconds(2));
        m_server.SetHeaderDeadline(std::chrono::seconds(2));
        m_server.Start();
    }

    int Port() const { return m_server.ListeningPort(); }

private:
    HostList m_hosts;
    ConnectionsTable m_connections;
    FixedAnswers m_probes;
    ReportPage m_page;
    ReportServer m_server;
};

// Sends the request, ends the client's side, and reads what the server answers until it
// closes. The server gets a few seconds more than its own deadlines to close.
QByteArray Exchange(int port, QByteArrayView request)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FuzzCheck(fd >= 0, "a socket is available");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    FuzzCheck(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
        "the server accepts a connection");
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = send(fd, request.data() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server has closed: what it answered is still to be read
        sent += n;
    }
    shutdown(fd, SHUT_WR);
    QByteArray reply;
    char buffer[16384];
    pollfd watch { fd, POLLIN, 0 };
    for (;;) {
        FuzzCheck(poll(&watch, 1, 10000) == 1, "the server answers or closes in time");
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, n);
    }
    close(fd);
    return reply;
}

} // namespace

void FuzzReportRequest(QByteArrayView input)
{
    static ReportPeer peer;
    static const QByteArray folder = qgetenv("ORVANE_HOME");
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.[01] [1-5][0-9][0-9] "));
    const QByteArray reply = Exchange(peer.Port(), input);
    if (!reply.isEmpty()) {
        FuzzCheck(statusLine.match(QString::fromLatin1(reply.left(16))).hasMatch(),
            "an answer starts with a status line");
    }
    FuzzCheck(!reply.contains(folder), "no answer names the program folder");

    // Whatever came before, the next plain request is served.
    static unsigned inputs = 0;
    if (++inputs % 64 == 0) {
        const QByteArray page = Exchange(peer.Port(), "GET / HTTP/1.0\r\n\r\n");
        FuzzCheck(page.startsWith("HTTP/1.0 200 ") || page.startsWith("HTTP/1.1 200 "),
            "the server still serves the page");
    }
}

namespace {

// Every connection the check opens is one end of a socket pair whose other end has
// already sent the input and closed its side, as a server that answers and hangs up.
struct ServedAnswer {
    QByteArrayView bytes;
    std::vector<int> peerEnds;
};

curl_socket_t OpenAnsweredSocket(void* data, curlsocktype, curl_sockaddr*)
{
    auto* served = static_cast<ServedAnswer*>(data);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return CURL_SOCKET_BAD;
    // The socket's buffer holds far more than an input; what does not fit is cut off, as
    // a server that hangs up early.
    (void)send(ends[1], served->bytes.data(), size_t(served->bytes.size()),
        MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(ends[1], SHUT_WR);
    served->peerEnds.push_back(ends[1]);
    return ends[0];
}

int AlreadyConnected(void*, curl_socket_t, curlsocktype)
{
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

} // namespace

void FuzzHttpAnswer(QByteArrayView input)
{
    CheckFields fields;
    fields.CheckHost = QStringLiteral("http://fuzz.test/status");
    const CancelFlag cancel;
    HttpCheckTransfer transfer(fields, cancel);
    FuzzCheck(transfer.Handle() != nullptr, "libcurl gives a handle");
    ServedAnswer served { input, {} };
    CURL* const handle = transfer.Handle();
    // Every request, redirects included, goes to a numeric proxy, so that no name is
    // looked up and every connection is one of the socket pairs.
    curl_easy_setopt(handle, CURLOPT_PROXY, "http://127.0.0.1:9");
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, OpenAnsweredSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &served);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, AlreadyConnected);
    transfer.Finish(curl_easy_perform(handle));
    for (const int end : served.peerEnds)
        close(end);

    const CheckFields& result = transfer.Fields;
    FuzzCheck(result.CheckOutcome >= OutcomeNone && result.CheckOutcome <= OutcomeFailure,
        "the outcome is one of the four");
    FuzzCheck(result.CheckOutcome == OutcomeNone || !result.CheckResult.isEmpty(),
        "a verdict has a result text");
    static const QRegularExpression reason(QStringLiteral("^HTTP/1\\.1 ([0-9]+)"));
    const QRegularExpressionMatch status = reason.match(result.CheckReason);
    if (status.hasMatch()) {
        const int code = status.captured(1).toInt();
        FuzzCheck(code >= 100 && code <= 999, "the status code has three digits");
        FuzzCheck(result.CheckResult.contains(status.captured(1)), "the result names the code");
    }
}
