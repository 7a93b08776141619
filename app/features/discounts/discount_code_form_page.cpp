/*
 * Edits the terms of one discount code, new or stored, and sends them to the server. The
 * constructor turns the record or the given defaults into m_start, the build methods fill the
 * widgets from it, and bindForm() then ties those widgets to an EditSession, so building must come
 * before binding. The picked ids and the dates have no input widget of their own: they live in
 * m_ids, m_startsAt and m_expiresAt, and the pickers refresh the texts and tell the session after
 * changing them. values() gathers widgets and members into one value, which save() checks, turns
 * into a body and sends. load() reads just the choices for the pickers, so a reload leaves typed
 * text alone.
 */
#include "features/discounts/discount_code_form_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/all_answers.h"
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/shamsi_date_picker.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace orvanta::discounts {

namespace {

// The code of this text, read back after its create's answer was lost: a
// code is the store's only one of its text, so one of other terms (type or
// value) is not ours, and ours did not arrive.
QCoro::Task<std::optional<Json>> findCode(ApiClient& api, Json sent)
{
    // Trimmed here and on the found side, so that spaces around a typed code do not hide its
    // match.
    const QString code = json::text(sent, "code").trimmed();
    GetOptions options;
    options.query = Query{{QStringLiteral("q"), code}};
    const Json codes = answer::dataList(co_await api.get(QStringLiteral("/discount-codes"), std::move(options)));
    std::vector<Json> candidates;
    for (const Json& found : codes) {
        // The query only narrows the list; the match is made here, on the whole text and without
        // regard to case. For "SAVE10", a stored "save10" passes and "SAVE100" does not.
        if (json::text(found, "code").trimmed().compare(code, Qt::CaseInsensitive) != 0)
            continue;
        // The values are compared as numbers, so 10 and 10.0 are the same. A percent code of 15 is
        // no match for one sent with 10, and two values that both fail to read as numbers count as
        // equal.
        if (json::text(found, "type") == json::text(sent, "type") && json::number(json::field(found, "value")) == json::number(json::field(sent, "value")))
            candidates.push_back(found);
    }
    co_return answer::sighting(candidates).answer();
}

void addSection(QVBoxLayout* column, QWidget* form, const QString& text)
{
    QLabel* heading = ui::label(text, ui::TextStyle::titleMedium, form);
    heading->setContentsMargins(0, 12, 0, 4);
    column->addWidget(heading);
}

// Indexed as m_tiles, m_ids and m_options are: 0 for products, 1 for categories, 2 for customers.
// A change of order here must be made in all of them, and in the order of the requests in
// fetchRefs().
const char* const pickerTitles[3] = {"محدود به محصولات", "محدود به دسته\u200Cها", "لیست سفید مشتریان"};
const char* const sheetTitles[3] = {"انتخاب محصولات", "انتخاب دسته\u200Cها", "انتخاب مشتریان"};

// A paged reply keeps its items one level down.
Json extractList(const Json& answer)
{
    // Takes both {"data": [...]} and {"data": {"data": [...]}}. The pointer picks the right level
    // without copying the list.
    const Json& data = json::field(answer, "data");
    const Json* list = &data;
    if (data.is_object())
        list = &json::field(data, "data");
    // Stays an empty array when neither level holds a list, so callers can loop over the result
    // without a check. Entries that are not objects are dropped.
    Json out = Json::array();
    if (list->is_array()) {
        for (const Json& item : *list) {
            if (item.is_object())
                out.push_back(item);
        }
    }
    return out;
}

// Asks for the choices of the three pickers together. The order of the tasks is the pickers'
// index, since load() takes the answers by position. Products and customers are asked for 50 to a
// page and no further page is read, so a picked id may be absent from its list.
QCoro::Task<Json> fetchRefs(SessionState* session)
{
    ApiClient& api = session->api();
    std::vector<QCoro::Task<Json>> tasks;
    tasks.push_back(api.get(QStringLiteral("/products"), {.query = Query{{QStringLiteral("per_page"), QStringLiteral("50")}}}));
    tasks.push_back(api.get(QStringLiteral("/categories")));
    tasks.push_back(api.get(QStringLiteral("/customers"), {.query = Query{{QStringLiteral("per_page"), QStringLiteral("50")}}}));
    Json answers = co_await allAnswers(std::move(tasks));
    // Each answer is replaced in place by its list, which keeps its position.
    for (Json& answer : answers)
        answer = extractList(answer);
    co_return answers;
}

// The field is returned so that the caller can name it and give it a validator.
QLineEdit* field(QVBoxLayout* column, const QString& label, const QString& text, QWidget* parent)
{
    column->addWidget(ui::fieldLabel(label, parent));
    auto* edit = new QLineEdit(text, parent);
    column->addWidget(edit);
    return edit;
}

// The parent owns the validator, so passing the field itself makes both go together. A validator
// restrains typing and not text set by code, so the values a form opens with are shown even if
// they break the pattern.
QValidator* validator(const QString& pattern, QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// Takes Latin, Persian and Arabic digits with their separators, and an empty field for a term left
// unset. It limits characters, not form: "1,,2" can be typed, so the text still has to be parsed.
QString amountPattern()
{
    return QStringLiteral("[0-9.,۰-۹٠-٩،]*");
}

// Counts are whole numbers, so there are no separators here: "1.5" cannot be typed.
QString countPattern()
{
    return QStringLiteral("[0-9۰-۹٠-٩]*");
}

} // namespace

// With a record the form edits it; without one it makes a new code, started from the defaults if
// given. The title may still test the record because the base is initialised before m_record moves
// it away; the body must use m_record.
DiscountCodeFormPage::DiscountCodeFormPage(SessionState& session, std::optional<Json> record, std::optional<Json> defaults,
                                           QWidget* parent)
    : AppPage(record ? QStringLiteral("ویرایش کد تخفیف") : QStringLiteral("کد تخفیف جدید"), parent)
    , m_session(session)
    , m_record(std::move(record))
{
    setObjectName(QStringLiteral("discountCodeForm"));
    // m_start keeps the opening values for the build methods, while the dates and ids copied from
    // it below change as the user picks.
    m_start = discounts::formValues(m_record ? *m_record : defaults.value_or(Json::object()));
    m_startsAt = m_start.startsAt;
    m_expiresAt = m_start.expiresAt;
    m_ids[0] = m_start.productIds;
    m_ids[1] = m_start.categoryIds;
    m_ids[2] = m_start.customerIds;
    m_copy = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی متن دعوت"));
    m_copy->setObjectName(QStringLiteral("copyInvite"));
    connect(m_copy, &QToolButton::clicked, this, &DiscountCodeFormPage::copyInvite);
    if (AppBar* bar = appBar())
        bar->addActionWidget(m_copy);
    setContent(new AppContentFrame(buildForm(), 1280));
    // The code field got its text before its signal was connected, so the copy button's first
    // state is set by hand.
    refreshCopy();
    bindForm();
    // Comes after the build and the binding, as render() writes to labels that buildForm() makes.
    reload();
}

void DiscountCodeFormPage::bindForm()
{
    // The keys are the names under which edits are noted later: setDates(), clearEnd(), pickDate()
    // and pickIds() pass the same strings, so a key renamed here must be renamed there too.
    m_form = new EditSession(this);
    m_form->bind(QStringLiteral("title"), m_title);
    m_form->bind(QStringLiteral("code"), m_code);
    m_form->bind(QStringLiteral("type"), m_type);
    m_form->bind(QStringLiteral("value"), m_value);
    m_form->bind(QStringLiteral("max_discount_amount"), m_maxDiscount);
    m_form->bind(QStringLiteral("min_order_amount"), m_minAmount);
    m_form->bind(QStringLiteral("max_uses"), m_maxUses);
    m_form->bind(QStringLiteral("max_uses_per_user"), m_perUser);
    m_form->bind(QStringLiteral("channel"), m_channel);
    m_form->bind(QStringLiteral("first_order_only"), m_firstOrder);
    m_form->bind(QStringLiteral("stackable"), m_stackable);
    m_form->bind(QStringLiteral("is_active"), m_active);
    m_form->bind(QStringLiteral("auto_suggest"), m_autoSuggest);
    m_form->bind(QStringLiteral("conditions_hint"), m_conditionsHint);
    m_form->bind(QStringLiteral("success_message"), m_successMessage);
    m_form->bind(QStringLiteral("internal_note"), m_internalNote);
    // The picked ids and dates, as the body sends them.
    const char* idKeys[3] = {"product_ids", "category_ids", "customer_ids"};
    for (int i = 0; i < 3; ++i) {
        // The widget given is the tile, while the value is the list in m_ids, read and written by
        // the two functions. The index is captured by value, since the loop is over when they run.
        m_form->bind(QString::fromLatin1(idKeys[i]),
                     EditSession::Binding{m_tiles[i], [this, i] { return Json(std::vector<long long>(m_ids[i].begin(), m_ids[i].end())); },
                                          [this, i](const Json& ids) {
                                              // Replaces the whole list and drops entries that do
                                              // not read as integers; the tile's count is then
                                              // brought up to date.
                                              m_ids[i].clear();
                                              for (const Json& id : ids) {
                                                  if (const auto value = json::integer(id))
                                                      m_ids[i] << *value;
                                              }
                                              refreshTiles();
                                          }});
    }
    // Both functions keep a reference to the page's own date member and not to this lambda's
    // parameter, so they stay valid after it returns, for as long as the page lives.
    const auto dateBinding = [this](std::optional<QDateTime>& when, QWidget* widget) {
        // No date is null, not an empty string. The text carries milliseconds, and reading back
        // uses the same format, so a date returns as the same moment to the millisecond.
        return EditSession::Binding{widget, [&when] { return when ? Json(when->toString(Qt::ISODateWithMs).toStdString()) : Json(); },
                                    [this, &when](const Json& value) {
                                        // A value that is not a string clears the date.
                                        when = value.is_string() ? std::optional(QDateTime::fromString(json::text(value), Qt::ISODateWithMs))
                                                                 : std::nullopt;
                                        refreshDates();
                                    }};
    };
    m_form->bind(QStringLiteral("starts_at"), dateBinding(m_startsAt, m_startButton));
    m_form->bind(QStringLiteral("expires_at"), dateBinding(m_expiresAt, m_endButton));
    // What the form opened with (the stored code or a template's defaults).
    m_form->setLoaded(m_form->values());
    // The save button goes to the form session and is therefore not among the controls guarded
    // below.
    m_form->setSaveButton(m_save);
    // The controls that start an action, open a picker or choose a term are guarded together. The
    // typed fields and the copy button are not in the list.
    for (QWidget* control : std::initializer_list<QWidget*>{m_generate, m_type, m_channel, m_firstOrder, m_stackable, m_autoSuggest,
                                                            m_active, m_tiles[0], m_tiles[1], m_tiles[2], m_startButton, m_endButton,
                                                            m_endClear, m_previewButton})
        actions().guard(control);
    // The dots replace the button's text while an action runs. The two texts afterwards must match
    // those buildForm() gives the button, or its label would change after the first action.
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        m_save->setText(busy ? QStringLiteral("…") : (isEditing() ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("ایجاد کد")));
    });
}

DiscountCodeFormPage::~DiscountCodeFormPage() = default;

void DiscountCodeFormPage::snack(const QString& text, int ms)
{
    // Without a snack bar host the message is dropped silently.
    if (SnackBarHost* host = AppContext::of(this).snackBars())
        host->show(text, std::chrono::milliseconds(ms));
}

// The mode is ignored: there is no record to read here, since the form was given its own.
OwnedTask<> DiscountCodeFormPage::load(LoadMode)
{
    try {
        const Json answers = co_await fetchRefs(&m_session);
        // Reached after all three lists have arrived; if the request throws, m_options keeps what
        // it had.
        for (int i = 0; i < 3; ++i)
            m_options[i] = answers.at(size_t(i));
    } catch (const ApiException& e) {
        // The form still opens; the pickers then offer nothing new.
        snack(e.message());
    }
    // Runs after a failure too, because the lists are an aid and the rest of the form works
    // without them. An exception of another type is not caught here and skips it.
    state().setContent();
}

// The name, the code and what it takes off.
void DiscountCodeFormPage::buildGeneral(QVBoxLayout* column, QWidget* form)
{
    const discounts::FormValues& v = m_start;
    addSection(column, form, QStringLiteral("عمومی"));
    m_title = field(column, QStringLiteral("نام داخلی (اختیاری)"), v.title, form);
    m_title->setObjectName(QStringLiteral("discountTitle"));
    column->addWidget(ui::fieldLabel(QStringLiteral("کد"), form));
    auto* codeRow = new QHBoxLayout;
    m_code = new QLineEdit(v.code, form);
    m_code->setObjectName(QStringLiteral("discountCode"));
    // A hint to on-screen keyboards; the text itself is not turned to upper case here.
    m_code->setInputMethodHints(Qt::ImhPreferUppercase);
    codeRow->addWidget(m_code, 1);
    m_generate = ui::button(QStringLiteral("تولید خودکار"), ui::ButtonKind::tonal, QStringLiteral("auto_awesome"), form);
    m_generate->setObjectName(QStringLiteral("generateCode"));
    codeRow->addWidget(m_generate);
    column->addLayout(codeRow);
    m_codeError = ui::errorLabel({}, form);
    m_codeError->setObjectName(QStringLiteral("discountCodeError"));
    // Hidden until save() finds the code missing.
    m_codeError->hide();
    column->addWidget(m_codeError);
    column->addWidget(ui::fieldLabel(QStringLiteral("نوع تخفیف"), form));
    m_type = new QComboBox(form);
    m_type->setObjectName(QStringLiteral("discountType"));
    // The item's data is the word the server uses and its text is what the user reads. setType()
    // and values() go by the data, so the texts can change freely.
    m_type->addItem(QStringLiteral("درصدی"), QStringLiteral("percent"));
    m_type->addItem(QStringLiteral("مبلغ ثابت"), QStringLiteral("fixed"));
    m_type->addItem(QStringLiteral("ارسال رایگان"), QStringLiteral("free_shipping"));
    column->addWidget(m_type);
    // Left without text, as setType() words it for the chosen type.
    m_valueLabel = ui::fieldLabel({}, form);
    column->addWidget(m_valueLabel);
    m_value = new QLineEdit(v.value, form);
    m_value->setObjectName(QStringLiteral("discountValue"));
    m_value->setValidator(validator(amountPattern(), m_value));
    column->addWidget(m_value);
    // The cap's label and field share one widget, so that setType() hides or shows them together.
    m_capRow = new QWidget(form);
    auto* capColumn = new QVBoxLayout(m_capRow);
    capColumn->setContentsMargins(0, 0, 0, 0);
    m_maxDiscount = field(capColumn, QStringLiteral("سقف تخفیف (اختیاری)"), v.maxDiscount, m_capRow);
    m_maxDiscount->setObjectName(QStringLiteral("discountCap"));
    m_maxDiscount->setValidator(validator(amountPattern(), m_maxDiscount));
    column->addWidget(m_capRow);
}

// Who may use it, how often and on what.
void DiscountCodeFormPage::buildLimits(QVBoxLayout* column, QWidget* form)
{
    const discounts::FormValues& v = m_start;
    addSection(column, form, QStringLiteral("محدودیت\u200Cها"));
    m_minAmount = field(column, QStringLiteral("حداقل مبلغ سفارش"), v.minAmount, form);
    m_minAmount->setObjectName(QStringLiteral("discountMinimum"));
    m_minAmount->setValidator(validator(amountPattern(), m_minAmount));
    m_maxUses = field(column, QStringLiteral("حداکثر استفاده کل"), v.maxUses, form);
    m_maxUses->setObjectName(QStringLiteral("discountMaxUses"));
    m_maxUses->setValidator(validator(countPattern(), m_maxUses));
    m_perUser = field(column, QStringLiteral("حداکثر استفاده هر کاربر"), v.perUser, form);
    m_perUser->setObjectName(QStringLiteral("discountPerUser"));
    m_perUser->setValidator(validator(countPattern(), m_perUser));
    column->addWidget(ui::fieldLabel(QStringLiteral("کانال"), form));
    m_channel = new QComboBox(form);
    m_channel->setObjectName(QStringLiteral("discountChannel"));
    const QList<std::pair<QString, QString>> channels{{QStringLiteral("all"), QStringLiteral("همه کانال\u200Cها")},
                                                      {QStringLiteral("telegram"), QStringLiteral("فقط تلگرام")},
                                                      {QStringLiteral("bale"), QStringLiteral("فقط بله")},
                                                      {QStringLiteral("instagram"), QStringLiteral("فقط اینستاگرام")},
                                                      {QStringLiteral("hub"), QStringLiteral("فقط پنل")}};
    // The shown text is the item and the server's word its data, in the opposite order to the
    // pairs above.
    for (const auto& [code, label] : channels)
        m_channel->addItem(label, code);
    // findData() gives -1 for a channel that is not listed, which would leave the box without a
    // choice; qMax turns it into 0, the entry for all channels.
    m_channel->setCurrentIndex(qMax(0, m_channel->findData(v.channel)));
    column->addWidget(m_channel);
    m_firstOrder = new QCheckBox(QStringLiteral("فقط اولین خرید"), form);
    m_firstOrder->setChecked(v.firstOrderOnly);
    column->addWidget(m_firstOrder);
    m_stackable = new QCheckBox(QStringLiteral("قابل ترکیب با سایر مزایا"), form);
    m_stackable->setChecked(v.stackable);
    column->addWidget(m_stackable);
    for (int i = 0; i < 3; ++i) {
        m_tiles[i] = new QPushButton(form);
        m_tiles[i]->setObjectName(QStringLiteral("picker_") + QString::number(i));
        m_tiles[i]->setFlat(true);
        auto* tile = new QVBoxLayout(m_tiles[i]);
        tile->setContentsMargins(8, 6, 8, 6);
        QLabel* title = ui::label(QString::fromUtf8(pickerTitles[i]), ui::TextStyle::bodyLarge, m_tiles[i]);
        // The labels lie on top of the button and would take the clicks; transparent to the mouse,
        // they let them through to it. The subtitle needs the same.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        tile->addWidget(title);
        m_pickerSubtitles[i] = ui::mutedLabel({}, ui::TextStyle::bodySmall, m_tiles[i]);
        m_pickerSubtitles[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        tile->addWidget(m_pickerSubtitles[i]);
        // A push button reckons its size from its own text and icon, and this one has neither, so
        // the two labels inside need a height set for them.
        m_tiles[i]->setMinimumHeight(56);
        // The index is captured by value, so each tile opens its own picker.
        connect(m_tiles[i], &QPushButton::clicked, this, [this, i] { launch(this, pickIds(i)); });
        column->addWidget(m_tiles[i]);
    }
}

// When it runs.
void DiscountCodeFormPage::buildSchedule(QVBoxLayout* column, QWidget* form)
{
    const discounts::FormValues& v = m_start;
    addSection(column, form, QStringLiteral("زمان\u200Cبندی"));
    // The label and the button come as references to pointers, so that one lambda fills the
    // members of either row. The clear button is made for the end row alone, so m_endClear exists
    // once that row is built.
    const auto dateRow = [&](const QString& label, QLabel*& value, QPushButton*& button, bool start) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->addWidget(ui::label(label, ui::TextStyle::bodyLarge, form));
        value = ui::mutedLabel({}, ui::TextStyle::bodySmall, form);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        if (!start) {
            m_endClear = ui::iconButton(QStringLiteral("clear"), QStringLiteral("پاک کردن"), form);
            m_endClear->setObjectName(QStringLiteral("clearEnd"));
            connect(m_endClear, &QToolButton::clicked, this, &DiscountCodeFormPage::clearEnd);
            row->addWidget(m_endClear);
        }
        button = ui::button({}, ui::ButtonKind::text, QStringLiteral("calendar_month"), form);
        button->setObjectName(start ? QStringLiteral("pickStart") : QStringLiteral("pickEnd"));
        // start is captured by value because the click comes long after this call has returned.
        connect(button, &QPushButton::clicked, this, [this, start] { launch(this, pickDate(start)); });
        row->addWidget(button);
        column->addLayout(row);
    };
    dateRow(QStringLiteral("شروع"), m_startLabel, m_startButton, true);
    dateRow(QStringLiteral("پایان"), m_endLabel, m_endButton, false);
    m_active = new QCheckBox(QStringLiteral("فعال"), form);
    m_active->setChecked(v.isActive);
    column->addWidget(m_active);
}

// What the Telegram bot says of it, and its worked example.
void DiscountCodeFormPage::buildBotAndPreview(QVBoxLayout* column, QWidget* form)
{
    const discounts::FormValues& v = m_start;
    addSection(column, form, QStringLiteral("ربات تلگرام"));
    m_autoSuggest = new QCheckBox(QStringLiteral("پیشنهاد در صفحه پرداخت"), form);
    m_autoSuggest->setChecked(v.autoSuggest);
    column->addWidget(m_autoSuggest);
    m_conditionsHint = field(column, QStringLiteral("راهنمای شرایط (نمایش به مشتری)"), v.conditionsHint, form);
    column->addWidget(ui::fieldLabel(QStringLiteral("پیام موفقیت اختصاصی"), form));
    m_successMessage = new QPlainTextEdit(v.successMessage, form);
    // Three lines of text with 16 pixels over for the frame and margins: at a line spacing of 20
    // that is 76. The internal note gets two lines, 56 at the same spacing.
    m_successMessage->setFixedHeight(m_successMessage->fontMetrics().lineSpacing() * 3 + 16);
    followTypedDirection(m_successMessage);
    column->addWidget(m_successMessage);
    column->addWidget(ui::fieldLabel(QStringLiteral("یادداشت داخلی"), form));
    m_internalNote = new QPlainTextEdit(v.internalNote, form);
    m_internalNote->setFixedHeight(m_internalNote->fontMetrics().lineSpacing() * 2 + 16);
    followTypedDirection(m_internalNote);
    column->addWidget(m_internalNote);

    addSection(column, form, QStringLiteral("پیش\u200Cنمایش"));
    // The sample amount is labelled in the store's currency, or IRR if the store names none.
    const QString currency = json::text(m_session.currentStore(), "currency");
    m_previewAmount = field(column, QStringLiteral("مبلغ سبد نمونه (") + (currency.isEmpty() ? QStringLiteral("IRR") : currency) + QStringLiteral(")"),
                            QStringLiteral("200000"), form);
    m_previewAmount->setObjectName(QStringLiteral("previewAmount"));
    m_previewButton = ui::button(QStringLiteral("محاسبه پیش\u200Cنمایش"), ui::ButtonKind::outlined, QStringLiteral("calculate"), form);
    m_previewButton->setObjectName(QStringLiteral("runPreview"));
    column->addWidget(m_previewButton, 0, Qt::AlignLeading);
    m_previewResult = ui::label({}, ui::TextStyle::bodyMedium, form);
    m_previewResult->setObjectName(QStringLiteral("previewResult"));
    m_previewResult->setTextFormat(Qt::PlainText);
    m_previewResult->setWordWrap(true);
    // Takes no room until runPreview() has a result to show.
    m_previewResult->hide();
    column->addWidget(m_previewResult);
}

QWidget* DiscountCodeFormPage::buildForm()
{
    auto* scroll = new PageScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(6);
    buildGeneral(column, form);
    buildLimits(column, form);
    buildSchedule(column, form);
    buildBotAndPreview(column, form);

    m_save = ui::button(isEditing() ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("ایجاد کد"), ui::ButtonKind::filled, {}, form);
    m_save->setObjectName(QStringLiteral("saveDiscount"));
    column->addSpacing(12);
    column->addWidget(m_save);
    column->addStretch(1);

    // Set before the signal is connected, so choosing the opening type does not run setType() yet.
    // An unknown type falls to the first entry, percent.
    m_type->setCurrentIndex(qMax(0, m_type->findData(m_start.type)));
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int) { setType(m_type->currentData().toString()); });
    connect(m_code, &QLineEdit::textChanged, this, &DiscountCodeFormPage::refreshCopy);
    connect(m_generate, &QPushButton::clicked, this, [this] { launch(this, generateCode()); });
    connect(m_previewButton, &QPushButton::clicked, this, [this] { launch(this, runPreview()); });
    connect(m_save, &QPushButton::clicked, this, [this] { launch(this, save()); });
    // Called by hand once, while m_built is still false, so that the fields fit the opening type
    // and the opening value is not overwritten.
    setType(m_type->currentData().toString());
    refreshTiles();
    refreshDates();
    // The scroll area takes ownership of the form, which has had no parent until here.
    scroll->setWidget(form);
    // From now on a change to free shipping is the user's own and may reset the value.
    m_built = true;
    return scroll;
}

// Brings the texts of the tiles and dates up to date and builds nothing, so what the user has
// typed stays through a reload.
void DiscountCodeFormPage::render()
{
    refreshTiles();
    refreshDates();
}

// Fits the value and cap fields to a type. It runs for the opening type and for each change of the
// box.
void DiscountCodeFormPage::setType(const QString& type)
{
    const QString chosen = type.isEmpty() ? QStringLiteral("percent") : type;
    // Brings the box into line when the type did not come from it. Once the signal is connected,
    // the change of index calls this method again; that inner call finds the box already on its
    // type and goes no deeper.
    if (m_type->currentData().toString() != chosen)
        m_type->setCurrentIndex(qMax(0, m_type->findData(chosen)));
    const bool free = chosen == QLatin1String("free_shipping");
    // Free shipping has no amount to type, so the hidden field must not go on holding an old one.
    // With 15 typed for a percentage, choosing free shipping sets 0, and going back to percent
    // shows 0 and not 15. While the form is being built the stored value is left alone.
    if (free && m_built)
        m_value->setText(QStringLiteral("0"));
    m_valueLabel->setVisible(!free);
    m_value->setVisible(!free);
    m_valueLabel->setText(chosen == QLatin1String("fixed") ? QStringLiteral("مبلغ تخفیف") : QStringLiteral("درصد تخفیف"));
    // A cap makes sense for a percentage alone, as a fixed amount is its own limit. Hiding the row
    // does not clear it: values() still reads its text.
    m_capRow->setVisible(chosen == QLatin1String("percent"));
}

// A snapshot of the form as typed: texts are neither trimmed nor parsed here, which is left to
// checkForm() and formBody(). The ids and dates come from the members, since their widgets show
// just a count or a day.
discounts::FormValues DiscountCodeFormPage::values() const
{
    discounts::FormValues v;
    v.title = m_title->text();
    v.code = m_code->text();
    v.type = m_type->currentData().toString();
    v.value = m_value->text();
    v.maxDiscount = m_maxDiscount->text();
    v.maxUses = m_maxUses->text();
    v.perUser = m_perUser->text();
    v.minAmount = m_minAmount->text();
    v.channel = m_channel->currentData().toString();
    v.firstOrderOnly = m_firstOrder->isChecked();
    v.stackable = m_stackable->isChecked();
    v.autoSuggest = m_autoSuggest->isChecked();
    v.successMessage = m_successMessage->toPlainText();
    v.conditionsHint = m_conditionsHint->text();
    v.internalNote = m_internalNote->toPlainText();
    v.productIds = m_ids[0];
    v.categoryIds = m_ids[1];
    v.customerIds = m_ids[2];
    v.startsAt = m_startsAt;
    v.expiresAt = m_expiresAt;
    v.isActive = m_active->isChecked();
    return v;
}

// An empty list means no restriction, not that nothing is allowed, and is worded so. With three
// ids picked the tile shows the count 3; the names are not needed, so this works before the lists
// have arrived.
void DiscountCodeFormPage::refreshTiles()
{
    for (int i = 0; i < 3; ++i) {
        m_pickerSubtitles[i]->setText(m_ids[i].isEmpty() ? QStringLiteral("بدون محدودیت")
                                                         : AppFormatters::integer(m_ids[i].size()) + QStringLiteral(" مورد انتخاب شده"));
    }
}

void DiscountCodeFormPage::refreshDates()
{
    const auto text = [](const std::optional<QDateTime>& when) {
        return when ? AppFormatters::jalaliDate(when) : QStringLiteral("بدون محدودیت");
    };
    m_startLabel->setText(text(m_startsAt));
    m_endLabel->setText(text(m_expiresAt));
    // There is something to clear only while an end is set.
    m_endClear->setVisible(m_expiresAt.has_value());
}

// Follows each change of the code's text, so a code of spaces alone offers no copy, in line with
// the check in copyInvite().
void DiscountCodeFormPage::refreshCopy()
{
    m_copy->setVisible(!m_code->text().trimmed().isEmpty());
}

void DiscountCodeFormPage::setDates(std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    m_startsAt = std::move(start);
    m_expiresAt = std::move(end);
    refreshDates();
    m_form->noteEdited(QStringLiteral("starts_at"));
}

void DiscountCodeFormPage::clearEnd()
{
    m_expiresAt.reset();
    refreshDates();
    // The date is a plain member that sends no signal, so the form session has to be told which
    // key changed, and after the change.
    m_form->noteEdited(QStringLiteral("expires_at"));
}

OwnedTask<> DiscountCodeFormPage::pickDate(bool start)
{
    const QDateTime now = QDateTime::currentDateTime();
    // An unset start opens the picker at now, an unset end a week ahead: 604800 seconds are 7 days
    // of 86400.
    const QDateTime initial = start ? m_startsAt.value_or(now) : m_expiresAt.value_or(now.addSecs(604800));
    const std::optional<QDateTime> picked = co_await showShamsiDatePicker(
        this, initial, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2100, 1, 1), QTime(0, 0)),
        start ? QStringLiteral("تاریخ شروع کد تخفیف") : QStringLiteral("تاریخ انقضای کد تخفیف"));
    // Closing the picker without a choice leaves the date as it was, so this is no way to clear
    // it; clearEnd() does that for the end.
    if (!picked)
        co_return;
    if (start)
        m_startsAt = picked;
    else
        m_expiresAt = picked;
    refreshDates();
    m_form->noteEdited(start ? QStringLiteral("starts_at") : QStringLiteral("expires_at"));
}

OwnedTask<> DiscountCodeFormPage::pickIds(int which)
{
    // The arrays hold three entries, so another index would read past them.
    if (which < 0 || which > 2)
        co_return;
    // The boxes change this copy, and m_ids is untouched until the sheet is confirmed. It is
    // shared because each box's handler holds it as well as this coroutine. It starts from all the
    // picked ids, listed or not: with 7 and 900 picked and just 7 in the list, unticking 7 leaves
    // 900 in place.
    auto working = std::make_shared<QList<qint64>>(m_ids[which]);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("idPicker"));
    auto* column = new QVBoxLayout(list);
    for (const Json& option : m_options[which]) {
        const std::optional<qint64> id = discounts::idOfOption(option);
        // An option without a usable id could not be sent, so it gets no box.
        if (!id)
            continue;
        const QString name = json::text(option, "name");
        // An option without a name is shown by its number, such as "#12".
        auto* box = new QCheckBox(name.isEmpty() ? QStringLiteral("#") + QString::number(*id) : name, list);
        box->setProperty("optionId", *id);
        box->setChecked(working->contains(*id));
        connect(box, &QCheckBox::toggled, list, [working, id = *id](bool on) {
            // An id is added once at most, and unticking removes every copy of it, in case the
            // stored list held duplicates.
            if (on && !working->contains(id))
                working->append(id);
            else if (!on)
                working->removeAll(id);
        });
        column->addWidget(box);
    }
    column->addStretch(1);
    QPushButton* confirm = ui::button(QStringLiteral("تأیید"), ui::ButtonKind::filled);
    confirm->setObjectName(QStringLiteral("idPickerConfirm"));
    auto* sheet = new AppFormSheet(QString::fromUtf8(sheetTitles[which]), list, confirm);
    // True marks the confirmation; a result that does not read as true leaves by the return below
    // with the ticks dropped.
    connect(confirm, &QPushButton::clicked, list, [list] { closeSheet(list, true); });
    const QVariant result = co_await showAppFormSheet(this, sheet);
    if (!result.toBool())
        co_return;
    m_ids[which] = *working;
    refreshTiles();
    // The key must be the one bindForm() gave the same index.
    m_form->noteEdited(QString::fromLatin1(which == 0 ? "product_ids" : which == 1 ? "category_ids" : "customer_ids"));
}

OwnedTask<> DiscountCodeFormPage::generateCode()
{
    // What is typed serves as the prefix for the generated code, with "SAVE" standing in for an
    // empty field.
    const QString typed = m_code->text().trimmed();
    const Json body{{"prefix", (typed.isEmpty() ? QStringLiteral("SAVE") : typed).toStdString()}};
    // The body is copied into the request, so it does not depend on this function's locals. No
    // reload is asked for, since load() reads just the pickers' lists and the answer already holds
    // the new code.
    co_await actions().run({.request = [this, body] { return m_session.api().post(QStringLiteral("/discount-codes/generate"), body); },
                            .onSuccess =
                                [this](const Json& answer) {
                                    const QString code = json::text(json::field(answer, "data"), "code");
                                    // An answer without a code leaves the typed text as it was.
                                    // Setting the text also updates the copy button through
                                    // textChanged.
                                    if (!code.isEmpty())
                                        m_code->setText(code);
                                },
                            .reload = false});
}

OwnedTask<> DiscountCodeFormPage::runPreview()
{
    // An amount that cannot be parsed counts as 0, so the preview is still asked for.
    const double subtotal = discounts::parseNumber(m_previewAmount->text()).value_or(Json(0)).get<double>();
    // The discount is sent as the form stands, unsaved changes included, and save()'s checks are
    // not run first.
    const Json request{{"subtotal", subtotal},
                       {"channel", discounts::previewChannel(m_channel->currentData().toString()).toStdString()},
                       {"discount", body()}};
    const std::optional<Json> answer = co_await actions().run(
        {.request = [this, request] { return m_session.api().post(QStringLiteral("/discount-codes/preview"), request); }, .reload = false});
    // Without an answer the result of the last preview, if there was one, stays on show.
    if (answer) {
        const Json& data = json::field(*answer, "data");
        const Json result = data.is_object() ? data : Json::object();
        QStringList lines;
        // Compared with a true boolean, so a missing field or one of another type reads as not
        // applicable. The free shipping line below follows the same rule.
        lines << (json::field(result, "valid") == Json(true) ? QStringLiteral("قابل اعمال") : QStringLiteral("غیرقابل اعمال"));
        const QString message = json::text(result, "message");
        if (!message.isEmpty())
            lines << message;
        // A missing figure is shown as zero, so the result keeps its two amounts whatever the
        // answer holds.
        lines << QStringLiteral("تخفیف: ") + AppFormatters::money(json::number(json::field(result, "discount_amount")).value_or(0));
        lines << QStringLiteral("مبلغ نهایی: ") + AppFormatters::money(json::number(json::field(result, "final_total")).value_or(0));
        if (json::field(result, "free_shipping") == Json(true))
            lines << QStringLiteral("ارسال رایگان: بله");
        m_previewResult->setText(lines.join(QLatin1Char('\n')));
        m_previewResult->show();
    }
}

OwnedTask<> DiscountCodeFormPage::save()
{
    // A second click, or a save during a preview or a code being generated, is dropped here.
    if (actions().isBusy())
        co_return;
    // Taken once: the check and the body below see the same values, even if the user types on
    // while the request runs.
    const discounts::FormValues v = values();
    const discounts::FormCheck check = discounts::checkForm(v);
    // Set on each try, so the error of an earlier one goes away once a code is typed. A missing
    // code is told beside its field, the other faults in a snack bar.
    m_codeError->setVisible(check.codeMissing);
    m_codeError->setText(check.codeMissing ? QStringLiteral("کد الزامی است") : QString());
    if (check.codeMissing)
        co_return;
    if (!check.message.isEmpty()) {
        snack(check.message);
        co_return;
    }
    // An empty path stands for a new code throughout the rest of this method; with a record of id
    // 42 it becomes "/discount-codes/42".
    QString path;
    if (m_record) {
        const std::optional<qint64> id = discounts::parseInt(json::text(*m_record, "id"));
        // A record whose id does not parse must stop here: with the path left empty, the save
        // would make a second code instead of changing this one.
        if (!id) {
            snack(QStringLiteral("شناسه کد تخفیف نامعتبر است."));
            co_return;
        }
        path = QStringLiteral("/discount-codes/") + QString::number(*id);
    }
    // The request and the lookup each hold a copy, so what is looked for is exactly what was sent.
    const Json payload = discounts::formBody(v);
    // A new code whose answer was lost is looked for by its text, never made twice.
    PageActions::Lookup lookup;
    // Editing needs no search by text, as its path already names the code.
    if (path.isEmpty())
        lookup = [api = &m_session.api(), payload] { return findCode(*api, payload); };
    // The values the session passes in are ignored: the payload built from the checked values is
    // sent instead.
    const bool saved = co_await m_form->save(
        {.request = [this, path, payload](const Json&) {
             return path.isEmpty() ? m_session.api().post(QStringLiteral("/discount-codes"), payload) : m_session.api().patch(path, payload);
         },
         .quiet = true,
         .lookup = std::move(lookup)});
    // The page stays open with everything typed still in it, ready for another try.
    if (!saved)
        co_return;
    // The result true is what tells the page that opened the form to read again;
    // DiscountCodeDetailPage::edit() waits for it.
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

// An empty QVariant reads as false, so the page that opened the form takes it as nothing to read
// again.
QVariant DiscountCodeFormPage::popResult() const
{
    // A code whose outcome is not known may exist: the list reads again.
    return m_form->isUnsettled() ? QVariant(true) : QVariant();
}

// Uses the code and channel as they stand in the form, so the copied text can be ahead of what is
// stored.
void DiscountCodeFormPage::copyInvite()
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty())
        return;
    QApplication::clipboard()->setText(discounts::invitationText(code, m_channel->currentData().toString()));
    snack(QStringLiteral("متن دعوت کپی شد"));
}

} // namespace orvanta::discounts
