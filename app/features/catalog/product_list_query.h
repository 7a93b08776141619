#pragma once

#include "core/api/api_client.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta::catalog {

// Orders of the product list, in the sort menu's order.
enum class ProductSort { newest, oldest, nameAsc, nameDesc, priceAsc, priceDesc, status };

const QList<ProductSort>& productSorts();
// "newest", "price_asc" …: what "sort" carries.
QString productSortValue(ProductSort sort);
QString productSortLabel(ProductSort sort);

// What the product list asks for besides the page.
struct ProductListFilters
{
    std::optional<QString> status; // "active", "draft" or "archived"
    std::optional<qint64> categoryId;
    std::optional<bool> inStock;
    ProductSort sort = ProductSort::newest;
    // The field's text as typed; sent trimmed.
    QString search;

    // Status, category and stock count one each.
    int activeCount() const;
    bool hasFilter() const { return activeCount() > 0; }
    // The search with its spaces removed at both ends.
    QString query() const { return search.trimmed(); }
};

inline constexpr int productsPerPage = 20;

// GET "/products" for one page: page, per_page, sort, then the filters set
// and the trimmed search.
Query productListQuery(const ProductListFilters& filters, int page);

// GET "/products/prices/export": the selected ids alone ("12,7,30") when
// asked for the selection and there is one, else the search and filters;
// never a page or a sort.
Query priceExportQuery(const ProductListFilters& filters, const QList<qint64>& selection, bool selectedOnly);

} // namespace orvanta::catalog
