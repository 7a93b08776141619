#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace orvanta {
class RowImageCache;
} // namespace orvanta

namespace orvanta::catalog {

// A product of the product list as a card: one row in a one-column list
// (dense), a top and a bottom row in a grid of two or three columns. Each
// card has its check box and its menu button; while the list is busy both
// are drawn disabled.
class ProductCardDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductCardDelegate)

public:
    // Width to height of a card.
    static constexpr double denseRatio = 3.4;
    static constexpr double gridRatio = 1.35;
    static constexpr int denseThumb = 52;
    static constexpr int gridThumb = 64;

    explicit ProductCardDelegate(RowImageCache* images, QObject* parent = nullptr);
    ~ProductCardDelegate() override;

    void setDense(bool dense) { m_dense = dense; }
    bool isDense() const { return m_dense; }
    void setInteractive(bool interactive) { m_interactive = interactive; }
    bool isInteractive() const { return m_interactive; }

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;
    QString partText(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;
    QStringList partNames(const Json& record) const override;

    // Where the parts of a card go inside its rect.
    struct Geometry
    {
        QRect check;
        QRect thumb;
        QRect menu;
        QRect text;   // the name, price and type lines (a grid card's name)
        QRect lines;  // a grid card's price and type: the text column and the menu's room
        QRect bottom; // the grid card's bottom row; empty on a dense card
    };
    Geometry geometry(const QRect& rect, bool rightToLeft, const QWidget* view) const;

    // Where a grid card's texts go: the name's lines as they are drawn in the
    // text column (at most two, the last cut with an ellipsis), then the
    // price and the type under the last of them and under the menu.
    static constexpr int maxNameLines = 2;
    struct GridText
    {
        struct Line
        {
            QRect box;
            QString text;
        };
        QFont nameFont;
        QFont priceFont;
        QList<Line> name;
        QRect price;
        QRect type;
    };
    GridText gridText(const Geometry& g, const Json& record, bool rightToLeft, const QWidget* view) const;

private:
    struct Fonts
    {
        QFont name, price, small, pill;
        int nameHeight = 0, priceHeight = 0, smallHeight = 0, pillHeight = 0;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts(const QWidget* view) const { return m_fonts.forView(view); }
    // Where the stock dot of a card goes, as its painting lays it out.
    QRect stockDotRect(const Geometry& g, const Json& record, bool rightToLeft, const QWidget* view) const;
    void paintThumb(QPainter* painter, const QRect& box, const Json& record, const QWidget* view) const;
    void paintDense(QPainter* painter, const Geometry& g, const Json& record, const RecordRowState& state,
                    const QWidget* view) const;
    void paintGrid(QPainter* painter, const Geometry& g, const Json& record, const RecordRowState& state,
                   const QWidget* view) const;

    RowImageCache* m_images;
    bool m_dense = false;
    bool m_interactive = true;
    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::catalog
