#pragma once

// The program starts its socket layer once, at start-up, and keeps the result. Linux
// sockets need no start, but a write to a connection its peer has closed raises SIGPIPE,
// which would end the whole program; starting the layer turns that signal off. When the
// start failed, the Ping, TCP and UDP checks report Error without trying.
//
// Returns 0 or the system error code of the failed start, which is also kept.
int StartSocketLayer();

// 0 unless the start failed (also before any start, so headless use needs none).
int SocketLayerStartError();

// Keeps errorCode as the start's result; tests use it to stand for a failed start.
void RecordSocketLayerStart(int errorCode);

// EMFILE or ENFILE when the process (or the system) has no descriptor left for one more
// socket; 0 otherwise. Checks ask first where the library they use would hide the reason.
int DescriptorShortage();

// Whether an errno value means that no descriptor was to be had.
bool IsDescriptorShortage(long error);
