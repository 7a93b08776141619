/*
 * Shows the shipping settings, lets the user edit them and sends them back with a PATCH. The
 * EditSession holds three values: the switch, the threshold text and the whole method list. The
 * methods live as drafts in m_methods, and the cards write into those drafts by reference, so a
 * change to the list has to rebuild the cards and then tell the session. Loading turns the answer
 * into the session's values, and apply shows them. Saving runs those values through
 * shipping::saveBody, once to mark errors on the page and again when the request is made.
 */
#include "features/order_documents/shipping_settings_page.h"

#include "core/api/answer_reader.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/page_actions.h"
#include "features/order_documents/shipping_method_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::order_documents {

namespace {

QString settingsPath()
{
    return QStringLiteral("/shipping/settings");
}

QString amountError()
{
    return QStringLiteral("عدد معتبر وارد کنید");
}

// A method as the form holds it: its texts as typed.
Json methodValue(const ShippingMethodDraft& d)
{
    // This is the session's own shape, not the backend's: the price is text and the delivery time
    // is under "eta", where a stored record has "eta_text". methodOf reads this shape,
    // ShippingMethodDraft::fromMap the stored one.
    Json method = Json::object();
    method["id"] = d.id ? Json(d.id->toStdString()) : Json();
    method["name"] = d.name.toStdString();
    method["price"] = d.price.toStdString();
    method["eta"] = d.eta.toStdString();
    method["cost_type"] = d.costType.toStdString();
    method["free_shipping_eligible"] = d.freeShippingEligible;
    method["tracking_provider"] = d.trackingProvider ? Json(d.trackingProvider->toStdString()) : Json();
    method["is_active"] = d.isActive;
    return method;
}

// The inverse of methodValue. Both must name the same keys, or a field is lost when the session
// writes the methods back or a save reads them.
ShippingMethodDraft methodOf(const Json& value)
{
    ShippingMethodDraft d;
    const Json& id = json::field(value, "id");
    d.id = id.is_null() ? std::nullopt : std::optional<QString>(json::text(id));
    d.name = json::text(value, "name");
    d.price = json::text(value, "price");
    d.eta = json::text(value, "eta");
    d.costType = json::text(value, "cost_type");
    // Only an exact true counts, unlike in fromMap, where a missing flag means true. That suits
    // this shape because methodValue writes both flags as booleans.
    d.freeShippingEligible = json::field(value, "free_shipping_eligible") == Json(true);
    const Json& provider = json::field(value, "tracking_provider");
    d.trackingProvider = provider.is_null() ? std::nullopt : std::optional<QString>(json::text(provider));
    d.isActive = json::field(value, "is_active") == Json(true);
    return d;
}

// Built from the drafts on each call, so the session sees what the cards have written into them so
// far.
Json methodsValue(const std::vector<std::unique_ptr<ShippingMethodDraft>>& methods)
{
    Json list = Json::array();
    for (const auto& method : methods)
        list.push_back(methodValue(*method));
    return list;
}

// What a save sends for these values.
shipping::SaveBody saveBodyOf(const Json& values)
{
    std::vector<ShippingMethodDraft> drafts;
    const Json& methods = json::field(values, "methods");
    if (methods.is_array()) {
        for (const Json& method : methods)
            drafts.push_back(methodOf(method));
    }
    // The pointers are taken after the vector is complete, since a growing vector moves its
    // elements. They need to last just until saveBody returns, as its result holds JSON and no
    // pointers.
    QList<const ShippingMethodDraft*> pointers;
    for (const ShippingMethodDraft& draft : drafts)
        pointers.append(&draft);
    return shipping::saveBody(json::field(values, "enabled") == Json(true), json::text(values, "free_shipping_min"), pointers);
}

} // namespace

ShippingSettingsPage::ShippingSettingsPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("روش\u200Cهای ارسال"), parent)
    , m_session(session)
    , m_form(new EditSession(this))
{
    setObjectName(QStringLiteral("shippingSettingsPage"));
    m_saveButton = new ui::BusyButton(QStringLiteral("ذخیره"), ui::ButtonKind::text);
    m_saveButton->setObjectName(QStringLiteral("appBarSaveButton"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    appBar()->addActionWidget(m_saveButton);

    // The form is built before bindForm, which hands the created switch, threshold field and card
    // container to the session.
    QWidget* form = buildForm();
    actions().guard(form);
    setContent(documents_ui::scrollingPage(form, QStringLiteral("shippingSettingsScroll")));
    bindForm();
    // The save button depends on the page state, the session and running actions, so a change in
    // any of the three works it out again.
    connect(&state(), &PageState::changed, this, [this] { updateSaveButton(); });
    connect(m_form, &EditSession::changed, this, [this] { updateSaveButton(); });
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        m_saveButton->setBusy(busy);
        updateSaveButton();
    });
    updateSaveButton();
    // Comes last because apply writes into the bound fields and the labels made above.
    reload();
}

ShippingSettingsPage::~ShippingSettingsPage()
{
    // The base page tells its state's end while it goes; this part is gone by then.
    disconnect(&state(), nullptr, this, nullptr);
    disconnect(&actions(), nullptr, this, nullptr);
    // The session was created with this page as its parent, so it outlives this destructor's body.
    // A late signal from it would call updateSaveButton on members already destroyed.
    disconnect(m_form, nullptr, this, nullptr);
}

void ShippingSettingsPage::bindForm()
{
    m_form->bind(QStringLiteral("enabled"), m_enabled.check);
    m_form->bind(QStringLiteral("free_shipping_min"), m_threshold.edit);
    // The methods are one field: their cards edit the drafts in place.
    m_form->bind(QStringLiteral("methods"), EditSession::Binding{m_cards, [this] { return methodsValue(m_methods); },
                                                                   [this](const Json& value) {
                                                                       // The cards on screen are not built again for what they show.
                                                                       if (value == methodsValue(m_methods))
                                                                           return;
                                                                       // The old cards refer to these drafts, so
                                                                       // rebuildCards has to follow in the same call,
                                                                       // before any event can reach a card whose draft is
                                                                       // gone.
                                                                       m_methods.clear();
                                                                       if (value.is_array()) {
                                                                           for (const Json& method : value)
                                                                               m_methods.push_back(std::make_unique<ShippingMethodDraft>(methodOf(method)));
                                                                       }
                                                                       rebuildCards();
                                                                       refreshSummary();
                                                                   }});
}

QWidget* ShippingSettingsPage::buildForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    QLabel* emptyNote = documents_ui::emptyNote(form);
    column->addWidget(emptyNote);
    m_form->setEmptyNote(emptyNote);
    column->addWidget(ui::label(QStringLiteral("روش\u200Cهای تحویل مرسوله به مشتریان (پست، تیپاکس پس\u200Cکرایه، پیک موتوری و …). "
                                               "مشتری در چکاوت بات (تلگرام/بله) یا خرید دایرکت اینستا روش را انتخاب می\u200Cکند."),
                                ui::TextStyle::bodyMedium, form));

    m_enabled = documents_ui::switchRow(QStringLiteral("فعال\u200Cسازی روش\u200Cهای ارسال"), QStringLiteral("enabledSwitch"), form);
    // toggled also fires when code changes the switch, so the summary follows a load or append as
    // well as a click.
    connect(m_enabled.check, &QCheckBox::toggled, this, [this] { refreshSummary(); });
    column->addWidget(m_enabled.widget);

    const AppColors& colors = AppContext::of(this).colors();
    m_warning = documents_ui::infoBox(QStringLiteral("روش تعریف شده ولی ارسال خاموش است. برای نمایش به خریداران، سوییچ بالا را روشن کنید."),
                                      colors.errorContainer, colors.onErrorContainer, form);
    m_warning->setObjectName(QStringLiteral("shippingOffWarning"));
    column->addWidget(m_warning);

    m_threshold = documents_ui::field(QStringLiteral("آستانه ارسال رایگان سراسری (اختیاری)"), QStringLiteral("thresholdField"), form,
                                      {.hint = QStringLiteral("مثلاً ۵۰۰۰۰۰"), .suffix = QStringLiteral("تومان"), .number = true});
    m_threshold.line->show();
    // textEdited fires for typing but not for setText, so apply has to refresh the threshold line
    // itself after a load.
    connect(m_threshold.edit, &QLineEdit::textEdited, this, [this] {
        documents_ui::setFieldError(m_threshold, {});
        refreshThreshold();
    });
    column->addWidget(m_threshold.widget);

    column->addWidget(documents_ui::heading(QStringLiteral("افزودن سریع قالب\u200Cهای آماده ایرانی"), form));
    auto* chips = new QWidget(form);
    auto* flow = new FlowLayout(chips, 8, 8);
    const QList<shipping::Preset>& presets = shipping::presets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        QPushButton* chip = documents_ui::chip(presets.at(i).chip, chips);
        chip->setObjectName(QStringLiteral("shippingPresetChip"));
        chip->setIcon(AppAssets::icon(QStringLiteral("add"), AppAssets::IconStyle::Outlined, colors.primary));
        // The captured position is an index into shipping::presets(), which keeps its order while
        // the program runs.
        connect(chip, &QPushButton::clicked, this, [this, i] { addPreset(int(i)); });
        flow->addWidget(chip);
        m_presetChips.append(chip);
    }
    column->addWidget(chips);

    auto* header = new QHBoxLayout;
    m_listHeader = documents_ui::heading({}, form);
    m_listHeader->setObjectName(QStringLiteral("methodListHeader"));
    header->addWidget(m_listHeader, 1);
    m_custom = ui::button(QStringLiteral("روش سفارشی"), ui::ButtonKind::tonal, QStringLiteral("add"), form);
    m_custom->setObjectName(QStringLiteral("customMethodButton"));
    connect(m_custom, &QPushButton::clicked, this, [this] { addMethod(); });
    header->addWidget(m_custom);
    column->addLayout(header);

    m_cards = new QWidget(form);
    // Holds nothing but method cards, in the order of m_methods; cards() and rebuildCards rely on
    // that.
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(12);
    column->addWidget(m_cards);

    auto* empty = new QFrame(form);
    empty->setProperty("card", true);
    empty->setObjectName(QStringLiteral("noMethodsCard"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(16, 16, 16, 16);
    emptyLayout->addWidget(ui::mutedLabel(QStringLiteral("هنوز روشی تعریف نشده. با کلیک روی دکمه\u200Cهای قالب آماده بالا (پست، تیپاکس، پیک و …) "
                                                         "به سرعت روش\u200Cها را اضافه کنید."),
                                          ui::TextStyle::bodyMedium, empty));
    m_empty = empty;
    column->addWidget(m_empty);
    // These two wait until the end because they write to the summary line, warning, list header,
    // custom button and empty card, which must all exist by then.
    refreshThreshold();
    refreshSummary();
    return form;
}

OwnedTask<> ShippingSettingsPage::load(LoadMode mode)
{
    // An absent "data" is a store that never set its methods: none, ready to
    // save. Any other answer without it fails, so no empty list is ever saved
    // over the stored methods.
    co_await m_form->load(
        mode, [this] { return m_session.api().get(settingsPath()); }, {.missingIsEmpty = true},
        [](const Json& data) {
            // A null "methods" is an empty list, but any other value that is not an array fails
            // the load, so it cannot appear as an empty list and be saved.
            const Json& methods = json::field(data, "methods");
            if (!methods.is_null() && !methods.is_array())
                answer::throwUnreadable();
            const Json& enabled = json::field(data, "enabled");
            Json list = Json::array();
            if (methods.is_array()) {
                for (const Json& method : methods) {
                    // Entries that are not objects are skipped, so they are also absent from the
                    // next save.
                    if (method.is_object())
                        list.push_back(methodValue(ShippingMethodDraft::fromMap(method)));
                }
            }
            // The keys must match the names given to the session in bindForm. The switch is on
            // only for an exact true, and the threshold becomes field text, empty for null.
            return Json{{"enabled", enabled.is_boolean() && enabled.get<bool>()},
                        {"free_shipping_min", shipping::thresholdText(json::field(data, "free_shipping_min")).toStdString()},
                        {"methods", std::move(list)}};
        },
        [this](Json&& values) { apply(values); });
}

void ShippingSettingsPage::apply(const Json& values)
{
    // What the user changed meanwhile stays; the rest shows what was read.
    m_form->setLoaded(values);
    // A threshold the user has changed keeps its text, so an error shown for that text stays as
    // well.
    if (!m_form->isDirty(QStringLiteral("free_shipping_min")))
        documents_ui::setFieldError(m_threshold, {});
    // The methods binding returns early when nothing differs, and setting the threshold text by
    // code does not emit textEdited, so both refreshes are called here.
    refreshThreshold();
    refreshSummary();
}

void ShippingSettingsPage::render()
{
    updateSaveButton();
}

bool ShippingSettingsPage::isEnabled() const
{
    return m_enabled.check->isChecked();
}

// The result has the same order as m_methods, because rebuildCards adds one card per draft.
// saveNow uses that to turn a method index into a card.
QList<ShippingMethodCard*> ShippingSettingsPage::cards() const
{
    QList<ShippingMethodCard*> list;
    for (int i = 0; i < m_cardsLayout->count(); ++i) {
        if (auto* card = qobject_cast<ShippingMethodCard*>(m_cardsLayout->itemAt(i)->widget()))
            list.append(card);
    }
    return list;
}

void ShippingSettingsPage::rebuildCards()
{
    // The button that asked for this may sit on a card: cards go later.
    while (QLayoutItem* item = m_cardsLayout->takeAt(0)) {
        if (QWidget* card = item->widget()) {
            // deleteLater waits for the event loop; without hiding, the old card could still show
            // beside its replacement.
            card->hide();
            card->deleteLater();
        }
        // takeAt passes ownership of the layout item to the caller. Deleting the item leaves its
        // widget alone, which is why the card is dealt with separately.
        delete item;
    }
    const int count = methodCount();
    for (int i = 0; i < count; ++i) {
        ShippingMethodCard::Actions actions;
        // The position is captured by value and is right only for the present order. Adding,
        // removing or moving a method therefore rebuilds all cards. With three methods, card 0 can
        // go down, card 1 both ways and card 2 up.
        actions.remove = [this, i] { removeMethod(i); };
        if (i > 0)
            actions.moveUp = [this, i] { moveMethod(i, i - 1); };
        if (i + 1 < count)
            actions.moveDown = [this, i] { moveMethod(i, i + 1); };
        // The card keeps a reference to the draft. Each draft is held by unique_ptr, so its
        // address stays the same when the vector grows or its entries shift.
        auto* card = new ShippingMethodCard(i, *m_methods.at(size_t(i)), std::move(actions), m_cards);
        // The card writes into the draft directly, which the session cannot notice, so it has to
        // be told.
        connect(card, &ShippingMethodCard::changed, this, [this] { m_form->noteEdited(QStringLiteral("methods")); });
        m_cardsLayout->addWidget(card);
    }
}

void ShippingSettingsPage::refreshThreshold()
{
    const auto amount = shipping::parseAmount(m_threshold.edit->text());
    // Empty text, text that does not parse and 0 all get the general explanation; a positive
    // amount is shown formatted.
    m_threshold.line->setText(amount && *amount > 0
                                  ? QStringLiteral("خرید بالای ") + AppFormatters::money(*amount) + QStringLiteral(" ارسال رایگان می\u200Cشود")
                                  : QStringLiteral("اگر جمع اقلام به این مبلغ برسد، ارسال رایگان می\u200Cشود"));
}

void ShippingSettingsPage::refreshSummary()
{
    const int count = methodCount();
    const bool on = isEnabled();
    m_enabled.line->setText(on ? QStringLiteral("در چکاوت بات و دایرکت از مشتری روش ارسال پرسیده می\u200Cشود")
                               : QStringLiteral("خاموش است — هزینه ارسالی برای مشتری محاسبه نمی\u200Cشود"));
    // Warns only when methods exist that the switch keeps off; with an empty list the note about
    // missing methods is shown instead.
    m_warning->setVisible(!on && count > 0);
    m_listHeader->setText(QStringLiteral("لیست روش\u200Cهای ارسال (") + QString::number(count) + QStringLiteral(")"));
    // At 20 methods the custom button is disabled. The preset chips are not, so addPreset explains
    // the limit with a message.
    m_custom->setEnabled(count < shipping::maxMethods);
    m_empty->setVisible(count == 0);
}

void ShippingSettingsPage::updateSaveButton()
{
    m_saveButton->setEnabled(m_form->canSave() && !actions().isBusy());
}

void ShippingSettingsPage::append(ShippingMethodDraft method)
{
    m_methods.push_back(std::make_unique<ShippingMethodDraft>(std::move(method)));
    // Adding a method also turns shipping on. If the switch was already on, toggled does not fire,
    // so refreshSummary below is still needed for the new count.
    m_enabled.check->setChecked(true);
    rebuildCards();
    refreshSummary();
    // Told last, when m_methods already holds the new list the session will read.
    m_form->noteEdited(QStringLiteral("methods"));
}

void ShippingSettingsPage::addMethod()
{
    if (methodCount() >= shipping::maxMethods)
        return;
    append(ShippingMethodDraft::empty());
}

void ShippingSettingsPage::addPreset(int index)
{
    if (index < 0 || index >= shipping::presets().size())
        return;
    if (methodCount() >= shipping::maxMethods) {
        showSnack(QStringLiteral("حداکثر ۲۰ روش ارسال مجاز است."));
        return;
    }
    // Copies the ready method, so editing its card leaves the shared preset unchanged and the same
    // chip can be used again.
    append(shipping::presets().at(index).method);
}

void ShippingSettingsPage::removeMethod(int index)
{
    if (index < 0 || index >= methodCount())
        return;
    // Destroys the draft, and the positions after it drop by one. The rebuild gives the remaining
    // cards their new positions and references.
    m_methods.erase(m_methods.begin() + index);
    rebuildCards();
    refreshSummary();
    m_form->noteEdited(QStringLiteral("methods"));
}

void ShippingSettingsPage::moveMethod(int from, int to)
{
    const int count = methodCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    auto taken = std::move(m_methods.at(size_t(from)));
    m_methods.erase(m_methods.begin() + from);
    // The target is the position in the finished list, counted after the removal: moving 0 to 2 in
    // A, B, C leaves B, C, and inserting at 2 gives B, C, A. The count stays the same, so the
    // summary needs no refresh.
    m_methods.insert(m_methods.begin() + to, std::move(taken));
    rebuildCards();
    m_form->noteEdited(QStringLiteral("methods"));
}

void ShippingSettingsPage::save()
{
    launch(this, saveNow(), {.context = QStringLiteral("save the shipping settings")});
}

OwnedTask<> ShippingSettingsPage::saveNow()
{
    // Checked here too, because the coroutine may start when the button state no longer holds.
    if (!m_form->canSave() || actions().isBusy())
        co_return;
    const QList<ShippingMethodCard*> shown = cards();
    // Errors of an earlier try are cleared first, so a field corrected since then does not stay
    // marked.
    documents_ui::setFieldError(m_threshold, {});
    for (ShippingMethodCard* card : shown)
        card->setPriceError({});

    const shipping::SaveBody out = saveBodyOf(m_form->values());
    // A blank name is reported by its 1-based number and ends the save, so bad amounts are marked
    // only once all names are filled in.
    if (out.blankName) {
        showSnack(QStringLiteral("نام روش ارسال شماره ") + QString::number(*out.blankName) + QStringLiteral(" را وارد کنید"));
        co_return;
    }
    if (!out.body) {
        for (const int bad : std::as_const(out.badAmounts)) {
            // A negative entry stands for the threshold, the others index the cards. For example
            // -1 and 2 mark the threshold and the third card's price.
            if (bad < 0)
                documents_ui::setFieldError(m_threshold, amountError());
            else if (bad < shown.size())
                shown.at(bad)->setPriceError(amountError());
        }
        // Not empty here: with no body and no blank name, saveBody stopped because of at least one
        // bad amount. The threshold comes first if it is bad, so it gets the focus.
        const int first = out.badAmounts.first();
        // value() gives a null pointer for an index past the end, so no field is focused in that
        // case.
        QLineEdit* focus = first < 0 ? m_threshold.edit : shown.value(first) ? shown.value(first)->priceField() : nullptr;
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // The request is built from the values the session passes in, not from the result checked
    // above, so what is sent matches what the session is saving.
    co_await m_form->save({.request =
                               [this](const Json& values) {
                                   shipping::SaveBody checked = saveBodyOf(values);
                                   // Changed since the checks above (a save that follows another): checked again then.
                                   if (!checked.body)
                                       throw EditSession::fieldError(QStringLiteral("methods"), QStringLiteral("نام و هزینه روش\u200Cهای ارسال را بررسی کنید"));
                                   return m_session.api().patch(settingsPath(), std::move(*checked.body));
                               },
                           .successText = QStringLiteral("تنظیمات ارسال ذخیره شد"),
                           .preferAnswerMessage = false,
                           // The form shows what the backend holds now.
                           .reload = true});
}

} // namespace orvanta::order_documents
