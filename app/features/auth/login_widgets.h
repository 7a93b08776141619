#pragma once

// The sign-in page's own pieces: its step dots, the host that slides the step
// card in, the terms row and the terms sheet, and the texts both of its files
// use.

#include "core/widgets/bottom_sheet.h"

#include <QLabel>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace orvanta::auth::login_detail {

constexpr int phoneMaxLength = 11;
constexpr int sandboxPhoneMaxLength = 16;
constexpr int codeLength = 5;

QString connectionFailedText();
QString codeTooShortText();
QString defaultTermsTitle();

// The two step dots: the active ones wide and in the primary colour.
class StepDots final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepDots)

public:
    explicit StepDots(QWidget* parent);

    int activeCount() const { return m_step + 1; }
    void setStep(int step);

    QSize sizeHint() const override { return {28 + 8 + 16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_anim;
    int m_step = 0;
    int m_previous = 0;
};

// Holds the step card, fading it and sliding it in from 8 % of its width.
class StepCardHost final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepCardHost)

public:
    StepCardHost(QWidget* card, QWidget* parent);

    void setProgress(qreal progress);
    qreal progress() const { return m_progress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_card;
    QGraphicsOpacityEffect* m_effect = nullptr;
    qreal m_progress = 1.0;
};

// A label that reports clicks; its text stays plain.
class ClickableLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickableLabel)

public:
    ClickableLabel(const QString& text, std::function<void()> onClick, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onClick;
};

// "I agree to <terms>": the box ticks it, the link opens the terms, a tap
// anywhere else on the row toggles it.
class TermsRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TermsRow)

public:
    TermsRow(std::function<void(bool)> onChanged, std::function<void()> onOpenTerms, QWidget* parent);

    QCheckBox* check() const { return m_check; }
    QLabel* link() const { return m_link; }

    void setTitle(const QString& title) { m_link->setText(title); }
    void setAccepted(bool accepted);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(bool)> m_onChanged;
    QCheckBox* m_check;
    ClickableLabel* m_link;
};

// The terms in a sheet: "I agree" (or "close" once accepted) closes it, and
// onAgree runs when it was not accepted yet and the receiver still lives.
QWidget* termsSheet(const QString& title, const QString& content, bool accepted, QObject* receiver,
                    std::function<void()> onAgree);
BottomSheet::Options termsSheetOptions();

} // namespace orvanta::auth::login_detail
