#pragma once

#include "core/widgets/rounded_panel.h"
#include "core/widgets/ui.h"

#include <QFont>
#include <QLayoutItem>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QLayout;
class QPainter;
class QTextLayout;

namespace orvanta::dashboard {

// A part of a card that the card draws itself where its layout puts it: a
// dashboard has dozens of such parts (headings, captions, bars, figures),
// and as widgets each was one more to style, measure again and delete.
class PaintedItem : public QLayoutItem
{
public:
    using QLayoutItem::QLayoutItem;

    // Draws the item in its place with its host's painter.
    virtual void paint(QPainter& painter) const = 0;
    // Measures taken in another font or direction are dropped.
    virtual void forget() {}
};

// Draws the painted items of a layout and of the layouts in it (not those
// of child widgets).
void paintItems(QPainter& painter, const QLayout* layout);
// A font, style or direction change: the items measure again and the
// layout asks them again.
void forgetItems(QLayout* layout);

// A text in one of the theme's styles that takes its place in a layout as a
// wrapped label would (the same size hints, minimum and height for a width)
// and is drawn by the widget whose layout holds it. A dashboard has a few
// dozen headings and captions: as labels each was a widget to polish, whose
// whole text was shaped again for every size a layout asked, and to delete.
// Each measure here is taken once.
class TextItem final : public PaintedItem
{
public:
    enum class Tone { normal, muted };

    TextItem(const QWidget* host, const QString& text, ui::TextStyle style, Tone tone = Tone::normal);
    ~TextItem() override;

    const QString& text() const { return m_text; }
    QFont font() const;
    // As a label of an ignored width: no width of its own in a row.
    void setWidthIgnored(bool ignored) { m_widthIgnored = ignored; }
    // Draws the text in its place, as a label of the same text would.
    void paint(QPainter& painter) const override;
    // Measures again, in the font its style has now.
    void forget() override { m_measured = false; }
    // A wrapped label's own size hint and minimum size hint.
    QSize labelHint() const;
    QSize labelMinimum() const;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override { m_rect = rect; }
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    // The text's bounding size wrapped in a width, as the label measures it.
    QSize wrappedIn(int width) const;
    // That size worked out afresh.
    QSize bounds(int width) const;
    // The font is taken and the text measured on one line when first needed.
    void keepFont() const;

    const QWidget* m_host;
    QString m_text;
    ui::TextStyle m_style;
    Tone m_tone;
    int m_alignment;
    bool m_widthIgnored = false;
    QRect m_rect;

    mutable QFont m_font;
    mutable bool m_measured = false;
    // The text shaped once for every width it is measured at.
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable qreal m_leading = -1; // not read yet
    mutable QSize m_oneLine;
    mutable QSize m_hint{-1, -1};
    mutable QSize m_minimum{-1, -1};
    struct Kept
    {
        int width = -1;
        QSize size;
    };
    mutable std::array<Kept, 4> m_kept{};
    mutable size_t m_nextKept = 0;
};

// The theme's font of a text style.
QFont themeFont(const QWidget* widget, ui::TextStyle style);

// A widget's size hint as its layout gives it, without the height for the
// hint's width that a widget works out besides: a layout of cards that wrap
// measured them all again at that narrow width for a height no layout of
// the dashboard uses (a box of items that have heights for widths places
// them by those heights; a scroll area caps a hint far below it).
QSize layoutHint(const QWidget* widget);

// A plain widget that draws the painted items of its layout.
class ItemHost : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemHost)

public:
    explicit ItemHost(QWidget* parent = nullptr);
    QSize sizeHint() const override { return layoutHint(this); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// A rounded panel that draws the painted items of its layout over itself.
class ItemPanel : public RoundedPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemPanel)

public:
    ItemPanel(const Look& look, QWidget* parent);
    QSize sizeHint() const override { return layoutHint(this); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// A wrapped label of one plain text, drawn: for a text that must stay a
// widget of its own (a name to find it by).
class PaintedLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedLabel)

public:
    PaintedLabel(const QString& text, ui::TextStyle style, QWidget* parent,
                 TextItem::Tone tone = TextItem::Tone::normal);

    QString text() const { return m_text.text(); }

    QSize sizeHint() const override { return m_text.labelHint(); }
    QSize minimumSizeHint() const override { return m_text.labelMinimum(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_text.heightForWidth(width); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TextItem m_text;
};

} // namespace orvanta::dashboard
