/*
 * Shows and saves one layout, invoice or label, through a form whose fields are bound to an
 * EditSession under the record's keys. A load goes from the GET answer through
 * `layout_settings::read` to `apply`, which hands the values to the session and then refreshes
 * what it does not hold: theme labels, presets and the chips. A save checks and bounds the two
 * sizes, then turns the session's values into a PATCH body. The theme and font scale live in
 * `m_values`, because their widgets cannot show every stored value. The widgets must be built
 * before they are bound, and bound before the first load.
 */
#include "features/order_documents/layout_settings_page.h"

#include "core/api/answer_reader.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/edit_session.h"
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

// The party's fields by the record's keys ("seller.name" …), so that a
// refusal of one shows under it.
QString partyKey(const LayoutSettingsKind& kind, int index)
{
    // The order is that of LayoutSettings::party, so an index from 0 to 3 means the same in both
    // places.
    static const char* const keys[] = {"name", "phone", "address", "postal_code"};
    return QString::fromLatin1(kind.partyKey) + QLatin1Char('.') + QString::fromLatin1(keys[index]);
}

// The form's values: the record's fields as the page edits them (sizes as typed).
Json valuesOf(const LayoutSettingsKind& kind, const LayoutSettings& s)
{
    Json values = Json::object();
    values["theme"] = s.theme.toStdString();
    // Sizes are held as text because they are bound to line edits, which may contain something
    // that is no number yet. The keys used here must match those in bindForm, or a value would not
    // reach its field.
    values["width_mm"] = QString::number(s.width).toStdString();
    values["height_mm"] = QString::number(s.height).toStdString();
    values["font_scale"] = s.fontScale;
    values["accent_color"] = s.accent.toStdString();
    for (qsizetype i = 0; i < kind.flags.size(); ++i)
        values[kind.flags.at(i).key] = s.flags.value(i, true);
    // Each party text gets one flat key such as "seller.name"; the nested object the backend
    // expects is built only in patchBody.
    for (int i = 0; i < 4; ++i)
        values[partyKey(kind, i).toStdString()] = s.party.value(i).toStdString();
    return values;
}

// The record a save writes; the sizes are checked and bounded before.
LayoutSettings settingsOf(const LayoutSettingsKind& kind, const Json& values)
{
    LayoutSettings s;
    s.theme = json::text(values, "theme");
    // The fallback is for text that does not parse. saveNow turns such text away before a request
    // is made, and the limits applied here repeat the ones it has already put into the fields.
    s.width = layout_settings::bounded(layout_settings::parseSize(json::text(values, "width_mm")).value_or(kind.defaultWidth), kind.maxWidth);
    s.height =
        layout_settings::bounded(layout_settings::parseSize(json::text(values, "height_mm")).value_or(kind.defaultHeight), kind.maxHeight);
    s.fontScale = json::number(json::field(values, "font_scale")).value_or(1.0);
    s.accent = json::text(values, "accent_color");
    // The same rule as when reading: whatever is not exactly false counts as on.
    for (const LayoutFlag& flag : kind.flags)
        s.flags.append(json::field(values, flag.key) != Json(false));
    // The pointer from c_str() belongs to a temporary that lives until the end of this statement,
    // so it may be passed on but not kept.
    for (int i = 0; i < 4; ++i)
        s.party.append(json::text(values, partyKey(kind, i).toStdString().c_str()));
    return s;
}

} // namespace

LayoutSettingsPage::LayoutSettingsPage(SessionState& session, const LayoutSettingsKind& kind, QWidget* parent)
    : AppPage(kind.title, parent)
    , m_session(session)
    , m_kind(kind)
    , m_themeLabels(kind.builtInThemes)
    , m_form(new EditSession(this))
{
    setObjectName(kind.objectName);
    // buildForm reads the theme and scale from `m_values` before any answer has come, so the
    // defaults are set first. The flag and party lists get their full length here.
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

    // buildForm creates the widgets that bindForm then connects to the session, so the two calls
    // cannot change places. `m_form` already exists by now, since buildForm gives it the empty
    // note.
    setContent(documents_ui::scrollingPage(buildForm(), QStringLiteral("layoutSettingsScroll")));
    bindForm();
    // Whether the app bar button is enabled depends on the page state, the form and running
    // actions, so a change in each of them leads to updateSaveButtons.
    connect(&state(), &PageState::changed, this, [this] { updateSaveButtons(); });
    connect(m_form, &EditSession::changed, this, [this] { updateSaveButtons(); });
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        m_appBarSave->setBusy(busy);
        updateSaveButtons();
    });
    // Sets the starting state, as no signal has arrived yet. The load comes last, when the fields
    // are bound and the signals connected.
    updateSaveButtons();
    reload();
}

// `m_form` is created as a child of the page, so it too is still there after this destructor has
// run. The handlers call updateSaveButtons, which uses members of this class, and must not be
// reached from then on.
LayoutSettingsPage::~LayoutSettingsPage()
{
    // The base page tells its state's end while it goes; this part is gone by then.
    disconnect(&state(), nullptr, this, nullptr);
    disconnect(&actions(), nullptr, this, nullptr);
    disconnect(m_form, nullptr, this, nullptr);
}

void LayoutSettingsPage::bindForm()
{
    // The theme and the scale are held by the page: a stored one the box or
    // the slider cannot show stays as it is until the user picks another.
    m_form->bind(QStringLiteral("theme"), EditSession::Binding{m_themeBox, [this] { return Json(m_values.theme.toStdString()); },
                                                                 [this](const Json& value) {
                                                                     // Stores the theme first, because refreshThemes
                                                                     // selects the entry that matches `m_values.theme`.
                                                                     m_values.theme = json::text(value);
                                                                     refreshThemes();
                                                                 }});
    m_form->bind(QStringLiteral("width_mm"), m_width.edit);
    m_form->bind(QStringLiteral("height_mm"), m_height.edit);
    m_form->bind(QStringLiteral("font_scale"), EditSession::Binding{m_fontSlider, [this] { return Json(m_values.fontScale); },
                                                                      [this](const Json& value) {
                                                                          m_values.fontScale = json::number(value).value_or(1.0);
                                                                          // Without the blocker, setValue would emit
                                                                          // valueChanged, whose handler replaces the scale by
                                                                          // the step's value and notes an edit. A stored 0.77
                                                                          // would turn into 0.75 and the form would look
                                                                          // changed merely by loading.
                                                                          const QSignalBlocker blocker(m_fontSlider);
                                                                          m_fontSlider->setValue(layout_settings::sliderPosition(m_values.fontScale));
                                                                          refreshFontScale();
                                                                      }});
    m_form->bind(QStringLiteral("accent_color"), m_accent.edit);
    // buildForm appends the switches in the order of `m_kind.flags`, so one index fits both lists.
    for (qsizetype i = 0; i < m_flagSwitches.size(); ++i)
        m_form->bind(QString::fromLatin1(m_kind.flags.at(i).key), m_flagSwitches.at(i));
    m_form->bind(partyKey(m_kind, 0), m_partyName.edit);
    m_form->bind(partyKey(m_kind, 1), m_partyPhone.edit);
    m_form->bind(partyKey(m_kind, 2), m_partyAddress);
    m_form->bind(partyKey(m_kind, 3), m_partyPostal.edit);
    // The session is given the button at the foot of the form; the one in the app bar is handled
    // by updateSaveButtons.
    m_form->setSaveButton(m_save);
}

QWidget* LayoutSettingsPage::buildForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QLabel* emptyNote = documents_ui::emptyNote(form);
    column->addWidget(emptyNote);
    m_form->setEmptyNote(emptyNote);
    column->addWidget(ui::label(m_kind.intro, ui::TextStyle::bodyMedium, form));
    column->addWidget(documents_ui::heading(m_kind.layoutHeading, form));
    column->addWidget(ui::fieldLabel(QStringLiteral("قالب"), form));
    m_themeBox = new QComboBox(form);
    m_themeBox->setObjectName(QStringLiteral("themeBox"));
    // `activated` reports a choice made by the user, not a change of index by code, so refilling
    // the box in refreshThemes does not count as an edit. The stored value is the item's key; its
    // label is only shown.
    connect(m_themeBox, &QComboBox::activated, this, [this](int index) {
        m_values.theme = m_themeBox->itemData(index).toString();
        m_form->noteEdited(QStringLiteral("theme"));
    });
    column->addWidget(m_themeBox);
    column->addWidget(ui::mutedLabel(m_kind.themeNote, ui::TextStyle::bodySmall, form));

    column->addWidget(buildSizeSection(form));

    m_fontHeading = ui::label({}, ui::TextStyle::titleSmall, form);
    m_fontHeading->setObjectName(QStringLiteral("fontScaleHeading"));
    column->addWidget(m_fontHeading);
    m_fontSlider = new QSlider(Qt::Horizontal, form);
    m_fontSlider->setObjectName(QStringLiteral("fontScaleSlider"));
    // Positions 0 to 15 stand for 0.75 to 1.50 in steps of 0.05.
    m_fontSlider->setRange(0, LayoutSettingsKind::fontScaleSteps);
    // Qt's default page step of 10 would move the scale by 0.5 at once.
    m_fontSlider->setPageStep(1);
    // valueChanged also fires when code moves the slider, so a call to setValue that is not an
    // edit has to block signals, as the binding does.
    connect(m_fontSlider, &QSlider::valueChanged, this, [this](int position) {
        m_values.fontScale = layout_settings::scaleAt(position);
        refreshFontScale();
        m_form->noteEdited(QStringLiteral("font_scale"));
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
    // Both need the widgets made above. They fill the box with the built-in labels and write the
    // heading, so the form is complete before the first answer.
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
    // Stays hidden until refreshPresets has chips to put in it.
    m_presetRow->hide();
    column->addWidget(m_presetRow);

    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(12);
    m_width = documents_ui::field(QStringLiteral("عرض"), QStringLiteral("widthField"), section, {.leftToRight = true});
    m_height = documents_ui::field(QStringLiteral("ارتفاع"), QStringLiteral("heightField"), section, {.leftToRight = true});
    // The loop works on copies of the two structs, so it has to follow their creation. The handler
    // captures its copy by value, as the loop's own is gone by the time the user types. The digit
    // hint only suggests a keyboard: other text can still be typed, and saveNow reports it.
    for (const documents_ui::Field& f : {m_width, m_height}) {
        f.edit->setInputMethodHints(Qt::ImhDigitsOnly);
        sizes->addWidget(f.widget, 1);
        // textEdited is emitted for typing but not for setText. Code that fills these fields
        // therefore clears the errors and refreshes the chips itself, as applyPreset does.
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
    // Tab moves on to the next field instead of putting a tab character into the address.
    m_partyAddress->setTabChangesFocus(true);
    followTypedDirection(m_partyAddress);
    // Three lines of the current font plus 28 pixels. The height is worked out once, so a later
    // font change does not adjust it.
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
    // An absent "data" is a layout never set: the defaults, ready to save.
    // Any other answer without it fails, so the defaults are never saved
    // over the stored layout.
    co_await m_form->load(
        mode, [this] { return m_session.api().get(m_kind.path); }, {.missingIsEmpty = true},
        [this](const Json& data, const Json& answer) { return layout_settings::read(m_kind, data, answer); },
        [this](LayoutSettings&& settings) { apply(std::move(settings)); });
}

// The labels are replaced before setLoaded because the theme's binding looks its value up in that
// list.
void LayoutSettingsPage::apply(LayoutSettings&& settings)
{
    if (!settings.themeLabels.isEmpty())
        m_themeLabels = std::move(settings.themeLabels);
    m_values.presets = std::move(settings.presets);
    // What the user changed meanwhile stays; the rest shows what was read.
    m_form->setLoaded(valuesOf(m_kind, settings));
    // The error goes only when the field now shows the loaded size. A field the user has changed
    // keeps its text, and so the message about that text stays with it.
    if (!m_form->isDirty(QStringLiteral("width_mm")))
        documents_ui::setFieldError(m_width, {});
    if (!m_form->isDirty(QStringLiteral("height_mm")))
        documents_ui::setFieldError(m_height, {});
    refreshFontScale();
    // Needed even after setLoaded: a theme the user has changed is not set again, yet the box must
    // still take over the new labels. The presets follow the loaded values because their selection
    // is read from the size fields.
    refreshThemes();
    refreshPresets();
}

void LayoutSettingsPage::render()
{
    updateSaveButtons();
}

void LayoutSettingsPage::refreshThemes()
{
    // Clearing and refilling changes the current index several times; the blocker keeps those
    // signals from listeners.
    const QSignalBlocker blocker(m_themeBox);
    m_themeBox->clear();
    for (const auto& [key, label] : std::as_const(m_themeLabels))
        m_themeBox->addItem(label, key);
    // A stored theme the list lacks stays chosen; the list shows the default.
    int index = m_themeBox->findData(m_values.theme);
    // If the labels lack the default theme too, the index stays -1 and the box shows no choice.
    // `m_values.theme` is untouched either way, so a save sends the stored theme back.
    if (index < 0)
        index = m_themeBox->findData(m_kind.defaultTheme);
    m_themeBox->setCurrentIndex(index);
}

void LayoutSettingsPage::refreshPresets()
{
    // The chips are deleted at once, not later, so this must not run from a chip's own click
    // handler. It is called from `apply`, and a click goes to applyPreset, which leaves the chips
    // in place.
    qDeleteAll(m_presetChips);
    m_presetChips.clear();
    for (qsizetype i = 0; i < m_values.presets.size(); ++i) {
        QPushButton* chip = documents_ui::chip(m_values.presets.at(i).label, m_presetRow);
        chip->setObjectName(QStringLiteral("presetChip"));
        // The chip remembers its position, not the preset. That holds because `apply` replaces the
        // presets and rebuilds the chips within one call.
        connect(chip, &QPushButton::clicked, this, [this, i] { applyPreset(int(i)); });
        m_presetFlow->addWidget(chip);
        m_presetChips.append(chip);
    }
    m_presetRow->setVisible(!m_presetChips.isEmpty());
    refreshPresetSelection();
}

// Compares each preset with the text now in the size fields, so a typed size that happens to match
// a preset selects its chip as well.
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
    // A running action is checked apart from the form's own saving, since either one has to hold
    // the button back.
    m_appBarSave->setEnabled(m_form->canSave() && !m_form->isSaving() && !actions().isBusy());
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
    // Once both fields parse, a preset with an unset size cannot be equal to them and is never
    // selected. Because numbers are compared, "۹۰" and "145" select a preset of 90 by 145.
    return width && height && preset.width == width && preset.height == height;
}

void LayoutSettingsPage::applyPreset(int index)
{
    if (index < 0 || index >= m_values.presets.size())
        return;
    const SizePreset& preset = m_values.presets.at(index);
    // A preset without numeric sizes leaves the field it lacks as it is.
    if (preset.width) {
        // The preset's size goes in unbounded: a width of 300 is shown as 300 until a save brings
        // it down to the maximum.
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
    // Both save buttons lead here, so the conditions are tested again at this point instead of
    // relying on a button being disabled.
    if (!m_form->canSave() || actions().isBusy())
        co_return;
    const auto width = widthValue();
    const auto height = heightValue();
    // Both messages are set before the return, so two wrong sizes are marked in one go, and a
    // field that has become valid loses its old message. The focus goes to the width if it is
    // wrong, otherwise to the height.
    documents_ui::setFieldError(m_width, width ? QString() : sizeError());
    documents_ui::setFieldError(m_height, height ? QString() : sizeError());
    if (!width || !height) {
        (width ? m_height.edit : m_width.edit)->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // The sizes go within their bounds, and the fields show what is sent.
    m_width.edit->setText(QString::number(layout_settings::bounded(*width, m_kind.maxWidth)));
    // On the invoice a height of 300 becomes 297, and 20 becomes 40. This has to happen before the
    // save, which takes its values from the form. setText does not refresh the chips, hence the
    // call below.
    m_height.edit->setText(QString::number(layout_settings::bounded(*height, m_kind.maxHeight)));
    refreshPresetSelection();
    // The body is built from the values the session passes in, not from `m_values`. patchBody
    // trims texts and converts the digits of the phone and postal code, so what is stored may
    // differ from what was typed; the reload brings that into the fields.
    co_await m_form->save(
        {.request = [this](const Json& values) { return m_session.api().patch(m_kind.path, layout_settings::patchBody(m_kind, settingsOf(m_kind, values))); },
         .successText = m_kind.savedMessage,
         .preferAnswerMessage = false,
         // The form shows what the backend holds now.
         .reload = true});
}

} // namespace orvanta::order_documents
