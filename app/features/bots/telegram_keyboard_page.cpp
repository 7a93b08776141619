/*
 * Builds the form for a bot's keyboard section and carries its values between the backend and the
 * widgets. The constructor creates and binds the widgets before it asks for a load. load() turns
 * the answer into one flat object with valuesOf() and passes that to the form; a save goes the
 * other way through bodyOf(). The list style has no single widget behind it: its value lives in
 * m_layout, its radio buttons are rebuilt from m_layouts, and a hand-written binding ties both to
 * the form.
 */
#include "features/bots/telegram_keyboard_page.h"

#include "core/api/answer_reader.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <utility>

namespace orvanta::bots {

namespace {

// These two keys name form bindings and also entries in the object valuesOf() builds, so both uses
// must keep the same text.
const QString styleKey = QStringLiteral("product_list_layout");
const QString placeholderKey = QStringLiteral("input_field_placeholder");
// Caps the input and is the right-hand number of the counter, so the two cannot drift apart.
constexpr int placeholderLimit = 64;

// An integer setting and the number used when it cannot be read. valuesOf() and bodyOf() walk the
// same table, so a setting added here is both loaded and sent.
struct KeyboardInt
{
    const char* key;
    qint64 fallback;
};
// The keys match those given to sliderRow(), and each fallback lies inside its slider's range: for
// example 8 products per page on a slider from 4 to 20.
const KeyboardInt keyboardInts[] = {{"reply_per_row", 2}, {"inline_per_row", 2}, {"product_per_row", 1}, {"products_per_page", 8}};

} // namespace

// The order matters: refreshValues() and the load callback use widgets that buildContent()
// creates, so the content comes before the connection and the reload.
TelegramKeyboardPage::TelegramKeyboardPage(SessionState& session, bool bale)
    : BotPage(session, bale, QStringLiteral("چیدمان و لیست محصولات"), QStringLiteral("botKeyboardPage"))
{
    setContent(form_ui::scrollingBody(buildContent(), QStringLiteral("keyboardScroll")));
    connect(&form(), &EditSession::changed, this, [this] { refreshValues(); });
    reload();
}

TelegramKeyboardPage::~TelegramKeyboardPage() = default;

// One key ties the parts of a row together: it is the slider's object name, its form binding and
// its entry in both hashes, while the number label is named with "Value" appended, as in
// "reply_per_rowValue". The caller adds the returned row to a layout.
QWidget* TelegramKeyboardPage::sliderRow(const QString& key, const QString& label, int minimum, int maximum, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(ui::label(label, ui::TextStyle::bodyLarge, row), 1);
    QLabel* value = ui::label({}, ui::TextStyle::titleSmall, row);
    value->setObjectName(key + QStringLiteral("Value"));
    top->addWidget(value);
    column->addLayout(top);
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(key);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    // Qt's default page step of 10 would jump from one end to the other on a range such as 1 to 4.
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setAccessibleName(label);
    column->addWidget(slider);
    form().bind(key, slider);
    guard(slider);
    // The indicator while dragging reads ASCII digits.
    connect(slider, &QSlider::valueChanged, slider, [slider](int v) { slider->setToolTip(QString::number(v)); });
    m_sliders.insert(key, slider);
    // refreshValues() looks up the form value by this hash key, so it has to equal the key bound
    // above.
    m_values.insert(key, value);
    return row;
}

// Unlike sliderRow(), this puts the row into the layout itself and returns the check box.
QCheckBox* TelegramKeyboardPage::switchRow(const QString& key, const QString& title, const QString& line, QVBoxLayout* layout,
                                           QWidget* parent)
{
    const form_ui::SwitchRow row = form_ui::switchRow(title, line, key, parent);
    layout->addWidget(row.widget);
    form().bind(key, row.check);
    guard(row.check);
    m_toggles.insert(key, row.check);
    return row.check;
}

QWidget* TelegramKeyboardPage::buildContent()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    layout->addWidget(form_ui::heading(QStringLiteral("کیبورد پایین"), column));
    layout->addWidget(sliderRow(QStringLiteral("reply_per_row"), QStringLiteral("دکمه در هر ردیف منو"), 1, 4, column));
    switchRow(QStringLiteral("persistent"), QStringLiteral("کیبورد ماندگار"), QStringLiteral("منو همیشه پایین چت بماند"), layout, column);
    switchRow(QStringLiteral("first_item_alone"), QStringLiteral("اولین دکمه تنها در ردیف"), {}, layout, column);

    const form_ui::LineField placeholder = form_ui::lineField(QStringLiteral("Placeholder فیلد ورودی"), placeholderKey,
                                                              {.hint = QStringLiteral("مثلاً: جستجو یا انتخاب از منو…"),
                                                               .maxLength = placeholderLimit},
                                                              column);
    m_placeholder = placeholder.edit;
    m_counter = form_ui::muted({}, placeholder.widget);
    m_counter->setObjectName(QStringLiteral("placeholderCounter"));
    m_counter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    placeholder.widget->layout()->addWidget(m_counter);
    form().bind(placeholderKey, m_placeholder);
    guard(m_placeholder);
    layout->addWidget(placeholder.widget);

    layout->addWidget(form_ui::heading(QStringLiteral("دکمه\u200Cهای اینلاین"), column));
    layout->addWidget(sliderRow(QStringLiteral("inline_per_row"), QStringLiteral("دکمه در هر ردیف (دسته\u200Cها)"), 1, 4, column));
    layout->addWidget(sliderRow(QStringLiteral("product_per_row"), QStringLiteral("دکمه محصول در هر ردیف"), 1, 3, column));
    layout->addWidget(sliderRow(QStringLiteral("products_per_page"), QStringLiteral("تعداد محصول در صفحه"), 4, 20, column));

    layout->addWidget(form_ui::heading(QStringLiteral("جزئیات محصول"), column));
    switchRow(QStringLiteral("show_product_attributes"), QStringLiteral("ارسال جدول ویژگی\u200Cها"),
              QStringLiteral("بعد از جزئیات محصول، ویژگی\u200Cها در پیام جدا با فرمت جدول ارسال می\u200Cشود."), layout, column);

    layout->addWidget(form_ui::heading(QStringLiteral("استایل لیست محصولات"), column));
    m_choices = new QWidget(column);
    m_choices->setObjectName(QStringLiteral("layoutChoices"));
    m_choicesLayout = new QVBoxLayout(m_choices);
    m_choicesLayout->setContentsMargins(0, 0, 0, 0);
    m_choicesLayout->setSpacing(4);
    layout->addWidget(m_choices);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // The getter returns m_layout and not the checked radio, so a stored style that is not on
    // offer stays the form's value. The setter redraws the radios so that the check follows the
    // new value.
    form().bind(styleKey, EditSession::Binding{m_choices, [this] { return Json(m_layout.toStdString()); },
                                                [this](const Json& value) {
                                                    m_layout = json::text(value);
                                                    rebuildChoices();
                                                }});

    addClosingSaveButton(layout, column);
    // Fills the number labels and the counter before the first load; m_placeholder and m_counter
    // must exist by now.
    refreshValues();
    return column;
}

// Replaces the radios with one for each entry of m_layouts. The old ones are deleted at once,
// which is possible because a click leads to chooseLayout(), which only moves the check and does
// not rebuild.
void TelegramKeyboardPage::rebuildChoices()
{
    // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
    // loop.
    for (QAbstractButton* button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    for (const auto& [key, label] : std::as_const(m_layouts)) {
        auto* radio = new QRadioButton(label, m_choices);
        radio->setObjectName(QStringLiteral("layoutChoice"));
        radio->setProperty("layoutKey", key);
        m_group->addButton(radio);
        // None is chosen while the stored style is not among them.
        radio->setChecked(key == m_layout);
        guard(radio);
        // clicked is not emitted by setChecked(), so setting the check in code does not come back
        // here as a choice.
        connect(radio, &QRadioButton::clicked, this, [this, key] { chooseLayout(key); });
        m_choicesLayout->addWidget(radio);
    }
}

void TelegramKeyboardPage::chooseLayout(const QString& key)
{
    if (actions().isBusy() || key == m_layout)
        return;
    // Set before noteEdited(), because the binding's getter reads the style from here.
    m_layout = key;
    // After a click the radio is checked already; the loop serves callers that choose a style in
    // code.
    for (QAbstractButton* button : m_group->buttons())
        button->setChecked(button->property("layoutKey").toString() == key);
    form().noteEdited(styleKey);
}

void TelegramKeyboardPage::refreshValues()
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        // Read through the form and not from the slider; a value that is no integer leaves the
        // label blank.
        const std::optional<qint64> value = json::integer(form().value(it.key()));
        it.value()->setText(value ? AppFormatters::integer(*value) : QString());
    }
    // size() counts UTF-16 units, so an emoji outside the basic plane adds two to the count.
    m_counter->setText(AppFormatters::integer(m_placeholder->text().size()) + QLatin1Char('/') + AppFormatters::integer(placeholderLimit));
}

// Every key the form binds is set here even if the section is empty: the four numbers then come
// out as 2, 2, 1 and 8.
Json TelegramKeyboardPage::valuesOf(const Json& section)
{
    Json values = Json::object();
    for (const KeyboardInt& entry : keyboardInts)
        values[entry.key] = bot_value::truncated(json::field(section, entry.key)).value_or(entry.fallback);
    values["persistent"] = bot_value::onlyTrue(json::field(section, "persistent"));
    values["first_item_alone"] = bot_value::onlyTrue(json::field(section, "first_item_alone"));
    values["show_product_attributes"] = bot_value::onUnlessFalse(json::field(section, "show_product_attributes"));
    values[styleKey.toStdString()] = bot_value::textOr(json::field(section, "product_list_layout"), QStringLiteral("full_button")).toStdString();
    values[placeholderKey.toStdString()] = json::text(json::field(section, "input_field_placeholder")).toStdString();
    return values;
}

Json TelegramKeyboardPage::bodyOf(const Json& values)
{
    Json body = Json::object();
    for (const KeyboardInt& entry : keyboardInts)
        body[entry.key] = json::integer(json::field(values, entry.key)).value_or(entry.fallback);
    // Only a real boolean true compares equal, so a missing value, 1 or "true" is sent as false.
    body["persistent"] = json::field(values, "persistent") == Json(true);
    body["first_item_alone"] = json::field(values, "first_item_alone") == Json(true);
    body["product_list_layout"] = json::field(values, "product_list_layout");
    body["show_product_attributes"] = json::field(values, "show_product_attributes") == Json(true);
    const QString placeholder = json::text(json::field(values, "input_field_placeholder")).trimmed();
    // An emptied placeholder goes out as null and not as "": " Search " is sent as "Search", three
    // spaces as null.
    body["input_field_placeholder"] = placeholder.isEmpty() ? Json() : Json(placeholder.toStdString());
    return body;
}

OwnedTask<> TelegramKeyboardPage::load(LoadMode mode)
{
    const BotSection keyboard = section(QStringLiteral("keyboard"));
    ApiClient& api = session().api();
    // This section reads a "data" that is no object as one never saved.
    answer::RecordShape shape = keyboard.shape();
    shape.otherIsEmpty = true;
    co_await form().load(
        mode, [keyboard, &api] { return keyboard.get(api); }, std::move(shape),
        [keyboard](const Json& record, const Json& answer) {
            // The styles are read from the whole answer, the values from the section's record
            // alone.
            return Loaded{valuesOf(record), botKeyboardLayouts(keyboard.isBale(), answer)};
        },
        [this](Loaded&& loaded) {
            // The styles go in before the values, so that when the style binding's setter rebuilds
            // the radios it finds the new list.
            m_layouts = std::move(loaded.layouts);
            rebuildChoices();
            form().setLoaded(loaded.values);
        });
}

EditSession::Save TelegramKeyboardPage::saveRequest()
{
    const BotSection keyboard = section(QStringLiteral("keyboard"));
    // The request runs after this method has returned, so it holds its own copy of the section;
    // the client is held by reference and has to outlive the request.
    ApiClient& api = session().api();
    // The page keeps what it sent: the answer is not read back.
    return {.request = [keyboard, &api](const Json& values) { return keyboard.put(api, bodyOf(values)); },
            .successText = savedText()};
}

} // namespace orvanta::bots
