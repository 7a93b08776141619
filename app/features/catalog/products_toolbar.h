#pragma once

#include "core/widgets/search_field.h"
#include "features/catalog/product_list_query.h"

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QToolButton;

namespace orvanta {
class AppFilterButton;
} // namespace orvanta

namespace orvanta::catalog {

// The product list's toolbar: the search field (with its clear and scan
// buttons), the filter button, the sort menu and the tools button.
class ProductsToolbar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsToolbar)

public:
    explicit ProductsToolbar(QWidget* parent = nullptr);

    // The field's text without telling anyone (a scanned code, a cleared field).
    void setSearchSilently(const QString& text);
    void setScanAvailable(bool available);
    void setSort(ProductSort sort) { m_sort = sort; }

    SearchField* searchField() const { return m_search; }
    QAction* clearAction() const;
    QAction* scanAction() const { return m_scan; }
    AppFilterButton* filterButton() const { return m_filter; }
    QToolButton* sortButton() const { return m_sortButton; }
    QMenu* sortMenu() const { return m_sortMenu; }
    QToolButton* toolsButton() const { return m_tools; }
    QMenu* toolsMenu() const { return m_toolsMenu; }

    // Height of each item of the tools menu, in logical pixels.
    static constexpr int toolsItemHeight = 48;

signals:
    void searchEdited();
    void clearRequested();
    void scanRequested();
    void filtersRequested();
    void sortChosen(orvanta::catalog::ProductSort sort);
    // The tools menu is about to open: fill it now.
    void toolsMenuRequested(QMenu* menu);

private:
    SearchField* m_search;
    QAction* m_scan;
    AppFilterButton* m_filter;
    QToolButton* m_sortButton;
    QMenu* m_sortMenu;
    QToolButton* m_tools;
    QMenu* m_toolsMenu;
    ProductSort m_sort = ProductSort::newest;
};

} // namespace orvanta::catalog
