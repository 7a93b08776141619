// The inventory page's dialogs: a stock movement, a transfer between
// warehouses, a warehouse, and the reservation time limit.
#include "features/inventory/stocks_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"

#include <QButtonGroup>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>

namespace orvanta::inventory {

namespace {

// What a movement or transfer whose answer was lost sent, as the movements
// list shows it: its type, the quantity moved, the item by its SKU, the
// warehouses it touched by name, and the note.
struct SentMovement
{
    // The callers fill this with "in", "out" or "transfer"; a count ("set") is never looked up, so
    // it does not get here.
    QString type;
    // A magnitude without sign. The list may show an exit as -3, while the sent value is held as
    // 3.
    qint64 quantity = 0;
    // When empty, the item is left out of the comparison.
    QString sku;
    // Has two uses: a row must name one of these warehouses, and their number caps how many new
    // rows findMovement accepts. When empty, a row of any warehouse matches and the cap is one.
    QStringList warehouses;
    QString note;
};

// Decides whether a row of the movements list could be the one that was sent. Type, quantity and
// note must agree, while SKU and warehouse are compared only where they were known at sending. The
// row's quantity is stripped of its sign and rounded first, so -3 or 3.0 both match a sent 3, and
// a row without a readable quantity counts as 0.
bool isSentMovement(const Json& movement, const SentMovement& sent)
{
    const Json& variant = json::field(movement, "variant");
    const QString warehouse = json::text(json::field(movement, "warehouse"), "name");
    return json::text(movement, "type") == sent.type
           && std::llround(std::abs(json::number(json::field(movement, "quantity")).value_or(0))) == sent.quantity
           && (sent.sku.isEmpty() || json::text(variant, "sku") == sent.sku)
           && (sent.warehouses.isEmpty() || sent.warehouses.contains(warehouse))
           && answer::sameText(json::field(movement, "note"), sent.note);
}

// The movements the write left, set against the list as the page held it:
// one per warehouse it touched at most (a transfer may show on both sides).
QCoro::Task<std::optional<Json>> findMovement(ApiClient& api, Json before, SentMovement sent)
{
    // The earlier list and the sent values are parameters by value, so they live in the
    // coroutine's own frame across this wait. The api is only a reference and has to outlive the
    // task.
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/stocks/movements")));
    // A row is identified by six of its values, not by an id. created_at is among them, so a
    // repeat of an older movement with the same item, quantity and note still gets a key of its
    // own.
    const auto key = [](const Json& movement) {
        return Json::array({json::field(movement, "type"), json::field(movement, "quantity"), json::text(json::field(movement, "variant"), "sku").toStdString(),
                            json::text(json::field(movement, "warehouse"), "name").toStdString(), json::field(movement, "note"),
                            json::field(movement, "created_at")});
    };
    // Both conditions matter: a row that was already in the earlier list is no proof of this
    // write, and a new row may come from somebody else's movement.
    const std::vector<Json> fresh = answer::newSince(before, after, [&](const Json& m) { return isSentMovement(m, sent); }, key);
    QStringList touched;
    for (const Json& movement : fresh) {
        // A transfer between A and B may leave one row for A and one for B. A second row for A, or
        // a third row at all, means that more than one write fits the description, and the case
        // goes to cannotTell. An entry names at most one warehouse, so there a second row is
        // already too many.
        const QString warehouse = json::text(json::field(movement, "warehouse"), "name");
        if (touched.contains(warehouse) || touched.size() >= std::max<qsizetype>(1, sent.warehouses.size()))
            answer::cannotTell();
        touched << warehouse;
    }
    // No new row gives nullopt, meaning the write was not found. Otherwise the first row stands
    // for the whole movement, even when a transfer shows on both sides; the submit handlers only
    // test whether there is an answer.
    co_return fresh.empty() ? std::nullopt : std::optional<Json>(answer::recordAnswer(fresh.front()));
}

// A warehouse whose answer was lost: one of its name that was not there before.
QCoro::Task<std::optional<Json>> findWarehouse(ApiClient& api, Json before, QString name)
{
    // The same approach as findMovement: read the list again and compare it with the copy taken
    // before the write.
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/warehouses")));
    const auto isSent = [&](const Json& w) { return answer::sameText(json::field(w, "name"), name); };
    // Rows whose id cannot be read all share the key 0, so they cannot be told apart by it.
    const auto id = [](const Json& w) { return Json(json::readId(json::field(w, "id")).value_or(0)); };
    co_return answer::sighting(answer::newSince(before, after, isSent, id)).answer();
}

// Stock and count inputs take the digits of the three scripts only.
QValidator* digitsOnly(QObject* parent)
{
    // The star also accepts an empty field, and there is no place for a sign or a decimal point.
    // The validator therefore only limits typing; emptiness and range are judged by the checks
    // that run on each change and again at submit. The parent owns the validator.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9۰-۹٠-٩]*")), parent);
}

// The background is the text colour at 12 percent opacity, so one colour argument settles the
// whole look.
QLabel* miniBadge(const QString& text, const QColor& colour, QWidget* parent)
{
    QColor fill = colour;
    fill.setAlphaF(0.12);
    auto* badge = new QLabel(text, parent);
    badge->setTextFormat(Qt::PlainText);
    // The fill must be written with HexArgb, because the default form of QColor::name() drops the
    // alpha and the background would come out as solid as the text.
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: 4px; padding: 2px 6px; "
                                        "font-size: 10pt; font-weight: bold; }")
                             .arg(colour.name(), fill.name(QColor::HexArgb)));
    return badge;
}

// Appends the caption and the input to the layout in that order and returns the input, so the
// caller can name it and read it later. The parent owns both widgets.
QLineEdit* labelledField(QVBoxLayout* body, const QString& label, const QString& text, QWidget* parent)
{
    body->addWidget(ui::fieldLabel(label, parent));
    auto* field = new QLineEdit(text, parent);
    body->addWidget(field);
    return field;
}

// Turns the number into one path segment. Digits pass through percent-encoding unchanged, so 42
// stays "42".
QString pathId(qint64 id)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(QString::number(id)));
}

} // namespace

// ---- A stock movement -------------------------------------------------------

OwnedTask<> StocksPage::showAdjustDialog(inventory::AdjustInput input)
{
    // The role is checked before anything is built, so a user who may not write inventory gets no
    // dialog at all.
    if (!inventory::canWriteInventory(role()))
        co_return;
    const AppColors& colors = AppContext::of(this).colors();
    // Every widget below is a child of this dialog, directly or through a container. The lambdas
    // can therefore hold plain pointers to them, as long as they do not run after the dialog is
    // gone.
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("adjustDialog"), QStringLiteral("مدیریت موجودی کالا")));
    dialog->setLayoutDirection(Qt::RightToLeft);
    QVBoxLayout* body = dialog->body();

    auto* header = new QWidget(dialog.get());
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    QLabel* title = ui::label(input.title, ui::TextStyle::titleSmall, header);
    // A QLabel guesses the format of its text by default. The title is data, so it is pinned to
    // plain text and any markup in it shows literally.
    title->setTextFormat(Qt::PlainText);
    headerColumn->addWidget(title);
    QStringList whereParts{QStringLiteral("انبار: ") + input.warehouseName, QStringLiteral("کد: ") + input.sku};
    if (input.barcode)
        whereParts << QStringLiteral("بارکد: ") + *input.barcode;
    const QString where = AppFormatters::joined(whereParts);
    QLabel* whereLabel = ui::mutedLabel(where, ui::TextStyle::bodySmall, header);
    whereLabel->setTextFormat(Qt::PlainText);
    headerColumn->addWidget(whereLabel);
    auto* badges = new QHBoxLayout;
    badges->addWidget(miniBadge(QStringLiteral("موجود: ") + AppFormatters::integer(input.onHand), colors.primary, header));
    badges->addWidget(miniBadge(QStringLiteral("رزرو: ") + AppFormatters::integer(input.reserved), QColor(0xFF, 0x8F, 0x00), header));
    // More can be reserved than is on hand. With 3 on hand and 5 reserved the badge shows 0, not
    // -2.
    badges->addWidget(miniBadge(QStringLiteral("قابل فروش: ") + AppFormatters::integer(qMax<qint64>(0, input.onHand - input.reserved)),
                                QColor(0x00, 0x96, 0x88), header));
    badges->addStretch(1);
    headerColumn->addLayout(badges);
    body->addWidget(header);

    // The group is exclusive by Qt's default, and each button's id is its index in typeList.
    // type() depends on that match, so buttons and list must keep the same order.
    auto* types = new QButtonGroup(dialog.get());
    auto* segments = new QHBoxLayout;
    const QList<std::pair<QString, QString>> typeList{{QStringLiteral("in"), QStringLiteral("ورود (+)")},
                                                      {QStringLiteral("out"), QStringLiteral("خروج (-)")},
                                                      {QStringLiteral("set"), QStringLiteral("شمارش (=)")}};
    for (int i = 0; i < typeList.size(); ++i) {
        QPushButton* segment = ui::button(typeList[i].second, ui::ButtonKind::outlined, {}, dialog.get());
        segment->setObjectName(QStringLiteral("type_") + typeList[i].first);
        segment->setCheckable(true);
        // The first entry, "in", starts checked, which gives type() a value before the first
        // click.
        segment->setChecked(i == 0);
        types->addButton(segment, i);
        segments->addWidget(segment);
    }
    body->addLayout(segments);

    QLabel* quantityLabel = ui::fieldLabel(QStringLiteral("تعداد کالا"), dialog.get());
    body->addWidget(quantityLabel);
    auto* quantity = new QLineEdit(QStringLiteral("1"), dialog.get());
    quantity->setObjectName(QStringLiteral("adjustQuantity"));
    quantity->setValidator(digitsOnly(quantity));
    body->addWidget(quantity);
    QLabel* preview = ui::label({}, ui::TextStyle::labelLarge, dialog.get());
    preview->setObjectName(QStringLiteral("adjustPreview"));
    body->addWidget(preview);
    QLabel* invalid = ui::errorLabel(QStringLiteral("موجودی نمی\u200Cتواند کمتر از صفر یا رزرو شده باشد"), dialog.get());
    invalid->setObjectName(QStringLiteral("adjustInvalid"));
    body->addWidget(invalid);

    body->addWidget(ui::fieldLabel(QStringLiteral("علت / یادداشت"), dialog.get()));
    auto* note = new QLineEdit(dialog.get());
    note->setObjectName(QStringLiteral("adjustNote"));
    note->setPlaceholderText(QStringLiteral("مثال: خرید فاکتور ۱۲۳، انبارگردانی..."));
    body->addWidget(note);
    auto* reasons = new QWidget(dialog.get());
    auto* reasonFlow = new FlowLayout(reasons, 6, 6);
    for (const QString& reason : {QStringLiteral("ورود فاکتور جدید"), QStringLiteral("انبارگردانی دوره\u200Cای"),
                                  QStringLiteral("خرابی / ضایعات"), QStringLiteral("مرجوعی مشتری"), QStringLiteral("مغایرت قفسه")}) {
        QPushButton* chip = ui::button(reason, ui::ButtonKind::text, {}, reasons);
        // A chip replaces the whole note and does not append to it, so anything typed before is
        // lost. The text stays editable afterwards.
        connect(chip, &QPushButton::clicked, note, [note, reason] { note->setText(reason); });
        reasonFlow->addWidget(chip);
    }
    body->addWidget(reasons);

    // The buttons have to exist before update is defined, since it copies this pointer and
    // switches the confirm button through it.
    AppDialogActions* actions = dialog->addConfirmActions(QStringLiteral("ثبت تغییر"));
    // With no button checked the id is -1, and value() then returns an empty pair, so the type is
    // an empty string and not an out-of-range read.
    const auto type = [types, typeList] { return typeList.value(types->checkedId()).first; };
    // The line, its colour, the error and the confirm button all come from a single adjustPreview
    // result, so they cannot disagree. The stock figures are those of the input copied when the
    // dialog opened.
    const auto update = [=] {
        const inventory::AdjustPreview p = inventory::adjustPreview(type(), input, quantity->text());
        quantityLabel->setText(type() == QLatin1String("set") ? QStringLiteral("تعداد شمارش\u200Cشده در انبار") : QStringLiteral("تعداد کالا"));
        preview->setText(p.line);
        const QColor tone = p.tone == inventory::AdjustPreview::Tone::bad    ? QColor(0xF4, 0x43, 0x36)
                            : p.tone == inventory::AdjustPreview::Tone::warn ? QColor(0xFF, 0x98, 0x00)
                                                                             : QColor(0x4C, 0xAF, 0x50);
        preview->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(tone.name()));
        invalid->setVisible(!p.valid);
        actions->confirmButton()->setEnabled(p.valid);
    };
    connect(quantity, &QLineEdit::textChanged, dialog.get(), update);
    // Choosing the count fills in the stock on hand as a starting point. With 40 on hand the field
    // becomes 40; going back to an entry with 40 still there resets it to 1, so the stock figure
    // is not booked as an entry of 40. A figure changed to 38 is kept. idClicked reacts to clicks
    // only, not to setChecked.
    connect(types, &QButtonGroup::idClicked, dialog.get(), [=](int) {
        const QString onHand = QString::number(input.onHand);
        if (type() == QLatin1String("set"))
            quantity->setText(onHand);
        else if (quantity->text() == onHand)
            quantity->setText(QStringLiteral("1"));
        // Called directly because textChanged does not fire when the text stays the same. Going
        // from entry to exit leaves "1" in the field, yet the preview has to be worked out anew.
        update();
    });
    // No signal has fired yet, so this first call sets the preview, the error and the button for
    // the starting values.
    update();

    dialog->setSubmit([this, input, type, quantity, note](AppDialog* d) -> OwnedTask<bool> {
        // The number is parsed here and the preview is checked again. Both are needed: the preview
        // tells whether the change is allowed, and the optional must hold a value before it is
        // dereferenced below.
        const std::optional<qint64> q = inventory::wholeQuantity(quantity->text());
        if (!q || !inventory::adjustPreview(type(), input, quantity->text()).valid) {
            d->showError(QStringLiteral("موجودی نمی\u200Cتواند کمتر از صفر یا رزرو شده باشد"));
            co_return false;
        }
        // Built once, before the request goes out, so edits made in the dialog during the wait do
        // not alter what is sent or what is recorded as sent.
        const Json body = inventory::movementBody(input, type(), *q, note->text());
        // A count sets the stock outright and may go again; an entry or an
        // exit adds to it and goes out once.
        PageActions::Lookup lookup;
        // Stays empty for a count, which also gets no lookup.
        QString writeKey;
        if (type() != QLatin1String("set")) {
            // A name that is empty or just "-" identifies no warehouse. The list then stays empty
            // and findMovement matches on type, quantity, item and note alone.
            QStringList warehouses;
            if (!input.warehouseName.isEmpty() && input.warehouseName != QLatin1String("-"))
                warehouses << input.warehouseName;
            const SentMovement sent{type(), std::abs(*q), input.sku, warehouses, note->text().trimmed()};
            // The movements list is copied now, before the request. Taken later, it could already
            // contain the new row, which would then not count as new.
            lookup = [api = &m_session.api(), before = m_movements, sent] { return findMovement(*api, before, sent); };
            // One per stock row: an entry or exit of the row after one whose
            // outcome is not known looks for that one first.
            writeKey = QStringLiteral("movement %1 %2").arg(input.variantId).arg(input.warehouseId);
        }
        // The automatic reload is off because reloadAfterMovement refreshes the page once the
        // dialog has closed. Failures go to the dialog's own handler.
        const std::optional<Json> recorded =
            co_await this->actions().run({.request = [this, body] { return m_session.api().post(QStringLiteral("/stocks/movements"), body); },
                                    .reload = false,
                                    .onFailure = d->failureHandler(),
                                    .lookup = std::move(lookup),
                                    .writeKey = writeKey,
                                    .sent = body});
        // Without a recorded answer the submit reports false, so it does not count as done.
        co_return recorded.has_value();
    });
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // The reloads tell their own failures; the movement is recorded either
    // way, and said so once the page shows it.
    co_await reloadAfterMovement();
    snack(QStringLiteral("موجودی کالا با موفقیت بروز شد"));
}

namespace {

// Sends the reads at once and waits for every one: each answer, or the
// message of its failure.
QCoro::Task<Json> fetchEach(SessionState* session, QList<std::pair<QString, Query>> requests)
{
    // A QCoro task starts running as soon as it is created, so this loop puts every request in
    // flight before the first wait. Awaiting inside this loop would send them one after another.
    std::vector<QCoro::Task<Json>> tasks;
    for (const auto& [path, query] : requests)
        tasks.push_back(session->api().get(path, {.query = query}));
    Json results = Json::array();
    // Answers are collected in request order, whichever arrives first, and callers rely on that
    // position. Each task has its own try, so one ApiException becomes an "error" entry and the
    // remaining answers are still read. Other exceptions leave the function.
    for (auto& task : tasks) {
        try {
            results.push_back(Json{{"answer", co_await std::move(task)}});
        } catch (const ApiException& e) {
            results.push_back(Json{{"error", e.message().toStdString()}});
        }
    }
    co_return results;
}

} // namespace

OwnedTask<> StocksPage::reloadAfterMovement()
{
    // The list reloads on its own (latest wins); low stock and the movements
    // are read beside it, each failure told on its own.
    launch(this, loadStocks(true), {.context = QStringLiteral("stock list")});
    // fetchEach turns API failures into entries of the result, so one failed read does not fail
    // the load and the other list can still be stored. The middle function hands the results on
    // unchanged.
    co_await m_sideState->load(
        LoadMode::quiet,
        [this] { return fetchEach(&m_session, {{QStringLiteral("/stocks/low-stock"), {}}, {QStringLiteral("/stocks/movements"), {}}}); },
        [](const Json& results) { return results; },
        [this](Json&& results) {
            // The index follows the order of the paths above: 0 is low stock, 1 is the movements.
            // Changing one order without the other would store the answers in the wrong lists.
            for (size_t i = 0; i < results.size(); ++i) {
                const Json& result = results[i];
                // A failed read keeps the list the page already had.
                if (result.contains("error")) {
                    snack(json::text(result, "error"));
                    continue;
                }
                // dataList can reject an answer that did arrive. It throws before the assignment
                // takes place, so the old list survives. The refreshed m_movements is also what
                // the next movement or transfer is compared with.
                try {
                    (i == 0 ? m_lowStock : m_movements) = answer::dataList(result["answer"]);
                } catch (const ApiException& e) {
                    snack(e.message());
                }
            }
        });
    // Draws the new low stock and movements. The stock list was launched and not awaited, so it
    // may still be on its way here.
    render();
}

// ---- A transfer -------------------------------------------------------------

OwnedTask<> StocksPage::showTransferDialog()
{
    if (!inventory::canManageWarehouse(role()))
        co_return;
    // A transfer needs two different ends, and the preselection of entries 0 and 1 further down
    // relies on this check.
    if (m_warehouses.size() < 2) {
        snack(QStringLiteral("برای انتقال، حداقل به دو انبار فعال نیاز است"));
        co_return;
    }
    const QList<std::pair<qint64, Json>> choices = inventory::transferChoices(stocks());
    if (choices.isEmpty()) {
        snack(QStringLiteral("ردیف موجودی برای انتقال یافت نشد"));
        co_return;
    }
    // The ids and names run in step with both combo boxes: entry i of either box is
    // warehouseIds[i] and names[i].
    QList<qint64> warehouseIds;
    QStringList names;
    for (const Json& warehouse : m_warehouses) {
        // An unreadable id still takes a place, as 0, because skipping it would shift every later
        // entry against its name.
        warehouseIds << json::readId(json::field(warehouse, "id")).value_or(0);
        names << json::text(warehouse, "name");
    }
    // A copy, so the preview and the check at submit work on the same figures even if the page's
    // list is replaced while the dialog is open.
    const Json stockRows = stocks();

    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("transferDialog"), QStringLiteral("انتقال کالا بین انبارها")));
    dialog->setLayoutDirection(Qt::RightToLeft);
    QVBoxLayout* body = dialog->body();
    body->addWidget(ui::fieldLabel(QStringLiteral("از انبار (مبدأ)"), dialog.get()));
    auto* from = new QComboBox(dialog.get());
    from->setObjectName(QStringLiteral("transferFrom"));
    body->addWidget(from);
    body->addWidget(ui::fieldLabel(QStringLiteral("به انبار (مقصد)"), dialog.get()));
    auto* to = new QComboBox(dialog.get());
    to->setObjectName(QStringLiteral("transferTo"));
    body->addWidget(to);
    // The boxes are filled and preset before any signal is connected, so update does not run
    // against widgets that are not built yet.
    from->addItems(names);
    to->addItems(names);
    from->setCurrentIndex(0);
    to->setCurrentIndex(1);
    QLabel* same = ui::errorLabel(QStringLiteral("انبار مبدأ و مقصد نمی\u200Cتوانند یکی باشند"), dialog.get());
    body->addWidget(same);
    body->addWidget(ui::fieldLabel(QStringLiteral("کالای انتخابی"), dialog.get()));
    auto* variant = new QComboBox(dialog.get());
    variant->setObjectName(QStringLiteral("transferVariant"));
    // The variant id travels as item data, so the choice is read without relying on the position
    // or the displayed title.
    for (const auto& [id, row] : choices)
        variant->addItem(inventory::stockTitle(row), id);
    body->addWidget(variant);
    body->addWidget(ui::fieldLabel(QStringLiteral("تعداد انتقال"), dialog.get()));
    auto* quantity = new QLineEdit(QStringLiteral("1"), dialog.get());
    quantity->setObjectName(QStringLiteral("transferQuantity"));
    quantity->setValidator(digitsOnly(quantity));
    body->addWidget(quantity);
    QLabel* availableLine = ui::mutedLabel({}, ui::TextStyle::bodySmall, dialog.get());
    availableLine->setObjectName(QStringLiteral("transferAvailable"));
    body->addWidget(availableLine);
    QLabel* over = ui::errorLabel(QStringLiteral("بیشتر از موجودی قابل انتقال است"), dialog.get());
    body->addWidget(over);
    body->addWidget(ui::fieldLabel(QStringLiteral("شرح / یادداشت انتقال (اختیاری)"), dialog.get()));
    auto* note = new QLineEdit(dialog.get());
    note->setObjectName(QStringLiteral("transferNote"));
    note->setPlaceholderText(QStringLiteral("مثال: انتقال به شعبه ۲"));
    body->addWidget(note);
    AppDialogActions* actions = dialog->addConfirmActions(QStringLiteral("ثبت انتقال"));

    // A box without a selection gives 0 for its id instead of failing: value(-1) yields the
    // default, and so does converting empty item data.
    const auto ids = [=] {
        return std::tuple{warehouseIds.value(from->currentIndex()), warehouseIds.value(to->currentIndex()),
                          variant->currentData().toLongLong()};
    };
    const auto update = [=] {
        // The source's own entry in the destination list cannot be chosen.
        if (auto* model = qobject_cast<QStandardItemModel*>(to->model())) {
            for (int i = 0; i < to->count(); ++i) {
                const bool isSource = i == from->currentIndex();
                // Disabling an entry keeps it from being picked but does not deselect it. Moving
                // the destination off the source is the job of the handler on the source box.
                model->item(i)->setEnabled(!isSource);
                // The text is rebuilt from names on each pass, so the suffix disappears once
                // another source is chosen and never piles up.
                to->setItemText(i, names.value(i) + (isSource ? QStringLiteral(" (همان مبدأ)") : QString()));
            }
        }
        const auto [source, destination, variantId] = ids();
        const inventory::TransferCheck check = inventory::transferCheck(stockRows, source, destination, variantId, quantity->text());
        same->setVisible(check.same);
        availableLine->setText(QStringLiteral("موجودی قابل انتقال در مبدأ: ") + AppFormatters::integer(check.available) + QStringLiteral(" عدد"));
        over->setVisible(check.overAvailable);
        actions->confirmButton()->setEnabled(check.valid);
    };
    // When the new source is the current destination, the destination moves to the first warehouse
    // with another id. From 0 to 1, choosing 1 as the source turns the transfer into 1 to 0. The
    // index check covers a box with nothing selected.
    connect(from, &QComboBox::currentIndexChanged, dialog.get(), [=](int index) {
        if (index >= 0 && to->currentIndex() == index) {
            for (int i = 0; i < warehouseIds.size(); ++i) {
                if (warehouseIds[i] != warehouseIds[index]) {
                    // This fires the destination's own signal, so update may run twice for one
                    // change. That does no harm, as it recomputes everything from the widgets.
                    to->setCurrentIndex(i);
                    break;
                }
            }
        }
        update();
    });
    connect(to, &QComboBox::currentIndexChanged, dialog.get(), update);
    connect(variant, &QComboBox::currentIndexChanged, dialog.get(), update);
    connect(quantity, &QLineEdit::textChanged, dialog.get(), update);
    update();

    // A refused check returns false without a message, because the labels kept by update already
    // show the reason where there is one.
    dialog->setSubmit([this, ids, quantity, note, stockRows](AppDialog* d) -> OwnedTask<bool> {
        const auto [source, destination, variantId] = ids();
        const inventory::TransferCheck check = inventory::transferCheck(stockRows, source, destination, variantId, quantity->text());
        if (!check.valid || !check.quantity)
            co_return false;
        const Json body = inventory::transferBody(source, destination, variantId, *check.quantity, note->text());
        QStringList warehouses;
        // Collects the names of both ends, which lets findMovement accept up to two new rows. A
        // warehouse without a readable id gives an empty optional and matches neither end.
        for (const Json& warehouse : m_warehouses) {
            const std::optional<qint64> id = json::readId(json::field(warehouse, "id"));
            if (id == source || id == destination)
                warehouses << json::text(warehouse, "name");
        }
        // The list shows an item by its SKU while the dialog only holds the variant id, so the SKU
        // is taken from the source's stock row.
        const SentMovement sent{QStringLiteral("transfer"), *check.quantity,
                                json::text(json::field(inventory::sourceRow(stockRows, source, variantId), "variant"), "sku"), warehouses,
                                note->text().trimmed()};
        // The write key is the same for all transfers, unlike the key per stock row used for
        // entries and exits.
        const std::optional<Json> moved =
            co_await this->actions().run({.request = [this, body] { return m_session.api().post(QStringLiteral("/stocks/transfer"), body); },
                                    .reload = false,
                                    .onFailure = d->failureHandler(),
                                    .lookup = [api = &m_session.api(), before = m_movements, sent] { return findMovement(*api, before, sent); },
                                    // A transfer after one whose outcome is not known looks for that one first.
                                    .writeKey = QStringLiteral("transfer"),
                                    .sent = body});
        co_return moved.has_value();
    });
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // Here the whole page is loaded again, and the message follows once that load has ended.
    co_await load(LoadMode::loud);
    snack(QStringLiteral("انتقال موجودی با موفقیت انجام شد"));
}

// ---- A warehouse ------------------------------------------------------------

OwnedTask<> StocksPage::showWarehouseDialog(std::optional<Json> warehouse)
{
    if (!inventory::canManageWarehouse(role()))
        co_return;
    // The presence of a warehouse decides between editing and creating. A new one starts from an
    // empty object, so the same reads fill both forms.
    const bool editing = warehouse.has_value();
    const Json w = warehouse.value_or(Json::object());
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("warehouseDialog"),
                                                 editing ? QStringLiteral("ویرایش انبار") : QStringLiteral("انبار جدید")));
    dialog->setLayoutDirection(Qt::RightToLeft);
    QVBoxLayout* body = dialog->body();
    QLineEdit* name = labelledField(body, QStringLiteral("نام انبار *"), json::text(w, "name"), dialog.get());
    name->setObjectName(QStringLiteral("warehouseName"));
    QLabel* nameError = ui::errorLabel({}, dialog.get());
    nameError->setObjectName(QStringLiteral("warehouseNameError"));
    nameError->hide();
    body->addWidget(nameError);
    QLineEdit* code = labelledField(body, QStringLiteral("کد اختصاری"), json::text(w, "code"), dialog.get());
    code->setObjectName(QStringLiteral("warehouseCode"));
    body->addWidget(ui::fieldLabel(QStringLiteral("آدرس فیزیکی"), dialog.get()));
    auto* address = new QPlainTextEdit(json::text(w, "address"), dialog.get());
    address->setObjectName(QStringLiteral("warehouseAddress"));
    // Room for two lines of text in the current font, plus 16 pixels.
    address->setFixedHeight(address->fontMetrics().lineSpacing() * 2 + 16);
    body->addWidget(address);
    auto* isDefault = new QCheckBox(QStringLiteral("انبار پیش\u200Cفرض فروشگاه"), dialog.get());
    isDefault->setObjectName(QStringLiteral("warehouseDefault"));
    // Only a literal true ticks this box. The active box below works the other way round: anything
    // but a literal false ticks it, so a warehouse without that field counts as active.
    isDefault->setChecked(json::field(w, "is_default") == Json(true));
    body->addWidget(isDefault);
    body->addWidget(ui::mutedLabel(QStringLiteral("سفارش\u200Cهای جدید از این انبار رزرو می\u200Cشوند"), ui::TextStyle::bodySmall, dialog.get()));
    // Remains null for a new warehouse, and the submit then passes nullopt for the active state
    // instead of a value the user never saw.
    QCheckBox* isActive = nullptr;
    if (editing) {
        isActive = new QCheckBox(QStringLiteral("انبار فعال است"), dialog.get());
        isActive->setObjectName(QStringLiteral("warehouseActive"));
        isActive->setChecked(json::field(w, "is_active") != Json(false));
        body->addWidget(isActive);
    }
    dialog->addConfirmActions(editing ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("ایجاد انبار"));
    dialog->setSubmit([this, w, editing, name, nameError, code, address, isDefault, isActive](AppDialog* d) -> OwnedTask<bool> {
        // A name made of spaces counts as missing. The error is shown under the field and nothing
        // is sent.
        if (name->text().trimmed().isEmpty()) {
            nameError->setText(QStringLiteral("نام انبار الزامی است"));
            nameError->show();
            co_return false;
        }
        // Clears the message that an earlier attempt may have left.
        nameError->hide();
        const Json body = inventory::warehouseBody(name->text(), code->text(), address->toPlainText(), isDefault->isChecked(),
                                                   isActive ? std::optional<bool>(isActive->isChecked()) : std::nullopt);
        // An empty path marks a new warehouse. Both the lookup and the choice between POST and
        // PATCH below depend on it.
        const QString path = editing ? QStringLiteral("/warehouses/") + pathId(json::readId(json::field(w, "id")).value_or(0)) : QString();
        // A new warehouse goes out once; an edit is written whole again.
        PageActions::Lookup lookup;
        // The name is trimmed as in the check above, and the current list is copied before the
        // request so that findWarehouse can tell a new entry from an older one of the same name.
        if (path.isEmpty())
            lookup = [api = &m_session.api(), before = m_warehouses, name = name->text().trimmed()] { return findWarehouse(*api, before, name); };
        const std::optional<Json> saved = co_await actions().run(
            {.request = [this, path, body] { return path.isEmpty() ? m_session.api().post(QStringLiteral("/warehouses"), body) : m_session.api().patch(path, body); },
             .reload = false,
             .onFailure = d->failureHandler(),
             .lookup = std::move(lookup),
             .writeKey = QStringLiteral("warehouse"),
             .sent = body});
        co_return saved.has_value();
    });
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    co_await load(LoadMode::loud);
    snack(editing ? QStringLiteral("انبار بروزرسانی شد") : QStringLiteral("انبار جدید با موفقیت ایجاد شد"));
}

// ---- The reservation time ---------------------------------------------------

OwnedTask<> StocksPage::saveReservationHours()
{
    if (!inventory::canManageStore(role()))
        co_return;
    // What was typed, clamped; the last limit when it is no whole number.
    auto hours = std::make_shared<int>(m_reservationHours);
    // The hours sit in a shared pointer because two callbacks need the same number: request works
    // it out and sends it, and stored later keeps exactly what was sent, even if the field has
    // been edited since.
    co_await m_hoursForm->save(
        {.request =
             [this, hours](const Json& values) {
                 *hours = inventory::clampHours(inventory::wholeQuantity(json::text(values, "hours")).value_or(m_reservationHours));
                 // Only this one setting is named in the nested object; the body carries no other
                 // store settings.
                 const Json body{{"settings", Json{{"inventory", Json{{"reservation_ttl_hours", *hours}}}}}};
                 return m_session.api().patch(QStringLiteral("/stores/current"), body);
             },
         .stored =
             [this, hours](const Json&) {
                 // The page's limit changes here and not in request, so until the save is stored
                 // the previous limit remains the fallback for unusable input.
                 m_reservationHours = *hours;
                 // A clamped value replaces what was typed.
                 return Json{{"hours", QString::number(*hours).toStdString()}};
             },
         .successText = QStringLiteral("مدت رزرو ذخیره شد"),
         .preferAnswerMessage = false});
}

} // namespace orvanta::inventory
