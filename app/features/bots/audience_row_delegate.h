#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::bots {

// One customer of a broadcast's audience: an avatar with the name's first
// letter, the name, and a line of phone, chat id and orders.
class AudienceRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudienceRowDelegate)

public:
    using RecordRowDelegate::RecordRowDelegate;

    // The row's texts: its title and the line under it (left to right).
    static QString titleOf(const Json& customer);
    static QString lineOf(const Json& customer);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
};

} // namespace orvanta::bots
