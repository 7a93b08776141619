#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"

#include <QFont>

#include <optional>

namespace orvanta {
struct AppColors;
} // namespace orvanta

namespace orvanta::channels {

class ThumbnailCache;

// A channel post as a card: its status badge, target icons and menu button;
// its picture, title and the start of its text; the send error; and when it
// was or will be sent.
class ChannelPostRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelPostRowDelegate)

public:
    static constexpr int thumbSize = 60;

    // The cache's pictures are asked for as rows are painted.
    explicit ChannelPostRowDelegate(ThumbnailCache* thumbnails, QObject* parent = nullptr);
    ~ChannelPostRowDelegate() override;

    // Where a card's menu button is, for a card in rect.
    QRect menuRect(const QRect& rect, bool rightToLeft) const;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    struct Fonts : row_paint::RowFonts
    {
        QFont pill;
        int pillHeight = 0;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }
    int firstRowHeight() const;
    void paintThumbnail(QPainter* painter, const QRect& thumb, const QString& media, const AppColors& c) const;

    ThumbnailCache* m_thumbnails;
    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::channels
