#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace orvanta {

class SessionState;

// Searches the store's customers and closes with the one tapped. Typing alone
// does not search: the search button and Enter do.
class CustomerPickerSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerPickerSheet)

public:
    explicit CustomerPickerSheet(SessionState& session, QWidget* parent = nullptr);

    // Completes with the chosen customer as received, or nothing.
    static QCoro::Task<std::optional<Json>> pick(QWidget* context, SessionState& session);

    QCoro::Task<> load();

    QLineEdit* searchField() const { return m_search; }
    bool isLoading() const { return m_loading; }
    const QString& error() const { return m_error; }
    const QList<Json>& items() const { return m_items; }
    // The rows on screen, in the list's order.
    QList<QWidget*> rows() const;

private:
    void refresh();

    SessionState& m_session;
    QLineEdit* m_search;
    QWidget* m_results;
    QVBoxLayout* m_resultsLayout;
    bool m_loading = true;
    QString m_error;
    QList<Json> m_items;
    quint64 m_generation = 0;
};

// The list of a list answer: "data" when it is a list, the "data" of "data"
// when that is a paged object; only the items that are objects.
QList<Json> pickerListOf(const Json& answer);

} // namespace orvanta
