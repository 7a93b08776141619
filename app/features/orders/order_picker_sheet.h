#pragma once

#include "core/api/api_client.h"
#include "core/async/owned_task.h"
#include "core/json.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::orders {

// A form sheet that searches one of the store's lists: a search row, then a
// progress ring, an error with retry, an empty state or one row per item.
// Typing alone does not search: the search button and Enter do; an answer
// for an older search is dropped.
class OrderPickerSheet : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderPickerSheet)

public:
    struct Config
    {
        QString name;              // object names: name + "PickerSheet", "SearchField", "SearchButton", "Row"
        QString title;
        QString searchPlaceholder;
        QString path;              // "/customers"
        Query query;               // sent with every search
        QString emptyText;
        QString emptyIcon;
    };

    OwnedTask<> load();

    QLineEdit* searchField() const { return m_search; }
    bool isLoading() const;
    // Why the list could not be loaded; empty when it was (or is loading).
    QString error() const;
    const QList<Json>& items() const { return m_items; }
    // The rows on screen, in the list's order.
    QList<QWidget*> rows() const;

protected:
    OrderPickerSheet(SessionState& session, Config config, QWidget* parent);

    // Puts a button of the subclass between the field and the search button.
    void addSearchRowButton(QToolButton* button);
    // Called once at the end of the subclass's constructor: the first search.
    void start();
    void refresh();
    // One row for an item; its object name is set here.
    virtual QWidget* buildRow(const Json& item, QWidget* parent) = 0;

    // A search-row button of the sheet.
    static QToolButton* iconButton(const QString& objectName, const QString& icon, const QString& tooltip);

    SessionState& m_session;

private:
    void search();

    Config m_config;
    QLineEdit* m_search;
    QHBoxLayout* m_searchRow;
    QWidget* m_results;
    QVBoxLayout* m_resultsLayout;
    // Only the latest search's answer is shown.
    PageState* m_state;
    QList<Json> m_items;
};

// The list of a list answer: "data" when it is a list, the "data" of "data"
// when that is a paged object; only the items that are objects.
QList<Json> pickerListOf(const Json& answer);

} // namespace orvanta::orders
