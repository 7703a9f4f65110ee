#pragma once

#include "platform/KernelRoutes.h"

#include <memory>

class MonitorRuntime;

// What one look at the uplink found: the routing table it was judged from, the default
// gateway (0 when the default route has none, or there is no default route), and whether
// the uplink works.
struct UplinkVerdict {
    QList<KernelRoute> Routes;
    quint32 Gateway = 0;
    bool Up = true;
};

// Looks at the uplink from the calling thread, in its network namespace: reads the
// routing table, and when its default route goes through a gateway on a link that is up,
// sends that gateway one echo through the runtime's echo engine with the checks' TTL,
// request size and time-out (at most one scheduler tick, so a verdict is in before the
// next pass). No default route or a link that is down is a verdict at once; so is a
// default route without a gateway (a point-to-point link that is up), and the want of an
// echo socket, which leaves alarms as they are (up). The verdict reaches the owner's
// ApplyUplinkVerdict on the window's thread, in turn with the outcomes; it counts as live
// work until then, and is dropped when the runtime closes first.
void StartUplinkProbe(const std::shared_ptr<MonitorRuntime>& runtime);
