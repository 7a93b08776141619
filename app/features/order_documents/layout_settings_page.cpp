#include "features/order_documents/layout_settings_page.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/text_direction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace orvanta::order_documents {

namespace {

QString sizeError()
{
    return QStringLiteral("یک عدد صحیح وارد کنید");
}

} // namespace

LayoutSettingsPage::LayoutSettingsPage(SessionState& session, const LayoutSettingsKind& kind, QWidget* parent)
    : AppPage(kind.title, parent)
    , m_session(session)
    , m_kind(kind)
    , m_themeLabels(kind.builtInThemes)
{
    setObjectName(kind.objectName);
    m_values.theme = kind.defaultTheme;
    m_values.width = kind.defaultWidth;
    m_values.height = kind.defaultHeight;
    m_values.accent = layout_settings::kDefaultAccent;
    m_values.flags = QList<bool>(kind.flags.size(), true);
    m_values.party = QStringList(4, QString());

    m_appBarSave = new ui::BusyButton(QStringLiteral("ذخیره"), ui::ButtonKind::text);
    m_appBarSave->setObjectName(QStringLiteral("appBarSaveButton"));
    connect(m_appBarSave, &QPushButton::clicked, this, [this] { save(); });
    appBar()->addActionWidget(m_appBarSave);

    setContent(documents_ui::scrollingPage(buildForm(), QStringLiteral("layoutSettingsScroll")));
    connect(&state(), &PageState::changed, this, [this] { updateSaveButtons(); });
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        m_appBarSave->setBusy(busy);
        updateSaveButtons();
    });
    updateSaveButtons();
    reload();
}

LayoutSettingsPage::~LayoutSettingsPage()
{
    // The base page tells its state's end while it goes; this part is gone by then.
    disconnect(&state(), nullptr, this, nullptr);
    disconnect(&actions(), nullptr, this, nullptr);
}

QWidget* LayoutSettingsPage::buildForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    column->addWidget(ui::label(m_kind.intro, ui::TextStyle::bodyMedium, form));
    column->addWidget(documents_ui::heading(m_kind.layoutHeading, form));
    column->addWidget(ui::fieldLabel(QStringLiteral("قالب"), form));
    m_themeBox = new QComboBox(form);
    m_themeBox->setObjectName(QStringLiteral("themeBox"));
    connect(m_themeBox, &QComboBox::activated, this, [this](int index) {
        m_values.theme = m_themeBox->itemData(index).toString();
    });
    column->addWidget(m_themeBox);
    column->addWidget(ui::mutedLabel(m_kind.themeNote, ui::TextStyle::bodySmall, form));

    column->addWidget(buildSizeSection(form));

    m_fontHeading = ui::label({}, ui::TextStyle::titleSmall, form);
    m_fontHeading->setObjectName(QStringLiteral("fontScaleHeading"));
    column->addWidget(m_fontHeading);
    m_fontSlider = new QSlider(Qt::Horizontal, form);
    m_fontSlider->setObjectName(QStringLiteral("fontScaleSlider"));
    m_fontSlider->setRange(0, LayoutSettingsKind::fontScaleSteps);
    m_fontSlider->setPageStep(1);
    connect(m_fontSlider, &QSlider::valueChanged, this, [this](int position) {
        m_values.fontScale = layout_settings::scaleAt(position);
        refreshFontScale();
    });
    column->addWidget(m_fontSlider);

    m_accent = documents_ui::field(QStringLiteral("رنگ تأکید"), QStringLiteral("accentField"), form,
                                   {.hint = m_kind.accentHint, .leftToRight = true});
    column->addWidget(m_accent.widget);

    for (const LayoutFlag& flag : m_kind.flags) {
        auto* check = new QCheckBox(flag.label, form);
        check->setObjectName(QString::fromLatin1(flag.key));
        m_flagSwitches.append(check);
        column->addWidget(check);
    }

    column->addWidget(ui::divider(form));
    column->addWidget(buildPartySection(form));

    m_save = ui::button(QStringLiteral("ذخیره تنظیمات"), ui::ButtonKind::filled, {}, form);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);
    refreshThemes();
    refreshFontScale();
    return form;
}

QWidget* LayoutSettingsPage::buildSizeSection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(documents_ui::heading(QStringLiteral("سایز (میلی\u200Cمتر)"), section));

    m_presetRow = new QWidget(section);
    m_presetRow->setObjectName(QStringLiteral("presetChips"));
    m_presetFlow = new FlowLayout(m_presetRow, 8, 8);
    m_presetRow->hide();
    column->addWidget(m_presetRow);

    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(12);
    m_width = documents_ui::field(QStringLiteral("عرض"), QStringLiteral("widthField"), section, {.leftToRight = true});
    m_height = documents_ui::field(QStringLiteral("ارتفاع"), QStringLiteral("heightField"), section, {.leftToRight = true});
    for (const documents_ui::Field& f : {m_width, m_height}) {
        f.edit->setInputMethodHints(Qt::ImhDigitsOnly);
        sizes->addWidget(f.widget, 1);
        connect(f.edit, &QLineEdit::textEdited, this, [this, f] {
            documents_ui::setFieldError(f, {});
            refreshPresetSelection();
        });
    }
    column->addLayout(sizes);
    return section;
}

QWidget* LayoutSettingsPage::buildPartySection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(documents_ui::heading(m_kind.partyHeading, section));
    m_partyName = documents_ui::field(QStringLiteral("نام"), QStringLiteral("partyNameField"), section);
    column->addWidget(m_partyName.widget);
    m_partyPhone = documents_ui::field(QStringLiteral("تلفن"), QStringLiteral("partyPhoneField"), section, {.leftToRight = true});
    m_partyPhone.edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(m_partyPhone.widget);
    column->addWidget(ui::fieldLabel(QStringLiteral("آدرس"), section));
    m_partyAddress = new QPlainTextEdit(section);
    m_partyAddress->setObjectName(QStringLiteral("partyAddressField"));
    m_partyAddress->setTabChangesFocus(true);
    followTypedDirection(m_partyAddress);
    m_partyAddress->setFixedHeight(m_partyAddress->fontMetrics().lineSpacing() * 3 + 28);
    column->addWidget(m_partyAddress);
    m_partyPostal = documents_ui::field(QStringLiteral("کدپستی ۱۰ رقمی"), QStringLiteral("partyPostalField"), section,
                                        {.leftToRight = true});
    m_partyPostal.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_partyPostal.widget);
    return section;
}

OwnedTask<> LayoutSettingsPage::load(LoadMode mode)
{
    co_await state().load(
        mode, [this] { return m_session.api().get(m_kind.path); },
        [this](const Json& answer) { return layout_settings::read(m_kind, answer); },
        [this](LayoutSettings&& settings) { apply(std::move(settings)); });
}

void LayoutSettingsPage::apply(LayoutSettings&& settings)
{
    if (!settings.themeLabels.isEmpty())
        m_themeLabels = std::move(settings.themeLabels);
    m_values = std::move(settings);
    m_values.themeLabels.clear();

    m_width.edit->setText(QString::number(m_values.width));
    m_height.edit->setText(QString::number(m_values.height));
    documents_ui::setFieldError(m_width, {});
    documents_ui::setFieldError(m_height, {});
    m_accent.edit->setText(m_values.accent);
    for (qsizetype i = 0; i < m_flagSwitches.size(); ++i)
        m_flagSwitches.at(i)->setChecked(m_values.flags.value(i, true));
    m_partyName.edit->setText(m_values.party.value(0));
    m_partyPhone.edit->setText(m_values.party.value(1));
    m_partyAddress->setPlainText(m_values.party.value(2));
    m_partyPostal.edit->setText(m_values.party.value(3));
    {
        // A stored scale outside the slider's range stays as it is until the slider moves.
        const QSignalBlocker blocker(m_fontSlider);
        m_fontSlider->setValue(layout_settings::sliderPosition(m_values.fontScale));
    }
    refreshFontScale();
    refreshThemes();
    refreshPresets();
}

void LayoutSettingsPage::render()
{
    updateSaveButtons();
}

void LayoutSettingsPage::refreshThemes()
{
    const QSignalBlocker blocker(m_themeBox);
    m_themeBox->clear();
    for (const auto& [key, label] : std::as_const(m_themeLabels))
        m_themeBox->addItem(label, key);
    // A stored theme the list lacks stays chosen; the list shows the default.
    int index = m_themeBox->findData(m_values.theme);
    if (index < 0)
        index = m_themeBox->findData(m_kind.defaultTheme);
    m_themeBox->setCurrentIndex(index);
}

void LayoutSettingsPage::refreshPresets()
{
    qDeleteAll(m_presetChips);
    m_presetChips.clear();
    for (qsizetype i = 0; i < m_values.presets.size(); ++i) {
        QPushButton* chip = documents_ui::chip(m_values.presets.at(i).label, m_presetRow);
        chip->setObjectName(QStringLiteral("presetChip"));
        connect(chip, &QPushButton::clicked, this, [this, i] { applyPreset(int(i)); });
        m_presetFlow->addWidget(chip);
        m_presetChips.append(chip);
    }
    m_presetRow->setVisible(!m_presetChips.isEmpty());
    refreshPresetSelection();
}

void LayoutSettingsPage::refreshPresetSelection()
{
    for (qsizetype i = 0; i < m_presetChips.size(); ++i)
        documents_ui::setChipSelected(m_presetChips.at(i), isPresetSelected(m_values.presets.value(i)));
}

void LayoutSettingsPage::refreshFontScale()
{
    const QString value = layout_settings::fontScaleText(m_values.fontScale);
    m_fontHeading->setText(QStringLiteral("مقیاس فونت: ") + value);
    m_fontSlider->setToolTip(value);
    m_fontSlider->setAccessibleName(m_fontHeading->text());
}

void LayoutSettingsPage::updateSaveButtons()
{
    const bool enabled = state().hasContent() && !actions().isBusy();
    m_appBarSave->setEnabled(enabled);
    m_save->setEnabled(enabled);
}

std::optional<qint64> LayoutSettingsPage::widthValue() const
{
    return layout_settings::parseSize(m_width.edit->text());
}

std::optional<qint64> LayoutSettingsPage::heightValue() const
{
    return layout_settings::parseSize(m_height.edit->text());
}

bool LayoutSettingsPage::isPresetSelected(const SizePreset& preset) const
{
    const auto width = widthValue();
    const auto height = heightValue();
    return width && height && preset.width == width && preset.height == height;
}

void LayoutSettingsPage::applyPreset(int index)
{
    if (index < 0 || index >= m_values.presets.size())
        return;
    const SizePreset& preset = m_values.presets.at(index);
    // A preset without numeric sizes leaves the field it lacks as it is.
    if (preset.width) {
        m_width.edit->setText(QString::number(*preset.width));
        documents_ui::setFieldError(m_width, {});
    }
    if (preset.height) {
        m_height.edit->setText(QString::number(*preset.height));
        documents_ui::setFieldError(m_height, {});
    }
    refreshPresetSelection();
}

void LayoutSettingsPage::save()
{
    launch(this, saveNow(), {.context = QStringLiteral("save the layout settings")});
}

OwnedTask<> LayoutSettingsPage::saveNow()
{
    if (!state().hasContent() || actions().isBusy())
        co_return;
    const auto width = widthValue();
    const auto height = heightValue();
    documents_ui::setFieldError(m_width, width ? QString() : sizeError());
    documents_ui::setFieldError(m_height, height ? QString() : sizeError());
    if (!width || !height) {
        (width ? m_height.edit : m_width.edit)->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    m_values.width = layout_settings::bounded(*width, m_kind.maxWidth);
    m_values.height = layout_settings::bounded(*height, m_kind.maxHeight);
    m_width.edit->setText(QString::number(m_values.width));
    m_height.edit->setText(QString::number(m_values.height));
    refreshPresetSelection();
    m_values.accent = m_accent.edit->text();
    for (qsizetype i = 0; i < m_flagSwitches.size(); ++i)
        m_values.flags[i] = m_flagSwitches.at(i)->isChecked();
    m_values.party = {m_partyName.edit->text(), m_partyPhone.edit->text(), m_partyAddress->toPlainText(),
                      m_partyPostal.edit->text()};
    const Json body = layout_settings::patchBody(m_kind, m_values);
    co_await actions().run({.request = [this, body] { return m_session.api().patch(m_kind.path, body); },
                            .successText = m_kind.savedMessage});
}

} // namespace orvanta::order_documents
