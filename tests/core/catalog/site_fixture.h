#pragma once

#include "import_fixture.h"
#include "shop_sites.h"

#include <memory>
#include <string>

namespace orvanta::test {

// A shop site (or Instagram's public pages) played on a loopback port of its own.
inline std::unique_ptr<devserver::DevServer> startSite(void (*registerSite)(devserver::DevServer&))
{
    auto site = std::make_unique<devserver::DevServer>(devserver::DevServer::Options{.seed = false});
    registerSite(*site);
    site->start();
    return site;
}

inline QString siteAddress(const devserver::DevServer& site)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(site.port());
}

// The requests a site received to one path (as the site routes it: without "/api").
inline int requestsTo(const devserver::DevServer& site, const std::string& path)
{
    return int(site.requestsTo(path).size());
}

} // namespace orvanta::test
