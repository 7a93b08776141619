#pragma once

#include "core/json.h"
#include "features/catalog/product_list_query.h"

#include <functional>

class QWidget;

namespace orvanta::catalog {

struct ProductStatusCounts
{
    qint64 active = 0, draft = 0, archived = 0, total = 0;
};

// The filters of the product list's filter sheet: categories (when any are
// loaded), publication status with its counts, stock, and clearing them all
// while one is set. Choosing a chip (the selected one too) hands the new
// filters to `choose`.
QWidget* buildProductFilters(const ProductListFilters& filters, const ProductStatusCounts& counts,
                             const Json& categories, std::function<void(ProductListFilters)> choose);

} // namespace orvanta::catalog
