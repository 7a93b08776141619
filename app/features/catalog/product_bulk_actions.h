#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QObject>
#include <QString>

#include <optional>

class QMenu;

namespace orvanta::catalog {

class ProductsPage;

// What the product list does to one product from its card's menu and to
// the selection from the selection bar: status, archive and delete
// (answered at once) and the price change (queued; the list waits for the
// job). Each runs under the list's bulk-busy flag and does nothing while
// another one holds it. The list owns it: the job's poll stops with the list.
class ProductBulkActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductBulkActions)

public:
    explicit ProductBulkActions(ProductsPage& page);

    // The card's menu: channel post (when the composer is there), active,
    // draft, archive, delete.
    void fillQuickActions(QMenu& menu, const Json& product);
    OwnedTask<> quickAction(Json product, QString action);

    OwnedTask<> setStatus(QString status);
    OwnedTask<> archiveSelected();
    OwnedTask<> deleteSelected();
    OwnedTask<> changePrices();

    // The confirmation of "/products/bulk" for the selection and its report.
    OwnedTask<> bulkAction(QString action, QString message, QString confirmLabel, QString title,
                           std::optional<QString> status = std::nullopt);

    // The report of a bulk answer's "data": "۳ موفق، ۱ ناموفق. (…)" or "۳ محصول انجام شد.".
    static QString bulkReport(const Json& answer);

private:
    OwnedTask<bool> confirm(const QString& title, const QString& message, const QString& confirmLabel);
    OwnedTask<> openChannelPost(qint64 productId);
    void snack(const QString& text, std::chrono::milliseconds duration, bool replace = false);

    ProductsPage& m_page;
};

} // namespace orvanta::catalog
