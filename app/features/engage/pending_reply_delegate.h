#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_buttons.h"
#include "core/widgets/row_painter.h"

namespace orvanta::engage {

// A pending reply as a card: the customer's message in a tinted box, the
// draft to send in a field-like box (a click edits it), the persona and
// the reject and approve buttons. Records carry "id", "inbound_text",
// "persona_id" and "draft", the text that would be sent now.
class PendingReplyDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PendingReplyDelegate)

public:
    static inline const QString approveButton = QStringLiteral("approve");
    static inline const QString rejectButton = QStringLiteral("reject");
    static inline const QString draftButton = QStringLiteral("draft");

    explicit PendingReplyDelegate(QObject* parent = nullptr);
    ~PendingReplyDelegate() override;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    QStringList partNames(const Json& record) const override;
    QList<RowButton> buttons(const Json& record, const QRect& rect, bool rightToLeft) const;

    // While a reply is sent, every card's buttons are drawn disabled.
    void setActionsEnabled(bool enabled) { m_actionsEnabled = enabled; }
    bool actionsEnabled() const { return m_actionsEnabled; }

private:
    struct Fonts
    {
        QFont label, body, button;
        int labelHeight = 0, bodyHeight = 0;
    };
    struct Card;
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }
    Card layout(const Json& record, const QRect& rect, bool rightToLeft) const;

    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
    bool m_actionsEnabled = true;
};

} // namespace orvanta::engage
