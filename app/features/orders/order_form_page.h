#pragma once

#include "core/json.h"
#include "features/orders/order_form_totals.h"
#include "features/orders/order_line_draft.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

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

class AppBar;
class AppFieldError;
class OrderFormTile;
class ProgressRing;
class SessionState;
class WidthClassWatcher;

// Records an order by hand: customer, lines, warehouse, shipping, payment,
// status and discount, sent in one POST "/orders". Pushed as a full page;
// its route result comes only after the order was saved: the new order's id,
// or true when the answer named none. Its texts are Persian whatever the
// app's language; amounts and labels follow it.
class OrderFormPage final : public QWidget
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
    QCoro::Task<> save();
    // Reads the conversation's order suggestions into the fields still empty.
    QCoro::Task<> loadSuggestions();
    QCoro::Task<> addLine();
    QCoro::Task<> pickCustomer();
    QCoro::Task<> scanBarcodeAndAdd();
    QCoro::Task<> editLinePrice(int index);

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
    bool isLoadingShipping() const { return m_loadingShipping; }
    bool isLoadingWarehouses() const { return m_loadingWarehouses; }
    // Why the list could not be loaded; empty when it was (or is loading).
    const QString& shippingError() const { return m_shippingError; }
    const QString& warehousesError() const { return m_warehousesError; }
    bool isLoadingSuggestions() const { return m_loadingSuggestions; }
    bool isSubmitting() const { return m_submitting; }
    const std::optional<qint64>& conversationId() const { return m_conversationId; }
    AppBar* appBar() const { return m_appBar; }

    // "رایگان", "پس‌کرایه (پرداخت در مقصد)" or the price in Toman.
    static QString shippingMethodFeeLabel(const Json& method);

private:
    QWidget* buildCustomerSection();
    QWidget* buildItemsSection();
    QWidget* buildShippingSection();
    QWidget* buildTotalsSection();
    void arrangeColumns();

    QCoro::Task<> loadShipping();
    QCoro::Task<> loadWarehouses();

    void applyStartCustomer(const Json& customer);
    void fillFromCustomer(const Json& customer);
    void refreshCustomer();
    void refreshLines();
    void refreshTotals();
    void refreshWarehouses();
    void refreshShipping();
    void refreshSuggestions();
    void refreshSubmit();
    // Amounts, digits and labels again after a language or theme change.
    void refreshAppearance();
    void showSnack(const QString& text, int milliseconds = 4000);
    std::optional<Json> methodById(const std::optional<QString>& id) const;
    Json buildBody() const;

    SessionState& m_session;
    std::optional<qint64> m_conversationId;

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
    bool m_loadingShipping = true;
    bool m_loadingWarehouses = true;
    QString m_shippingError;
    QString m_warehousesError;
    bool m_loadingSuggestions = false;
    bool m_submitting = false;

    // Frame
    AppBar* m_appBar = nullptr;
    QToolButton* m_redetect = nullptr;
    ProgressRing* m_redetectRing = nullptr;
    QFrame* m_suggestionBox = nullptr;
    QLabel* m_suggestionText = nullptr;
    QWidget* m_form = nullptr;
    QBoxLayout* m_columns = nullptr;
    QWidget* m_startColumn = nullptr;
    QWidget* m_endColumn = nullptr;
    WidthClassWatcher* m_widthWatcher = nullptr;

    // Customer
    QPushButton* m_newSegment = nullptr;
    QPushButton* m_existingSegment = nullptr;
    OrderFormTile* m_customerTile = nullptr;
    QWidget* m_nameBox = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QLabel* m_phoneLabel = nullptr;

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
    QPushButton* m_submit = nullptr;
    ProgressRing* m_submitRing = nullptr;
};

} // namespace orvanta
