#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace orvanta {

// A card that paints its own rounded fill and border. A style sheet of its
// own costs every card a parse and a polish of all its children; a page of
// twenty cards paid for that twenty times. A plain widget, not a frame: a
// frame measures its (absent) border again through the style at every
// restyle.
class RoundedPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundedPanel)

public:
    struct Look
    {
        QColor fill;   // none when invalid
        QColor border; // none when invalid
        qreal borderWidth = 1;
        qreal radius = 12;
    };

    explicit RoundedPanel(QWidget* parent = nullptr);
    RoundedPanel(const Look& look, QWidget* parent);

    const Look& look() const { return m_look; }
    void setLook(const Look& look);

    // An outlined card of the page's outline colour.
    static RoundedPanel* outlined(const QString& name, QWidget* parent, qreal radius = 14);
    // Draws a look in a rectangle as a panel of that size draws itself.
    static void paintLook(QPainter& painter, const QRect& rect, const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace orvanta
