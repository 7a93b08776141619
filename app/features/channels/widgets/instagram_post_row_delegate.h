#pragma once

#include "core/widgets/record_row_delegate.h"

#include <QSet>

namespace orvanta {
class RowImageCache;
} // namespace orvanta

namespace orvanta::channels {

// What a post of GET /channels/instagram/recent-media shows.
namespace instagram_post {
// "thumbnail_url" when not blank, else "media_url" when not blank, else none.
std::optional<QString> thumbUrl(const Json& post);
// "Video", "Album", "Image" by "media_type" (any case); `otherAsIs` gives any
// other type upper-cased (the editor), else "Post"; none at all is "Post".
QString typeLabel(const Json& post, bool otherAsIs);
// The caption trimmed, cut after `limit` characters with "…"; empty when none.
QString cutCaption(const Json& post, int limit);
} // namespace instagram_post

// A post's row: its thumbnail, caption (two lines) and type line; in the
// rule editor a tick box at the end (ticked for the chosen posts), in the
// comment replies page a highlight on the chosen post. The record carries
// the texts ("label", "type") and "id".
class InstagramPostRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramPostRowDelegate)

public:
    enum class Style { tick, compact, wide };
    InstagramPostRowDelegate(QWidget* view, Style style);

    void setStyle(Style style) { m_style = style; }
    Style style() const { return m_style; }
    void setTicked(QSet<QString> ids) { m_ticked = std::move(ids); }
    void setSelectedId(const QString& id) { m_selected = id; }
    int thumbSide() const;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    Style m_style;
    RowImageCache* m_images;
    QSet<QString> m_ticked;
    QString m_selected;
};

} // namespace orvanta::channels
