#pragma once

#include "features/orders/order_line_draft.h"

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace orvanta::orders {

// One line of the manual order form: thumbnail, name, the price sum as a
// link that edits the unit price, and minus, quantity, plus and delete.
// Stateless: every change goes to the form, which rebuilds its lines.
class OrderFormLineTile final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderFormLineTile)

public:
    struct Actions
    {
        std::function<void(qint64)> onQuantity;
        std::function<void()> onRemove;
        std::function<void()> onEditPrice;
    };

    // Compact puts the quantity controls on a row of their own.
    OrderFormLineTile(const OrderLineDraft& line, Actions actions, bool compact, QWidget* parent = nullptr);

    // "unit × quantity = line total", every amount in Toman.
    static QString priceText(const OrderLineDraft& line);

    QLabel* nameLabel() const { return m_name; }
    QLabel* priceLink() const { return m_price; }
    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }
    QToolButton* removeButton() const { return m_remove; }
    QLabel* quantityLabel() const { return m_quantity; }

private:
    QLabel* m_name;
    QLabel* m_price;
    QToolButton* m_minus;
    QLabel* m_quantity;
    QToolButton* m_plus;
    QToolButton* m_remove;
};

} // namespace orvanta::orders
