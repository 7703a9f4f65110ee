#pragma once

#include "monitor/MonitoredItem.h"

#include <memory>

class MonitorRuntime;

// One name look-up for one item, in the runtime's look-up pool (a few threads, however
// many items): looks up the DNS name of the item's Host, then hands it to the window's
// thread, which shows it as the item's Description when the item asks for that
// (ResolveName 1), monitoring has not been stopped and the item still exists.
class TNamesThread {
public:
    // host is the item's Host as the look-up is made; item is the item to update.
    static void Start(
        const std::shared_ptr<MonitorRuntime>& runtime, const QString& host, ItemId item);
};
