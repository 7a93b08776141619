#include "features/catalog/catalog_widgets.h"

#include "core/extensions/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::catalog_ui {

namespace {

// An active-filter chip's text is cut beyond this, so its delete button stays in reach.
constexpr int chipTextMaxWidth = 240;

} // namespace

QPushButton* choiceChip(const QString& text, bool selected, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    chip->setIconSize(QSize(16, 16));
    chip->setStyleSheet(
        QStringLiteral("QPushButton { min-height: 32px; min-width: 0px; padding: 0px 12px; border-radius: 8px; }"));
    setChipSelected(chip, selected);
    return chip;
}

void setChipSelected(QPushButton* chip, bool selected)
{
    chip->setChecked(selected);
    chip->setProperty("variant", selected ? QStringLiteral("tonal") : QStringLiteral("outlined"));
    chip->setIcon(selected ? AppAssets::icon(QStringLiteral("check")) : QIcon());
    ui::repolish(chip);
}

QLabel* sectionHeading(const QString& text, QWidget* parent)
{
    QLabel* label = ui::label(text, ui::TextStyle::titleSmall, parent);
    label->setWordWrap(true);
    return label;
}

QFrame* noticeBox(const QString& text, const QColor& background, const QColor& border, const QColor& foreground,
                  QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("noticeBox"));
    box->setStyleSheet(QStringLiteral("QFrame#noticeBox { background-color: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    QLabel* label = ui::label(text, ui::TextStyle::bodySmall, box);
    label->setObjectName(QStringLiteral("noticeText"));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(foreground.name()));
    layout->addWidget(label);
    return box;
}

QWidget* filterChip(const QString& text, QObject* owner, std::function<void()> onDelete, QWidget* parent)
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
    const QString shown = metrics.elidedText(text, Qt::ElideRight, chipTextMaxWidth);
    QLabel* label = ui::label(shown, ui::TextStyle::labelLarge, chip);
    label->setWordWrap(false);
    label->setObjectName(QStringLiteral("chipText"));
    if (shown != text)
        label->setToolTip(text);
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

} // namespace orvanta::catalog_ui
