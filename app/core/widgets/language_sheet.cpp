/*
 * Shows a sheet with one radio button each for Persian and English, the current language checked.
 * A click closes the sheet and then passes the language code to the LocaleController, so the
 * change is applied by the click handler and not by whoever awaits the sheet.
 */
#include "core/widgets/language_sheet.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_controller.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/row_radio_button.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Parameters by value: setting the language may rebuild the screens and
// delete the sheet before this returns.
void choose(QWidget* sheet, QPointer<LocaleController> controller, QString code)
{
    // Must come before setLocale, after which the sheet may no longer exist and must not be
    // touched.
    closeSheet(sheet);
    // The controller ignores the language it already has.
    if (controller)
        controller->setLocale(code);
}

} // namespace

LanguageSheet::LanguageSheet(LocaleController& controller, QWidget* parent)
    : QWidget(parent)
    , m_fa(new ui::RowRadioButton(QStringLiteral("فارسی"), this))
    , m_en(new ui::RowRadioButton(QStringLiteral("English"), this))
{
    setObjectName(QStringLiteral("languageSheet"));
    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("languageHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setText(AppLocalizations::current().pick(QStringLiteral("زبان / Language"), QStringLiteral("Language / زبان")));
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));

    // The group makes the two buttons exclusive. Checking the current one emits no clicked(), so
    // opening the sheet changes nothing.
    auto* group = new QButtonGroup(this);
    group->addButton(m_fa);
    group->addButton(m_en);
    (controller.isFa() ? m_fa : m_en)->setChecked(true);

    // Turns null if the controller is destroyed while the sheet is open; a click then just closes
    // the sheet.
    const QPointer<LocaleController> guard(&controller);
    connect(m_fa, &QRadioButton::clicked, this, [this, guard] { choose(this, guard, QStringLiteral("fa")); });
    connect(m_en, &QRadioButton::clicked, this, [this, guard] { choose(this, guard, QStringLiteral("en")); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addWidget(m_fa);
    layout->addWidget(m_en);
}

QCoro::Task<> showLanguageSheet(QWidget* context, LocaleController& controller)
{
    auto* content = new LanguageSheet(controller);
    // The result is ignored, since choose() has already done the work.
    co_await showBottomSheet(context, content, BottomSheet::Options{});
}

} // namespace orvanta
