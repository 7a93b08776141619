/*
 * Paints posts as a grid of square picture tiles and turns a left-button release into the index of
 * the tile under it. The owner hands in the posts and the selected ids; the grid changes neither
 * and just reports the tap. Painting, hit testing and the widget's height all start from
 * tileSide(), so they agree at a given width. Pictures are asked for during painting, and the
 * picture source's imageReady brings the next repaint.
 */
#include "features/catalog/product_import/instagram_post_grid.h"

#include "core/catalog/import_remote_image.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvanta::catalog {

InstagramPostGrid::InstagramPostGrid(ImportRemoteImage* images, QWidget* parent)
    : QWidget(parent)
    , m_images(images)
{
    setObjectName(QStringLiteral("instagramPostGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    connect(m_images, &ImportRemoteImage::imageReady, this, qOverload<>(&QWidget::update));
}

void InstagramPostGrid::setPosts(const QList<InstagramImportPost>& posts)
{
    m_posts = posts;
    // The height follows from the number of posts, so the layout has to ask again; a new selection
    // leaves the height alone and needs just a repaint.
    updateGeometry();
    update();
}

void InstagramPostGrid::setSelected(const QSet<QString>& ids)
{
    m_selected = ids;
    update();
}

int InstagramPostGrid::tileSide(int width) const
{
    // At width 360 this is (360 - 24) / 3 = 112. A width under 27 would give zero or less, so a
    // side of 1 takes its place.
    return qMax(1, (width - (columns - 1) * gap) / columns);
}

int InstagramPostGrid::heightForWidth(int width) const
{
    // Rounded up: 7 posts make (7 + 2) / 3 = 3 rows, which at width 360 are 3 * 112 + 2 * 12 = 360
    // high. No posts give 0, not a negative gap.
    const int rows = int((m_posts.size() + columns - 1) / columns);
    return rows == 0 ? 0 : rows * tileSide(width) + (rows - 1) * gap;
}

QSize InstagramPostGrid::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

QRect InstagramPostGrid::tileRect(int index) const
{
    const int side = tileSide(width());
    const int row = index / columns;
    const int column = index % columns;
    // Right to left: the first post at the right.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - (column + 1) * side - column * gap : column * (side + gap);
    return QRect(x, row * (side + gap), side, side);
}

void InstagramPostGrid::paintEvent(QPaintEvent* event)
{
    const AppColors& colors = AppContext::of(this).colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = tileSide(width());
    const int device = int(side * devicePixelRatioF());
    // Rows that meet the exposed area: with tiles of 112 a row takes 124, so an area from 130 to
    // 300 paints rows 1 and 2.
    const int firstRow = qMax(0, event->rect().top() / (side + gap));
    const int lastRow = event->rect().bottom() / (side + gap);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            if (index >= m_posts.size())
                break;
            const InstagramImportPost& post = m_posts.at(index);
            const QRectF tile = tileRect(index);
            QPainterPath clip;
            clip.addRoundedRect(tile, 8, 8);
            p.save();
            p.setClipPath(clip);
            const std::optional<QString> url = post.thumbUrl();
            const QImage image = url ? m_images->image(*url, device) : QImage();
            if (!image.isNull()) {
                // Covers the tile and is cut by the clip: a 200 x 100 picture in a 112 tile
                // becomes 224 x 112, losing 56 at either side.
                const QSizeF scaled = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
                p.drawImage(QRectF(tile.center().x() - scaled.width() / 2, tile.center().y() - scaled.height() / 2, scaled.width(),
                                   scaled.height()),
                            image);
            } else {
                p.fillRect(tile, colors.surfaceContainerHighest);
                // A picture still on its way is neither missing nor failed, so its tile is a plain
                // fill with no icon.
                const bool broken = url && m_images->state(*url) == ImportRemoteImage::State::failed;
                if (!url || broken) {
                    const QRectF icon(tile.center() - QPointF(12, 12), QSizeF(24, 24));
                    AppAssets::icon(broken ? QStringLiteral("broken_image") : QStringLiteral("image")).paint(&p, icon.toRect());
                }
            }
            p.restore();
            const bool selected = m_selected.contains(post.id);
            const qreal border = selected ? 2 : 1;
            p.setPen(QPen(selected ? colors.primary : colors.outlineVariant, border));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so the outline moves in by half its width to stay
            // inside the tile.
            p.drawRoundedRect(tile.adjusted(border / 2, border / 2, -border / 2, -border / 2), 8, 8);
            if (selected) {
                const QPointF centre(tile.right() - 4 - 12, tile.top() + 4 + 12);
                p.setPen(Qt::NoPen);
                p.setBrush(colors.primary);
                p.drawEllipse(centre, 12, 12);
                AppAssets::icon(QStringLiteral("check"), AppAssets::IconStyle::Outlined, colors.onPrimary)
                    .paint(&p, QRectF(centre - QPointF(8, 8), QSizeF(16, 16)).toRect());
            }
        }
    }
}

void InstagramPostGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    for (int i = 0; i < m_posts.size(); ++i) {
        if (tileRect(i).contains(event->position().toPoint())) {
            emit tileClicked(i);
            return;
        }
    }
}

} // namespace orvanta::catalog
