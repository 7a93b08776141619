#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"

#include <QFont>

#include <optional>

namespace orvanta {
struct AppColors;
} // namespace orvanta

namespace orvanta::customers {

// What a customer's row shows, written as the screen shows it.
struct CustomerRowTexts
{
    QString name;  // or "بدون نام"
    QString phone; // the display form, "-" without one
    QStringList channels;
    QString orders;  // "۳ سفارش"
    QString balance; // the money form of the wallet
};
CustomerRowTexts customerRowTexts(const Json& customer);

// The colours of a channel's badge: background and text.
std::pair<QColor, QColor> channelBadgeColors(const QString& code, const AppColors& colors);

// A customer of the customer list: a one-line row on a desktop, a card on
// narrower windows.
class CustomerRowDelegate final : public RowOrCardDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerRowDelegate)

public:
    explicit CustomerRowDelegate(QObject* parent = nullptr);
    ~CustomerRowDelegate() override;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    struct Fonts : row_paint::RowFonts
    {
        QFont pill, balance;
        int pillHeight = 0, balanceHeight = 0;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }

    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::customers
