#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"

#include <QFont>

#include <optional>

namespace orvanta::orders {

// What an order's row shows, written as the screen shows it.
struct OrderRowTexts
{
    QString number;   // the id for display, in the formatters' digits
    QString customer; // the customer's name, or "مشتری"
    QString statusCode;
    QString status;
    QString channel;
    QString created; // the creation day
    QString total;
    QString shipping; // the shipping method's name, or empty
    bool tracked = false;
    QString items; // "۳ قلم", or empty without items
};
OrderRowTexts orderRowTexts(const Json& order);

// An order of the order list: a one-line table row on a desktop, a card on
// narrower windows.
class OrderRowDelegate final : public RowOrCardDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderRowDelegate)

public:
    explicit OrderRowDelegate(QObject* parent = nullptr);
    ~OrderRowDelegate() override;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    struct Fonts : row_paint::RowFonts
    {
        QFont pill, total;
        int pillHeight = 0, totalHeight = 0;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }
    void paintDesktop(QPainter* painter, const QRect& content, const OrderRowTexts& texts, const RecordRowState& state,
                      const QWidget* view) const;
    void paintCard(QPainter* painter, const QRect& content, const OrderRowTexts& texts, const RecordRowState& state,
                   const QWidget* view) const;

    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::orders
