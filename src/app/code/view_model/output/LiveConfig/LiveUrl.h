#pragma once

#include <QString>

namespace live_url {

// The server URL alone when the key is empty, else server, "/" and key; nothing trimmed.
QString publishUrl(const QString& serverUrl, const QString& streamKey);

// For log lines: the last path segment (query included) of a URL with a path after its
// host replaced by "****"; other text unchanged.
QString masked(const QString& url);

// Elapsed milliseconds as "hh:mm:ss"; hours go on past 24.
QString elapsedText(quint64 ms);

}  // namespace live_url
