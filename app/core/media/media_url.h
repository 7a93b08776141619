#pragma once

#include <QString>

#include <optional>

namespace orvanta {

// Turns a stored media reference (a full URL, a path on the API host, a bare
// host and path, or a link recorded against a local backend) into an absolute
// URL on the API origin that is active now, so images survive a failover.
// Nothing, blank text or text that does not parse as a URL gives "".
QString resolveMediaUrl(const std::optional<QString>& reference);

} // namespace orvanta
