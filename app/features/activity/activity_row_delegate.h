#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"

#include <QFont>

#include <optional>

namespace orvanta::activity {

// What an entry of the activity log shows, as the screen writes it.
struct ActivityTexts
{
    QString actor;   // the actor's name, or "سیستم"
    QString summary; // or "—"
    QString time;    // Jalali date and time
};
ActivityTexts activityTexts(const Json& entry);

// An entry of the activity log as a card: one row on a desktop (actor in a
// column of its own, the summary, the time at the end), a column narrower.
class ActivityRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivityRowDelegate)

public:
    explicit ActivityRowDelegate(QObject* parent = nullptr);
    ~ActivityRowDelegate() override;

    void setDesktop(bool desktop) { m_desktop = desktop; }
    bool isDesktop() const { return m_desktop; }
    // Off for the log of one member: every entry is theirs.
    void setShowsActor(bool shows) { m_showsActor = shows; }
    bool showsActor() const { return m_showsActor; }

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    struct Fonts
    {
        QFont actor, summary, time;
        int actorHeight = 0, summaryHeight = 0, timeHeight = 0;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }
    // Lines the summary takes in a card of this width (at most three).
    int summaryLines(const QString& summary, int width) const;

    bool m_desktop = true;
    bool m_showsActor = true;
    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::activity
