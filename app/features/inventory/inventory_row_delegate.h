#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/row_buttons.h"

#include <QFont>

#include <optional>

namespace orvanta::inventory {

// The painted cards of the inventory page: stock rows, low-stock rows and
// stock movements, each list with its own delegate of the matching kind.
class InventoryRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InventoryRowDelegate)

public:
    enum class Kind { stock, lowStock, movement };
    // The one button a stock card (adjust) or a low-stock card (restock) has.
    static inline const QString actionButton = QStringLiteral("action");

    explicit InventoryRowDelegate(Kind kind, QObject* parent = nullptr);
    ~InventoryRowDelegate() override;

    // Whether the cards carry their button (the role may write stock).
    void setWritable(bool writable) { m_writable = writable; }
    bool isWritable() const { return m_writable; }

    QList<RowButton> buttons(const Json& record, const QRect& rect, bool rightToLeft) const;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    QString partText(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;
    QStringList partNames(const Json& record) const override;

private:
    struct Fonts : row_paint::RowFonts
    {
        QFont badge, button;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }
    void paintStock(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state, const QWidget* view) const;
    void paintLowStock(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state, const QWidget* view) const;
    void paintMovement(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state, const QWidget* view) const;

    Kind m_kind;
    bool m_writable = false;
    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::inventory
