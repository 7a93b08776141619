#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/row_buttons.h"

#include <QFont>

#include <optional>

namespace orvanta::todos {

// A task of the board: its tick box, the title (struck through when done),
// the description in two lines at most, a wrapped row of badges and facts
// (priority, status, assignee, ticket, deadline) and the quick priority flag.
class TodoRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodoRowDelegate)

public:
    static inline const QString tickButton = QStringLiteral("tick");
    static inline const QString priorityButton = QStringLiteral("priority");

    explicit TodoRowDelegate(QObject* parent = nullptr);
    ~TodoRowDelegate() override;

    // The texts of the row's facts, as painted.
    static QStringList factsOf(const Json& task);

    // The tick box and the flag of a row painted in rect.
    QList<RowButton> buttons(const Json& task, const QRect& rect, bool rightToLeft) const;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    struct Fonts : row_paint::RowFonts
    {
        QFont done, badge, priorityBadge;
        int badgeHeight = 0;
    };
    struct Item;
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }
    QList<Item> items(const Json& task) const;
    // Lays the items out from the start of a width; returns the rows' height.
    int flow(QList<Item>& items, int width) const;
    int descriptionLines(const QString& description, int width) const;

    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::todos
