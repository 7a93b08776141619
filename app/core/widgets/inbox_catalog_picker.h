#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "core/widgets/record_row_delegate.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;

namespace orvanta {

class PageState;
class RecordListView;
class RowImageCache;
class SessionState;

// How a pick is to be sent; the four single-product kinds first.
enum class InboxCatalogPickKind { productCard, productTelegram, productBale, productWebsite, productVitrine, category };

// What a picker closes with: one product (the single-product kinds), one
// category, or 1 to 10 products of a showcase, as the lists gave them.
struct InboxCatalogPickResult
{
    std::optional<Json> product;
    std::optional<Json> category;
    std::optional<QList<Json>> products;
    InboxCatalogPickKind kind = InboxCatalogPickKind::productCard;
};

namespace catalog_picker {

// An Instagram showcase holds at most this many products.
inline constexpr int maxShowcase = 10;

// A product's id: a number cut to a whole one, or text holding one.
std::optional<qint64> productId(const Json& product);
// The picture of a row: the first of "images", else "primary_image"; empty for none.
QString thumbnailUrl(const Json& product);
// "از " and the lowest price when the highest is above it, else the price;
// empty without "min_price".
QString priceText(const Json& product);
bool inStock(const Json& product);
// The price and the stock joined, or the stock alone.
QString productSubtitle(const Json& product);
// A category's product count in the current language's digits and " محصول".
QString categorySubtitle(const Json& category);

} // namespace catalog_picker

// A product row of the pickers: its picture, name, price and stock (in the
// error colour when out of stock), and a check circle in a showcase or a
// chevron otherwise.
class CatalogProductRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogProductRowDelegate)

public:
    CatalogProductRowDelegate(QWidget* view, bool showcase);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    RowImageCache* m_images;
    bool m_showcase;
};

// A category row: a folder, its name and product count, the filter button
// (RecordRowPart::custom) and a chevron.
class CatalogCategoryRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogCategoryRowDelegate)

public:
    using RecordRowDelegate::RecordRowDelegate;

    static constexpr RecordRowPart filterPart = RecordRowPart::custom;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;

    static QRect filterRect(const QRect& row, bool rightToLeft);
};

// The store's active products (the first 30) and its categories, searched
// as the user types. The plain catalog asks how a picked product is sent;
// product-only mode returns the product; the showcase picks up to 10. Its
// texts are the same in both languages.
class InboxCatalogPicker final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InboxCatalogPicker)

public:
    struct Options
    {
        bool productOnly = false;
        bool vitrineMode = false;
        QList<qint64> initialSelectedIds;
        std::optional<QString> confirmButtonText;
    };

    InboxCatalogPicker(SessionState& session, Options options, QWidget* parent = nullptr);
    ~InboxCatalogPicker() override;

    OwnedTask<> load();
    void reload();

    const Json& products() const { return m_products; }
    const Json& categories() const { return m_categories; }
    std::optional<qint64> categoryFilter() const { return m_categoryFilter; }
    const QList<qint64>& selectedIds() const { return m_selected; }
    const PageState& state() const { return *m_state; }
    const std::optional<InboxCatalogPickResult>& result() const { return *m_result; }
    // The result, shared with whoever awaits the sheet.
    std::shared_ptr<const std::optional<InboxCatalogPickResult>> resultHandle() const { return m_result; }

    // A tap on a product (showcase: toggles it; product-only: closes with it;
    // catalog: asks how to send it first).
    OwnedTask<> pickProduct(Json product);
    void pickCategory(const Json& category);
    void filterByCategory(const Json& category);
    void clearCategoryFilter();
    void confirm();
    // The products of a confirmed showcase, in selection order.
    QList<Json> selectedProducts() const;

    QLabel* titleLabel() const { return m_title; }
    QLabel* counterLabel() const { return m_counter; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearFilterButton() const { return m_clearFilter; }
    QTabBar* tabs() const { return m_tabs; }
    RecordListView* productList() const { return m_productList; }
    RecordListView* categoryList() const { return m_categoryList; }
    QPushButton* confirmButton() const { return m_confirm; }
    QToolButton* closeButton() const { return m_close; }

    // The confirm button's text when the caller gave none.
    static QString defaultConfirmText(int selected);

private:
    void render();
    void refreshSelection();
    void finish(InboxCatalogPickResult result);
    void tell(const QString& text, std::chrono::milliseconds duration);

    SessionState& m_session;
    Options m_options;
    PageState* m_state;
    QTimer* m_debounce;
    Json m_products = Json::array();
    Json m_categories = Json::array();
    std::optional<qint64> m_categoryFilter;
    QList<qint64> m_selected;
    QHash<qint64, Json> m_selectedRecords;
    std::shared_ptr<std::optional<InboxCatalogPickResult>> m_result = std::make_shared<std::optional<InboxCatalogPickResult>>();

    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    QLabel* m_counter = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clearFilter = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    RecordListView* m_productList = nullptr;
    RecordListView* m_categoryList = nullptr;
    QPushButton* m_confirm = nullptr;
};

// The catalog picker: products and categories, then how to send a product;
// with productOnly, products alone returned as productCard. None when closed.
QCoro::Task<std::optional<InboxCatalogPickResult>> showInboxCatalogPicker(QWidget* context, SessionState& session,
                                                                          bool productOnly = false);

// The showcase picker: 1 to 10 products as productVitrine. None when closed.
QCoro::Task<std::optional<InboxCatalogPickResult>> showInboxVitrinePicker(QWidget* context, SessionState& session,
                                                                          std::optional<QString> confirmButtonText = std::nullopt,
                                                                          QList<qint64> initialSelectedIds = {});

} // namespace orvanta
