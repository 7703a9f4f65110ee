#pragma once

#include "config/AppSettings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

struct MHD_Daemon;
struct MHD_Connection;
class ReportPage;

inline const QString ReportServerName = QStringLiteral("Orvane Host Monitor");

// The report web server: a listening thread and one thread per connection. Every request
// rebuilds the report page; "/" and "/200.html" answer with it, any other path with 404.
// No request path ever reaches the file system: the only file it reads is the page just
// built. Request lines and headers are limited in size, and a client that sends nothing
// for a while is disconnected, so idle clients cannot hold the connection slots.
//
// Start and Stop belong to the window's thread. A request never waits for that thread, so
// Stop, which waits for the connection threads to end, cannot deadlock.
class ReportServer {
public:
    explicit ReportServer(ReportPage& page);
    ~ReportServer();

    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Settings for the next start. 0 (or less) connections means no limit; port 0 takes
    // any free port.
    void SetMaxConnections(int maxConnections) { m_next.MaxConnections = maxConnections; }
    void SetBindPort(int port) { m_next.BindPort = port; }
    void SetKeepAlive(bool keepAlive) { m_next.KeepAlive = keepAlive; }
    void SetIdleTimeout(std::chrono::seconds timeout) { m_next.IdleTimeout = timeout; }
    int BindPort() const { return m_next.BindPort; }

    // Listens on every local IPv4 address. Throws std::runtime_error when the port cannot
    // be bound (in use, not permitted, out of range); the server then stays idle.
    void Start();
    void Stop();
    bool IsListening() const { return m_daemon != nullptr; }
    // The port it listens on; with BindPort 0 the one the system chose. 0 while idle.
    int ListeningPort() const { return m_listeningPort; }

    // Answers one request; runs on the request's connection thread.
    int HandleRequest(MHD_Connection* connection, const char* url, const char* method);

private:
    struct Options {
        int MaxConnections = 0;
        int BindPort = 81;
        bool KeepAlive = false;
        std::chrono::seconds IdleTimeout { 20 };
    };

    // The page of a request, or nothing once a stop has begun.
    std::optional<QByteArray> BuildPageUnlessStopping();

    ReportPage& m_page;
    // Requests take turns here, so that those still waiting when a stop begins give up
    // instead of each building a page (half a second apiece) while the window waits.
    std::mutex m_buildTurn;
    std::atomic<bool> m_stopping { false };
    Options m_next;
    Options m_running; // written only while no connection thread runs
    MHD_Daemon* m_daemon = nullptr;
    int m_listeningPort = 0;
};

// Applies the WebServ settings: stops the server, sets it up and starts it when Active is
// on. Returns whether it listens; throws when it cannot start.
bool ApplyReportServerSettings(ReportServer& server, const AppSettings& settings);

// The settings dialog's Restart: stops the server, pauses, takes the given values and
// starts it whatever Active says. Throws when it cannot start; the server stays idle.
void RestartReportServer(ReportServer& server, int maxConnections, int bindPort, bool keepAlive,
    std::chrono::milliseconds pause = std::chrono::seconds(1));

// The local address of the page at the port the server is set to: what Test opens.
QString ReportServerTestUrl(const ReportServer& server);
