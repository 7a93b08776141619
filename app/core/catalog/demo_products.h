#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orvanta {

class ApiClient;

// The request that makes a store's three sample products.
QString demoProductsPath();

// The sample products read back after the request's answer was lost: both
// places that offer them do so only to a store without products, and the
// request makes three, so three or more now are theirs. Nothing when there
// is none; fewer (one made by hand meanwhile) cannot tell; an ApiException
// when the products cannot be read.
QCoro::Task<std::optional<Json>> findDemoProducts(ApiClient& api);

} // namespace orvanta
