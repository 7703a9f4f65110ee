#include "report/ReportServer.h"

#include "report/ReportPage.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

// Room for the request line and headers; a request beyond it is refused by the library.
constexpr unsigned RequestMemoryLimit = 16 * 1024;

bool IsHandledMethod(const char* method)
{
    return std::strcmp(method, MHD_HTTP_METHOD_GET) == 0
        || std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0
        || std::strcmp(method, MHD_HTTP_METHOD_POST) == 0;
}

bool AsksForKeepAlive(MHD_Connection* connection)
{
    const char* value
        = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONNECTION);
    return value != nullptr
        && QLatin1String(value).compare(QLatin1String("keep-alive"), Qt::CaseInsensitive) == 0;
}

QString NotFoundText(const char* url)
{
    return QStringLiteral("The requested URL %1 was not found on this server.")
        .arg(QString::fromUtf8(url).toHtmlEscaped());
}

MHD_Result Answer(void* server, MHD_Connection* connection, const char* url, const char* method,
    const char* /*version*/, const char* /*uploadData*/, size_t* uploadSize, void** requestState)
{
    // The first call only announces the request; a body that follows is read and dropped
    // piece by piece, and the answer goes out once the request is complete.
    static int started = 0;
    if (*requestState == nullptr) {
        *requestState = &started;
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    return MHD_Result(static_cast<ReportServer*>(server)->HandleRequest(connection, url, method));
}

// Our own listening socket, so that a port that cannot be bound comes back with its reason.
int OpenListeningSocket(int port)
{
    // A port beyond 16 bits would silently wrap onto another one.
    if (port < 0 || port > 65535)
        throw std::runtime_error(QStringLiteral("Could not bind socket. Port %1 is out of range.")
                                     .arg(port)
                                     .toStdString());
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(QStringLiteral("Could not create socket. %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        close(fd);
        throw std::runtime_error(QStringLiteral("Could not bind socket on port %1. %2")
                                     .arg(port)
                                     .arg(QString::fromLocal8Bit(std::strerror(error)))
                                     .toStdString());
    }
    return fd;
}

} // namespace

ReportServer::ReportServer(ReportPage& page)
    : m_page(page)
{
}

ReportServer::~ReportServer()
{
    Stop();
}

void ReportServer::Start()
{
    Stop();
    m_running = m_next;
    const int fd = OpenListeningSocket(m_running.BindPort);
    sockaddr_in bound {};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);

    const unsigned limit = m_running.MaxConnections > 0 ? unsigned(m_running.MaxConnections)
                                                        : std::numeric_limits<int>::max();
    m_daemon = MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD
            | MHD_USE_POLL | MHD_USE_ITC,
        0, nullptr, nullptr, &Answer, this, MHD_OPTION_LISTEN_SOCKET, fd,
        MHD_OPTION_CONNECTION_LIMIT, limit, MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(m_running.IdleTimeout.count()), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        size_t(RequestMemoryLimit), MHD_OPTION_END);
    if (m_daemon == nullptr) {
        close(fd);
        throw std::runtime_error("Could not start the report server.");
    }
    m_listeningPort = ntohs(bound.sin_port);
}

void ReportServer::Stop()
{
    if (m_daemon == nullptr)
        return;
    m_stopping = true;
    MHD_stop_daemon(m_daemon); // closes the listening socket, joins the connection threads
    m_stopping = false;
    m_daemon = nullptr;
    m_listeningPort = 0;
}

int ReportServer::HandleRequest(MHD_Connection* connection, const char* url, const char* method)
{
    unsigned status = MHD_HTTP_OK;
    QByteArray body;
    if (!IsHandledMethod(method)) {
        status = MHD_HTTP_METHOD_NOT_ALLOWED;
    } else {
        try {
            std::optional<QByteArray> page = BuildPageUnlessStopping();
            if (!page)
                return MHD_NO;
            body = std::move(*page);
            const QLatin1String path(url);
            if (path != QLatin1String("/") && path != QLatin1String("/200.html")) {
                status = MHD_HTTP_NOT_FOUND;
                body = NotFoundText(url).toUtf8();
            }
        } catch (const std::exception& error) {
            status = MHD_HTTP_INTERNAL_SERVER_ERROR;
            body = QString::fromUtf8(error.what()).toHtmlEscaped().toUtf8();
        }
    }

    MHD_Response* response
        = MHD_create_response_from_buffer(size_t(body.size()), body.data(), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr)
        return MHD_NO;
    MHD_add_response_header(
        response, MHD_HTTP_HEADER_SERVER, ReportServerName.toLatin1().constData());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html");
    if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD, POST");
    // libmicrohttpd drops a Connection header of ours that asks to keep the connection
    // (that is its own default) and writes the token as "Keep-Alive" through this option;
    // HTTP reads the token without regard to case.
    if (m_running.KeepAlive && AsksForKeepAlive(connection))
        MHD_set_response_options(response, MHD_RF_SEND_KEEP_ALIVE_HEADER, MHD_RO_END);
    else
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

std::optional<QByteArray> ReportServer::BuildPageUnlessStopping()
{
    const std::lock_guard turn(m_buildTurn);
    if (m_stopping)
        return std::nullopt;
    return m_page.BuildReportPage();
}

bool ApplyReportServerSettings(ReportServer& server, const AppSettings& settings)
{
    server.Stop();
    server.SetMaxConnections(settings.MaxConnections);
    server.SetBindPort(settings.BindPort);
    server.SetKeepAlive(settings.KeepAlive);
    if (settings.Active)
        server.Start();
    return server.IsListening();
}

void RestartReportServer(ReportServer& server, int maxConnections, int bindPort, bool keepAlive,
    std::chrono::milliseconds pause)
{
    server.Stop();
    std::this_thread::sleep_for(pause);
    server.SetMaxConnections(maxConnections);
    server.SetBindPort(bindPort);
    server.SetKeepAlive(keepAlive);
    server.Start();
}

QString ReportServerTestUrl(const ReportServer& server)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server.BindPort());
}
