#pragma once

#include "core/widgets/record_row_delegate.h"

#include <QHash>
#include <QImage>

namespace orvanta {
class RowImageCache;
}

namespace orvanta::inbox {

// One message of a chat as a bubble: the shop's at the end edge, the
// customer's at the start; a product's or a showcase's label, a photo or a
// video tile, the text or caption, and what an assistant's reply cost. Only
// the bubbles in view are painted, however long the chat.
class ChatMessageDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatMessageDelegate)

public:
    // A click on a tile with a link.
    static constexpr int mediaPart = int(RecordRowPart::custom);
    // The "record as receipt" button under a customer's photo.
    static constexpr int receiptPart = int(RecordRowPart::custom) + 1;
    static constexpr QSize tileSize{240, 180};

    explicit ChatMessageDelegate(QWidget* view);
    ~ChatMessageDelegate() override;

    // Embedded in the split view a bubble is at most 480 wide; on its own
    // page at most 72 % of the list.
    void setEmbedded(bool embedded) { m_embedded = embedded; }
    // The picked picture a message being sent shows until the server's copy comes.
    void setLocalPreview(qint64 messageId, const QImage& image);
    void dropLocalPreview(qint64 messageId);
    bool hasLocalPreview(qint64 messageId) const { return m_local.contains(messageId); }

    QRect bubbleRect(const Json& message, const QRect& row, bool rightToLeft) const;
    QRect tileRect(const Json& message, const QRect& row, bool rightToLeft) const;
    // Under a customer's photo, while receipts can be recorded; empty otherwise.
    QRect receiptRect(const Json& message, const QRect& row, bool rightToLeft) const;
    // The receipt buttons answer only while the chat is not busy.
    void setReceiptsEnabled(bool enabled) { m_receipts = enabled; }
    bool receiptsEnabled() const { return m_receipts; }
    // A customer's photo (not a video): it may be recorded as a receipt.
    static bool offersReceipt(const Json& message);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const override;

    // The label above a product card's or a showcase's text; empty for other messages.
    static QString kindLabel(const Json& message);
    // What the bubble writes: the body, unless it is media whose body only names the kind.
    static QString shownText(const Json& message);

private:
    struct Layout
    {
        QSize bubble;
        int label = 0;   // height of the kind's label line
        QSize tile;      // empty without media
        QSize text;      // empty without text
        int usage = 0;   // height of the usage line
    };
    Layout layoutOf(const Json& message, int rowWidth) const;
    int maxBubbleWidth(int rowWidth) const;
    void paintTile(QPainter* painter, const QRect& tile, const Json& message, const QWidget* view) const;

    RowImageCache* m_images;
    bool m_embedded = true;
    bool m_receipts = true;
    QHash<qint64, QImage> m_local;
};

} // namespace orvanta::inbox
