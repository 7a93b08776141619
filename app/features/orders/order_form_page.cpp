/*
 * Runs the manual order form: it keeps the customer, the lines and the loaded lists in members and
 * redraws the matching part of the page from them. Shipping methods, warehouses and, for a
 * conversation, suggestions load independently; each load has its own PageState, whose change
 * signal calls the refresh method of that part, so one failure leaves the rest of the form usable.
 * An edit session keyed by object names tracks what the user would lose by leaving. Construction
 * therefore has a fixed order: build the widgets, fill them, bind them, record the starting
 * values, then start the loads.
 */
#include "features/orders/order_form_page.h"

#include "core/api/answer_reader.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_field_error.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/orders/order_form_fields.h"
#include "features/orders/order_form_line_tile.h"
#include "features/orders/order_form_tile.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QUrl>

namespace orvanta::orders {

namespace {

// Suggestion texts as the form uses them.
QString suggestion(const std::optional<Json>& suggestions, const char* key)
{
    // Having no suggestions yet gives an empty text, the same as a blank value, so callers need no
    // more than isEmpty().
    return suggestions ? json::text(*suggestions, key).trimmed() : QString();
}

// The active records of a list (a record without "is_active" is active).
QList<Json> activeOnly(const Json& list)
{
    QList<Json> active;
    for (const Json& item : list) {
        // Only the JSON value false drops a record; a null flag leaves it active. Entries that
        // aren't objects are skipped without failing the whole list.
        if (item.is_object() && item.value("is_active", Json(true)) != Json(false))
            active.append(item);
    }
    return active;
}

// The shipping settings' methods: a list, or none when the store has none yet.
Json methodsOf(const Json& answer)
{
    // Kept in a local because the reference taken from it next must stay valid until the return.
    const Json data = answer::dataObject(answer);
    const Json& methods = json::field(data, "methods");
    if (methods.is_null())
        return Json::array();
    // Another type counts as an unreadable answer and not as an empty list, so a broken reply
    // doesn't pass for a store without methods.
    if (!methods.is_array())
        answer::throwUnreadable();
    return methods;
}

} // namespace

OrderFormPage::OrderFormPage(SessionState& session, QWidget* parent)
    : OrderFormPage(session, Prefill{}, parent)
{
}

OrderFormPage::OrderFormPage(SessionState& session, Prefill prefill, QWidget* parent)
    : AppPage(prefill.conversationId ? QStringLiteral("سفارش از اینباکس") : QStringLiteral("سفارش دستی"), parent)
    , m_session(session)
    , m_conversationId(prefill.conversationId)
    , m_edits(new EditSession(this))
    , m_shippingState(new PageState(this))
    , m_warehouseState(new PageState(this))
    , m_suggestionState(new PageState(this))
{
    setObjectName(QStringLiteral("orderFormPage"));
    // Has to come first: the refresh methods and bindForm() below use the widgets without checking
    // for null.
    buildFrame();
    // Nothing to fetch for the page itself: the form is there at once.
    state().setContent();

    // A tile picks its compact or wide layout when it is built, so a new width class needs new
    // tiles as well as new columns.
    connect(new WidthClassWatcher(this), &WidthClassWatcher::changed, this, [this] {
        arrangeColumns();
        refreshLines();
    });
    connect(m_shippingState, &PageState::changed, this, &OrderFormPage::refreshShipping);
    connect(m_warehouseState, &PageState::changed, this, &OrderFormPage::refreshWarehouses);
    connect(m_suggestionState, &PageState::changed, this, &OrderFormPage::refreshSuggestions);
    connect(&AppContext::of(parent), &AppContext::appearanceChanged, this, &OrderFormPage::refreshAppearance);

    applyStartCustomer(prefill.customer);
    refreshCustomer();
    refreshLines();
    refreshTotals();
    arrangeColumns();
    refreshSuggestions();
    // Bound after the start customer is filled in, and before the values are read back below, so
    // that the starting values cover all bound fields.
    bindForm();
    // What the form starts with (a customer handed over) is nothing to lose.
    m_edits->setLoaded(m_edits->values());

    // Started last, when the widgets exist and the state signals are connected, so a load can
    // report progress or an error from its first moment.
    launch(this, loadShipping(), {.context = QStringLiteral("load shipping methods")});
    launch(this, loadWarehouses(), {.context = QStringLiteral("load warehouses")});
    if (m_conversationId)
        launch(this, loadSuggestions(), {.context = QStringLiteral("read order suggestions")});
}

OrderFormPage::~OrderFormPage() = default;

bool OrderFormPage::isSubmitting() const
{
    // There is no separate flag: whatever marks the page's actions busy counts as submitting.
    return actions().isBusy();
}

void OrderFormPage::bindForm()
{
    // The object name is the key of a field in the session. applySuggestions() looks fields up by
    // the same name, so a name has to be set before this point, be unique in the form and stay
    // unchanged.
    for (QLineEdit* edit : {m_name, m_phone, m_postalCode, m_shippingCost, m_discount})
        m_edits->bind(edit->objectName(), edit);
    for (QPlainTextEdit* edit : {m_address, m_customerNote, m_internalNote})
        m_edits->bind(edit->objectName(), edit);
    m_edits->bind(m_payment->objectName(), m_payment);
    m_edits->bind(m_statusBox->objectName(), m_statusBox);
    // The lines and the customer change through their pickers (noteEdited).
    m_edits->bind(QStringLiteral("lines"), EditSession::Binding{m_linesLayout->parentWidget(),
                                                                 [this] {
                                                                     // The snapshot holds what makes a line differ for
                                                                     // the order: variant, quantity and unit price, in
                                                                     // list order. A quantity raised from 2 to 3 and
                                                                     // lowered again gives an equal array. The setter
                                                                     // after it does nothing, so the session can read the
                                                                     // lines but not put them back.
                                                                     Json lines = Json::array();
                                                                     for (const OrderLineDraft& line : std::as_const(m_lines))
                                                                         lines.push_back(Json{{"variant_id", line.variantId},
                                                                                              {"quantity", line.quantity},
                                                                                              {"unit_price", line.unitPrice}});
                                                                     return lines;
                                                                 },
                                                                 [](const Json&) {}});
    m_edits->bind(QStringLiteral("customer"), EditSession::Binding{m_customerTile,
                                                                    [this] {
                                                                        // The mode and the id are enough here, because name
                                                                        // and phone are bound as fields of their own.
                                                                        // Without a selected customer the id is null. The
                                                                        // setter is empty, as for the lines.
                                                                        return Json{{"existing", m_useExistingCustomer},
                                                                                    {"id", m_selectedCustomer ? json::field(*m_selectedCustomer, "id") : Json()}};
                                                                    },
                                                                    [](const Json&) {}});
}

QString OrderFormPage::shippingError() const
{
    // Empty without an error, so refreshShipping() can pass it on without asking first.
    return m_shippingState->hasError() ? QStringLiteral("روش‌های ارسال بارگذاری نشد: ") + m_shippingState->errorMessage() : QString();
}

QString OrderFormPage::warehousesError() const
{
    return m_warehouseState->hasError() ? QStringLiteral("انبارها بارگذاری نشد: ") + m_warehouseState->errorMessage() : QString();
}

// ---- Start and loads ---------------------------------------------------------

void OrderFormPage::applyStartCustomer(const Json& customer)
{
    // A customer without an id can't be picked as an existing one, so it is ignored as a whole,
    // name and phone included.
    if (json::field(customer, "id").is_null())
        return;
    m_useExistingCustomer = true;
    m_selectedCustomer = customer;
    fillFromCustomer(customer);
}

void OrderFormPage::fillFromCustomer(const Json& customer)
{
    // Replaces both fields whatever they hold, unlike applySuggestions(), which leaves filled ones
    // alone.
    m_name->setText(json::text(customer, "name"));
    m_phone->setText(json::text(customer, "phone"));
}

OwnedTask<> OrderFormPage::loadShipping()
{
    // A failed load says so where the choice goes; the order can still go
    // without a method.
    const bool loaded = co_await m_shippingState->load(
        LoadMode::loud, [this] { return m_session.api().get(QStringLiteral("/shipping/settings")); },
        [](const Json& answer) { return activeOnly(methodsOf(answer)); }, [this](QList<Json>&& methods) { m_shippingMethods = std::move(methods); });
    // Methods of an earlier load are dropped only when an error was recorded, not whenever the
    // load returns false. The list changes after the load has ended, so the combo has to be
    // refilled by hand. The chosen id is left alone: a retry that lists it again selects it again.
    if (!loaded && m_shippingState->hasError()) {
        m_shippingMethods.clear();
        refreshShipping();
    }
}

OwnedTask<> OrderFormPage::loadWarehouses()
{
    // The parsing step keeps active warehouses only, so an inactive one can't become the default
    // choice below, even if it is marked as default.
    const bool loaded = co_await m_warehouseState->load(
        LoadMode::loud, [this] { return m_session.api().get(QStringLiteral("/warehouses")); },
        [](const Json& answer) { return activeOnly(answer::dataList(answer)); },
        [this](QList<Json>&& warehouses) {
            m_warehouses = std::move(warehouses);
            // The default (else the first) is chosen, and sent even while not shown.
            if (m_warehouseId || m_warehouses.isEmpty())
                return;
            // Reached only while nothing is chosen, so a reload doesn't replace an earlier choice.
            // Of A and B with B marked as default, B is taken; with neither marked, A. The list
            // isn't empty here, which front() relies on.
            const auto chosen = std::find_if(m_warehouses.cbegin(), m_warehouses.cend(),
                                             [](const Json& w) { return json::field(w, "is_default") == Json(true); });
            m_warehouseId = json::readId(json::field(chosen != m_warehouses.cend() ? *chosen : m_warehouses.front(), "id"));
        });
    // No warehouse is listed and none is sent until a retry loads them.
    if (!loaded && m_warehouseState->hasError()) {
        m_warehouses.clear();
        // The list was emptied after the load ended, so the combo and its error are brought up to
        // date here.
        refreshWarehouses();
    }
}

OwnedTask<> OrderFormPage::loadSuggestions()
{
    // A page without a conversation has nothing to read, and a second request while one is running
    // is dropped, so two answers can't overlap.
    if (!m_conversationId || m_suggestionState->isFetching())
        co_return;
    const QString path = QStringLiteral("/conversations/") + QString::fromUtf8(QUrl::toPercentEncoding(QString::number(*m_conversationId)))
        + QStringLiteral("/order-suggestions");
    // A failure keeps the fields and the earlier suggestions as they were.
    co_await m_suggestionState->load(
        LoadMode::loud, [this, path] { return m_session.api().get(path); },
        [](const Json& answer) {
            const Json data = answer::dataObject(answer);
            const Json& suggestions = json::field(data, "suggestions");
            // Missing or oddly typed suggestions count as none found. That is a successful load,
            // so it does replace the earlier suggestions, while a failed one doesn't.
            return suggestions.is_object() ? suggestions : Json::object();
        },
        [this](Json&& suggestions) { applySuggestions(std::move(suggestions)); });
}

void OrderFormPage::applySuggestions(Json suggestions)
{
    // Stored before the fields are filled, because fill() reads its values from here.
    m_suggestions = std::move(suggestions);
    // Only empty fields are filled: what was typed is never replaced. What
    // was read into a field the user left alone is nothing to lose by
    // leaving; into one the user emptied, it is a change like any other.
    Json filled = Json::object();
    // Handles one field. Blanks count as empty: a phone field holding two spaces is filled, one
    // holding "12" is kept, and an empty suggestion changes nothing. A field that is already dirty
    // gets its value at once through setValue(); an untouched one is collected in filled and
    // handed over after the last call.
    auto fill = [this, &filled](const QWidget* edit, const QString& text, const char* key) {
        const QString value = suggestion(m_suggestions, key);
        if (value.isEmpty() || !text.trimmed().isEmpty())
            return;
        if (m_edits->isDirty(edit->objectName()))
            m_edits->setValue(edit->objectName(), value.toStdString());
        else
            filled[edit->objectName().toStdString()] = value.toStdString();
    };
    fill(m_phone, m_phone->text(), "phone");
    fill(m_address, m_address->toPlainText(), "shipping_address");
    fill(m_postalCode, m_postalCode->text(), "postal_code");
    // Visibility plays no part here: the name is filled even while its box is hidden for an
    // existing customer, and is there after a switch to a new one.
    fill(m_name, m_name->text(), "recipient_name");
    m_edits->setLoaded(filled);
}

std::optional<Json> OrderFormPage::methodById(const std::optional<QString>& id) const
{
    // The result is empty both when nothing is chosen and when the loaded list doesn't have the
    // id, as after a failed load. A match is returned as a copy, so it doesn't depend on the list
    // staying as it is.
    if (!id)
        return std::nullopt;
    for (const Json& method : m_shippingMethods) {
        if (json::text(method, "id") == *id)
            return method;
    }
    return std::nullopt;
}

OrderFormTotals OrderFormPage::totals() const
{
    // Worked out afresh from the lines and the raw text of the two fields. Nothing is cached, so
    // the labels are right only if refreshTotals() runs after a change to one of these.
    return OrderFormTotals::of(m_lines, m_discount->text(), m_shippingCost->text());
}

// ---- Refreshing what depends on state -----------------------------------------

void OrderFormPage::refreshCustomer()
{
    // The two segments act as one switch, so their checked state and look are both set from the
    // same flag and always come out opposite.
    m_newSegment->setChecked(!m_useExistingCustomer);
    m_existingSegment->setChecked(m_useExistingCustomer);
    ui::setButtonKind(m_newSegment, m_useExistingCustomer ? ui::ButtonKind::outlined : ui::ButtonKind::tonal);
    ui::setButtonKind(m_existingSegment, m_useExistingCustomer ? ui::ButtonKind::tonal : ui::ButtonKind::outlined);

    m_customerTile->setVisible(m_useExistingCustomer);
    m_nameBox->setVisible(!m_useExistingCustomer);
    // The tile is written even while it is hidden, so a selected customer is there again when the
    // user switches back to existing ones.
    if (m_selectedCustomer) {
        const QString name = json::text(*m_selectedCustomer, "name").trimmed();
        m_customerTile->setTitle(name.isEmpty() ? QStringLiteral("بدون نام") : name);
        QString subtitle = AppLabels::orderChannel(json::field(*m_selectedCustomer, "channel"));
        const QString phone = json::text(*m_selectedCustomer, "phone").trimmed();
        // The phone is added only if there is one; otherwise the channel stands alone, without a
        // separator.
        if (!phone.isEmpty())
            subtitle = AppFormatters::joined({subtitle, AppFormatters::phoneDisplay(phone)});
        m_customerTile->setSubtitle(subtitle);
    } else {
        m_customerTile->setTitle(QStringLiteral("انتخاب مشتری"));
        m_customerTile->setSubtitle(QStringLiteral("از لیست مشتریان انتخاب کنید"));
    }
    m_phone->setPlaceholderText(m_useExistingCustomer ? QStringLiteral("از پیام\u200Cها تشخیص داده می\u200Cشود") : order_form::optionalHint());
}

void OrderFormPage::refreshLines()
{
    // The list is rebuilt from nothing, since tiles can't be updated in place. Any change to
    // m_lines has to end up here to be seen.
    OrderFormTile::clearLayout(m_linesLayout);
    QWidget* parent = m_linesLayout->parentWidget();
    if (m_lines.isEmpty()) {
        auto* empty = new AppEmptyState(QStringLiteral("هنوز محصولی اضافه نشده"), QStringLiteral("shopping_bag"), {}, {}, parent);
        empty->setObjectName(QStringLiteral("linesEmpty"));
        empty->layout()->setContentsMargins(16, 16, 16, 16);
        m_linesLayout->addWidget(empty);
        return;
    }
    const bool compact = AppBreakpoints::isCompact(this);
    for (int i = 0; i < m_lines.size(); ++i) {
        // Dividers go between tiles, not around them: three lines get two.
        if (i > 0)
            m_linesLayout->addWidget(ui::divider(parent));
        // Quantity and removal find their line by variant id, captured by value. The price
        // callback takes the position instead, so tiles must be rebuilt whenever lines are added,
        // removed or moved.
        const qint64 variantId = m_lines[i].variantId;
        OrderFormLineTile::Actions actions;
        actions.onQuantity = [this, variantId](qint64 quantity) { changeQuantity(variantId, quantity); };
        actions.onRemove = [this, variantId] { removeLine(variantId); };
        actions.onEditPrice = [this, i] { launch(this, editLinePrice(i), {.context = QStringLiteral("edit a line's price")}); };
        m_linesLayout->addWidget(new OrderFormLineTile(m_lines[i], actions, compact, parent));
    }
}

void OrderFormPage::refreshTotals()
{
    // Computed once, so that all labels and notes below show the same result.
    const OrderFormTotals sums = totals();
    m_subtotalValue->setText(AppFormatters::money(sums.subtotal));
    m_discountValue->setText(AppFormatters::money(sums.discount));
    m_shippingValue->setText(AppFormatters::money(sums.shipping));
    m_totalValue->setText(AppFormatters::money(sums.total));

    m_discountNote->setVisible(sums.discount > 0);
    m_discountNote->setText(AppFormatters::money(sums.discount));

    QString shippingNote;
    // An entered cost comes first: with 50000 the note shows that amount, whatever the method. At
    // zero, a method of cost type "cod" explains that the customer pays on delivery. In all other
    // cases the note stays empty and is hidden.
    if (sums.shipping > 0) {
        shippingNote = AppFormatters::money(sums.shipping);
    } else if (const std::optional<Json> method = methodById(m_shippingMethodId);
               method && json::text(*method, "cost_type") == QLatin1String("cod")) {
        shippingNote = QStringLiteral("روش پس\u200Cکرایه: کرایه مرسوله در مقصد توسط مشتری پرداخت می\u200Cشود.");
    }
    m_shippingNote->setText(shippingNote);
    m_shippingNote->setVisible(!shippingNote.isEmpty());
}

void OrderFormPage::refreshWarehouses()
{
    {
        // Clearing and refilling emit currentIndexChanged, which a listener would take for a
        // choice made by the user. The scope ends the blocking before the visibility changes
        // below.
        const QSignalBlocker blocker(m_warehouse);
        m_warehouse->clear();
        for (const Json& warehouse : m_warehouses) {
            QString text = json::text(warehouse, "name").trimmed();
            if (text.isEmpty())
                text = QStringLiteral("انبار");
            if (json::field(warehouse, "is_default") == Json(true))
                text += QStringLiteral(" (پیش\u200Cفرض)");
            const std::optional<qint64> id = json::readId(json::field(warehouse, "id"));
            // A warehouse without a readable id is still listed, but with an empty value, so the
            // lookup by id below can't land on it.
            m_warehouse->addItem(text, id ? QVariant::fromValue<qint64>(*id) : QVariant());
        }
        // The id is wrapped as qint64 here as it was when added, so that findData() compares like
        // with like. With no choice, or an id that isn't listed, the index is -1 and the combo
        // shows nothing selected.
        m_warehouse->setCurrentIndex(m_warehouseId ? m_warehouse->findData(QVariant::fromValue<qint64>(*m_warehouseId)) : -1);
    }
    // With one warehouse there is nothing to choose; its id is still sent.
    const bool failed = m_warehouseState->hasError();
    m_warehouseError->setMessage(warehousesError());
    m_warehouseError->setVisible(failed);
    m_warehouse->setVisible(!failed);
    // The error takes the combo's place inside this box, so the box must show on a failure even
    // though the list is empty then.
    m_warehouseBox->setVisible(failed || m_warehouses.size() >= 2);
}

void OrderFormPage::refreshShipping()
{
    const bool loading = m_shippingState->isFetching();
    m_shippingProgress->setVisible(loading);
    {
        const QSignalBlocker blocker(m_method);
        m_method->clear();
        // The first entry has no data and stands for sending no method, so index 0 is a valid
        // choice even with an empty list.
        m_method->addItem(QStringLiteral("بدون روش / دستی"));
        for (const Json& method : m_shippingMethods) {
            QString name = json::text(method, "name").trimmed();
            if (name.isEmpty())
                name = QStringLiteral("روش");
            m_method->addItem(AppFormatters::joined({name, shippingMethodFeeLabel(method)}), json::text(method, "id"));
        }
        // findData() gives -1 for an id that isn't listed; max() turns that into 0, the entry
        // without a method. The warehouse combo has no such entry and stays at -1.
        m_method->setCurrentIndex(m_shippingMethodId ? std::max(0, m_method->findData(*m_shippingMethodId)) : 0);
    }
    const bool failed = m_shippingState->hasError();
    m_methodError->setMessage(shippingError());
    m_methodError->setVisible(failed);
    m_method->setVisible(!failed);
    // Hidden during a load, when the progress bar shows instead, and hidden when the store has no
    // active methods. A failure shows it in any case, for the error.
    m_methodBox->setVisible(failed || (!loading && !m_shippingMethods.isEmpty()));
}

void OrderFormPage::refreshSuggestions()
{
    const bool loading = m_suggestionState->isFetching();
    // The button and the text are checked because the form may not have them. The ring isn't: it
    // has to exist whenever the button does. Button and ring swap places, so a second scan can't
    // be started during a load.
    if (m_redetect) {
        m_redetect->setEnabled(!loading);
        m_redetect->setVisible(!loading);
        m_redetectRing->setVisible(loading);
    }
    if (!m_suggestionText)
        return;
    // Looks at what was read, not at what was filled in: the text speaks of detected data even if
    // all fields already had content.
    bool has = false;
    for (const char* key : {"phone", "shipping_address", "postal_code", "recipient_name"})
        has = has || !suggestion(m_suggestions, key).isEmpty();
    // Loading comes first, because earlier suggestions are still held during a new scan and would
    // otherwise announce a result too soon.
    if (loading)
        m_suggestionText->setText(QStringLiteral("در حال خواندن پیام\u200Cهای اخیر برای پر کردن خودکار فیلدها…"));
    else if (has)
        m_suggestionText->setText(
            QStringLiteral("آدرس، تلفن یا کدپستی از پیام\u200Cهای اخیر مشتری تشخیص داده شد. در صورت نیاز ویرایش کنید."));
    else
        m_suggestionText->setText(QStringLiteral("اگر مشتری آدرس/تلفن فرستاده، با آیکن «تشخیص دوباره» دوباره اسکن کنید."));
}

void OrderFormPage::showSnack(const QString& text, int milliseconds)
{
    // Without a host for this page the message is dropped silently, so nothing the user must see
    // should rely on it alone.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text, std::chrono::milliseconds(milliseconds));
}

} // namespace orvanta::orders
