#pragma once

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// Typed building blocks every page uses: buttons by kind, labels by text
// style, the section card and the busy button. Texts from outside are always
// plain text here.
namespace orvanta::ui {

enum class ButtonKind { filled, tonal, outlined, text };

enum class TextStyle {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

// The theme's name of a style ("titleLarge" …).
const char* textStyleName(TextStyle style);
void setTextStyle(QWidget* widget, TextStyle style);

QPushButton* button(const QString& text, ButtonKind kind, const QString& icon = {}, QWidget* parent = nullptr);
// A button's 18 px icon in a colour, mirrored in right-to-left when it points a way.
QIcon buttonGlyph(const QString& icon, const QColor& tint, Qt::LayoutDirection direction);
// An icon-only button of a fixed square side (a reply bar's send). A caller
// that styles it further starts its own sheet with squareButtonSheet(side).
QPushButton* squareButton(ButtonKind kind, const QString& icon, int side, QWidget* parent = nullptr);
QString squareButtonSheet(int side);
// Draws a button as another kind: a segment that becomes the chosen one, or a
// button of its own class (one that paints itself).
void setButtonKind(QPushButton* button, ButtonKind kind);
// An icon-only button; the tooltip is also its accessible name.
QToolButton* iconButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr);

// Plain, wrapped text that starts at the page's start edge whatever script it
// begins with.
QLabel* label(const QString& text, TextStyle style, QWidget* parent = nullptr);
// The same in the application's font, without a style of its own.
QLabel* label(const QString& text, QWidget* parent = nullptr);
// Secondary text, dimmed.
QLabel* mutedLabel(const QString& text, TextStyle style = TextStyle::bodyMedium, QWidget* parent = nullptr);
// A field's caption above its value or input.
QLabel* fieldLabel(const QString& text, QWidget* parent = nullptr);
// A message in the error colour, hidden while empty.
QLabel* errorLabel(const QString& text = {}, QWidget* parent = nullptr);
// A pill in the given colours.
QLabel* pill(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent = nullptr);
QFrame* divider(QWidget* parent = nullptr);

// Applies the style sheet again after a dynamic property changed.
void repolish(QWidget* widget);

// One "label: value" row, with optional call and copy buttons.
struct KeyValueOptions
{
    std::function<void()> onCopy;
    std::function<void()> onCall;
    bool leftToRight = false;
};
QWidget* keyValueRow(const QString& label, const QString& value, KeyValueOptions options = {}, QWidget* parent = nullptr);

// A card without a title (the look of SectionCard); the caller lays it out.
QFrame* card(QWidget* parent = nullptr);

// A titled card: the title with an optional header button, then the content.
class SectionCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)

public:
    explicit SectionCard(const QString& title, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QPushButton* headerButton() const { return m_headerButton; }
    QPushButton* setHeaderButton(const QString& text, std::function<void()> onPressed);
    QVBoxLayout* content() const { return m_content; }

private:
    QLabel* m_title;
    QPushButton* m_headerButton = nullptr;
    QVBoxLayout* m_content;
};

// A button that shows a small progress ring in place of its text while busy,
// keeping its width so the layout does not jump. A subclass that draws an
// icon beside its text may stand the ring in the icon's place instead.
class BusyButton : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyButton)

public:
    BusyButton(const QString& text, ButtonKind kind = ButtonKind::filled, QWidget* parent = nullptr);
    ~BusyButton() override;

    void setLabel(const QString& text);
    QString label() const { return m_text; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    struct Ring
    {
        int diameter = 22;
        qreal strokeWidth = 2;
        QColor color;
        // The text stays while busy: the ring stands beside it (ringRect).
        bool keepsText = false;
    };
    BusyButton(const QString& text, ButtonKind kind, const Ring& ring, QWidget* parent);

    // Where the ring stands while busy; the middle of the button by default.
    virtual QRect ringRect() const;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRing();

    QString m_text;
    QWidget* m_ring;
    bool m_keepsText = false;
    bool m_busy = false;
};

} // namespace orvanta::ui
