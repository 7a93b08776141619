#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/row_buttons.h"

#include <QFont>

#include <optional>

namespace orvanta::discounts {

// A discount code in the list: a tag in the status colour, the code with its
// kind, the summary line, and the edit and delete buttons.
class DiscountRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscountRowDelegate)

public:
    static inline const QString editButton = QStringLiteral("edit");
    static inline const QString deleteButton = QStringLiteral("delete");

    explicit DiscountRowDelegate(QObject* parent = nullptr);
    ~DiscountRowDelegate() override;

    // While the page writes the buttons are greyed and do nothing.
    void setActionsEnabled(bool enabled) { m_actionsEnabled = enabled; }
    bool actionsEnabled() const { return m_actionsEnabled; }

    QList<RowButton> buttons(const Json& record, const QRect& rect, bool rightToLeft) const;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    struct Fonts
    {
        QFont title, small;
        int titleHeight = 0, smallHeight = 0;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }

    bool m_actionsEnabled = true;
    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::discounts
