#include "core/widgets/choice_chip.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/plain_tool_tip.h"
#include "core/widgets/ui.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace orvanta::ui {

namespace {

// The side padding leaves room for Persian text, which paints a little wider
// than its measured advance.
constexpr int removableTextMaxWidth = 240;

// A chip as wide as its text and icon. Each polish by a style sheet sets the
// minimum width the sheet names (for the chips' zero, their padding), which a
// layout honours over the size hint: a row short of room then squeezed its
// chips to empty boxes. So the width is claimed again after every polish.
class ChipButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QPushButton::event(event);
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
            setMinimumWidth(sizeHint().width());
        return handled;
    }
};

} // namespace

QPushButton* choiceChip(const QString& text, bool selected, QWidget* parent)
{
    auto* chip = new ChipButton(text, parent);
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    // Its shape comes from the app's style sheet: a sheet of its own costs
    // each chip a style of its own, and a row of chips paid that many times.
    chip->setProperty("chip", true);
    chip->setIconSize(QSize(16, 16));
    // Never squeezed below its text: a row of chips scrolls sideways instead.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setChipSelected(chip, selected);
    return chip;
}

void setChipSelected(QPushButton* chip, bool selected)
{
    chip->setChecked(selected);
    chip->setProperty("variant", selected ? QStringLiteral("tonal") : QStringLiteral("outlined"));
    chip->setIcon(selected ? AppAssets::icon(QStringLiteral("check")) : QIcon());
    // A chip of ours not polished yet takes its look and width at its first
    // polish, where it stays: polishing it here too styled a new chip twice.
    if (dynamic_cast<ChipButton*>(chip) && !chip->testAttribute(Qt::WA_WState_Polished))
        return;
    repolish(chip);
    // The tick changes the width.
    chip->setMinimumWidth(chip->sizeHint().width());
}

void setChipTint(QPushButton* chip, const QColor& tint)
{
    chip->setStyleSheet(tint.isValid() ? QStringLiteral("QPushButton { background-color: %1; }").arg(tint.name(QColor::HexArgb))
                                       : QString());
}

QPushButton* actionChip(const QString& text, const QString& icon, QWidget* parent)
{
    QPushButton* chip = button(text, ButtonKind::outlined, icon, parent);
    chip->setProperty("chip", true);
    chip->setIconSize(QSize(16, 16));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget* removableChip(const QString& text, QObject* owner, std::function<void()> onDelete, QWidget* parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("activeFilterChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#activeFilterChip { background-color: %1; border-radius: 8px; }")
                            .arg(colors.secondaryContainer.name()));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(12, 2, 8, 2);
    layout->setSpacing(2);
    const QFontMetrics metrics(AppContext::of(parent).theme().text.labelLarge.font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, removableTextMaxWidth);
    QLabel* label = ui::label(shown, ui::TextStyle::labelLarge, chip);
    label->setWordWrap(false);
    label->setObjectName(QStringLiteral("chipText"));
    if (shown != text)
        label->setToolTip(ui::plainToolTip(text));
    layout->addWidget(label);
    QToolButton* remove = ui::iconButton(QStringLiteral("close"), QStringLiteral("حذف"), chip);
    remove->setObjectName(QStringLiteral("chipDelete"));
    remove->setIconSize(QSize(16, 16));
    QObject::connect(remove, &QToolButton::clicked, chip, [owner, onDelete = std::move(onDelete)] {
        QTimer::singleShot(0, owner, onDelete);
    });
    layout->addWidget(remove);
    return chip;
}

} // namespace orvanta::ui
