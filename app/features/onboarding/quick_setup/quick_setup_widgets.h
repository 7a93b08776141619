#pragma once

// The small widgets of quick setup's wizard and cards.

#include "core/widgets/ui.h"
#include "core/widgets/persian_label.h"

#include <QFrame>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace orvanta::onboarding::quick_setup {

using Action = std::function<void()>;
using onboarding::persianLabel;
using onboarding::Tone;

// A button that keeps its icon beside its text, centred, on either side in
// either direction (the style sheet's own label drifts apart in a stretched
// button whose direction differs from the application's). While busy its
// ring stands in its icon's place.
class IconTextButton final : public ui::BusyButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconTextButton)

public:
    IconTextButton(const QString& text, ui::ButtonKind kind, const QString& icon, QWidget* parent = nullptr);

    // Whether the step's busy state (setStepBusy) shows on it.
    void setShowsBusy(bool shows) { m_showsBusy = shows; }
    bool showsBusy() const { return m_showsBusy; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QRect ringRect() const override;

private:
    QRect iconRect() const;

    bool m_showsBusy = false;
};

// A button of a step: with an icon it keeps icon and text together; without
// one it is the plain kind.
QPushButton* stepButton(const QString& text, ui::ButtonKind kind, const Action& onPressed, const QString& icon = {});

// A linear progress bar, 6 px high, filled from the start edge.
class LinearProgress final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinearProgress)

public:
    explicit LinearProgress(qreal value, QWidget* parent = nullptr);

    qreal value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_value;
};

// A card that reacts to a click or to Space/Enter.
class ChoiceCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceCard)

public:
    ChoiceCard(bool selected, Action onTap, QWidget* parent = nullptr);

    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Action m_onTap;
};

// A card of an icon, a title and lines of text; "choice" names it.
QWidget* choiceCard(const QString& icon, const QString& title, const QStringList& lines, bool selected, Action onTap,
                    const QString& choice);

// Makes a frame one of the home pages' quick-setup cards: Persian, laid out
// right to left, hidden until it has something to show.
void makeCard(QFrame* card, const QString& objectName);

// One item of a checklist: a check mark or an empty circle, then the text.
// Marked, a done item is struck through and an open one dimmed.
enum class CheckStyle { plain, marked };
QWidget* checkLine(const QString& text, bool done, const QString& objectName, CheckStyle style = CheckStyle::plain);

// A row of the finish step: the item and whether it is done or still open.
QWidget* statusRow(const QString& title, bool done);

// "Connected" or "disconnected", with a coloured dot.
QWidget* statusBadge(bool connected);

} // namespace orvanta::onboarding::quick_setup
