#pragma once

// Outside sites the product importer reads from the device, each played by a
// server of its own on a loopback port (a DevServer without sample data):
// a WooCommerce shop (Store API), a Shopfa shop (live search, product pages),
// a Masterkala-like shop whose search API sits under a prefix that only its
// helper script names, and Instagram's public web pages (profile data and
// post pages). Their pictures are served by the same server.

#include "dev_server.h"

namespace orvanta::devserver::sites {

void registerWooCommerceSite(DevServer& server);
void registerShopfaSite(DevServer& server);
void registerMasterkalaSite(DevServer& server);
// Pages: "sample_shop" (14 posts, one an album of 8, one without a
// shortcode), "private_page" (private), anything else: not found.
void registerInstagramWeb(DevServer& server);

// The backend's "/product-import/instagram/…" routes, on the local backend.
void registerInstagramImportRoutes(DevServer& server);

} // namespace orvanta::devserver::sites
