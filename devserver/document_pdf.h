#pragma once

// Invoices and postal labels as PDF documents, a page per order, drawn the
// way the hosted service's renderer lays them out (roughly): the layout's page
// size, accent colour and shown items, the overrides in place of the order's
// own details.

#include "dev_server.h"

#include <optional>
#include <string>
#include <vector>

namespace orvanta::devserver {

enum class DocumentKind { invoice, label };

// One page: the order as stored and the details printed in place of its own.
struct DocumentPage
{
    Json order;
    std::string storeName;
    // Buyer or recipient; empty texts fall back to the order's.
    std::string name, phone, address, postal, tracking;
    // Seller or sender.
    std::string partyName, partyPhone, partyAddress, partyPostal;
};

// The PDF bytes, or nothing when there is no GUI application to draw with.
std::optional<std::string> renderDocument(DocumentKind kind, const Json& layout, const std::vector<DocumentPage>& pages);

} // namespace orvanta::devserver
