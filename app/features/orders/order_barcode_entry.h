#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QMetaType>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::orders {

// A variant found by its barcode, with its product.
struct OrderBarcodeHit
{
    Json variant; // "id", "title", "sku", "price", "attributes_json", "stocks", …
    Json product; // "name", "primary_image", "images", …
};

// The order form's barcode entry: a keyboard-wedge scanner (or the user)
// types a code and Enter looks it up. A variant's code shows the hit, which
// "انتخاب برای فاکتور" (or the same code again) takes; a product's own code
// offers its active variants to choose from; a code that finds nothing is
// said here and never reaches the caller.
class OrderBarcodeEntry final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderBarcodeEntry)

public:
    static QString defaultTitle();
    static QString notFoundText();

    OrderBarcodeEntry(SessionState& session, const QString& title, QWidget* parent = nullptr);

    // Completes with the chosen hit, or nothing when the entry is closed.
    static OwnedTask<std::optional<OrderBarcodeHit>> show(QWidget* context, SessionState& session,
                                                          const QString& title = defaultTitle());
    // The barcode lookup page when it is registered (its hit carried over),
    // else this entry.
    static OwnedTask<std::optional<OrderBarcodeHit>> scan(QWidget* context, SessionState& session,
                                                          const QString& title = defaultTitle());

    // Looks up the code in the field; with the shown hit's code it takes the hit.
    OwnedTask<> lookup();

    QLineEdit* codeField() const { return m_field; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* chooseButton() const { return m_choose; }
    bool isLooking() const;
    const std::optional<OrderBarcodeHit>& hit() const { return m_hit; }
    // The variant tiles offered for a product's own code.
    QList<QWidget*> variantChoices() const;

private:
    enum class View { Idle, Looking, Message, Hit, Choices };

    void buildHitCard();
    void buildChoices();
    void showView(View view);
    void showMessage(const QString& text);
    void showHit(const Json& product, const Json& variant);
    void showChoices(const Json& product, const QList<Json>& variants);
    void take(const OrderBarcodeHit& hit);
    // What a product's own code offers: its active variants.
    void offerVariants(const Json& product);

    SessionState& m_session;
    QLineEdit* m_field;
    QToolButton* m_search;
    QWidget* m_loading;
    QLabel* m_hint;
    QLabel* m_message;
    QWidget* m_hitCard;
    QLabel* m_hitTitle;
    QLabel* m_hitDetail;
    QPushButton* m_choose;
    QWidget* m_choices;
    QLabel* m_choicesTitle;
    QVBoxLayout* m_choicesList;
    std::optional<OrderBarcodeHit> m_hit;
    QString m_hitCode;
    // The lookups: only the latest code's answer is shown.
    PageState* m_lookup;
};

} // namespace orvanta::orders

Q_DECLARE_METATYPE(orvanta::orders::OrderBarcodeHit)
