#include "core/widgets/choice_chip.h"

#include "core/widgets/app_assets.h"
#include "core/widgets/ui.h"

#include <QPushButton>

namespace orvanta::ui {

namespace {

// The side padding leaves room for Persian text, which paints a little wider
// than its measured advance.
const QString chipStyle = QStringLiteral("QPushButton { min-height: 32px; min-width: 0px; padding: 0px 16px; border-radius: 8px; }");

} // namespace

QPushButton* choiceChip(const QString& text, bool selected, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(chipStyle);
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
    repolish(chip);
    // A chip row in a resizable scroll area would squeeze it otherwise.
    chip->setMinimumWidth(chip->sizeHint().width());
}

QPushButton* actionChip(const QString& text, const QString& icon, QWidget* parent)
{
    QPushButton* chip = button(text, ButtonKind::outlined, icon, parent);
    chip->setStyleSheet(chipStyle);
    chip->setIconSize(QSize(16, 16));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

} // namespace orvanta::ui
