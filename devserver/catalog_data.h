#pragma once

// The catalog's records as the product list, the bulk tools and the price
// sheets read and change them. Call with server.mutex() held.

#include "seed_routes.h"

#include <optional>
#include <string>
#include <vector>

namespace orvanta::devserver::catalog {

// Owners, admins and staff change the catalog.
bool canWrite(const std::string& role);
// inStore, then 403 for a role that may not change the catalog.
Caller catalogWriter(DevServer& server, const RecordedRequest& request);

Json& products(DevServer& server);
// POST /products as the editor sends it: the caller's store, the body's product.
Reply createProductFor(DevServer& server, const RecordedRequest& request);
Json* findProduct(DevServer& server, long long storeId, long long id);
// The product of the store holding the variant, and the variant.
std::pair<Json*, Json*> findVariant(DevServer& server, long long storeId, long long variantId);

bool variantActive(const Json& variant);
// Stock on hand over every warehouse (the label sheet's count).
long long onHandOf(const Json& variant);
long long availableOf(const Json& variant);
bool inStock(const Json& product);

// The product as the list shows it; no "min_price"/"max_price" when no
// active variant has a price.
Json listItem(const Json& product);

// The products of a list query ("q", "status", "category_id", "in_stock",
// "type"; "sort" of the seven orders, reverse insertion without one).
// Empty when the query is fine, else the 422 answer.
struct ListQuery
{
    std::string q;
    std::string status;
    std::string type;
    std::optional<long long> categoryId;
    std::optional<bool> inStock;
    std::string sort;
    std::optional<std::vector<long long>> productIds;
};
std::optional<Reply> readListQuery(const RecordedRequest& request, ListQuery& query);
std::vector<const Json*> matching(DevServer& server, long long storeId, const ListQuery& query);

// Whether an order of the store holds one of the product's variants.
bool inAnOrder(DevServer& server, long long storeId, const Json& product);

// Persian and Arabic-Indic digits as ASCII, lower case.
std::string asciiDigits(const std::string& text);

// The check digit makes it a valid EAN-13.
bool isEan13(const std::string& code);
// A new EAN-13 in the store's in-house range that no variant uses.
std::string newEan13(DevServer& server);

// The store pushes prices on to its WordPress site.
bool pushesPrices(const Json& store);

} // namespace orvanta::devserver::catalog
