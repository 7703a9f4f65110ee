#pragma once

// Makes libcurl's process-wide set-up once, whichever thread asks first. Every user of
// libcurl calls it before its first handle: curl_easy_init would otherwise make that set-up
// itself, which is not safe while other threads use libcurl.
void EnsureCurlInitialised();
