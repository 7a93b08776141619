#pragma once

#include "core/json.h"

#include <QCoroTask>

#include <vector>

namespace orvanta {

// The answers of requests started together, in their order, once every one
// has settled: the first failure (an ApiException) is thrown only then, so
// no request is left running behind a page that already shows an error.
QCoro::Task<Json> allAnswers(std::vector<QCoro::Task<Json>> requests);

} // namespace orvanta
