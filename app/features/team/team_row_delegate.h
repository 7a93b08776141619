#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/row_buttons.h"

#include <QFont>

#include <optional>

namespace orvanta::team {

// The team page's one list: headings, member rows, a divider and invitation
// cards, each a record {"kind", …} that the page makes from what it loaded.
class TeamRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TeamRowDelegate)

public:
    // Buttons painted in rows.
    static inline const QString menuButton = QStringLiteral("menu");
    static inline const QString showButton = QStringLiteral("show");
    static inline const QString revokeButton = QStringLiteral("revoke");
    static inline const QString copyLinkButton = QStringLiteral("copyLink");
    static inline const QString openLinkButton = QStringLiteral("openLink");
    static inline const QString copyTokenButton = QStringLiteral("copyToken");

    explicit TeamRowDelegate(QObject* parent = nullptr);
    ~TeamRowDelegate() override;

    static Json heading(const QString& text);
    static Json divider();
    // A member: its name, the line under it and whether its menu has entries.
    static Json memberRow(const Json& member, const QString& line, bool hasMenu);
    // An invitation: its title (phone or e-mail) and subtitle (role and responsibilities).
    static Json invitationRow(const Json& invitation, const QString& title, const QString& subtitle);

    QList<RowButton> buttons(const Json& row, const QRect& rect, bool rightToLeft) const;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    struct Fonts : row_paint::RowFonts
    {
        QFont heading, button;
        int headingHeight = 0;
    };
    struct Card;
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }
    Card invitationCard(const Json& row, const QRect& rect, bool rightToLeft) const;
    void paintMember(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state, const QWidget* view) const;
    void paintInvitation(QPainter* painter, const QRect& rect, const Json& row, const RecordRowState& state,
                         const QWidget* view) const;

    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::team
