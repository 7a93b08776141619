#pragma once

#include "core/widgets/record_row_delegate.h"

#include <QFont>

#include <optional>

namespace orvanta {
class ImportRemoteImage;
}

namespace orvanta::catalog {

// A product of the catalog review as a card: its 72 px thumbnail, "محصول N",
// the source and the variants chip, then the name, the description and the
// price as they will be saved, and how its save went. A tap edits it. The
// record is one CatalogImportReviewPage writes ("number", "image", "source",
// "chip", "name", "description", "price", "outcome", "failed").
class ReviewCardDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewCardDelegate)

public:
    static constexpr int thumbSide = 72;

    explicit ReviewCardDelegate(ImportRemoteImage* images, QObject* parent = nullptr);
    ~ReviewCardDelegate() override;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    struct Fonts
    {
        QFont heading, small, name, body, pill;
        int headingHeight = 0, smallHeight = 0, nameHeight = 0, bodyHeight = 0, pillHeight = 0;
    };
    const Fonts& fonts(const QWidget* view) const;
    int textWidth(int width) const;

    ImportRemoteImage* m_images;
    mutable std::optional<Fonts> m_fonts;
};

} // namespace orvanta::catalog
