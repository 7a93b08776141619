// The editor sheets of the start menu page: a start question, a menu item,
// a showcase pack and a lead form. Nothing reaches the page before Confirm.
#include "features/engage/engage_page.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/app_sheet_actions.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/form_section_title.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/engage/engage_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvanta::engage {

namespace {

// Runs the sheets that edit a chat starter question, a menu item and a showcase pack, each as a
// coroutine that shows its sheet, waits for it to close and then writes to the page. Each copies
// the entry at `index`, or starts blank when the index is out of range, and fills widgets from the
// copy. The Confirm handler checks the input, sets a local `result` and closes the sheet; an empty
// `result` after the wait means no change. Otherwise the list is read again, changed and stored
// whole. The question and menu sheets share ActionFields, which maps a stored payload to controls
// and back.
qint64 nowMillis()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The action controls of both start-menu editors.
struct ActionFields
{
    // These pointers own nothing: the widgets belong to the parent given to actionFields. A copy
    // of the struct drives the same controls, which is why handlers can capture it by value.
    QComboBox* kind;
    QComboBox* pack;
    QComboBox* form;
    QLineEdit* text;
    QLabel* why;

    // Shows the one control that goes with the chosen kind and hides the other two; a kind that
    // needs no further choice hides all three. The old reason is hidden first, so a warning about
    // an empty showcase list does not linger after a switch to another kind.
    void refresh() const
    {
        const QString k = kind->currentData().toString();
        pack->setVisible(k == u"vitrine");
        form->setVisible(k == u"form");
        text->setVisible(k == u"text");
        why->hide();
        // A new shop has no showcase or form yet: say where to make one
        // before the owner looks for it in an empty list.
        if ((k == u"vitrine" && pack->count() == 0) || (k == u"form" && form->count() == 0))
            showMissing(k);
    }
    // Picks the wording by two tests: the kind, and whether its list is empty (make one first) or
    // has entries (choose one). Any kind but vitrine gets the form wording. refresh calls this
    // just for an empty list, so the "choose" texts come from a refused payload.
    void showMissing(const QString& k) const
    {
        if (k == u"vitrine")
            why->setText(pack->count() == 0 ? tr2(u"هنوز ویترینی نساخته‌اید؛ اول در زبانه «ویترین‌ها» یکی بسازید.",
                                                  u"No showcase yet: make one in the Showcases tab first.")
                                            : tr2(u"یک ویترین انتخاب کنید؛ بدون آن دکمه چیزی نمی‌فرستد.", u"Choose a showcase; without one the button sends nothing."));
        else
            why->setText(form->count() == 0 ? tr2(u"هنوز فرمی نساخته‌اید؛ اول در زبانه «فرم‌ها» یکی بسازید.", u"No form yet: make one in the Forms tab first.")
                                            : tr2(u"یک فرم انتخاب کنید؛ بدون آن دکمه چیزی شروع نمی‌کند.", u"Choose a form; without one the button starts nothing."));
        why->show();
    }
    // The payload, or none (and the reason shown) when a showcase or form is missing.
    std::optional<QString> payload() const
    {
        // A stored payload whose kind is not in the combo leaves it at index -1, where currentData
        // would give an empty string; that state is read as "order".
        const QString k = kind->currentIndex() < 0 ? QStringLiteral("order") : kind->currentData().toString();
        auto result = payloadFromKind(k, text->text(), form->currentData().toString(), pack->currentData().toString());
        if (!result)
            showMissing(k);
        return result;
    }
};

// Creates the controls, fills them from `payload` and adds them to `column` under their label.
// `parent` owns the widgets and is the context of the connection, so the handler is dropped when
// the parent is destroyed.
ActionFields actionFields(QVBoxLayout* column, QWidget* parent, const QString& payload, const QList<NamedId>& packs, const QList<NamedId>& forms)
{
    ActionFields f{new QComboBox(parent), new QComboBox(parent), new QComboBox(parent), new QLineEdit(parent), ui::errorLabel({}, parent)};
    f.kind->setObjectName(QStringLiteral("actionKind"));
    // The raw kind is stored as item data beside its translated label, so lookups and payload() do
    // not depend on the interface language.
    for (const QString& kind : payloadKinds())
        f.kind->addItem(kindLabel(kind), kind);
    const QString kind = payloadKind(payload);
    f.kind->setCurrentIndex(f.kind->findData(kind));
    f.pack->setObjectName(QStringLiteral("actionPack"));
    f.pack->setPlaceholderText(tr2(u"ویترین", u"Showcase"));
    const QString p = payload.trimmed();
    // Cutting the prefix leaves the stored pack id: the prefix followed by "vit_1700000000000"
    // asks for that id. For any other payload the first pack's id is passed instead, so that
    // switching to the showcase kind starts from a pack; with no packs the id is empty.
    fillNamedCombo(f.pack, packs, p.startsWith(vitrinePrefix) ? p.mid(vitrinePrefix.size()) : (packs.isEmpty() ? QString() : packs.front().id));
    f.form->setObjectName(QStringLiteral("actionForm"));
    f.form->setPlaceholderText(tr2(u"فرم", u"Form"));
    fillNamedCombo(f.form, forms, p.startsWith(formPrefix) ? p.mid(formPrefix.size()) : (forms.isEmpty() ? QString() : forms.front().id));
    f.text->setObjectName(QStringLiteral("actionText"));
    f.text->setPlaceholderText(tr2(u"مثلاً راهنما", u"e.g. help"));
    f.text->setToolTip(tr2(u"متنی که مثل پیام مشتری اجرا شود", u"Text run as if the customer typed it"));
    // A text payload is the customer's words themselves, so it is shown as stored. For the other
    // kinds the field stays empty, or switching to text would offer an internal command as if it
    // were a message.
    f.text->setText(kind == u"text" ? payload : QString());
    f.why->setObjectName(QStringLiteral("actionWhy"));
    f.why->setWordWrap(true);
    column->addWidget(ui::fieldLabel(tr2(u"وقتی زد چه شود؟", u"What happens when tapped?"), parent));
    for (QWidget* w : std::initializer_list<QWidget*>{f.kind, f.pack, f.form, f.text, f.why})
        column->addWidget(w);
    // `activated` fires for a choice made by the user, not for an index set from code, so the
    // first visibility has to come from the direct refresh call that follows.
    QObject::connect(f.kind, &QComboBox::activated, parent, [f] { f.refresh(); });
    f.refresh();
    return f;
}

// Under a title field: an editor confirmed without a title stays open and
// says so, rather than closing on what was chosen.
QLabel* titleWhy(QVBoxLayout* column, QWidget* parent)
{
    // The label lands at the current end of the column, so this must be called right after the
    // title field is added. It stays hidden until hasTitle fills it.
    auto* why = ui::errorLabel({}, parent);
    why->setObjectName(QStringLiteral("titleWhy"));
    why->hide();
    column->addWidget(why);
    return why;
}

// A title of nothing but spaces counts as missing, in step with the callers, which store the
// trimmed text. On failure it shows the reason and moves the focus to the field; the caller must
// then return without closing the sheet.
bool hasTitle(QLineEdit* title, QLabel* why)
{
    if (!title->text().trimmed().isEmpty())
        return true;
    why->setText(tr2(u"یک عنوان بنویسید.", u"Write a title first."));
    why->show();
    title->setFocus();
    return false;
}

// A sheet whose Confirm button closes it with true once `accept` agrees.
struct Sheet
{
    // `body` is the parent for the editor's widgets and `column` the layout they go into; `frame`
    // is what gets shown and closed, and the context for the button handlers.
    QWidget* body;
    QVBoxLayout* column;
    QPushButton* confirm;
    AppFormSheet* frame;
};

// Wires Cancel, which closes with false, but leaves Confirm unconnected. Each editor has its own
// checks and must connect it before showing the sheet.
Sheet makeSheet(const QString& title, const QString& confirmText, const QString& objectName)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* cancel = ui::button(tr2(u"انصراف", u"Cancel"), ui::ButtonKind::text);
    auto* confirm = ui::button(confirmText, ui::ButtonKind::filled);
    confirm->setObjectName(QStringLiteral("confirm"));
    auto* footer = new AppSheetActions({cancel, confirm});
    auto* frame = new AppFormSheet(title, body, footer);
    frame->setObjectName(objectName);
    QObject::connect(cancel, &QPushButton::clicked, frame, [frame] { closeSheet(frame, false); });
    return {body, column, confirm, frame};
}

} // namespace

OwnedTask<> EngagePage::editQuestion(int index)
{
    const QList<IceQuestion> list = questions();
    // Any index outside the list means a new entry: with 4 questions, 3 edits the last one, while
    // 4 or -1 opens a blank sheet.
    const bool isNew = index < 0 || index >= list.size();
    const IceQuestion question = isNew ? IceQuestion{} : list[index];
    Sheet sheet = makeSheet(isNew ? tr2(u"سؤال شروع چت", u"Chat starter question") : tr2(u"ویرایش سؤال", u"Edit question"),
                            isNew ? tr2(u"افزودن", u"Add") : tr2(u"ذخیره", u"Save"), QStringLiteral("questionEditor"));
    sheet.column->addWidget(new FormSectionTitle(tr2(u"متن سؤال", u"Question text"), tr2(u"مشتری این را روی چت تازه می‌بیند", u"The customer sees this on a new chat")));
    auto* title = new QLineEdit(isNew ? QString() : question.title, sheet.body);
    title->setObjectName(QStringLiteral("questionTitle"));
    title->setPlaceholderText(tr2(u"متن سؤال", u"Question text"));
    sheet.column->addWidget(title);
    QLabel* noTitle = titleWhy(sheet.column, sheet.body);
    const ActionFields fields = actionFields(sheet.column, sheet.body, isNew ? QString() : question.payload, packNames(), formNames());
    QPointer<AppFormSheet> frame = sheet.frame;
    std::optional<IceQuestion> result;
    // The captures by reference (`title`, `question`, `isNew`, `result`) live in the coroutine
    // frame, which stays in place while the coroutine is suspended on the open sheet. The handler
    // must therefore not be used beyond that wait.
    connect(sheet.confirm, &QPushButton::clicked, sheet.frame, [&, fields, frame, noTitle] {
        if (!hasTitle(title, noTitle))
            return;
        // payload() has already shown its reason when it returns none, so the handler just leaves
        // the sheet open.
        const std::optional<QString> payload = fields.payload();
        if (!payload)
            return;
        // A new id is a prefix plus the clock in milliseconds, such as "ib_1700000000000". An
        // edited question keeps its id.
        result = IceQuestion{isNew ? QStringLiteral("ib_") + QString::number(nowMillis()) : question.id, title->text().trimmed(), *payload};
        closeSheet(frame, true);
    });
    co_await showAppFormSheet(this, sheet.frame);
    if (!result)
        co_return;
    // The list is read afresh because the copy taken at the start may be stale after the wait. The
    // index is tested again too: if the list has become shorter than that, the edit is dropped
    // rather than written out of range.
    QList<IceQuestion> edited = questions();
    if (isNew)
        edited << *result;
    else if (index < edited.size())
        edited[index] = *result;
    // The whole list is rebuilt as JSON, since the profile holds the questions as one value under
    // one key.
    Json value = Json::array();
    for (const IceQuestion& q : edited)
        value.push_back(q.toJson());
    m_profile->setValue(QStringLiteral("questions"), value);
}

OwnedTask<> EngagePage::editMenuItem(int index)
{
    const QList<MenuItem> list = menuItems();
    const bool isNew = index < 0 || index >= list.size();
    const MenuItem item = isNew ? MenuItem{} : list[index];
    Sheet sheet = makeSheet(isNew ? tr2(u"آیتم منو", u"Menu item") : tr2(u"ویرایش منو", u"Edit menu"),
                            isNew ? tr2(u"افزودن", u"Add") : tr2(u"ذخیره", u"Save"), QStringLiteral("menuEditor"));
    sheet.column->addWidget(new FormSectionTitle(tr2(u"عنوان منو", u"Menu title")));
    auto* title = new QLineEdit(isNew ? QString() : item.title, sheet.body);
    title->setObjectName(QStringLiteral("menuTitle"));
    title->setPlaceholderText(tr2(u"عنوان", u"Title"));
    sheet.column->addWidget(title);
    QLabel* noTitle = titleWhy(sheet.column, sheet.body);
    sheet.column->addWidget(new FormSectionTitle(tr2(u"نوع", u"Type")));
    // Both radio buttons share a parent, so Qt makes them exclusive: checking one unchecks the
    // other.
    auto* postback = new QRadioButton(tr2(u"دستور دایرکت", u"DM command"), sheet.body);
    postback->setObjectName(QStringLiteral("typePostback"));
    auto* webUrl = new QRadioButton(tr2(u"لینک سایت", u"Website link"), sheet.body);
    webUrl->setObjectName(QStringLiteral("typeWebUrl"));
    (item.type == u"web_url" ? webUrl : postback)->setChecked(true);
    sheet.column->addWidget(postback);
    sheet.column->addWidget(webUrl);
    auto* url = new QLineEdit(item.url.value_or(QString()), sheet.body);
    url->setObjectName(QStringLiteral("menuUrl"));
    url->setPlaceholderText(tr2(u"آدرس سایت", u"Website URL"));
    url->setLayoutDirection(Qt::LeftToRight);
    sheet.column->addWidget(url);
    // The action controls get a box of their own so that they can be hidden as a group. Their
    // individual visibility, set by ActionFields::refresh, survives while the box is hidden and
    // applies again when it returns.
    auto* actionBox = new QWidget(sheet.body);
    auto* actionColumn = new QVBoxLayout(actionBox);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    const ActionFields fields = actionFields(actionColumn, actionBox, item.payload.value_or(QString()), packNames(), formNames());
    sheet.column->addWidget(actionBox);
    auto showType = [url, actionBox, webUrl] {
        url->setVisible(webUrl->isChecked());
        actionBox->setVisible(!webUrl->isChecked());
    };
    // Watching one button is enough, as `webUrl` toggles whichever of the two is clicked. The
    // initial check was made before this connection, so showType is also called once by hand.
    connect(webUrl, &QRadioButton::toggled, sheet.frame, showType);
    showType();
    QPointer<AppFormSheet> frame = sheet.frame;
    std::optional<MenuItem> result;
    connect(sheet.confirm, &QPushButton::clicked, sheet.frame, [&, fields, frame, noTitle] {
        if (!hasTitle(title, noTitle))
            return;
        // Starts from a blank item and fills in just the side that matches the type. Changing a
        // command into a link thus stores the address and does not carry the old payload along.
        MenuItem made;
        made.id = isNew ? QStringLiteral("pm_") + QString::number(nowMillis()) : item.id;
        made.title = title->text().trimmed();
        made.type = webUrl->isChecked() ? QStringLiteral("web_url") : QStringLiteral("postback");
        if (webUrl->isChecked()) {
            made.url = url->text().trimmed();
        } else {
            // A refused payload leaves `result` empty and the sheet open, with the reason shown
            // under the action controls.
            made.payload = fields.payload();
            if (!made.payload)
                return;
        }
        result = made;
        closeSheet(frame, true);
    });
    co_await showAppFormSheet(this, sheet.frame);
    if (!result)
        co_return;
    // Read again after the wait, with the index checked against the current length, as in
    // editQuestion.
    QList<MenuItem> edited = menuItems();
    if (isNew)
        edited << *result;
    else if (index < edited.size())
        edited[index] = *result;
    Json value = Json::array();
    for (const MenuItem& m : edited)
        value.push_back(m.toJson());
    m_profile->setValue(QStringLiteral("items"), value);
}

OwnedTask<> EngagePage::editPack(int index)
{
    const QList<Vitrine> list = packs();
    const bool isNew = index < 0 || index >= list.size();
    const Vitrine pack = isNew ? Vitrine{} : list[index];
    Sheet sheet = makeSheet(isNew ? tr2(u"بسته ویترین جدید", u"New showcase pack") : tr2(u"ویرایش بسته ویترین", u"Edit showcase pack"),
                            tr2(u"تأیید", u"Confirm"), QStringLiteral("packEditor"));
    sheet.column->addWidget(new FormSectionTitle(tr2(u"نام بسته", u"Pack name"),
                                                 tr2(u"فقط برچسب شماست. برای نمایش باید به منو، استوری یا پاسخ کلیدواژه وصلش کنید.",
                                                     u"Your label only. To show it, attach it to the menu, stories, or a keyword reply.")));
    auto* name = new QLineEdit(isNew ? QString() : pack.name, sheet.body);
    name->setObjectName(QStringLiteral("packName"));
    name->setPlaceholderText(QStringLiteral("مثلاً: پرفروش‌های این هفته"));
    name->setToolTip(tr2(u"نام بسته ویترین", u"Showcase pack name"));
    sheet.column->addWidget(name);
    auto* intro = new QPlainTextEdit(pack.introText.value_or(QString()), sheet.body);
    followTypedDirection(intro);
    intro->setObjectName(QStringLiteral("packIntro"));
    intro->setPlaceholderText(QStringLiteral("متن اختیاری که قبل از کارت‌ها ارسال می‌شود"));
    intro->setFixedHeight(64);
    sheet.column->addWidget(ui::fieldLabel(tr2(u"متن مقدمه", u"Intro text"), sheet.body));
    sheet.column->addWidget(intro);
    auto* active = new QCheckBox(tr2(u"فعال", u"Active"), sheet.body);
    active->setObjectName(QStringLiteral("packActive"));
    // A new pack starts active; an existing one shows its stored state.
    active->setChecked(isNew || pack.enabled);
    sheet.column->addWidget(active);
    sheet.column->addWidget(new FormSectionTitle(tr2(u"محصولات", u"Products"),
                                                 QStringLiteral("کارت‌های کروسل (حداکثر ۱۰ محصول). ترتیب کارت‌ها را می‌توانید با فلش‌ها بالا و پایین ببرید.")));
    auto* rowsBox = new QVBoxLayout;
    sheet.column->addLayout(rowsBox);
    // The working copy of the products. It is shared because the row buttons, the picker coroutine
    // and Confirm all use it, and the picker may finish after the sheet has closed.
    auto rows = std::make_shared<QList<PackRow>>(rowsOf(pack));
    QPointer<QPushButton> confirm = sheet.confirm;
    // Held through a shared pointer so that the row buttons can call the function that creates
    // them. The function keeps a copy of this pointer, a cycle that lasts until it is set to
    // nullptr once the sheet closes.
    auto redraw = std::make_shared<std::function<void()>>();
    *redraw = [rows, rowsBox, name, confirm, redraw, body = sheet.body] {
        // Rows are rebuilt from scratch because each button remembers its position `i`. After a
        // move or removal the old positions no longer match, so each of those handlers ends with a
        // redraw.
        clearLayout(rowsBox);
        if (rows->isEmpty())
            rowsBox->addWidget(ui::errorLabel(QStringLiteral("حداقل ۱ محصول برای ویترین الزامی است."), body));
        for (int i = 0; i < rows->size(); ++i) {
            auto* card = recordCard(AppFormatters::integer(i + 1) + QStringLiteral(". ") + (*rows)[i].name, {}, body);
            card->setObjectName(QStringLiteral("packProductRow"));
            auto* up = addRowButton(card, QStringLiteral("arrow_upward"), QStringLiteral("انتقال به بالا"), [rows, redraw, i] {
                rows->swapItemsAt(i, i - 1);
                (*redraw)();
            });
            // Disabling the end buttons keeps the swaps in range: with 3 rows, row 0 cannot swap
            // with -1 and row 2 cannot swap with 3.
            up->setEnabled(i > 0);
            auto* down = addRowButton(card, QStringLiteral("arrow_downward"), QStringLiteral("انتقال به پایین"), [rows, redraw, i] {
                rows->swapItemsAt(i, i + 1);
                (*redraw)();
            });
            down->setEnabled(i + 1 < rows->size());
            addRowButton(card, QStringLiteral("delete"), QStringLiteral("حذف"), [rows, redraw, i] {
                rows->removeAt(i);
                (*redraw)();
            });
            rowsBox->addWidget(card);
        }
        // Confirm needs a name and at least one product. The name field triggers a redraw on each
        // change for the sake of this line.
        if (confirm)
            confirm->setEnabled(!name->text().trimmed().isEmpty() && !rows->isEmpty());
    };
    connect(name, &QLineEdit::textChanged, sheet.frame, [redraw] { (*redraw)(); });
    auto* pick = ui::button({}, ui::ButtonKind::outlined, QStringLiteral("playlist_add"), sheet.body);
    pick->setObjectName(QStringLiteral("pickProducts"));
    sheet.column->addWidget(pick, 0, Qt::AlignLeading);
    auto* previewBox = new QVBoxLayout;
    sheet.column->addLayout(previewBox);
    auto labelPick = [rows, pick, previewBox, body = sheet.body] {
        pick->setText(rows->isEmpty() ? QStringLiteral("انتخاب محصولات کاتالوگ (تا ۱۰ محصول)")
                                      : QStringLiteral("ویرایش / تغییر محصولات (") + AppFormatters::integer(rows->size()) + u'/'
                                            + AppFormatters::integer(maxPackProducts) + u')');
        clearLayout(previewBox);
        if (!rows->isEmpty())
            previewBox->addWidget(packPreviewStrip(*rows, body));
    };
    // Wraps the first version so that a redraw also refreshes the pick button's text and the
    // preview. Row buttons call through the shared pointer, so they get the wrapped version
    // although they were written against the first.
    const auto base = *redraw;
    *redraw = [base, labelPick] {
        base();
        labelPick();
    };
    connect(pick, &QPushButton::clicked, sheet.frame, [this, rows, redraw, pick] {
        QList<qint64> ids;
        for (const PackRow& row : *rows)
            ids << row.id;
        // The lambda captures nothing and takes what it needs as parameters: parameters are copied
        // into the coroutine frame, whereas captures would die with the temporary lambda while the
        // coroutine is still waiting for the picker.
        launch(pick, [](QPushButton*, EngagePage* page, QList<qint64> ids, std::shared_ptr<QList<PackRow>> rows,
                        std::shared_ptr<std::function<void()>> redraw) -> OwnedTask<> {
            // The picker's own confirm text, whose count follows the picks: a
            // count fixed when it opened read "0 selected" beside three ticks.
            const auto picked = co_await showInboxVitrinePicker(page, page->session(), std::nullopt, ids);
            // A dismissed picker, or an answer without products, leaves the rows as they were.
            if (!picked || !picked->products)
                co_return;
            Json products = Json::array();
            for (const Json& product : *picked->products)
                products.push_back(product);
            *rows = mergePicked(*rows, products);
            // The function is empty if the pack editor closed while the picker was open; calling
            // it then would throw.
            if (*redraw)
                (*redraw)();
        }(pick, this, ids, rows, redraw));
    });
    (*redraw)();
    QPointer<AppFormSheet> frame = sheet.frame;
    std::optional<Vitrine> result;
    connect(sheet.confirm, &QPushButton::clicked, sheet.frame, [&, frame, rows] {
        if (name->text().trimmed().isEmpty() || rows->isEmpty())
            return;
        Vitrine made;
        made.id = isNew ? QStringLiteral("vit_") + QString::number(nowMillis()) : pack.id;
        made.name = name->text().trimmed();
        // Ids and names are parallel lists in the order of the cards: entry n of one belongs to
        // entry n of the other.
        for (const PackRow& row : *rows) {
            made.productIds << row.id;
            made.productNames << row.name;
        }
        const QString introText = intro->toPlainText().trimmed();
        // A blank intro is stored as absent rather than as an empty string.
        made.introText = introText.isEmpty() ? std::nullopt : std::optional<QString>(introText);
        made.enabled = active->isChecked();
        result = made;
        closeSheet(frame, true);
    });
    co_await showAppFormSheet(this, sheet.frame);
    *redraw = nullptr;
    if (!result)
        co_return;
    // The current packs are read after the wait, so changes made to other packs in the meantime
    // are kept.
    QList<Vitrine> edited = packs();
    if (isNew)
        edited << *result;
    else if (index < edited.size())
        edited[index] = *result;
    setPacks(edited);
}

} // namespace orvanta::engage
