/*
 * Lists up to three products and judges by their count whether the sample products were made,
 * handing them back under "data" when they were.
 */
#include "core/catalog/demo_products.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"

#include <algorithm>

namespace orvanta {

QString demoProductsPath()
{
    return QStringLiteral("/products/seed-demo");
}

QCoro::Task<std::optional<Json>> findDemoProducts(ApiClient& api)
{
    GetOptions options;
    options.query = Query{{QStringLiteral("per_page"), QStringLiteral("3")}};
    const answer::ListPage page = answer::listPage(co_await api.get(QStringLiteral("/products"), std::move(options)));
    // A missing total counts as 0, so three listed items still make 3.
    const qint64 count = std::max<qint64>(page.total.value_or(0), qint64(page.items.size()));
    if (count == 0)
        co_return std::nullopt;
    if (count < 3)
        answer::cannotTell();
    co_return Json{{"data", page.items}};
}

} // namespace orvanta
