/*
 * Turns the product list's filters, order and page into the query pairs sent to the backend, and
 * gives the sort menu its orders and their labels. Both builders pass through addFilters, which
 * adds a pair only for a filter that is set, so an unset one is absent from the request instead of
 * empty. The list query starts with page, size and sort; the export query has none of these and
 * carries either ids or filters.
 */
#include "features/catalog/product_list_query.h"

namespace orvanta::catalog {

const QList<ProductSort>& productSorts()
{
    static const QList<ProductSort> sorts{ProductSort::newest,   ProductSort::oldest,    ProductSort::nameAsc,
                                          ProductSort::nameDesc, ProductSort::priceAsc, ProductSort::priceDesc,
                                          ProductSort::status};
    return sorts;
}

QString productSortValue(ProductSort sort)
{
    switch (sort) {
    case ProductSort::newest:
        return QStringLiteral("newest");
    case ProductSort::oldest:
        return QStringLiteral("oldest");
    case ProductSort::nameAsc:
        return QStringLiteral("name_asc");
    case ProductSort::nameDesc:
        return QStringLiteral("name_desc");
    case ProductSort::priceAsc:
        return QStringLiteral("price_asc");
    case ProductSort::priceDesc:
        return QStringLiteral("price_desc");
    case ProductSort::status:
        return QStringLiteral("status");
    }
    // Reached only by a value outside the enum, which then sorts like the default order.
    return QStringLiteral("newest");
}

QString productSortLabel(ProductSort sort)
{
    switch (sort) {
    case ProductSort::newest:
        return QStringLiteral("جدیدترین");
    case ProductSort::oldest:
        return QStringLiteral("قدیمی\u200cترین");
    case ProductSort::nameAsc:
        return QStringLiteral("نام (الف→ی)");
    case ProductSort::nameDesc:
        return QStringLiteral("نام (ی→الف)");
    case ProductSort::priceAsc:
        return QStringLiteral("ارزان\u200cترین");
    case ProductSort::priceDesc:
        return QStringLiteral("گران\u200cترین");
    case ProductSort::status:
        return QStringLiteral("وضعیت");
    }
    return {};
}

int ProductListFilters::activeCount() const
{
    // An optional counts by being set, not by its value: inStock holding false counts like true,
    // so a status plus "out of stock" gives 2. Search and sort are left out.
    return int(status.has_value()) + int(categoryId.has_value()) + int(inStock.has_value());
}

namespace {

// searchFirst only moves the "q" pair: the export sends it ahead of the filters, the list after
// them. A search of spaces alone is trimmed to nothing and sends no "q".
void addFilters(Query& query, const ProductListFilters& filters, bool searchFirst)
{
    const QString q = filters.query();
    if (searchFirst && !q.isEmpty())
        query.append({QStringLiteral("q"), q});
    if (filters.status)
        query.append({QStringLiteral("status"), *filters.status});
    if (filters.categoryId)
        query.append({QStringLiteral("category_id"), QString::number(*filters.categoryId)});
    // The outer test asks whether the filter is set, the inner one reads it; false is sent as
    // "false", not dropped.
    if (filters.inStock)
        query.append({QStringLiteral("in_stock"), *filters.inStock ? QStringLiteral("true") : QStringLiteral("false")});
    if (!searchFirst && !q.isEmpty())
        query.append({QStringLiteral("q"), q});
}

} // namespace

Query productListQuery(const ProductListFilters& filters, int page)
{
    Query query{{QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("per_page"), QString::number(productsPerPage)},
                {QStringLiteral("sort"), productSortValue(filters.sort)}};
    addFilters(query, filters, false);
    return query;
}

Query priceExportQuery(const ProductListFilters& filters, const QList<qint64>& selection, bool selectedOnly)
{
    Query query;
    // Asking for the selection while nothing is ticked falls through to the filters. With ids the
    // query returns early, so no search or filter narrows them.
    if (selectedOnly && !selection.isEmpty()) {
        QStringList ids;
        for (qint64 id : selection)
            ids.append(QString::number(id));
        query.append({QStringLiteral("product_ids"), ids.join(QLatin1Char(','))});
        return query;
    }
    addFilters(query, filters, true);
    return query;
}

} // namespace orvanta::catalog
