#pragma once

#include "core/json.h"
#include "features/orders/order_line_draft.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace orvanta {

class SessionState;

// Searches the store's active products; tapping one loads its variants and
// closes with a line for its only active variant, or for the one chosen in
// a dialog when there are several. The scan button finds a variant by its
// barcode instead.
class ProductPickerSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductPickerSheet)

public:
    explicit ProductPickerSheet(SessionState& session, QWidget* parent = nullptr);

    // Completes with the line to add, or nothing.
    static QCoro::Task<std::optional<OrderLineDraft>> pick(QWidget* context, SessionState& session);

    QCoro::Task<> load();
    QCoro::Task<> pickProduct(Json product);
    QCoro::Task<> scanBarcode();

    QLineEdit* searchField() const { return m_search; }
    bool isLoading() const { return m_loading; }
    const QString& error() const { return m_error; }
    const QList<Json>& items() const { return m_items; }
    std::optional<qint64> pickingProductId() const { return m_pickingProductId; }
    QList<QWidget*> rows() const;

private:
    void refresh();
    void finish(const OrderLineDraft& line);

    SessionState& m_session;
    QLineEdit* m_search;
    QWidget* m_results;
    QVBoxLayout* m_resultsLayout;
    bool m_loading = true;
    QString m_error;
    QList<Json> m_items;
    std::optional<qint64> m_pickingProductId;
    quint64 m_generation = 0;
};

} // namespace orvanta
