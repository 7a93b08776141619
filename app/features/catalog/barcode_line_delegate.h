#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"

#include <QFont>

#include <optional>

namespace orvanta::catalog {

// A line of the label sheet: the product's name, the variant, its barcode
// and stock, and at the end the −, the number of copies (tap to type it)
// and the +. The record is a line as barcodeItemsToJson writes it, with
// "line" (its place from 1) for the divider above every line but the first.
class BarcodeLineDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarcodeLineDelegate)

public:
    static constexpr RecordRowPart minusPart = RecordRowPart(int(RecordRowPart::custom));
    static constexpr RecordRowPart copiesPart = RecordRowPart(int(RecordRowPart::custom) + 1);
    static constexpr RecordRowPart plusPart = RecordRowPart(int(RecordRowPart::custom) + 2);

    explicit BarcodeLineDelegate(QObject* parent = nullptr);
    ~BarcodeLineDelegate() override;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;

    // "بارکد: … | موجودی: …", "تولید خودکار" for a line without a barcode.
    static QString metaLine(const Json& record);

private:
    struct Fonts
    {
        QFont name, small, copies;
        int nameHeight = 0, smallHeight = 0;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }
    struct Boxes
    {
        QRect minus, copies, plus, text;
    };
    Boxes boxes(const QRect& rect, bool rightToLeft) const;

    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::catalog
