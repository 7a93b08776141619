#include "core/catalog/demo_products.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"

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
    if (page.items.empty())
        co_return std::nullopt;
    co_return Json{{"data", page.items}};
}

} // namespace orvanta
