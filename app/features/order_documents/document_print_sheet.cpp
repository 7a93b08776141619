/*
 * Gathers the texts for an order document in a sheet, has the backend make a PDF of them and
 * prints or shares it. The constructor builds the fields and buttons, prefills the recipient for a
 * single order and starts loading the party defaults. Both buttons start run, which holds the busy
 * state, posts the texts, passes the bytes on and closes the sheet on success or shows the reason
 * on failure. Loading and busy changes both come back to refresh, which sets what is enabled. A
 * batch of orders has no recipient fields and no save switch.
 */
#include "features/order_documents/document_print_sheet.h"

#include "core/page/page_state.h"
#include "core/widgets/page_actions.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/app_sheet_actions.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/order_documents/document_output.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::order_documents {

namespace {

constexpr int kPrintIconSize = 18;

QWidget* makeEdit(const PrintField& field, QWidget* parent)
{
    const QString name = QString::fromLatin1(field.key) + QStringLiteral("Field");
    if (field.input == PrintFieldInput::multiline) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setObjectName(name);
        // Tab moves on to the next field, as in the single-line edits, instead of being typed into
        // the text.
        edit->setTabChangesFocus(true);
        followTypedDirection(edit);
        // Room for the wanted number of lines plus 28 px around them: 3 lines at a line spacing of
        // 20 px give 88 px.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * field.lines + 28);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (field.leftToRight)
        edit->setLayoutDirection(Qt::LeftToRight);
    else
        followTypedDirection(edit);
    // Input hints only steer on-screen keyboards and do not check the text, so other characters
    // can still be typed or pasted here.
    if (field.input == PrintFieldInput::phone)
        edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    else if (field.input == PrintFieldInput::number)
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return edit;
}

// Gives an empty string for null or another kind of widget, because qobject_cast then yields null;
// fieldText relies on this for an unknown key.
QString textOf(const QWidget* edit)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(edit))
        return line->text();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(edit))
        return area->toPlainText();
    return {};
}

void setTextOf(QWidget* edit, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setText(text);
    else if (auto* area = qobject_cast<QPlainTextEdit*>(edit))
        area->setPlainText(text);
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return ui::label(text, ui::TextStyle::titleSmall, parent);
}

} // namespace

// An order that is absent or not a JSON object becomes an empty object, so prefill always gets an
// object. Body and footer must be built before the first refresh, which uses the buttons, the ring
// and the form without null checks.
DocumentPrintSheet::DocumentPrintSheet(SessionState& session, const PrintSheetKind& kind, QList<qint64> ids,
                                       std::optional<Json> order, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_kind(kind)
    , m_ids(std::move(ids))
    , m_order(order && order->is_object() ? std::move(*order) : Json::object())
    , m_settings(new PageState(this))
    , m_actions(new PageActions(this))
{
    connect(m_actions, &PageActions::busyChanged, this, [this] { refresh(); });
    connect(m_settings, &PageState::changed, this, [this] { refresh(); });
    setObjectName(kind.objectName);
    // Fixed Persian texts: right to left whatever the app's language.
    setLayoutDirection(Qt::RightToLeft);
    QWidget* body = buildBody();
    QWidget* footer = buildFooter();
    m_form = new AppFormSheet(print_sheet::title(m_kind, m_ids), body, footer, [this] { close(); }, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);

    if (isSingle()) {
        // The prefill texts match the recipient fields by position; value(i) gives an empty text
        // where the list is shorter.
        const QStringList first = print_sheet::prefill(m_kind, m_order);
        for (qsizetype i = 0; i < m_recipient.size(); ++i)
            setTextOf(m_recipient.at(i).edit, first.value(i));
    }
    refresh();
    launch(this, loadSettings(), {.context = QStringLiteral("load the print sheet's defaults")});
}

QWidget* DocumentPrintSheet::buildBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    m_error = ui::errorLabel({}, body);
    m_error->setObjectName(QStringLiteral("printSheetError"));
    // In a right-to-left layout Qt mirrors AlignRight to the left edge; AlignAbsolute keeps the
    // text at the real right edge.
    m_error->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    column->addWidget(m_error);

    if (isSingle()) {
        column->addWidget(heading(m_kind.recipientHeading, body));
        addFields(body, m_kind.recipientFields, m_recipient);
        // Only a single order gets this switch, so code that also runs for a batch has to test
        // m_save first.
        m_save = new QCheckBox(QStringLiteral("ذخیره تغییرات روی سفارش"), body);
        m_save->setObjectName(QStringLiteral("saveToOrderSwitch"));
        column->addWidget(m_save);
        column->addWidget(ui::divider(body));
    } else {
        QLabel* note = ui::mutedLabel(m_kind.batchNote, ui::TextStyle::bodyMedium, body);
        note->setObjectName(QStringLiteral("batchNote"));
        column->addWidget(note);
    }
    column->addWidget(heading(m_kind.partyHeading, body));
    addFields(body, m_kind.partyFields, m_party);
    return body;
}

void DocumentPrintSheet::addFields(QWidget* parent, const QList<PrintField>& fields, QList<Field>& into)
{
    // The cast is unchecked: the parent must already have a QVBoxLayout, as buildBody gives it.
    auto* column = static_cast<QVBoxLayout*>(parent->layout());
    for (const PrintField& field : fields) {
        column->addWidget(ui::fieldLabel(field.label, parent));
        QWidget* edit = makeEdit(field, parent);
        column->addWidget(edit);
        // Keeps the address of the field's description, so the list passed in must outlive the
        // sheet's rows and must not be changed after this.
        into.append({&field, edit});
    }
}

QWidget* DocumentPrintSheet::buildFooter()
{
    m_share = ui::button(QStringLiteral("اشتراک / ذخیره"), ui::ButtonKind::outlined, QStringLiteral("download"));
    m_share->setObjectName(QStringLiteral("shareButton"));
    connect(m_share, &QPushButton::clicked, this, [this] { launch(this, run(false), {.context = QStringLiteral("share a document")}); });

    m_print = ui::button(QStringLiteral("چاپ"), ui::ButtonKind::filled, QStringLiteral("print"));
    m_print->setObjectName(QStringLiteral("printButton"));
    // Kept because refresh replaces the button's icon while busy and needs this one to put back.
    m_printIcon = m_print->icon();
    connect(m_print, &QPushButton::clicked, this, [this] { launch(this, run(true), {.context = QStringLiteral("print a document")}); });
    // The ring stands where the icon was while a run is busy.
    m_printRing = new ProgressRing(kPrintIconSize, 2, m_print);
    m_printRing->setColor(AppContext::of(this).colors().onPrimary);
    m_printRing->hide();
    m_print->installEventFilter(this);

    return new AppSheetActions({m_share, m_print});
}

bool DocumentPrintSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_print && event->type() == QEvent::Resize)
        placePrintRing();
    return QWidget::eventFilter(watched, event);
}

// Works out where the button draws its icon, taking icon, a 4 px gap and text as one centred
// group. With a width of 200, an 18 px icon and 30 px of text the group is 52 wide and starts at
// 74; right to left the icon is mirrored to 200 - 74 - 18 = 108. The ring is then centred on that
// spot.
void DocumentPrintSheet::placePrintRing()
{
    const int icon = m_print->iconSize().width();
    const int content = icon + 4 + m_print->fontMetrics().horizontalAdvance(m_print->text());
    int x = qMax(0, (m_print->width() - content) / 2);
    if (m_print->layoutDirection() == Qt::RightToLeft)
        x = m_print->width() - x - icon;
    m_printRing->move(x + (icon - m_printRing->width()) / 2, (m_print->height() - m_printRing->height()) / 2);
}

QString DocumentPrintSheet::errorText() const
{
    return m_error->text();
}

// Recipient fields are searched first, so a key present in both lists finds the recipient's.
// Returns null when no field has the key, such as a recipient key in a batch.
QWidget* DocumentPrintSheet::field(const char* key) const
{
    for (const QList<Field>* list : {&m_recipient, &m_party}) {
        for (const Field& f : *list) {
            if (qstrcmp(f.field->key, key) == 0)
                return f.edit;
        }
    }
    return nullptr;
}

QString DocumentPrintSheet::fieldText(const char* key) const
{
    return textOf(field(key));
}

void DocumentPrintSheet::setFieldText(const char* key, const QString& text)
{
    if (QWidget* edit = field(key))
        setTextOf(edit, text);
}

QStringList DocumentPrintSheet::texts(const QList<Field>& fields) const
{
    QStringList out;
    for (const Field& f : fields)
        out.append(textOf(f.edit));
    return out;
}

bool DocumentPrintSheet::isLoading() const
{
    return m_settings->isLoading();
}

bool DocumentPrintSheet::isBusy() const
{
    return m_actions->isBusy();
}

// Does nothing while a run is busy, so run has to give up its hold before it calls this.
void DocumentPrintSheet::close()
{
    if (!isBusy())
        closeSheet(this);
}

void DocumentPrintSheet::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void DocumentPrintSheet::refresh()
{
    const bool busy = isBusy();
    m_form->setLoading(isLoading());
    const bool ready = !isLoading() && !busy;
    m_share->setEnabled(ready);
    m_print->setEnabled(ready);
    m_form->closeButton()->setEnabled(!busy);
    // Unlike the two buttons, the switch stays usable while the defaults load; only a run locks
    // it.
    if (m_save)
        m_save->setEnabled(!busy);
    if (busy) {
        // A transparent icon of the same size holds the place, so the text does not shift when the
        // ring appears.
        QPixmap blank(kPrintIconSize, kPrintIconSize);
        blank.fill(Qt::transparent);
        m_print->setIcon(QIcon(blank));
        placePrintRing();
    } else {
        m_print->setIcon(m_printIcon);
    }
    m_printRing->setVisible(busy);
}

// The three callbacks fetch the settings, turn the answer into party texts and write them into the
// fields by position, stopping at the shorter list. Writing replaces what the party fields held. A
// failed load only shows its message, and the buttons depend on loading and busy, not on success.
OwnedTask<> DocumentPrintSheet::loadSettings()
{
    // Whatever goes wrong, the sheet stays usable with what is typed.
    const bool loaded = co_await m_settings->load(
        LoadMode::loud, [this] { return m_session.api().get(m_kind.settingsPath); },
        [this](const Json& answer) { return print_sheet::partyDefaults(m_kind, answer); },
        [this](QStringList&& party) {
            for (qsizetype i = 0; i < m_party.size() && i < party.size(); ++i)
                setTextOf(m_party.at(i).edit, party.at(i));
        });
    setError(loaded ? QString() : m_settings->errorMessage());
}

OwnedTask<QByteArray> DocumentPrintSheet::fetchPdf()
{
    const QString path = print_sheet::requestPath(m_kind, m_ids);
    // The switch is read only on the single branch, since a batch has none. The texts are
    // collected before the request is sent, so later typing does not reach this document.
    Json body = isSingle() ? print_sheet::singleBody(m_kind, texts(m_recipient), m_save->isChecked(), texts(m_party))
                           : print_sheet::batchBody(m_kind, m_ids, texts(m_party));
    co_return co_await m_session.api().postBytes(path, std::move(body));
}

OwnedTask<> DocumentPrintSheet::run(bool print)
{
    if (isLoading())
        co_return;
    // The document is made (a POST that changes nothing), then printed or shared.
    BusyScope busy = m_actions->hold();
    // The hold was not granted, so this press is dropped.
    if (!busy)
        co_return;
    setError({});
    QByteArray bytes;
    // Carries the reason out of the handlers, as co_await is not allowed inside a catch block;
    // empty means no failure so far.
    QString failure;
    try {
        bytes = co_await fetchPdf();
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception&) {
        failure = failureText(std::current_exception());
    }
    const QString name = print_sheet::fileName(m_kind, m_ids);
    // Closed meanwhile: nothing is printed or shared, and nothing is told.
    if (!isSheetOpen(this))
        co_return;
    if (!failure.isEmpty()) {
        setError(failure);
        co_return;
    }
    if (print) {
        // A failed print falls back to sharing inside this call, so an error shows only when both
        // failed. A cancelled print dialog counts as started and closes the sheet too.
        const PrintOutcome printed = co_await printOrderInvoicePdf(bytes, name);
        // Neither printed nor shared: the sheet stays with why, and with everything typed.
        if (printed.failed())
            failure = printFailedText(printed.failure);
    } else {
        try {
            co_await shareOrderInvoicePdf(bytes, name);
        } catch (const std::exception&) {
            failure = failureText(std::current_exception());
        }
    }
    // Checked again because the sheet may have closed during the print or share.
    if (!isSheetOpen(this))
        co_return;
    // Must come before close(), which ignores the call while the sheet is busy; on a failure it
    // also frees the buttons for another try.
    busy.release();
    if (!failure.isEmpty()) {
        setError(failure);
        co_return;
    }
    close();
}

QCoro::Task<> DocumentPrintSheet::show(QWidget* context, const PrintSheetKind& kind, QList<qint64> ids,
                                       SessionState& session, std::optional<Json> order)
{
    // Without ids there is nothing to print, so the task ends without opening a sheet.
    if (ids.isEmpty())
        co_return;
    auto* sheet = new DocumentPrintSheet(session, kind, std::move(ids), std::move(order));
    co_await showAppFormSheet(context, sheet);
}

// Not a coroutine itself: it passes on the task of the shared show, which finishes when that one
// does.
QCoro::Task<> OrderInvoicePrintSheet::show(QWidget* context, QList<qint64> ids, SessionState& session,
                                           std::optional<Json> initialOrder)
{
    return DocumentPrintSheet::show(context, PrintSheetKind::invoice(), std::move(ids), session, std::move(initialOrder));
}

QCoro::Task<> ShippingLabelPrintSheet::show(QWidget* context, QList<qint64> ids, SessionState& session,
                                            std::optional<Json> initialOrder)
{
    return DocumentPrintSheet::show(context, PrintSheetKind::label(), std::move(ids), session, std::move(initialOrder));
}

} // namespace orvanta::order_documents
