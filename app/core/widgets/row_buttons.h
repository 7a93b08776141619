#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

class QPainter;

namespace orvanta {

class RecordListView;

// A button a row delegate paints inside a row: its name and where it is.
struct RowButton
{
    QString id;
    QRect rect;
};

// Clicks on the buttons that a delegate paints in the rows of a
// RecordListView: a press and a release on the same button report
// clicked(row, id), and the row under it is neither pressed nor opened. Over
// a button the pointer is a hand. The rows' menu (right click, long press,
// the menu key) stays the way to reach the same actions by keyboard.
class RowButtons final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowButtons)

public:
    // The buttons of a row painted in rect (the row without its gap).
    using Finder = std::function<QList<RowButton>(int row, const QRect& rect)>;

    RowButtons(RecordListView* list, Finder finder);
    ~RowButtons() override;

    // The row and button at a point of the list's viewport.
    std::optional<std::pair<int, QString>> buttonAt(const QPoint& viewportPos) const;
    // Where a row's button is in the viewport now; empty when it has none.
    QRect buttonRect(int row, const QString& id) const;

signals:
    void clicked(int row, const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<RowButton> buttonsOf(int row) const;

    QPointer<RecordListView> m_list;
    QPointer<QWidget> m_viewport;
    Finder m_finder;
    std::optional<std::pair<int, QString>> m_pressed;
};

// How a painted button looks.
struct RowButtonLook
{
    enum class Kind { filled, outlined, text, icon };
    QString text;
    QString icon; // a Material icon, or none
    Kind kind = Kind::outlined;
    QColor accent;     // fill of a filled button, text and border otherwise
    QColor onAccent;   // text on a filled button
    QColor border;     // outline of an outlined button
};

namespace row_paint {
// The size a painted button needs for its text and icon in a font.
QSize buttonSize(const RowButtonLook& look, const QFont& font);
void button(QPainter* painter, const QRect& box, const RowButtonLook& look, const QFont& font, bool rightToLeft);
} // namespace row_paint

} // namespace orvanta
