#pragma once

#include "core/catalog/instagram_import_records.h"

#include <QList>
#include <QSet>
#include <QWidget>

namespace orvanta {
class ImportRemoteImage;
}

namespace orvanta::catalog {

// A page's posts as square tiles, three a row, 12 apart, as tall as its rows
// inside the page's scroll. Only the tiles on screen are painted, so only
// their pictures are fetched and decoded, each at its tile's size; a tap
// toggles a post's selection.
class InstagramPostGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramPostGrid)

public:
    static constexpr int columns = 3;
    static constexpr int gap = 12;
    // Pictures its cache keeps: two screens of tiles, however many posts the page lists.
    static constexpr int keptPictures = 24;

    InstagramPostGrid(ImportRemoteImage* images, QWidget* parent = nullptr);

    void setPosts(const QList<InstagramImportPost>& posts);
    void setSelected(const QSet<QString>& ids);
    int postCount() const { return int(m_posts.size()); }
    // The tile of a post, in this widget's coordinates (tests tap it).
    QRect tileRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void tileClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tileSide(int width) const;

    ImportRemoteImage* m_images;
    QList<InstagramImportPost> m_posts;
    QSet<QString> m_selected;
};

} // namespace orvanta::catalog
