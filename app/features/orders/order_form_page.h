#pragma once

#include "core/json.h"
#include "core/widgets/app_page.h"
#include "features/orders/order_form_totals.h"
#include "features/orders/order_line_draft.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class AppFieldError;
class EditSession;
class ProgressRing;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::orders {

class OrderFormTile;


// Records an order by hand: customer, lines, warehouse, shipping, payment,
// status and discount, sent in one POST "/orders". Pushed as a full page;
// its route result comes only after the order was saved: the new order's id,
// or true when the answer named none. Its texts are Persian whatever the
// app's language; amounts and labels follow it.
class OrderFormPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderFormPage)

public:
    // Where the form starts from: a customer record ("id", "name", "phone",
    // "channel"; without an id it is ignored) and, from an inbox chat, the
    // conversation whose messages prefill the empty fields.
    struct Prefill
    {
        Json customer;
        std::optional<qint64> conversationId;
    };

    explicit OrderFormPage(SessionState& session, QWidget* parent = nullptr);
    OrderFormPage(SessionState& session, Prefill prefill, QWidget* parent = nullptr);
    ~OrderFormPage() override;

    // The submit button: checks, sends, and on success closes with the id.
    OwnedTask<> save();
    // Reads the conversation's order suggestions into the fields still empty.
    OwnedTask<> loadSuggestions();
    OwnedTask<> addLine();
    OwnedTask<> pickCustomer();
    OwnedTask<> scanBarcodeAndAdd();
    OwnedTask<> editLinePrice(int index);

    // Merges a line into the list (the same variant adds to its quantity).
    void addLineDraft(const OrderLineDraft& line);
    void setUseExistingCustomer(bool existing);
    // A shipping method's id as text, nothing for "no method".
    void selectShippingMethod(const std::optional<QString>& id);

    const QList<OrderLineDraft>& lines() const { return m_lines; }
    OrderFormTotals totals() const;
    bool usesExistingCustomer() const { return m_useExistingCustomer; }
    const std::optional<Json>& selectedCustomer() const { return m_selectedCustomer; }
    std::optional<qint64> warehouseId() const { return m_warehouseId; }
    const std::optional<QString>& shippingMethodId() const { return m_shippingMethodId; }
    const QList<Json>& warehouses() const { return m_warehouses; }
    const QList<Json>& shippingMethods() const { return m_shippingMethods; }
    bool isLoadingShipping() const { return m_shippingState->isFetching(); }
    bool isLoadingWarehouses() const { return m_warehouseState->isFetching(); }
    // Why the list could not be loaded; empty when it was (or is loading).
    QString shippingError() const;
    QString warehousesError() const;
    bool isLoadingSuggestions() const { return m_suggestionState->isFetching(); }
    bool isSubmitting() const;
    const std::optional<qint64>& conversationId() const { return m_conversationId; }

    // Lines, a customer, typed text or a choice: back asks before they are lost.
    EditSession* form() const { return m_edits; }
    // True after leaving with an order whose outcome is not known: the list reloads.
    QVariant popResult() const override;

    // "رایگان", "پس‌کرایه (پرداخت در مقصد)" or the price in Toman.
    static QString shippingMethodFeeLabel(const Json& method);

private:
    // Building (order_form_sections.cpp).
    void buildFrame();
    void bindForm();
    void buildSuggestionBox(QVBoxLayout* formLayout);
    void buildRedetect();
    QWidget* buildCustomerSection();
    QWidget* buildItemsSection();
    QWidget* buildShippingSection();
    void buildCosts(QVBoxLayout* layout, QWidget* section);
    void buildChoices(QVBoxLayout* layout);
    QWidget* buildTotalsSection();
    void arrangeColumns();

    // Loads and what depends on them (order_form_page.cpp).
    OwnedTask<> loadShipping();
    OwnedTask<> loadWarehouses();
    void applyStartCustomer(const Json& customer);
    void applySuggestions(Json suggestions);
    void fillFromCustomer(const Json& customer);
    void refreshCustomer();
    void refreshLines();
    void refreshTotals();
    void refreshWarehouses();
    void refreshShipping();
    void refreshSuggestions();
    // Amounts, digits and labels again after a language or theme change.
    void refreshAppearance();
    void showSnack(const QString& text, int milliseconds = 4000);
    std::optional<Json> methodById(const std::optional<QString>& id) const;

    // The order sent (order_form_actions.cpp).
    Json buildBody() const;
    void changeQuantity(qint64 variantId, qint64 quantity);
    void removeLine(qint64 variantId);

    SessionState& m_session;
    std::optional<qint64> m_conversationId;

    // What the user entered, against what the form started with.
    EditSession* m_edits;
    // An order this form recorded while it stays open (the user changed it
    // after an earlier send whose outcome was not known): its id, or true.
    QVariant m_recorded;

    // State
    bool m_useExistingCustomer = false;
    std::optional<Json> m_selectedCustomer;
    std::optional<Json> m_suggestions;
    QList<OrderLineDraft> m_lines;
    QList<Json> m_shippingMethods;
    std::optional<QString> m_shippingMethodId;
    QList<Json> m_warehouses;
    std::optional<qint64> m_warehouseId;
    QString m_paymentMethod = QStringLiteral("cod");
    QString m_status = QStringLiteral("confirmed");
    // The lists the form loads beside what is typed: each with its own error and retry.
    PageState* m_shippingState;
    PageState* m_warehouseState;
    PageState* m_suggestionState;

    // Frame
    QToolButton* m_redetect = nullptr;
    ProgressRing* m_redetectRing = nullptr;
    QFrame* m_suggestionBox = nullptr;
    QLabel* m_suggestionText = nullptr;
    QWidget* m_form = nullptr;
    QBoxLayout* m_columns = nullptr;
    QWidget* m_startColumn = nullptr;
    QWidget* m_endColumn = nullptr;

    // Customer
    QPushButton* m_newSegment = nullptr;
    QPushButton* m_existingSegment = nullptr;
    OrderFormTile* m_customerTile = nullptr;
    QWidget* m_nameBox = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;

    // Items
    QVBoxLayout* m_linesLayout = nullptr;

    // Shipping and payment
    QWidget* m_warehouseBox = nullptr;
    QComboBox* m_warehouse = nullptr;
    AppFieldError* m_warehouseError = nullptr;
    QProgressBar* m_shippingProgress = nullptr;
    QWidget* m_methodBox = nullptr;
    QComboBox* m_method = nullptr;
    AppFieldError* m_methodError = nullptr;
    QLineEdit* m_shippingCost = nullptr;
    QLabel* m_shippingNote = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QLineEdit* m_postalCode = nullptr;
    QComboBox* m_payment = nullptr;
    QComboBox* m_statusBox = nullptr;
    QLineEdit* m_discount = nullptr;
    QLabel* m_discountNote = nullptr;
    QPlainTextEdit* m_customerNote = nullptr;
    QPlainTextEdit* m_internalNote = nullptr;

    // Totals and submit
    QLabel* m_subtotalValue = nullptr;
    QLabel* m_discountValue = nullptr;
    QLabel* m_shippingValue = nullptr;
    QLabel* m_totalValue = nullptr;
    QLabel* m_saveError = nullptr;
    ui::BusyButton* m_submit = nullptr;
};

} // namespace orvanta::orders
