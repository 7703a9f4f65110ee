#include "fuzz/FuzzPeers.h"

#include "fuzz/FuzzEntries.h"
#include "monitor/HostList.h"
#include "monitor/HttpStatusTable.h"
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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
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
        // The deadline, shorter than the idle timer, is what ends an unfinished request,
        // and soon: every such input waits for it.
        m_server.SetIdleTimeout(std::chrono::seconds(3));
        m_server.SetHeaderDeadline(std::chrono::seconds(1));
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

// Waits until the socket has something to read (an answer or the close), through the
// signals that interrupt the wait: libFuzzer's timer rings every few seconds.
bool WaitReadable(int fd, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd watch { fd, POLLIN, 0 };
        const int ready = poll(&watch, 1, int(std::max<qint64>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR)
            return ready == 1;
    }
}

// Sends the request and reads what the server answers until it closes: after its answer
// to a request without keep-alive, or at the deadline for an unfinished request or the
// next one on a kept-alive connection. The server gets a few seconds more than its own
// deadlines to close. The client keeps its side open, as browsers do: the server takes a
// client that has ended its side for one that has left, and builds nothing for it.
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
        const ssize_t n
            = send(fd, request.data() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the server has closed: what it answered is still to be read
        sent += n;
    }
    QByteArray reply;
    char buffer[16384];
    for (;;) {
        FuzzCheck(
            WaitReadable(fd, std::chrono::seconds(6)), "the server answers or closes in time");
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

// A web server on loopback that answers every request with the bytes it is handed, then
// ends its side, as a server that answers and hangs up. The check's transfer connects to
// it, sends its request and reads the answer through libcurl exactly as it would from a
// real server. One thread serves every connection (a followed redirect opens more).
class AnsweringPeer {
public:
    AnsweringPeer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        FuzzCheck(m_listener >= 0, "a socket is available");
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        FuzzCheck(bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0
                && listen(m_listener, 64) == 0
                && getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0,
            "the peer listens on loopback");
        m_port = ntohs(address.sin_port);
        // It serves until the process ends.
        std::thread([this] { Serve(); }).detach();
    }

    int Port() const { return m_port; }

    // The answer to every request from now on.
    void SetAnswer(QByteArrayView answer)
    {
        const std::lock_guard lock(m_answerLock);
        m_answer = answer.toByteArray();
    }

private:
    struct Connection {
        int fd;
        QByteArray request;
        bool answered = false;
    };

    // The check sends a GET and its headers, nothing else.
    static bool RequestIsComplete(const QByteArray& request)
    {
        return request.contains("\r\n\r\n");
    }

    void Answer(Connection& connection)
    {
        QByteArray answer;
        {
            const std::lock_guard lock(m_answerLock);
            answer = m_answer;
        }
        for (qsizetype sent = 0; sent < answer.size();) {
            const ssize_t n = send(connection.fd, answer.constData() + sent,
                size_t(answer.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break; // the check has read enough and closed
            sent += n;
        }
        shutdown(connection.fd, SHUT_WR);
        connection.answered = true;
    }

    void Serve()
    {
        std::vector<Connection> connections;
        std::vector<pollfd> watched;
        char buffer[16384];
        for (;;) {
            watched.assign(1, pollfd { m_listener, POLLIN, 0 });
            for (const Connection& connection : connections)
                watched.push_back(pollfd { connection.fd, POLLIN, 0 });
            if (poll(watched.data(), nfds_t(watched.size()), -1) < 0)
                continue;
            // Read until the client closes: a peer that closed with the request unread
            // would reset the connection and the answer with it.
            for (size_t i = connections.size(); i-- > 0;) {
                if (watched[i + 1].revents == 0)
                    continue;
                Connection& connection = connections[i];
                const ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    close(connection.fd);
                    connections.erase(connections.begin() + qsizetype(i));
                    continue;
                }
                if (connection.answered)
                    continue;
                connection.request.append(buffer, n);
                if (RequestIsComplete(connection.request))
                    Answer(connection);
            }
            if ((watched[0].revents & POLLIN) != 0) {
                const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    connections.push_back(Connection { fd, {} });
            }
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_answerLock;
    QByteArray m_answer;
};

AnsweringPeer& HttpPeer()
{
    // Never destroyed: its thread serves until the process ends.
    static AnsweringPeer* const peer = new AnsweringPeer;
    return *peer;
}

// Every connection goes to the peer. Anything else would be a fault of this harness,
// sending fuzzed requests beyond loopback.
curl_socket_t OpenToPeerOnly(void*, curlsocktype, curl_sockaddr* address)
{
    const auto* target = reinterpret_cast<const sockaddr_in*>(&address->addr);
    FuzzCheck(address->family == AF_INET && target->sin_addr.s_addr == htonl(INADDR_LOOPBACK)
            && ntohs(target->sin_port) == HttpPeer().Port(),
        "the check connects to the loopback peer only");
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

} // namespace

void FuzzHttpAnswer(QByteArrayView input)
{
    AnsweringPeer& peer = HttpPeer();
    peer.SetAnswer(input);
    static const QByteArray connectToPeer = "::127.0.0.1:" + QByteArray::number(peer.Port());
    static curl_slist* const connectTo = curl_slist_append(nullptr, connectToPeer.constData());

    CheckFields fields;
    fields.CheckHost = QStringLiteral("http://fuzz.test/status");
    const CancelFlag cancel;
    HttpCheckTransfer transfer(fields, cancel);
    FuzzCheck(transfer.Handle() != nullptr, "libcurl gives a handle");
    CURL* const handle = transfer.Handle();
    // Every connection, redirects to any host or port included, goes to the peer by its
    // number, so that no name is looked up; no proxy from the environment stands between.
    curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connectTo);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, OpenToPeerOnly);
    // A redirect to https would have OpenSSL read the input as a server's hello, after
    // half a second spent loading the system's trust store: a library's parsing, at a
    // hundredth of the pace. Refused here, it ends in the same branch of the check.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    transfer.Finish(curl_easy_perform(handle));

    const CheckFields& result = transfer.Fields;
    FuzzCheck(result.CheckOutcome >= OutcomeNone && result.CheckOutcome <= OutcomeFailure,
        "the outcome is one of the four");
    FuzzCheck(result.CheckOutcome == OutcomeNone || !result.CheckResult.isEmpty(),
        "a verdict has a result text");
    // A bare final answer, a status line and the empty line, is classified by its code
    // whatever follows it.
    static const QRegularExpression bareAnswer(
        QStringLiteral("^HTTP/1\\.[01] ([2-5][0-9][0-9])(?: [ -~]*)?\r\n\r\n"));
    const QRegularExpressionMatch bare = bareAnswer.match(QString::fromLatin1(input.toByteArray()));
    if (bare.hasMatch()) {
        const std::optional<HttpStatusVerdict> verdict
            = LookUpHttpStatus(bare.captured(1).toLong());
        FuzzCheck(result.CheckOutcome == (verdict ? verdict->Outcome : OutcomeNone),
            "a bare answer is classified by its code");
    }
    static const QRegularExpression reason(QStringLiteral("^HTTP/1\\.1 ([0-9]+)"));
    const QRegularExpressionMatch status = reason.match(result.CheckReason);
    if (status.hasMatch()) {
        const int code = status.captured(1).toInt();
        FuzzCheck(code >= 100 && code <= 999, "the status code has three digits");
        FuzzCheck(result.CheckResult.contains(status.captured(1)), "the result names the code");
    }
}
