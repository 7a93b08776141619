#pragma once

#include <QColor>
#include <QIcon>
#include <QToolButton>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;

namespace orvanta::helpdesk {

// The ticket header's outlined tag; its border, for other tags alike.
extern const QString tagBorder;
QLabel* tag(const QString& text, QWidget* parent);
// A 16 px icon, named "glyph".
QLabel* glyph(const QString& icon, QWidget* parent);
// A tag with an icon before its text; `text` receives its text label.
QFrame* iconTag(const QString& icon, QLabel** text, QWidget* parent);
// A round dot of a status's colour, for the status menu.
QIcon statusDot(const QColor& color);

// The ticket's status with its drop-down arrow after the label, in the
// status's colour on a pale tint of it.
class StatusPill final : public QToolButton
{
public:
    using QToolButton::QToolButton;

    void setStatus(const QString& label, const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QIcon m_arrow;
};

// The reply modes with, at the row's end, the ready answers button; a row too
// narrow for both puts the button on a line of its own under the modes.
class ModeRow final : public QWidget
{
public:
    ModeRow(QWidget* modes, QPushButton* end, QWidget* parent = nullptr);

    bool isWrapped() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_modes;
    QPushButton* m_end;
    QBoxLayout* m_layout;
};

} // namespace orvanta::helpdesk
