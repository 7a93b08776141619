#pragma once

#include "core/widgets/record_row_delegate.h"

#include <QFont>

#include <optional>

namespace orvanta {
class ImportRemoteImage;
}

namespace orvanta::catalog {

// A search hit of the import page: its check box, a 64 px thumbnail, the
// title on up to two lines, the price and second line under it, and a chevron
// outside selection mode. The record holds "title", "image", "meta" and
// "selected" (see ProductImportPage).
class ImportHitDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportHitDelegate)

public:
    static constexpr RecordRowPart checkPart = RecordRowPart(int(RecordRowPart::custom));
    static constexpr int thumbSide = 64;

    explicit ImportHitDelegate(ImportRemoteImage* images, QObject* parent = nullptr);
    ~ImportHitDelegate() override;

    void setSelectionMode(bool on) { m_selectionMode = on; }

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;

private:
    struct Boxes
    {
        QRect check, thumb, text, chevron;
    };
    Boxes boxes(const QRect& rect, bool rightToLeft, const QWidget* view) const;
    struct Fonts
    {
        QFont title, meta;
        int titleHeight = 0, metaHeight = 0;
    };
    const Fonts& fonts(const QWidget* view) const;

    ImportRemoteImage* m_images;
    bool m_selectionMode = false;
    mutable std::optional<Fonts> m_fonts;
};

// A thumbnail of an outside picture in a rounded box: the picture, or while it
// loads, fails or is absent the box with an icon.
void paintImportThumb(QPainter* painter, const QRect& box, ImportRemoteImage* images, const QString& url,
                      const QWidget* view, const QString& emptyIcon);

// Up to `lines` lines of wrapped text from the box's top, the last cut with an
// ellipsis; the number of lines it took.
int paintWrapped(QPainter* painter, const QRect& box, const QString& text, const QFont& font, const QColor& color,
                 int lines, bool rightToLeft);
// How many lines wrapped text takes in a width, at most `lines`.
int wrappedLines(const QString& text, const QFont& font, int width, int lines);

} // namespace orvanta::catalog
